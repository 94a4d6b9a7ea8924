// A row of a tile is sixteen pens, and a palette sixteen colours. So a row is drawn as a whole, with no branch: one
// look-up puts its pens in order, flipped and shrunk, and another turns them into colours.

#include "drivers/neogeo/tile_drawing.h"

#include <algorithm>
#include <bit>
#include <type_traits>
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

/// The number of bits that are set, without the instruction that not every x86 has.
constexpr int bit_count(unsigned bits) {
    bits -= bits >> 1 & 0x5555;
    bits = (bits & 0x3333) + (bits >> 2 & 0x3333);
    bits = (bits + (bits >> 4)) & 0x0F0F;
    return (bits + (bits >> 8)) & 0x1F;
}

/// Calls `draw(y, pens, solid)` for each of the tile's lines within the clip, from the first that shows a row
/// with any pixel to the last. `solid` is `std::true_type` when every pixel of those lines shows, so that the
/// screen beneath need not be read; a left out column shows none.
void for_each_line(const sprite_tile& tile, tile_rows rows, const uint8_t* data, const rectangle& clip, auto draw) {
    const byte_lanes order = column_order(tile);
    const int lowest = std::countr_zero(rows.shown);
    const int highest = std::bit_width(rows.shown) - 1;
    const unsigned between = (2U << highest) - (1U << lowest);
    const bool solid = tile.column_keep == keep_all && (between & ~rows.solid) == 0;

    // Bit n of a mask stands for the n-th row in the order of drawing, which a flip reverses.
    const int flip = tile.flip_y ? tile_size - 1 : 0;
    const int first = tile.flip_y ? tile_size - 1 - highest : lowest;
    const int last = tile.flip_y ? tile_size - 1 - lowest : highest;

    // Each line above the clip passes over one kept row, so that a line shows the same row wherever the clip
    // begins: at the top of the screen or at the edge of a band of the raster machine. So do the lines of the
    // rows that show nothing before the first that shows anything.
    const int hidden = std::max(clip.min_y - tile.y, 0);
    unsigned keep = tile.row_keep;
    for (int line = 0; line < hidden; ++line)
        keep &= keep - 1;
    const unsigned passed = keep & ((1U << first) - 1);
    keep &= ~passed & ((2U << last) - 1);

    const auto draw_lines = [&](auto solid_lines) {
        for (int y = tile.y + hidden + bit_count(passed); keep != 0 && y <= clip.max_y; ++y, keep &= keep - 1) {
            const int row = std::countr_zero(keep) ^ flip;
            draw(y, look_up(unpacked(data + row * tile_row_bytes), order), solid_lines);
        }
    };
    if (solid)
        draw_lines(std::true_type());
    else
        draw_lines(std::false_type());
}

template <bool Solid>
void blend(uint8_t* screen, byte_lanes colours, byte_lanes transparent) {
    if constexpr (Solid)
        store(screen, colours);
    else
        store(screen, (load<byte_lanes>(screen) & transparent) | (colours & ~transparent));
}

template <typename Pixel, bool Solid>
void draw_line(Pixel* line, byte_lanes pens, const palette_lanes& palette) {
    auto* screen = reinterpret_cast<uint8_t*>(line);
    const auto transparent = byte_lanes(pens == 0);
    const byte_lanes low = look_up(palette.low, pens);
    if constexpr (sizeof(Pixel) == 1) {
        blend<Solid>(screen, low, transparent);
    } else {
        const byte_lanes high = look_up(palette.high, pens);
        blend<Solid>(screen, interleave_first(low, high), interleave_first(transparent, transparent));
        blend<Solid>(screen + sizeof(byte_lanes), interleave_last(low, high),
                     interleave_last(transparent, transparent));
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
    const uint32_t number = tile.number < neogeo_tile_count ? tile.number : tile.number % neogeo_tile_count;
    const tile_rows rows = neogeo_tile_rows[number];
    if (rows.shown == 0 || tile.x <= -bitmap_margin)
        return;

    const uint8_t* data = neogeo_tile_data(number);
    const uint16_t* colours = &current_machine.gfx[GFX_SPRITES]->colortable[tile.palette * pens_per_palette];
    if (current_machine.orientation == 0 && tile.x + tile_size <= bitmap.width + bitmap_margin) {
        // Copies, which a write to the screen cannot be suspected of changing.
        const auto draw = [lines = bitmap.line.data(), x = tile.x, palette = palette_lanes(colours)](
                              int y, byte_lanes pens, auto solid) {
            draw_line<Pixel, decltype(solid)::value>(reinterpret_cast<Pixel*>(lines[y]) + x, pens, palette);
        };
        for_each_line(tile, rows, data, clip, draw);
        return;
    }
    for_each_line(tile, rows, data, clip, [&](int y, byte_lanes pens, auto /*solid*/) {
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
            blend<false>(screen, interleave_first(low, high), interleave_first(transparent, transparent));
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
