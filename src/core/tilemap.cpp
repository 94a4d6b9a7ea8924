/*
 * Keeps each layer as a picture, redoes just the tiles that are both dirty and visible, and copies
 * the picture to the screen bitmap. The setters turn the game's coordinates into the display's as
 * they arrive, so updating, rendering and drawing work in display coordinates; `fetch_description`
 * turns a cell back for the board's callback. Work passes on in two stages: a newly fetched
 * description makes the tile's pixels dirty, and rendering them clears that mark. `manager` holds
 * the layers, the orientation and the screen size that all of this shares, so `tilemap_reset_list`
 * has to run before the first `tilemap_new`.
 */
#include "core/tilemap.h"

#include <list>
#include <utility>

#include "core/geometry.h"
#include "core/palette.h"
#include "util/log.h"

namespace {

// A mask of pixel values has one bit per value, for the values 0 to 31.
constexpr uint32_t every_value = ~0U;

struct manager_state {
    // A list, so that the pointers handed out by `tilemap_new` stay valid while other layers come
    // and go.
    std::list<tilemap> maps;
    unsigned orientation = 0;  // the game's, with the last flip that was set
    int screen_width = 0;
    int screen_height = 0;
} manager;

bool axes_swapped() {
    return manager.orientation & ORIENTATION_SWAP_XY;
}

/// The game's flips as they act on the display.
unsigned turned_flips(unsigned flips) {
    // Without this mask the right shift would drag the low bit of the split group, 0x04, into
    // TILE_FLIP_Y. With swapped axes TILE_FLIP_X (1) becomes 2 and TILE_FLIP_Y (2) becomes 1.
    flips &= TILE_FLIP_X | TILE_FLIP_Y;
    return axes_swapped() ? (flips & TILE_FLIP_X) << 1 | flips >> 1 : flips;
}

void for_each_selected(const tilemap* selected, auto visit) {
    for (tilemap& map : manager.maps) {
        if (!selected || selected == &map)
            visit(map);
    }
}

/// Calls `visit(tile's index, the part of the screen that it covers, the layer's x, the layer's y)`.
void for_each_shown_tile(const tilemap& map, const rectangle& clip, auto visit) {
    const int size = map.tile_size;
    const auto walk = [&](int x, int y, const rectangle& band) {
        const rectangle area = intersection(band, rectangle_at(x, y, map.width(), map.height()));
        if (is_empty(area))
            return;
        // `area` lies inside the copy of the layer at x, y, so these differences are never
        // negative. With x = -5, tiles of 8 pixels and an area that starts at 0, the first column
        // is 5 / 8 = 0 and its part covers the pixels 0 to 2.
        for (int row = (area.min_y - y) / size; row <= (area.max_y - y) / size; ++row) {
            for (int column = (area.min_x - x) / size; column <= (area.max_x - x) / size; ++column) {
                const rectangle part = intersection(area, rectangle_at(x + column * size, y + row * size, size, size));
                visit(row * map.columns + column, part, x, y);
            }
        }
    };
    for_each_scrolled_copy(map.width(), map.height(), map.row_scroll, map.column_scroll, clip, walk);
}

void fetch_description(tilemap& map, int index) {
    // Goes from the display's cell back to the game's: first the mirroring, then the swap, the
    // reverse of the way in `tilemap_mark_tile_dirty`. With a horizontal flip and 32 columns,
    // index 0 asks the board for column 31.
    const unsigned flips = manager.orientation & ~ORIENTATION_SWAP_XY;
    rectangle cell =
        oriented(rectangle_at(index % map.columns, index / map.columns, 1, 1), flips, map.columns, map.rows);
    if (axes_swapped())
        cell = transposed(cell);

    tile_description& description = map.tiles[index].description;
    // The old usage has to be taken back before the description is overwritten, with the same
    // colour and pens that were once added.
    palette_remove_usage(description.first_colour, description.pen_usage);
    map.get_tile_info(cell.min_x, cell.min_y);
    description = tile_info;
    // The xor makes the layer's flip cancel a flip that the tile has itself. Both are in the
    // game's terms, so they are turned together.
    description.flags = (tile_info.flags & ~(TILE_FLIP_X | TILE_FLIP_Y)) | turned_flips(tile_info.flags ^ map.flip);
    palette_add_usage(description.first_colour, description.pen_usage);
}

void update(tilemap& map) {
    // A disabled layer keeps its dirty marks and catches up at the first update after it is
    // enabled.
    if (!map.enabled)
        return;
    if (std::exchange(map.scroll_changed, false)) {
        for (tilemap::tile& tile : map.tiles)
            tile.visible = false;
        for_each_shown_tile(map, map.clip,
                            [&](int index, const rectangle&, int, int) { map.tiles[index].visible = true; });
    }
    tile_info.flags = tile_info.priority = 0;
    for (int index = 0; index < std::ssize(map.tiles); ++index) {
        // Visibility is tested first, so a hidden tile keeps its dirty mark until it scrolls into
        // view.
        if (tilemap::tile& tile = map.tiles[index]; tile.visible && std::exchange(tile.description_dirty, false)) {
            fetch_description(map, index);
            tile.pixels_dirty = true;
        }
    }
}

// Answers the masks for the front part and the back part, in the order in which `tilemap_draw`
// indexes them. Layers that are not split draw with the first.
std::array<uint32_t, 2> classify(const tilemap& map, const tile_description& tile) {
    const uint32_t clear = map.transparent_pen >= 0 ? 1U << map.transparent_pen % 32 : 0;
    if (map.type == tilemap_type::opaque || tile.flags & TILE_OPAQUE)
        return {every_value, every_value};
    // A tile made of nothing but the transparent pen takes this way in a split layer too, so that
    // neither part draws it.
    if (map.type == tilemap_type::transparent || tile.pen_usage == clear)
        return {~clear, ~clear};
    // The group bits 0x0C shift down to an index from 0 to 3. With transparent pen 0 and a split
    // mask of 0xFF01, the back draws the values 8 to 15 and the front 1 to 7, with 0 in neither.
    const uint32_t behind = map.split_masks[(tile.flags & TILE_SPLIT_GROUP) >> 2];
    return {~behind, behind & ~clear};
}

void render_tile(tilemap& map, int index) {
    const tile_description& tile = map.tiles[index].description;
    const std::span<const uint16_t> colortable = current_machine.remapped_colortable;
    const int size = map.tile_size;
    for (int y = 0; y < size && tile.pen_data; ++y) {
        const uint8_t* source = tile.pen_data + (tile.flags & TILE_FLIP_Y ? size - 1 - y : y) * size;
        // The tile's place in the layer's picture. Index 33 with 32 columns of 8 pixels and y = 2
        // gives (8 + 2) * 256 + 8 = 2568.
        const int start = (index / map.columns * size + y) * map.width() + index % map.columns * size;
        for (int x = 0; x < size; ++x) {
            const uint8_t value = source[tile.flags & TILE_FLIP_X ? size - 1 - x : x];
            // The raw value is kept beside the pen because several values can map to one pen, and
            // transparency is decided by value.
            map.values[start + x] = value;
            map.pens[start + x] =
                tile.first_colour + value < colortable.size() ? colortable[tile.first_colour + value] : 0;
        }
    }
    map.tiles[index].shown_values = classify(map, tile);
}

// Runs apart from `update` so that the pens can be recalculated between the two from the usage
// just reported.
void render(tilemap& map) {
    for (int index = 0; map.enabled && index < std::ssize(map.tiles); ++index) {
        if (tilemap::tile& tile = map.tiles[index]; tile.visible && std::exchange(tile.pixels_dirty, false))
            render_tile(map, index);
    }
}

/// `sideways` is as the game sees it.
std::vector<int>& scroll_bands(tilemap& map, bool sideways) {
    // With swapped axes the game's horizontal scroll moves the display's columns, so the two
    // vectors change roles.
    return sideways != axes_swapped() ? map.row_scroll : map.column_scroll;
}

void set_band_count(tilemap& map, bool sideways, int bands) {
    scroll_bands(map, sideways).assign(std::max(bands, 0), 0);
    map.scroll_changed = true;
}

void set_scroll(tilemap& map, bool sideways, int band, int value) {
    std::vector<int>& bands = scroll_bands(map, sideways);
    // A layer starts without bands, so scroll values are ignored until a band count is set.
    if (band < 0 || band >= std::ssize(bands))
        return;
    const bool along_x = &bands == &map.row_scroll;
    // Mirroring across the bands reverses their order: of 32 bands, band 0 becomes 31.
    if (manager.orientation & (along_x ? ORIENTATION_FLIP_Y : ORIENTATION_FLIP_X))
        band = static_cast<int>(bands.size()) - 1 - band;
    // Mirroring along the scroll measures from the opposite edge: on a screen 320 wide, a layer of
    // 512 scrolled by 10 gets 320 - 512 - 10 = -202.
    if (manager.orientation & (along_x ? ORIENTATION_FLIP_X : ORIENTATION_FLIP_Y))
        value = (along_x ? manager.screen_width - map.width() : manager.screen_height - map.height()) - value;
    // Setting the same value again does not cost a new visibility pass, and the `|=` keeps an
    // earlier change pending.
    map.scroll_changed |= std::exchange(bands[band], value) != value;
}

}  // namespace

