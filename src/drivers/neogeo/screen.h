// The picture: a backdrop colour, the sprites over it, and the fix layer over them.
#pragma once

#include "driver.h"

inline constexpr rectangle neogeo_visible_area = {.min_x = 8, .max_x = 311, .min_y = 0, .max_y = 223};

/// Draws a band of lines, or all of them, from the video RAM as it is now. On an 8-bit display, when pens that
/// the lines above the band may hold have moved, it draws those lines again too.
void neogeo_draw_screen(osd_bitmap& bitmap, const rectangle& band);

void neogeo_vh_update(osd_bitmap& bitmap, bool full_refresh);

/// The raster machine draws a band at each of its interrupts, and the rest at the end of the frame.
/// This is the first line that it has yet to draw.
inline int neogeo_raster_last_line = 0;

void neogeo_raster_partial_refresh(osd_bitmap& bitmap, int line);
void neogeo_raster_vh_update(osd_bitmap& bitmap, bool full_refresh);
