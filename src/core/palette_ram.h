// Ready-made map handlers for boards that keep their colours in a RAM, in any of the common layouts.
//
// A layout names the bits of a colour, highest first: R, G and B, I for an intensity, and x for a spare bit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver.h"

/// The board points these at its RAM, for example through a map entry's `base`. The second holds the high bytes
/// of the split layouts.
inline std::span<uint8_t> paletteram;
inline std::span<uint8_t> paletteram_2;

uint32_t paletteram_r(uint32_t offset);
uint32_t paletteram_2_r(uint32_t offset);
uint32_t paletteram_word_r(uint32_t offset);
uint32_t paletteram_2_word_r(uint32_t offset);

/// How a colour lies in the RAM, and which part of it a handler writes.
enum class palette_access { byte, little_pair, big_pair, split_low, split_high, word };

/// Stores the data and passes the whole colour on to the palette manager.
void paletteram_write(palette_access access, std::string_view layout, uint32_t offset, uint32_t data);

template <size_t Size>
struct colour_layout {
    constexpr colour_layout(const char (&text)[Size]) { std::copy_n(text, Size, bits); }
    char bits[Size]{};
};

template <palette_access Access, colour_layout Layout>
void paletteram_w(uint32_t offset, uint32_t data) {
    paletteram_write(Access, Layout.bits, offset, data);
}

// clang-format off
inline constexpr write_handler paletteram_BBGGGRRR_w              = paletteram_w<palette_access::byte,        "BBGGGRRR">;
inline constexpr write_handler paletteram_RRRGGGBB_w              = paletteram_w<palette_access::byte,        "RRRGGGBB">;
inline constexpr write_handler paletteram_IIBBGGRR_w              = paletteram_w<palette_access::byte,        "IIBBGGRR">;
inline constexpr write_handler paletteram_BBGGRRII_w              = paletteram_w<palette_access::byte,        "BBGGRRII">;
inline constexpr write_handler paletteram_xxxxBBBBGGGGRRRR_le_w   = paletteram_w<palette_access::little_pair, "xxxxBBBBGGGGRRRR">;
inline constexpr write_handler paletteram_xxxxBBBBGGGGRRRR_be_w   = paletteram_w<palette_access::big_pair,    "xxxxBBBBGGGGRRRR">;
inline constexpr write_handler paletteram_xxxxBBBBGGGGRRRR_lo_w   = paletteram_w<palette_access::split_low,   "xxxxBBBBGGGGRRRR">;
inline constexpr write_handler paletteram_xxxxBBBBGGGGRRRR_hi_w   = paletteram_w<palette_access::split_high,  "xxxxBBBBGGGGRRRR">;
inline constexpr write_handler paletteram_xxxxBBBBGGGGRRRR_word_w = paletteram_w<palette_access::word,        "xxxxBBBBGGGGRRRR">;
inline constexpr write_handler paletteram_xxxxBBBBRRRRGGGG_be_w   = paletteram_w<palette_access::big_pair,    "xxxxBBBBRRRRGGGG">;
inline constexpr write_handler paletteram_xxxxBBBBRRRRGGGG_lo_w   = paletteram_w<palette_access::split_low,   "xxxxBBBBRRRRGGGG">;
inline constexpr write_handler paletteram_xxxxBBBBRRRRGGGG_hi_w   = paletteram_w<palette_access::split_high,  "xxxxBBBBRRRRGGGG">;
inline constexpr write_handler paletteram_xxxxRRRRBBBBGGGG_lo_w   = paletteram_w<palette_access::split_low,   "xxxxRRRRBBBBGGGG">;
inline constexpr write_handler paletteram_xxxxRRRRBBBBGGGG_hi_w   = paletteram_w<palette_access::split_high,  "xxxxRRRRBBBBGGGG">;
inline constexpr write_handler paletteram_xxxxRRRRGGGGBBBB_word_w = paletteram_w<palette_access::word,        "xxxxRRRRGGGGBBBB">;
inline constexpr write_handler paletteram_RRRRGGGGBBBBxxxx_be_w   = paletteram_w<palette_access::big_pair,    "RRRRGGGGBBBBxxxx">;
inline constexpr write_handler paletteram_RRRRGGGGBBBBxxxx_lo_w   = paletteram_w<palette_access::split_low,   "RRRRGGGGBBBBxxxx">;
inline constexpr write_handler paletteram_RRRRGGGGBBBBxxxx_hi_w   = paletteram_w<palette_access::split_high,  "RRRRGGGGBBBBxxxx">;
inline constexpr write_handler paletteram_RRRRGGGGBBBBxxxx_word_w = paletteram_w<palette_access::word,        "RRRRGGGGBBBBxxxx">;
inline constexpr write_handler paletteram_BBBBGGGGRRRRxxxx_be_w   = paletteram_w<palette_access::big_pair,    "BBBBGGGGRRRRxxxx">;
inline constexpr write_handler paletteram_BBBBGGGGRRRRxxxx_lo_w   = paletteram_w<palette_access::split_low,   "BBBBGGGGRRRRxxxx">;
inline constexpr write_handler paletteram_BBBBGGGGRRRRxxxx_hi_w   = paletteram_w<palette_access::split_high,  "BBBBGGGGRRRRxxxx">;
inline constexpr write_handler paletteram_BBBBGGGGRRRRxxxx_word_w = paletteram_w<palette_access::word,        "BBBBGGGGRRRRxxxx">;
inline constexpr write_handler paletteram_xBBBBBGGGGGRRRRR_le_w   = paletteram_w<palette_access::little_pair, "xBBBBBGGGGGRRRRR">;
inline constexpr write_handler paletteram_xBBBBBGGGGGRRRRR_be_w   = paletteram_w<palette_access::big_pair,    "xBBBBBGGGGGRRRRR">;
inline constexpr write_handler paletteram_xBBBBBGGGGGRRRRR_word_w = paletteram_w<palette_access::word,        "xBBBBBGGGGGRRRRR">;
inline constexpr write_handler paletteram_xRRRRRGGGGGBBBBB_le_w   = paletteram_w<palette_access::little_pair, "xRRRRRGGGGGBBBBB">;
inline constexpr write_handler paletteram_xRRRRRGGGGGBBBBB_word_w = paletteram_w<palette_access::word,        "xRRRRRGGGGGBBBBB">;
inline constexpr write_handler paletteram_IIIIRRRRGGGGBBBB_word_w = paletteram_w<palette_access::word,        "IIIIRRRRGGGGBBBB">;
inline constexpr write_handler paletteram_RRRRGGGGBBBBIIII_word_w = paletteram_w<palette_access::word,        "RRRRGGGGBBBBIIII">;
// clang-format on
