/*
 * Turns a bitmap drawn in any orientation back into the picture the game sees, so tests can
 * compare it with upright coordinates. The orientation comes from current_machine, which has to be
 * the one the bitmap was drawn with.
 */
#pragma once

#include <utility>
#include <vector>

#include "driver.h"

/// Pixels as the game sees them: `[y][x]`.
using upright_picture = std::vector<std::vector<int>>;

/// Calls `visit(x, y, pixel)` for every pixel of a bitmap, with the place that it has for the game.
void for_each_game_pixel(const osd_bitmap& bitmap, auto visit) {
    const unsigned orientation = current_machine.orientation;
    for (int row = 0; row < bitmap.height; ++row) {
        for (int column = 0; column < bitmap.width; ++column) {
            // Flips use the bitmap's own sides, so they come before the swap. In a bitmap 48 wide
            // with flip X and swap, column 0 of row 5 becomes x = 5, y = 47.
            int x = orientation & ORIENTATION_FLIP_X ? bitmap.width - 1 - column : column;
            int y = orientation & ORIENTATION_FLIP_Y ? bitmap.height - 1 - row : row;
            if (orientation & ORIENTATION_SWAP_XY)
                std::swap(x, y);
            if (bitmap.depth == 8)
                visit(x, y, bitmap.row<uint8_t>(row)[column]);
            else
                visit(x, y, bitmap.row<uint16_t>(row)[column]);
        }
    }
}

inline upright_picture upright(const osd_bitmap& bitmap) {
    const bool swapped = current_machine.orientation & ORIENTATION_SWAP_XY;
    upright_picture picture(swapped ? bitmap.width : bitmap.height,
                            std::vector<int>(swapped ? bitmap.height : bitmap.width));
    for_each_game_pixel(bitmap, [&](int x, int y, int pixel) { picture[y][x] = pixel; });
    return picture;
}

/// Never negative.
constexpr int modulo(int value, int size) {
    // The remainder of -1 by 96 is -1 in C++; adding 96 gives 95.
    return (value % size + size) % size;
}

constexpr bool contains(const rectangle& area, int x, int y) {
    return x >= area.min_x && x <= area.max_x && y >= area.min_y && y <= area.max_y;
}
