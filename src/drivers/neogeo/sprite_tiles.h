// The sprite ROMs, turned in place into tiles that can be drawn directly.
//
// A tile is 16 rows of 8 bytes. Byte k of a row holds pixel k in its low nibble and pixel k + 8 in its high one.
// The first half of the tiles fills one sprite region and the second half the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "drivers/neogeo/board.h"

inline constexpr int tile_size = 16;
inline constexpr size_t tile_row_bytes = 8;
inline constexpr size_t tile_bytes = tile_size * tile_row_bytes;

inline uint32_t neogeo_tile_count = 0;

/// The bits of a tile number beyond the sixteenth are wired only on cartridges that need them.
inline bool neogeo_tile_bit16 = false;
inline bool neogeo_tile_bit17 = false;
inline bool neogeo_tile_bit18 = false;

/// Which of a tile's rows show any pixel, and which show all sixteen: bit r stands for row r. The drawing passes
/// over rows that show nothing, and does not look at the screen beneath rows that hide it.
struct tile_rows {
    uint16_t shown = 0;
    uint16_t solid = 0;
};

/// For every tile, from the video start. A tile that shows no row is blank.
inline std::vector<tile_rows> neogeo_tile_rows;

/// Set by the alternative loader for the next video start: every tile's bit planes already lie in its place.
inline bool neogeo_tiles_gathered = false;

/// The place of a tile that exists.
inline uint8_t* neogeo_tile_data(uint32_t tile) {
    const size_t offset = tile * tile_bytes;
    const size_t half = current_machine.regions[REGION_SPRITES_LOW].size();
    return offset < half ? &current_machine.regions[REGION_SPRITES_LOW][offset]
                         : &current_machine.regions[REGION_SPRITES_HIGH][offset - half];
}

/// Starts to fetch what the drawing of a tile reads, while the tiles before it are drawn. The tiles of a large
/// cartridge are spread over more memory than stays in the cache from one frame to the next. A number past the last
/// tile stands for the one that the drawing takes, as it wraps around. Inlined, because GCC takes a function that
/// only prefetches for one that does nothing, and drops the calls.
[[gnu::always_inline]] inline void neogeo_prefetch_tile(uint32_t tile) {
    if (neogeo_tile_count == 0)
        return;
    tile = tile < neogeo_tile_count ? tile : tile % neogeo_tile_count;
    const uint8_t* data = neogeo_tile_data(tile);
    __builtin_prefetch(&neogeo_tile_rows[tile]);
    __builtin_prefetch(data);
    __builtin_prefetch(data + tile_bytes / 2);
}

/// The video start hooks. They also give the sprites' graphics set the pen usage of every tile, and fill
/// `neogeo_tile_rows`.
[[nodiscard]] bool neogeo_vh_start();
[[nodiscard]] bool neogeo_mgd2_vh_start();
