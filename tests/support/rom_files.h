// ROM-like data, and archives of it that are made with zlib and so share no code with our reader.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using byte_vector = std::vector<uint8_t>;

/// Blank runs, repeated tiles, pixels of few colours and noise; it deflates to a little under half.
byte_vector rom_like_bytes(size_t size, uint32_t seed = 1);

uint32_t zlib_crc(std::span<const uint8_t> bytes);
/// A raw stream. Level 0 gives stored blocks, and the strategy Z_FIXED fixed ones.
byte_vector zlib_deflate(std::span<const uint8_t> bytes, int level = 6, int strategy = Z_DEFAULT_STRATEGY);
/// True when the stream is sound, uses up the input and fills the output.
bool zlib_inflate(std::span<const uint8_t> input, std::span<uint8_t> output);

struct archive_member {
    std::string name;
    byte_vector bytes;
    bool deflated = true;
};

byte_vector zip_archive_of(const std::vector<archive_member>& members, const std::string& comment = "");
