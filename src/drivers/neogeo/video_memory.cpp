/*
 * Handles the ports through which the game reaches video memory and the palette, and keeps the
 * state behind them. Video memory is reached either through an address register that advances
 * after each write, or directly through a window. A palette write shows its colour at once,
 * whereas a bank switch only sets a flag, and the colours follow when
 * `neogeo_palette_apply_switch` runs.
 */
#include "drivers/neogeo/video_memory.h"

#include <utility>

#include "core/palette.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/screen.h"
#include "drivers/neogeo/sprite_tiles.h"

namespace {

/// The last colour shows wherever nothing is drawn.
constexpr int backdrop_colour = colour_count - 1;

struct video_registers {
    uint16_t neogeo_vram_address = 0;
    uint16_t neogeo_vram_modulo = 1;  // added to the address after every write
    bool neogeo_palette_switched = false;
} video;

// Choosing the bank already in use asks for no refresh. Going to the other bank and back leaves
// the flag set, which costs one needless refresh at most.
void select_palette_bank(int number) {
    if (std::exchange(neogeo_palette_bank_number, number) != number)
        video.neogeo_palette_switched = true;
}

void show_colour(int colour) {
    palette_change_color(colour, neogeo_colour_convert(neogeo_palette()[colour]));
}

}  // namespace

// Each gun has five bits: four adjacent ones and a lowest bit from the top of the word. For 0x4F00
// the first gun gets 0xF << 1 | 1 = 31 and the others 0.
rgb neogeo_colour_convert(neogeo_colour_word word) {
    const auto gun = [word](int upper_bits, int lowest_bit) {
        return widen5((word >> upper_bits & 0x0F) << 1 | (word >> lowest_bit & 1));
    };
    return {gun(8, 14), gun(4, 13), gun(0, 12)};
}

void neogeo_palette_apply_switch() {
    if (!std::exchange(video.neogeo_palette_switched, false))
        return;
    for (int colour = 0; colour < colour_count; ++colour)
        show_colour(colour);
}

void neogeo_video_alloc() {
    // Puts the modulo back to 1, not 0, and drops a pending bank switch.
    video = {};
    neogeo_vram = {};
    neogeo_fix_set = 0;
    neogeo_palette_bank0 = neogeo_palette_bank1 = {};
    neogeo_palette_bank_number = 0;
    neogeo_raster_last_line = 0;
    palette_transparent_color = backdrop_colour;
}

void neogeo_vh_stop() {
    // Assigning an empty vector gives up the storage, which `clear()` would keep.
    current_machine.gfx[GFX_SPRITES]->pen_usage = std::vector<uint32_t>();
    neogeo_tile_rows = std::vector<tile_rows>();
}

void neogeo_vram_offset_w(uint32_t /*offset*/, uint32_t data) {
    video.neogeo_vram_address = data;
}

uint32_t neogeo_vram_data_r(uint32_t /*offset*/) {
    // Reading leaves the address where it is.
    return neogeo_vram[video.neogeo_vram_address];
}

/// The port knows no bytes: a byte write clears the other half of the word.
void neogeo_vram_data_w(uint32_t /*offset*/, uint32_t data) {
    neogeo_vram[video.neogeo_vram_address] = data;
    // The sum wraps at 16 bits, so a modulo of 0xFFFF steps back one word.
    video.neogeo_vram_address += video.neogeo_vram_modulo;
}

uint32_t neogeo_vram_modulo_r(uint32_t /*offset*/) {
    return video.neogeo_vram_modulo;
}

void neogeo_vram_modulo_w(uint32_t /*offset*/, uint32_t data) {
    video.neogeo_vram_modulo = data;
}

uint32_t neogeo_vram_window_r(uint32_t offset) {
    // Window offsets count bytes, and video memory is indexed by words.
    return neogeo_vram[offset / 2];
}

void neogeo_vram_window_w(uint32_t offset, uint32_t data) {
    combine_word(neogeo_vram[offset / 2], data);
}

uint32_t neogeo_paletteram_r(uint32_t offset) {
    return neogeo_palette()[offset / 2];
}

void neogeo_paletteram_w(uint32_t offset, uint32_t data) {
    combine_word(neogeo_palette()[offset / 2], data);
    show_colour(offset / 2);
}

void neogeo_palette_bank0_w(uint32_t /*offset*/, uint32_t /*data*/) {
    select_palette_bank(0);
}

void neogeo_palette_bank1_w(uint32_t /*offset*/, uint32_t /*data*/) {
    select_palette_bank(1);
}

void neogeo_select_fix_set0_w(uint32_t /*offset*/, uint32_t /*data*/) {
    neogeo_fix_set = GFX_GAME_FIX;
}

void neogeo_select_fix_set1_w(uint32_t /*offset*/, uint32_t /*data*/) {
    neogeo_fix_set = GFX_SYSTEM_FIX;
}
