#include "core/crc32.h"

#include <array>

#include "util/bytes.h"

namespace {

constexpr uint32_t polynomial = 0xEDB88320;
constexpr size_t stride = 16;

/// Table n holds the checksum of a byte followed by n zeros, so that a whole stride is taken in one step.
constexpr auto tables = [] {
    std::array<std::array<uint32_t, 256>, stride> made{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (auto& table : made) {
            for (int bit = 0; bit < 8; ++bit)
                crc = crc >> 1 ^ (crc & 1 ? polynomial : 0);
            table[byte] = crc;
        }
    }
    return made;
}();

}  // namespace

uint32_t crc32_update(uint32_t crc, std::span<const uint8_t> bytes) {
    crc = ~crc;
    for (; bytes.size() >= stride; bytes = bytes.subspan(stride)) {
        const uint32_t head = crc ^ load<uint32_t>(bytes.data());
        crc = 0;
#pragma GCC unroll 16
        for (size_t i = stride; i-- > 0;)
            crc ^= tables[stride - 1 - i][i < 4 ? head >> 8 * i & 0xFF : bytes[i]];
    }
    for (const uint8_t byte : bytes)
        crc = tables[0][(crc ^ byte) & 0xFF] ^ crc >> 8;
    return ~crc;
}

std::span<const uint32_t, 256> crc32_table() {
    return tables[0];
}
