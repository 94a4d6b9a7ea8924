// The battery-backed RAM: 64 KB behind a write lock. The first 8 KB are kept in the game's stored-data file.
#pragma once

#include <cstdint>
#include <optional>

/// For the games that need it: an offset at which writes of the value 1 are dropped.
inline std::optional<uint32_t> neogeo_sram_filter_offset;

void neogeo_sram_start();

uint32_t neogeo_sram_r(uint32_t offset);
void neogeo_sram_w(uint32_t offset, uint32_t data);
void neogeo_sram_lock_w(uint32_t offset, uint32_t data);
void neogeo_sram_unlock_w(uint32_t offset, uint32_t data);

/// The stored-data hooks. Without a file the RAM starts as zeros.
bool neogeo_sram_load();
void neogeo_sram_save();
