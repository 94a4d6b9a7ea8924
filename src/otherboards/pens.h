// What the artwork and the vector display share about 8-bit bitmaps.
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "driver.h"

/// The pen of one of the game's colours; 0 for a colour that it does not have.
inline uint8_t pen_of_colour(size_t colour) {
    return colour < current_machine.pens.size() ? current_machine.pens[colour] : 0;
}

inline rectangle bounds_of(const osd_bitmap& bitmap) {
    return rectangle_at(0, 0, bitmap.width, bitmap.height);
}

inline bool axes_are_swapped() {
    return (current_machine.orientation & ORIENTATION_SWAP_XY) != 0;
}

void for_each_position(const rectangle& area, auto visit) {
    for (int y = area.min_y; y <= area.max_y; ++y) {
        for (int x = area.min_x; x <= area.max_x; ++x)
            visit(x, y);
    }
}
