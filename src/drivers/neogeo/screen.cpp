#include "drivers/neogeo/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <span>

#include "core/drawing.h"
#include "core/palette.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/sprite_tiles.h"
#include "drivers/neogeo/sprite_walk.h"
#include "drivers/neogeo/tile_drawing.h"
#include "drivers/neogeo/video_memory.h"
#include "util/log.h"

namespace {

constexpr int character_size = 8;
constexpr int fix_rows_above_screen = 2;

struct fix_cell {
    uint32_t character;
    int palette;

    explicit fix_cell(uint16_t word) : character(word & 0x0FFF), palette(word >> 12) {}
};

void mark_colours(std::span<const sprite_tile> tiles) {
    std::array<uint32_t, palette_count> pens_in_use{};
    const gfx_element& characters = *current_machine.gfx[neogeo_fix_set];
    for (const uint16_t word : std::span(neogeo_vram).subspan(vram::fix_map, fix_columns * fix_rows)) {
        const fix_cell cell(word);
        pens_in_use[cell.palette] |= characters.pen_usage[cell.character];
    }
    const gfx_element& sprites = *current_machine.gfx[GFX_SPRITES];
    for (const sprite_tile& tile : tiles)
        pens_in_use[tile.palette] |= sprites.pen_usage[tile.number];

    for (int palette = 0; palette < palette_count; ++palette) {
        for (uint32_t pens = pens_in_use[palette]; pens != 0; pens &= pens - 1) {
            const int pen = std::countr_zero(pens);
            palette_colour_state[palette * pens_per_palette + pen] =
                pen == 0 ? colour_state::transparent : colour_state::used;
        }
    }
}

/// Tells the core which colours are on the screen, so that it can fit them into the pens of an 8-bit display.
/// A band below the first of a frame adds its colours to those of the bands above: the pixels there hold pens
/// that must keep their colours until the frame has been shown. Answers whether a pen that such pixels may hold
/// has moved, so that they must be drawn again.
bool neogeo_mark_used_colors(std::span<const sprite_tile> tiles, bool continues_frame) {
    const bool holds_pens = current_machine.screen_bitmap->depth != 16;  // else each pixel holds its colour
    if (holds_pens) {
        if (!continues_frame)
            palette_mark_used_from_counts();
        mark_colours(tiles);
    }
    const bool pens_moved = std::ranges::any_of(palette_recalc_pens(), std::identity());
    return holds_pens && pens_moved;
}

/// The characters that lie wholly within the clip of an upright screen are drawn directly; the fill has marked
/// their place as changed already. The others are cut and turned by the core.
void draw_fix_layer(osd_bitmap& bitmap, const rectangle& clip) {
    const gfx_element& characters = *current_machine.gfx[neogeo_fix_set];
    const std::span<const uint32_t> pen_usage = characters.pen_usage;
    const bool upright = current_machine.orientation == 0;
    const auto inside = [&](int first, int min, int max) { return first >= min && first + character_size - 1 <= max; };
    for (int column = clip.min_x / character_size; column <= clip.max_x / character_size; ++column) {
        const uint16_t* cells = &neogeo_vram[vram::fix_map + column * fix_rows + fix_rows_above_screen];
        const int x = column * character_size;
        for (int row = clip.min_y / character_size; row <= clip.max_y / character_size; ++row) {
            const fix_cell cell(cells[row]);
            if (is_blank(pen_usage[cell.character]))
                continue;
            const int y = row * character_size;
            if (upright && inside(x, clip.min_x, clip.max_x) && inside(y, clip.min_y, clip.max_y))
                neogeo_draw_fix_char(bitmap, characters, cell.character, cell.palette, x, y);
            else
                gfx_draw(bitmap, characters, cell.character, cell.palette, false, false, x, y, &clip,
                         transparency::pixel, 0);
        }
    }
}

/// The visible lines that the raster machine has yet to draw, down to `line`.
rectangle band_down_to(int line) {
    rectangle band = neogeo_visible_area;
    band.min_y = std::max(band.min_y, neogeo_raster_last_line);
    band.max_y = std::min(band.max_y, line);
    return band;
}

}  // namespace

void neogeo_draw_screen(osd_bitmap& bitmap, const rectangle& band) {
    const std::span<const sprite_tile> tiles = neogeo_place_sprite_tiles();
    neogeo_palette_apply_switch();
    rectangle clip = band;
    const bool continues_frame = band.min_y > neogeo_visible_area.min_y;
    if (neogeo_mark_used_colors(tiles, continues_frame) && continues_frame)
        clip.min_y = neogeo_visible_area.min_y;

    bitmap_fill(bitmap, palette_transparent_pen, &clip);
    constexpr size_t tiles_ahead = 8;  // far enough to hide a fetch from memory
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (i + tiles_ahead < tiles.size())
            neogeo_prefetch_tile(tiles[i + tiles_ahead].number);
        if (const sprite_tile& tile = tiles[i]; tile.y + tile_size > clip.min_y && tile.y <= clip.max_y)
            neogeo_draw_sprite_tile(bitmap, tile, clip);
    }
    draw_fix_layer(bitmap, clip);
}

void neogeo_vh_update(osd_bitmap& bitmap, bool /*full_refresh*/) {
    neogeo_draw_screen(bitmap, neogeo_visible_area);
}

void neogeo_raster_partial_refresh(osd_bitmap& bitmap, int line) {
    if (const rectangle band = band_down_to(line); band.height() > 0) {
        log_error("refresh %d-%d\n", band.min_y, band.max_y);
        neogeo_draw_screen(bitmap, band);
    }
    neogeo_raster_last_line = line + 1;
}

void neogeo_raster_vh_update(osd_bitmap& bitmap, bool full_refresh) {
    if (full_refresh)
        neogeo_raster_last_line = 0;  // the bands that were drawn have been wiped
    if (const rectangle band = band_down_to(neogeo_visible_area.max_y); band.height() > 0) {
        log_error("REFRESH %d-%d\n", band.min_y, band.max_y);
        neogeo_draw_screen(bitmap, band);
    }
    neogeo_raster_last_line = 0;
}
