/*
 * Loads palettes into palette RAM and writes text to the fix layer. text_move_to sets the chip's
 * address and step, and each character after that lands one column further right, so successive
 * writes continue the same line. No other VRAM access may come between them, as the position is
 * kept in the chip alone.
 */
#include "common/video.h"

#include "art.h"

/// The board keeps the upper four bits of each gun together, and the three lowest bits above them.
static uint16_t colour_word(uint16_t colour) {
    // The lowest red bit alone, 0x0400, has no upper part and becomes 0x4000; white, 0x7fff, stays
    // 0x7fff.
    const uint16_t upper = (colour >> 3 & 0xf00) | (colour >> 2 & 0x0f0) | (colour >> 1 & 0x00f);
    return upper | (colour << 4 & 0x4000) | (colour << 8 & 0x2000) | (colour << 12 & 0x1000);
}

void palette_load(int number, const struct palette* palette) {
    for (int pen = 1; pen < 16; pen++)
        PALETTE_RAM[number * 16 + pen] = colour_word(palette->pens[pen]);
}

void inks_load(void) {
    static const struct palette inks[] = {WHITE_INK_COLOURS, GOLD_INK_COLOURS, ROSE_INK_COLOURS, MIST_INK_COLOURS};
    for (int ink = 0; ink < INK_COUNT; ink++)
        palette_load(ink, &inks[ink]);
}

void text_move_to(int column, int row) {
    VRAM_ADDRESS = VRAM_FIX + column * TEXT_ROWS + row;
    VRAM_STEP = TEXT_ROWS;
}

void text_write(enum ink ink, const char* text) {
    while (*text)
        VRAM_DATA = ink << 12 | *text++;
}

void text_write_number(enum ink ink, uint16_t number, int digits) {
    static const uint16_t powers[] = {1, 10, 100, 1000, 10000};
    // Counts how often each power fits, highest first, so 305 in five digits comes out as 00305.
    // `digits` may be at most 5, the length of the table.
    while (digits--) {
        uint16_t digit = '0';
        for (; number >= powers[digits]; number -= powers[digits])
            digit++;
        VRAM_DATA = ink << 12 | digit;
    }
}

void text_at(int column, int row, enum ink ink, const char* text) {
    text_move_to(column, row);
    text_write(ink, text);
}

void text_centred(int row, enum ink ink, const char* text) {
    int length = 0;
    while (text[length])
        length++;
    text_at((TEXT_COLUMNS - length) / 2, row, ink, text);
}

void text_clear_rows(int first, int count) {
    for (int row = first; row < first + count; row++) {
        text_move_to(0, row);
        for (int column = 0; column < TEXT_COLUMNS; column++)
            VRAM_DATA = ' ';
    }
}