void tilemap_reset_list() {
    const osd_bitmap& screen = *current_machine.screen_bitmap;
    manager = {{}, current_machine.orientation, screen.width, screen.height};
}

void tilemap_dispose_all() {
    manager.maps.clear();
}

tilemap* tilemap_new(void (*get_tile_info)(int column, int row), tilemap_type type, int tile_width, int tile_height,
                     int columns, int rows) {
    if (axes_swapped()) {
        std::swap(tile_width, tile_height);
        std::swap(columns, rows);
    }
    log_error("cached tilemap info:\ntilewidth,tileheight:%d,%d\ncols,rows:%d,%d\n", tile_width, tile_height, columns,
              rows);
    if (tile_width != tile_height || (tile_width != 8 && tile_width != 16 && tile_width != 32) || columns <= 0 ||
        rows <= 0)
        return nullptr;

    tilemap& map = manager.maps.emplace_front();
    map.get_tile_info = get_tile_info;
    map.type = type;
    map.tile_size = tile_width;
    map.columns = columns;
    map.rows = rows;
    map.tiles.resize(columns * rows);
    map.pens.resize(map.width() * map.height());
    map.values.resize(map.pens.size());
    tilemap_set_clip(map, current_machine.machine->visible_area);
    return &map;
}

void tilemap_dispose(tilemap* map) {
    manager.maps.remove_if([map](const tilemap& other) { return &other == map; });
}

