// A decoder of raw deflate streams (RFC 1951) whose two lengths are known.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

/// True only when the stream is sound, uses up the input and fills the output exactly.
[[nodiscard]] bool inflate_from_memory(std::span<const uint8_t> input, std::span<uint8_t> output);

/// The same for a stream of `length` bytes at the file's position.
[[nodiscard]] bool inflate_from_zip(std::FILE* file, size_t length, std::span<uint8_t> output);

/// No stream decodes to more than this many times its own length.
inline constexpr uint64_t max_inflate_ratio = 1032;
