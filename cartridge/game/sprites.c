/*
 * Writes pictures into the video chip's sprite tables. sprites_load fills in tiles and palette,
 * sprites_place sets size and position, and figure_draw does both with the next unused sprites.
 * figures_finish must come after the frame's last figure, because it starts the count anew.
 */
#include "game/game.h"

/// No figure is taller. A shrunk sprite shows the tiles below its own, so each figure blanks what it leaves over.
enum { FIGURE_ROWS = 3 };

static struct { int used, used_before; } figures;

void sprites_load(int first, const struct picture* picture, int palette, int frame, int flags) {
    const uint16_t* tile = picture->tiles;
    const uint16_t attributes = palette << 8 | flags;
    const int rows = picture->rows, end = first + picture->columns;
    // Wraps the animation, which needs a frame count that is a power of two: with 4 frames, 6
    // shows frame 2.
    frame &= picture->frames - 1;
    VRAM_STEP = 1;
    for (int sprite = first; sprite < end; sprite++) {
        VRAM_ADDRESS = VRAM_SPRITE_TILES + sprite * 64;
        for (int row = 0; row < rows; row++) {
            VRAM_DATA = *tile++ + frame;
            VRAM_DATA = attributes;
        }
        for (int row = rows; row < FIGURE_ROWS; row++) {
            VRAM_DATA = 0;
            VRAM_DATA = 0;
        }
    }
}

void sprites_place(int first, const struct picture* picture, int x, int y, int size) {
    const uint16_t width = multiply(picture->columns, size), height = multiply(picture->rows, size);
    // Full size gives 0x0fff. Size 8 gives 0x077f, and a picture of 3 rows is then 24 pixels high
    // and needs 2 tiles.
    const uint16_t size_word = (size - 1) << 8 | (size * 16 - 1);
    VRAM_STEP = VRAM_SPRITE_Y - VRAM_SPRITE_SIZE;  // from a sprite's size to its y, and on to its x
    VRAM_ADDRESS = VRAM_SPRITE_SIZE + first;
    VRAM_DATA = size_word;
    VRAM_DATA = (496 - y + height / 2) << 7 | (height + 15) / 16;
    VRAM_DATA = (uint16_t)(x - width / 2) << 7;
    for (int column = 1; column < picture->columns; column++) {
        VRAM_ADDRESS = VRAM_SPRITE_SIZE + first + column;
        VRAM_DATA = size_word;
        VRAM_DATA = SPRITE_CHAINED;
    }
}

void figure_draw(const struct picture* picture, int palette, int frame, int x, int y, int size) {
    // A figure that no longer fits is left out whole, never cut.
    if (figures.used + picture->columns > FIGURE_SPRITES)
        return;
    sprites_load(SPRITE_FIGURES + figures.used, picture, palette, frame, 0);
    sprites_place(SPRITE_FIGURES + figures.used, picture, x, y, size);
    figures.used += picture->columns;
}

void figures_finish(void) {
    VRAM_STEP = 1;
    VRAM_ADDRESS = VRAM_SPRITE_Y + SPRITE_FIGURES + figures.used;
    // With 12 sprites used before and 9 now, the last 3 get a height of 0. If the count has grown,
    // nothing needs hiding.
    for (int sprite = figures.used; sprite < figures.used_before; sprite++)
        VRAM_DATA = 0;
    figures.used_before = figures.used;
    figures.used = 0;
}
