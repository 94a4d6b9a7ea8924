// The sprite ROMs, turned in place into tiles that can be drawn directly.
//
// A tile is 16 rows of 8 bytes. Byte k of a row holds pixel k in its low nibble and pixel k + 8 in its high one.
// The first half of the tiles fills one sprite region and the second half the other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/neogeo/board.h"

inline constexpr int tile_size = 16;
inline constexpr size_t tile_row_bytes = 8;
inline constexpr size_t tile_bytes = tile_size * tile_row_bytes;

inline uint32_t neogeo_tile_count = 0;

/// The bits of a tile number beyond the sixteenth are wired only on cartridges that need them.
inline bool neogeo_tile_bit16 = false;
inline bool neogeo_tile_bit17 = false;
inline bool neogeo_tile_bit18 = false;

/// Set by the alternative loader for the next video start: every tile's bit planes already lie in its place.
inline bool neogeo_tiles_gathered = false;

/// The place of a tile that exists.
inline uint8_t* neogeo_tile_data(uint32_t tile) {
    const size_t offset = tile * tile_bytes;
    const size_t half = current_machine.regions[REGION_SPRITES_LOW].size();
    return offset < half ? &current_machine.regions[REGION_SPRITES_LOW][offset]
                         : &current_machine.regions[REGION_SPRITES_HIGH][offset - half];
}

/// The video start hooks. They also give the sprites' graphics set the pen usage of every tile.
[[nodiscard]] bool neogeo_vh_start();
[[nodiscard]] bool neogeo_mgd2_vh_start();
