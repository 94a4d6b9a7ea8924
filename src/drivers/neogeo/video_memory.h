// The video chip's memories, and the registers through which the M68000 reaches them.
#pragma once

#include <array>
#include <cstdint>

#include "driver.h"

inline constexpr int sprite_count = 384;
inline constexpr int fix_columns = 40;
inline constexpr int fix_rows = 32;

/// Where things lie in the video RAM, in words.
namespace vram {
inline constexpr int tile_lists = 0x0000;  ///< for each sprite, 32 pairs of a tile number and its attributes
inline constexpr int tile_list_words = 64;
inline constexpr int fix_map = 0x7000;       ///< column by column; palette << 12 | character
inline constexpr int sprite_zooms = 0x8000;  ///< horizontal shrink << 8 | vertical zoom
inline constexpr int sprite_ys = 0x8200;     ///< position << 7 | sticky << 6 | height in tiles
inline constexpr int sprite_xs = 0x8400;     ///< position << 7
inline constexpr int words_in_use = 0x8600;
}  // namespace vram

inline std::array<uint16_t, 0x10000> neogeo_vram;

/// Whose characters the fix layer shows: 0 the game's, 1 the system's.
inline int neogeo_fix_set = 0;

inline constexpr int pens_per_palette = 16;
inline constexpr int palette_count = 256;
inline constexpr int fix_palette_count = 16;  ///< the fix layer reaches only the first ones
inline constexpr int colour_count = palette_count * pens_per_palette;

/// Bits 11-0 are the upper four bits of red, green and blue, and bits 14-12 their lowest ones.
using neogeo_colour_word = uint16_t;
using palette_bank = std::array<neogeo_colour_word, colour_count>;

inline palette_bank neogeo_palette_bank0;
inline palette_bank neogeo_palette_bank1;
inline int neogeo_palette_bank_number = 0;

/// The bank that is shown, and that the M68000 sees.
inline palette_bank& neogeo_palette() {
    return neogeo_palette_bank_number == 0 ? neogeo_palette_bank0 : neogeo_palette_bank1;
}

rgb neogeo_colour_convert(neogeo_colour_word word);

/// Passes a newly selected bank on to the core. Games switch back and forth, so this waits for the next drawing.
void neogeo_palette_apply_switch();

/// The last step of a video start: clears the memories and the registers. A machine reset leaves them alone.
void neogeo_video_alloc();

/// Gives back the only memory that the video start has taken: the pen usage and the rows of the tiles.
void neogeo_vh_stop();

void neogeo_vram_offset_w(uint32_t offset, uint32_t data);
uint32_t neogeo_vram_data_r(uint32_t offset);
void neogeo_vram_data_w(uint32_t offset, uint32_t data);
uint32_t neogeo_vram_modulo_r(uint32_t offset);
void neogeo_vram_modulo_w(uint32_t offset, uint32_t data);
uint32_t neogeo_vram_window_r(uint32_t offset);
void neogeo_vram_window_w(uint32_t offset, uint32_t data);

uint32_t neogeo_paletteram_r(uint32_t offset);
void neogeo_paletteram_w(uint32_t offset, uint32_t data);
void neogeo_palette_bank0_w(uint32_t offset, uint32_t data);
void neogeo_palette_bank1_w(uint32_t offset, uint32_t data);

void neogeo_select_fix_set0_w(uint32_t offset, uint32_t data);
void neogeo_select_fix_set1_w(uint32_t offset, uint32_t data);
