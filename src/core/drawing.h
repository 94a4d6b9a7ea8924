// Drawing into bitmaps. Every routine takes the game's own coordinates and applies the running machine's
// orientation itself, and clips to the bitmap and to `clip` where one is given.
#pragma once

#include <cstdint>
#include <span>

#include "driver.h"

/// What the value that comes with the mode means.
enum class transparency {
    none,
    pixel,    ///< source pixels of that value are not drawn
    colour,   ///< pixels that would get that colour's pen are not drawn
    through,  ///< only where the destination holds that pen
    pixels,   ///< source pixels whose bit is set in it are not drawn
};

/// A scale of 1 in 16.16 fixed point.
inline constexpr int unit_scale = 0x10000;

/// `code` and `colour` wrap around their counts. Marks the area as changed.
void gfx_draw(osd_bitmap& target, const gfx_element& set, uint32_t code, uint32_t colour, bool flip_x, bool flip_y,
              int x, int y, const rectangle* clip, transparency mode, uint32_t value);

/// The two scaled routines draw only with `transparency::pixel` and `transparency::colour`.
void gfx_draw_zoom(osd_bitmap& target, const gfx_element& set, uint32_t code, uint32_t colour, bool flip_x, bool flip_y,
                   int x, int y, const rectangle* clip, transparency mode, uint32_t value, int scale_x, int scale_y);

void bitmap_copy(osd_bitmap& target, const osd_bitmap& source, bool flip_x, bool flip_y, int x, int y,
                 const rectangle* clip, transparency mode, uint32_t value);

void bitmap_copy_zoom(osd_bitmap& target, const osd_bitmap& source, bool flip_x, bool flip_y, int x, int y,
                      const rectangle* clip, transparency mode, uint32_t value, int scale_x, int scale_y);

/// Copies a source that wraps around, scrolled in bands of rows or of columns.
void bitmap_copy_scroll(osd_bitmap& target, const osd_bitmap& source, std::span<const int> row_scroll,
                        std::span<const int> column_scroll, const rectangle* clip, transparency mode, uint32_t value);

/// Marks the area as changed.
void bitmap_fill(osd_bitmap& target, uint16_t pen, const rectangle* clip);

/// A block of pixels, not turned for the display, and where `sprite_draw_zoom` is to stretch it to.
struct zoomed_sprite {
    bool flip_x = false;
    bool flip_y = false;
    std::span<const uint16_t> colortable;
    int source_width = 0;
    int source_height = 0;
    std::span<const uint8_t> pixels;  ///< 0 is transparent
    int stride = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline zoomed_sprite sprite_zoom_info;

void sprite_draw_zoom(osd_bitmap& target);
