// The display-list processors of vector boards: the digital vector generator and seven kinds of analog one.
//
// The CPU writes a program into vector memory and starts the generator. Here the whole program runs at once, into
// the vector display's list, and the generator then stays busy for as long as the beam would have taken.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "osd.h"

enum class vecgen_type {
    digital = 1,
    analog,
    analog_tinted,  ///< monochrome behind an overlay, red along the top and green below
    analog_plain,   ///< behaves as `analog` does
    analog_sparkle,
    analog_banked,  ///< with four banks of ROM, sparkle, a mirror and a clip window
    analog_big_endian,
    analog_12_bit,
};

/// Filled by the board's map. Programs also run on into the ROM that follows it in its region.
inline std::span<uint8_t> vectorram;

/// The game's colour, 0 to 7, for each colour that a program can name.
inline std::array<uint8_t, 16> vector_colour_ram{};

// ---- Video hooks ----

/// The PROM's first byte selects the monitor: white, cyan, red and green, or colour (3 and 4). Also loads its artwork.
void vecgen_palette_init(std::span<rgb> palette, std::span<uint16_t> colortable, std::span<const uint8_t> prom);

[[nodiscard]] bool vecgen_start(vecgen_type type);
void vecgen_stop();

template <vecgen_type Type>
bool vecgen_start_avg() {
    return vecgen_start(Type);
}

inline constexpr auto vecgen_start_dvg = [] { return vecgen_start(vecgen_type::digital); };
inline constexpr auto vecgen_stop_dvg = vecgen_stop;
inline constexpr auto vecgen_stop_avg = vecgen_stop;

void vecgen_update_dvg(osd_bitmap& screen, bool full_refresh);
void vecgen_update_avg(osd_bitmap& screen, bool full_refresh);

// ---- Map handlers ----

/// Ignored while the generator is busy.
void vecgen_go_w(uint32_t offset, uint32_t data);
void vecgen_reset_w(uint32_t offset, uint32_t data);
bool vecgen_idle();

/// The three ways in which boards wire the colour RAM.
void vecgen_colour_w_a(uint32_t offset, uint32_t data);
void vecgen_colour_w_b(uint32_t offset, uint32_t data);
void vecgen_colour_w_c(uint32_t offset, uint32_t data);
