// Colours, and text on the fix layer. The system ROM and the game each link their own copy.
#pragma once

#include "common/hardware.h"

/// Colours are red << 10 | green << 5 | blue. Pen 0 is transparent.
struct palette {
    uint16_t pens[16];
};

/// Sprite tiles, column by column. Frame n of an animation is n tiles further on.
struct picture {
    uint8_t columns, rows, frames;
    const uint16_t* tiles;
};

/// The fix layer's palettes.
enum ink { INK_WHITE, INK_GOLD, INK_ROSE, INK_MIST, INK_COUNT };

/// Of the fix layer's 40 by 32 cells, columns 1 to 38 and rows 2 to 29 are on the screen.
enum { TEXT_COLUMNS = 40, TEXT_ROWS = 32 };

void palette_load(int number, const struct palette* palette);
void inks_load(void);

/// Leaves the video chip ready to write along a row of the fix layer.
void text_move_to(int column, int row);
void text_write(enum ink ink, const char* text);
void text_write_number(enum ink ink, uint16_t number, int digits);

void text_at(int column, int row, enum ink ink, const char* text);
void text_centred(int row, enum ink ink, const char* text);
void text_clear_rows(int first, int count);
