// A vector monitor on an 8-bit bitmap.
//
// A generator fills a list of beam movements in every frame, and an update draws it. Every pixel drawn is noted,
// so that the next update erases just those, and only vectors that differ from the last frame's are marked as
// changed. All colour work is done with tables that are built at the start.
#pragma once

#include "osd.h"

struct artwork_record;

/// Takes the beam's settings from the options. False on a 16-bit display.
[[nodiscard]] bool vector_vh_start();
void vector_vh_stop();

/// The gamma of the beam's intensity. It lasts for the whole program and needs no start.
void vector_set_gamma(float gamma);
float vector_get_gamma();

// ---- The list ----

/// How many fraction bits the coordinates have.
void vector_set_shift(int shift);

void vector_clear_list();

/// Moves the beam. The colour is one of the game's; the intensity is 0 (dark) to 255.
void vector_add_point(int x, int y, int colour, int intensity);

/// Confines the vectors that follow; the far edges are outside.
void vector_add_clip(int x1, int y1, int x2, int y2);

// ---- Updates. Artwork of another size than the bitmap's, and an overlay without shades, is left out. ----

void vector_vh_update(osd_bitmap& bitmap, bool full_refresh);
void vector_vh_update_backdrop(osd_bitmap& bitmap, const artwork_record& backdrop, bool full_refresh);
void vector_vh_update_overlay(osd_bitmap& bitmap, const artwork_record& overlay, bool full_refresh);
void vector_vh_update_artwork(osd_bitmap& bitmap, const artwork_record& overlay, const artwork_record& backdrop,
                              bool full_refresh);
