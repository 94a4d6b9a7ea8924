// The palette manager: it gives each of the game's colours one of the display's pens, and keeps that true while
// the program changes colours.
//
// A game that changes more colours than an 8-bit display has pens gets them frame by frame: its video code sets
// `palette_colour_state` for what it is about to draw, then calls `palette_recalc_pens`.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "osd.h"

enum class colour_state : uint8_t { unused, used, transparent };

/// One for each colour; empty for a game whose pens are fixed.
inline std::vector<colour_state> palette_colour_state;

/// The colour that shows behind everything, -1 for none, and the pen of it and of every transparent colour.
inline int palette_transparent_color = -1;
inline uint16_t palette_transparent_pen = 0;

[[nodiscard]] bool palette_alloc_tables();
/// Once the display is open: fills the palette and the colour table, and takes the pens.
void palette_init_pens();
void palette_free_tables();

void palette_change_color(int colour, rgb value);

/// Counts the tiles that use the colours behind some entries of the colour table: bit n of `mask` for `first` + n.
void palette_add_usage(size_t first, uint32_t mask);
void palette_remove_usage(size_t first, uint32_t mask);
/// Sets every colour's state from its count.
void palette_mark_used_from_counts();

/// Settles the pens for the states. When the screen must be redrawn, answers a flag for each colour whose pen moved.
std::span<const uint8_t> palette_recalc_pens();

/// An 8-bit gun from a 5-bit one, so that the ends meet.
constexpr uint8_t widen5(unsigned gun) {
    return (gun & 31) << 3 | (gun & 31) >> 2;
}
