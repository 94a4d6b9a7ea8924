// A row of a tile is sixteen pens, and a palette sixteen colours. So a row is drawn as a whole, with no branch: one
// look-up puts its pens in order, flipped and shrunk, and another turns them into colours.

#include "drivers/neogeo/tile_drawing.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "drivers/neogeo/sprite_tiles.h"
#include "drivers/neogeo/video_memory.h"
#include "util/byte_lanes.h"
#include "util/bytes.h"

namespace {

constexpr int bitmap_margin = 8;

/// A palette's entries of the colour table, byte by byte.
struct palette_lanes {
    byte_lanes low;
    byte_lanes high;

    explicit palette_lanes(const uint16_t* colours) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(colours);
        const auto first = load<byte_lanes>(bytes);
        const auto last = load<byte_lanes>(bytes + sizeof(byte_lanes));
        low = even_lanes(first, last);
        high = odd_lanes(first, last);
    }
};

/// For each pixel on the screen, the lane of `unpacked` that it shows.
byte_lanes column_order(const sprite_tile& tile) {
    byte_lanes columns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    if (tile.column_keep != keep_all) {
        columns = byte_lanes{} + no_lane;
        for (unsigned keep = tile.column_keep, x = 0; keep != 0; keep &= keep - 1)
            columns[x++] = std::countr_zero(keep);
    }
    constexpr byte_lanes lane_of_column = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
    const uint8_t flip = tile.flip_x ? tile_size - 1 : 0;
    return look_up(lane_of_column, columns ^ flip) | (columns & no_lane);
}

/// The sixteen nibbles of a row, in the order in which they are stored.
byte_lanes unpacked(const uint8_t* row) {
    using halves [[gnu::vector_size(16)]] = uint64_t;
    const halves bytes = {load<uint64_t>(row), 0};
    return interleave_first(byte_lanes(bytes), byte_lanes(bytes >> 4)) & 0x0F;
}

/// Calls `draw(y, pens)` for each of the tile's lines within the clip.
void for_each_line(const sprite_tile& tile, const uint8_t* rows, const rectangle& clip, auto draw) {
    const byte_lanes order = column_order(tile);
    const int flip = tile.flip_y ? tile_size - 1 : 0;

    // Each line above the clip passes over one kept row, so that a line shows the same row wherever the clip
    // begins: at the top of the screen or at the edge of a band of the raster machine.
    const int hidden = std::max(clip.min_y - tile.y, 0);
    const int last = std::min(tile.y + std::popcount(tile.row_keep) - 1, clip.max_y);
    unsigned keep = tile.row_keep;
    for (int row = 0; row < hidden; ++row)
        keep &= keep - 1;
    for (int y = tile.y + hidden; y <= last; ++y, keep &= keep - 1) {
        const int row = std::countr_zero(keep) ^ flip;
        draw(y, look_up(unpacked(rows + row * tile_row_bytes), order));
    }
}

void blend(uint8_t* screen, byte_lanes colours, byte_lanes transparent) {
    store(screen, (load<byte_lanes>(screen) & transparent) | (colours & ~transparent));
}

template <typename Pixel>
void draw_line(Pixel* line, byte_lanes pens, const palette_lanes& palette) {
    auto* screen = reinterpret_cast<uint8_t*>(line);
    const auto transparent = byte_lanes(pens == 0);
    const byte_lanes low = look_up(palette.low, pens);
    if constexpr (sizeof(Pixel) == 1) {
        blend(screen, low, transparent);
    } else {
        const byte_lanes high = look_up(palette.high, pens);
        blend(screen, interleave_first(low, high), interleave_first(transparent, transparent));
        blend(screen + sizeof(byte_lanes), interleave_last(low, high), interleave_last(transparent, transparent));
    }
}

