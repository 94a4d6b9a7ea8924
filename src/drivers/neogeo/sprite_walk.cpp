#include "drivers/neogeo/sprite_walk.h"

#include <algorithm>
#include <array>
#include <bit>

#include "drivers/neogeo/game_setup.h"
#include "drivers/neogeo/interrupts.h"
#include "drivers/neogeo/screen.h"
#include "drivers/neogeo/sprite_tiles.h"
#include "drivers/neogeo/video_memory.h"

namespace {

constexpr int max_height = 32;
constexpr int coordinate_range = 512;
constexpr int full_width = 15;  // the values of shrink and zoom that leave a tile whole
constexpr int full_height = 255;

constexpr uint16_t sticky_bit = 0x40;

enum tile_attribute : uint16_t {
    attribute_flip_x = 0x01,
    attribute_flip_y = 0x02,
    attribute_animate_4 = 0x04,
    attribute_animate_8 = 0x08,
    attribute_bit16 = 0x10,
    attribute_bit17 = 0x20,
    attribute_bit18 = 0x40,
};

std::array<sprite_tile, sprite_count * max_height> placed_tiles;

/// Shrinks by keeping `scale` + 1 of every `Period` columns or rows. What is left over from one tile goes on to
/// the next, so that a figure of many tiles shrinks evenly.
template <int Period>
class shrinker {
public:
    /// The mask of the next tile.
    uint16_t next(int scale) {
        if (scale == Period - 1)
            return keep_all;
        uint16_t keep = 0;
        for (int line = 0; line < tile_size; ++line) {
            accumulator -= scale + 1;
            const bool kept = accumulator <= 0;
            accumulator += kept * Period;
            keep |= kept << line;
        }
        return keep;
    }

private:
    int accumulator = 0;
};

struct kept_rows {
    uint16_t mask = 0;
    uint16_t count = 0;
};

/// By vertical zoom and tile. Every column starts its rows afresh, so they depend on nothing else.
const auto rows_of_zoom = [] {
    std::array<std::array<kept_rows, max_height>, full_height + 1> table{};
    for (int zoom = 0; zoom <= full_height; ++zoom) {
        shrinker<256> rows;
        for (kept_rows& tile : table[zoom]) {
            tile.mask = rows.next(zoom);
            tile.count = std::popcount(tile.mask);
        }
    }
    return table;
}();

/// How a column's tiles come round again.
enum class wrap_mode {
    with_coordinates,  // at the end of the 512 lines
    in_halves,         // the lower 16 tiles lie above the upper 16
    endless,           // what leaves the bottom of the screen comes in at the top
};

/// What a sprite hands on to a sticky one after it.
struct sprite_chain {
    int x = 0;
    int width = 15;  // of the last sprite that had any tiles
    int top = 0;
    int height = 0;  // tiles
    int zoom = 1;
    wrap_mode wrap = wrap_mode::with_coordinates;
    shrinker<16> columns;

    /// The lines that 32 tiles take.
    int period() const { return 2 * (zoom + 1); }

    void move_to(int position) {
        x = position >= coordinate_range - tile_size ? position - coordinate_range : position;
    }

    void start(uint16_t x_word, uint16_t y_word, int vertical_zoom) {
        move_to(x_word >> 7);
        columns = {};
        zoom = vertical_zoom;
        const int size = y_word & 0x3F;
        if (size < max_height)
            wrap = wrap_mode::with_coordinates;
        else
            wrap = size == max_height && zoom != full_height ? wrap_mode::in_halves : wrap_mode::endless;

        top = coordinate_range - tile_size - (y_word >> 7);  // positions count upwards
        if (top > coordinate_range / 2)
            top -= coordinate_range;
        while (wrap == wrap_mode::endless && top < -tile_size)
            top += period();

        // The size is a stretch of the screen, so the more a sprite shrinks, the more tiles it shows.
        height = std::min((size * 4096 / (zoom + 1) + 15) / 16, max_height);
    }

    int wrapped(int y, int tile) const {
        switch (wrap) {
            case wrap_mode::endless: return y > neogeo_visible_area.max_y ? y - period() : y;
            case wrap_mode::in_halves: return tile == max_height / 2 ? y - period() : y;
            default: return y > coordinate_range / 2 ? y - coordinate_range : y;
        }
    }
};

uint16_t zoom_word(int sprite) {
    const uint16_t word = neogeo_vram[vram::sprite_zooms + sprite];
    if (neogeo_game_id == game_id::gururin && (word == 0 || word == 0x147F))
        return full_width << 8 | full_height;
    return word;
}

uint32_t tile_number(uint32_t number, uint16_t attributes) {
    const uint32_t wired = (neogeo_tile_bit16 ? attribute_bit16 : 0) | (neogeo_tile_bit17 ? attribute_bit17 : 0) |
                           (neogeo_tile_bit18 ? attribute_bit18 : 0);
    number |= (attributes & wired) << 12;

    const uint32_t animated = attributes & attribute_animate_8 ? 7 : attributes & attribute_animate_4 ? 3 : 0;
    number = (number & ~animated) | ((number + neogeo_anim_counter) & animated);
    return number < neogeo_tile_count ? number : number % neogeo_tile_count;
}

/// Answers the end of what it has placed.
sprite_tile* place_column(int sprite, const sprite_chain& chain, uint16_t column_keep, sprite_tile* placed) {
    const uint16_t* entry = &neogeo_vram[vram::tile_lists + sprite * vram::tile_list_words];
    int y = chain.top;
    for (int tile = 0; tile < chain.height; ++tile, entry += 2) {
        y = chain.wrapped(y, tile);
        const kept_rows rows = rows_of_zoom[chain.zoom][tile];
        if (const uint16_t attributes = entry[1]; attributes >> 8 != 0 && y <= neogeo_visible_area.max_y) {
            *placed++ = {
                .number = tile_number(entry[0], attributes),
                .palette = attributes >> 8,
                .flip_x = (attributes & attribute_flip_x) != 0,
                .flip_y = (attributes & attribute_flip_y) != 0,
                .x = chain.x,
                .y = y,
                .column_keep = column_keep,
                .row_keep = rows.mask,
            };
        }
        y += rows.count;
    }
    return placed;
}

}  // namespace

std::span<const sprite_tile> neogeo_place_sprite_tiles() {
    sprite_tile* end = placed_tiles.data();
    sprite_chain chain;
    for (int sprite = 0; sprite < sprite_count; ++sprite) {
        const uint16_t zooms = zoom_word(sprite);
        if (const uint16_t y_word = neogeo_vram[vram::sprite_ys + sprite]; y_word & sticky_bit)
            chain.move_to(chain.x + chain.width);
        else
            chain.start(neogeo_vram[vram::sprite_xs + sprite], y_word, zooms & 0xFF);
        if (chain.height == 0)
            continue;

        const uint16_t column_keep = chain.columns.next(zooms >> 8 & 0x0F);
        chain.width = std::popcount(column_keep);
        if (chain.x <= neogeo_visible_area.max_x)
            end = place_column(sprite, chain, column_keep, end);
    }
    return {placed_tiles.data(), end};
}
