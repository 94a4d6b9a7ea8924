// Drawing one sprite tile or one fix character.
#pragma once

#include <cstdint>

#include "driver.h"

/// The video chip never enlarges a tile. It shrinks one by leaving out columns and rows: bit n of a mask keeps
/// the n-th in the order of drawing, which a flip reverses.
inline constexpr uint16_t keep_all = 0xFFFF;

struct sprite_tile {
    uint32_t number = 0;  ///< wraps at `neogeo_tile_count`
    int palette = 0;
    bool flip_x = false;
    bool flip_y = false;
    int x = 0;
    int y = 0;
    uint16_t column_keep = keep_all;
    uint16_t row_keep = keep_all;
};

/// Whether a tile or a character has only the transparent pen.
constexpr bool is_blank(uint32_t pen_usage) {
    return pen_usage <= 1;
}

/// Draws with the colours of the sprites' graphics set, in the machine's orientation; pen 0 is transparent.
/// Only the clip's lines bind: the tile may spill over its sides, as far as the bitmap's margins.
void neogeo_draw_sprite_tile8(osd_bitmap& bitmap, const sprite_tile& tile, const rectangle& clip);
void neogeo_draw_sprite_tile16(osd_bitmap& bitmap, const sprite_tile& tile, const rectangle& clip);

inline void neogeo_draw_sprite_tile(osd_bitmap& bitmap, const sprite_tile& tile, const rectangle& clip) {
    (bitmap.depth == 16 ? neogeo_draw_sprite_tile16 : neogeo_draw_sprite_tile8)(bitmap, tile, clip);
}

/// Draws an 8 x 8 character wholly inside the bitmap, with no clip and no orientation; pen 0 is transparent.
/// It marks nothing as changed.
void neogeo_draw_fix_char8(osd_bitmap& bitmap, const gfx_element& set, uint32_t character, int palette, int x, int y);
void neogeo_draw_fix_char16(osd_bitmap& bitmap, const gfx_element& set, uint32_t character, int palette, int x, int y);

inline void neogeo_draw_fix_char(osd_bitmap& bitmap, const gfx_element& set, uint32_t character, int palette, int x,
                                 int y) {
    (bitmap.depth == 16 ? neogeo_draw_fix_char16 : neogeo_draw_fix_char8)(bitmap, set, character, palette, x, y);
}
