// Words in byte arrays: in the host's order for emulated memory, in a stated order for files.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

static_assert(std::endian::native == std::endian::little, "16-bit emulated memory is laid out for such a host");

/// Reads a `T` in the host's byte order from any address, aligned or not.
template <typename T>
T load(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <typename T>
void store(uint8_t* bytes, T value) {
    std::memcpy(bytes, &value, sizeof value);
}

constexpr uint16_t load_le16(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8;
}

constexpr uint32_t load_le32(const uint8_t* bytes) {
    return load_le16(bytes) | uint32_t{load_le16(bytes + 2)} << 16;
}

constexpr uint16_t load_be16(const uint8_t* bytes) {
    return bytes[0] << 8 | bytes[1];
}

constexpr uint32_t load_be32(const uint8_t* bytes) {
    return uint32_t{load_be16(bytes)} << 16 | load_be16(bytes + 2);
}

inline void append_be16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(value >> 8);
    bytes.push_back(value);
}

inline void append_be32(std::vector<uint8_t>& bytes, uint32_t value) {
    append_be16(bytes, value >> 16);
    append_be16(bytes, value);
}

/// Exchanges the two bytes of every 16-bit pair; an odd last byte stays.
inline void swap_byte_pairs(std::span<uint8_t> bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

/// The bytes behind an array of wider values.
template <typename T, size_t Extent>
std::span<uint8_t> bytes_of(std::span<T, Extent> values) {
    return {reinterpret_cast<uint8_t*>(values.data()), values.size_bytes()};
}

inline std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

/// What `make` answers, or nothing when memory runs out on the way.
template <typename Make>
auto unless_out_of_memory(Make make) -> std::optional<decltype(make())> {
    try {
        return make();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

/// Grows or shrinks a vector whose size comes from outside. False when there is no memory for it.
template <typename T>
[[nodiscard]] bool try_resize(std::vector<T>& values, size_t size) {
    try {
        values.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}
