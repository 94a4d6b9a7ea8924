// The CRC-32 of zip archives and ROM lists.
#pragma once

#include <cstdint>
#include <span>

/// Continues a checksum over `bytes`; 0 starts a new one.
uint32_t crc32_update(uint32_t crc, std::span<const uint8_t> bytes);

std::span<const uint32_t, 256> crc32_table();