void tilemap_set_enable(tilemap& map, bool enable) {
    map.enabled = enable;
}

void tilemap_set_clip(tilemap& map, const rectangle& clip) {
    map.clip = oriented(clip, manager.orientation, manager.screen_width, manager.screen_height);
    map.scroll_changed = true;
    log_error("clip: %d,%d,%d,%d\n", map.clip.min_x, map.clip.min_y, map.clip.max_x + 1, map.clip.max_y + 1);
}

void tilemap_set_scroll_rows(tilemap& map, int bands) {
    set_band_count(map, true, bands);
}

void tilemap_set_scroll_cols(tilemap& map, int bands) {
    set_band_count(map, false, bands);
}

void tilemap_set_scrollx(tilemap& map, int band, int value) {
    set_scroll(map, true, band, value);
}

void tilemap_set_scrolly(tilemap& map, int band, int value) {
    set_scroll(map, false, band, value);
}

void tilemap_mark_tile_dirty(tilemap& map, int column, int row) {
    const rectangle cell = oriented(rectangle_at(column, row, 1, 1), manager.orientation, map.columns, map.rows);
    if (!is_empty(intersection(cell, rectangle_at(0, 0, map.columns, map.rows))))
        map.tiles[cell.min_y * map.columns + cell.min_x].description_dirty = true;
}

void tilemap_mark_all_tiles_dirty(tilemap& map) {
    for (tilemap::tile& tile : map.tiles)
        tile.description_dirty = true;
}

void tilemap_set_flip(tilemap* map, unsigned flip) {
    for_each_selected(map, [flip](tilemap& each) {
        if (std::exchange(each.flip, flip) == flip)
            return;
        // Starts from the machine's own orientation, so repeated flips do not add up. The tiles
        // must be fetched again because each index now stands for another cell of the game.
        manager.orientation = current_machine.orientation ^ turned_flips(flip);
        tilemap_mark_all_tiles_dirty(each);
    });
}

void tilemap_mark_all_pixels_dirty(tilemap* map) {
    for_each_selected(map, [](tilemap& each) {
        for (tilemap::tile& tile : each.tiles)
            tile.pixels_dirty = true;
    });
}

void tilemap_update(tilemap* map) {
    for_each_selected(map, update);
}

void tilemap_render(tilemap* map) {
    for_each_selected(map, render);
}

void tilemap_draw(osd_bitmap& target, const tilemap& map, unsigned flags) {
    if (!map.enabled || target.depth != 8)
        return;
    const bool back = map.type == tilemap_type::split && flags & TILEMAP_DRAW_BACK;
    const auto copy = [&](int index, const rectangle& part, int layer_x, int layer_y) {
        const tilemap::tile& tile = map.tiles[index];
        const uint32_t shown = flags & TILE_OPAQUE ? every_value : tile.shown_values[back];
        const uint32_t used = tile.description.pen_usage;
        // With transparent pen 0, a tile that uses only value 0 is skipped here, one that uses 1
        // and 2 is copied in whole rows below, and one that uses 0 and 1 is tested pixel by pixel.
        if (tile.description.priority != flags % 16 || (used != 0 && (used & shown) == 0))
            return;
        for (int y = part.min_y; y <= part.max_y; ++y) {
            const int start = (y - layer_y) * map.width() + part.min_x - layer_x;
            uint8_t* row = target.line[y] + part.min_x;
            if ((used & ~shown) == 0) {
                std::copy_n(&map.pens[start], part.width(), row);
                continue;
            }
            for (int x = 0; x < part.width(); ++x) {
                if (shown >> map.values[start + x] % 32 & 1)
                    row[x] = map.pens[start + x];
            }
        }
    };
    // Cutting to the target keeps the writes inside the bitmap. Cutting to the layer's clip keeps
    // to the tiles that the last update marked visible.
    for_each_shown_tile(map, intersection(map.clip, rectangle_at(0, 0, target.width, target.height)), copy);
}