template <typename Pixel>
void plot_oriented(osd_bitmap& bitmap, int x, int y, Pixel colour) {
    const unsigned orientation = current_machine.orientation;
    if (orientation & ORIENTATION_SWAP_XY)
        std::swap(x, y);
    if (x < 0 || x >= bitmap.width || y < 0 || y >= bitmap.height)
        return;
    if (orientation & ORIENTATION_FLIP_X)
        x = bitmap.width - 1 - x;
    if (orientation & ORIENTATION_FLIP_Y)
        y = bitmap.height - 1 - y;
    bitmap.row<Pixel>(y)[x] = colour;
}

template <typename Pixel>
void draw_sprite_tile(osd_bitmap& bitmap, const sprite_tile& tile, const rectangle& clip) {
    const gfx_element& set = *current_machine.gfx[GFX_SPRITES];
    const uint32_t number = tile.number < neogeo_tile_count ? tile.number : tile.number % neogeo_tile_count;
    if (is_blank(set.pen_usage[number]) || tile.x <= -bitmap_margin)
        return;

    const uint8_t* rows = neogeo_tile_data(number);
    const uint16_t* colours = &set.colortable[tile.palette * pens_per_palette];
    if (current_machine.orientation == 0 && tile.x + tile_size <= bitmap.width + bitmap_margin) {
        // Copies, which a write to the screen cannot be suspected of changing.
        const auto draw = [lines = bitmap.line.data(), x = tile.x, palette = palette_lanes(colours)](int y,
                                                                                                     byte_lanes pens) {
            draw_line(reinterpret_cast<Pixel*>(lines[y]) + x, pens, palette);
        };
        for_each_line(tile, rows, clip, draw);
        return;
    }
    for_each_line(tile, rows, clip, [&](int y, byte_lanes pens) {
        for (int x = 0; x < tile_size; ++x) {
            if (pens[x] != 0)
                plot_oriented<Pixel>(bitmap, tile.x + x, y, colours[pens[x]]);
        }
    });
}

/// A character's row is eight pens, a byte each, so it fills the lower half of the lanes that a sprite's row fills.
template <typename Pixel>
void draw_fix_char(osd_bitmap& bitmap, const gfx_element& set, uint32_t character, int palette, int x, int y) {
    using halves [[gnu::vector_size(16)]] = uint64_t;
    constexpr int size = 8;
    const palette_lanes colours(&set.colortable[palette * set.colour_granularity]);
    for (int row = 0; row < size; ++row) {
        const auto pens = byte_lanes(halves{load<uint64_t>(set.pixels->line[character * size + row]), 0});
        const auto transparent = byte_lanes(pens == 0);
        const byte_lanes low = look_up(colours.low, pens);
        auto* screen = reinterpret_cast<uint8_t*>(bitmap.row<Pixel>(y + row) + x);
        if constexpr (sizeof(Pixel) == 1) {
            const uint64_t shows = ~halves(transparent)[0];
            store(screen, (load<uint64_t>(screen) & ~shows) | (halves(low)[0] & shows));
        } else {
            const byte_lanes high = look_up(colours.high, pens);
            blend(screen, interleave_first(low, high), interleave_first(transparent, transparent));
        }
    }
}

}  // namespace

void neogeo_draw_sprite_tile8(osd_bitmap& bitmap, const sprite_tile& tile, const rectangle& clip) {
    draw_sprite_tile<uint8_t>(bitmap, tile, clip);
}

void neogeo_draw_sprite_tile16(osd_bitmap& bitmap, const sprite_tile& tile, const rectangle& clip) {
    draw_sprite_tile<uint16_t>(bitmap, tile, clip);
}

void neogeo_draw_fix_char8(osd_bitmap& bitmap, const gfx_element& set, uint32_t character, int palette, int x, int y) {
    draw_fix_char<uint8_t>(bitmap, set, character, palette, x, y);
}

void neogeo_draw_fix_char16(osd_bitmap& bitmap, const gfx_element& set, uint32_t character, int palette, int x, int y) {
    draw_fix_char<uint16_t>(bitmap, set, character, palette, x, y);
}
