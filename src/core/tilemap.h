// Scrolling layers of equal square tiles, for 8-bit displays.
//
// A tilemap keeps the whole layer as a picture. It asks the board about a tile only when that was marked dirty and
// can be seen. A frame is: `tilemap_update`, `palette_recalc_pens`, `tilemap_render`, `tilemap_draw`.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "driver.h"

enum tile_flags : uint8_t {
    TILE_FLIP_X = 0x01,
    TILE_FLIP_Y = 0x02,
    TILE_SPLIT_GROUP = 0x0C,
    TILE_OPAQUE = 0x10,  ///< also a flag of `tilemap_draw`
};

/// With the priority class in bits 0-3, a flag of `tilemap_draw`: the back part of a split layer.
inline constexpr unsigned TILEMAP_DRAW_BACK = 0x20;

struct tile_description {
    const uint8_t* pen_data = nullptr;  ///< the tile's rows, one after the other
    size_t first_colour = 0;            ///< into the remapped colour table
    uint32_t pen_usage = 0;
    uint8_t flags = 0;
    uint8_t priority = 0;
};

/// What a board's callback fills in. Flags and priority start each update as 0 and are not cleared between tiles.
inline tile_description tile_info;

enum class tilemap_type { opaque, transparent, split };

/// Its sizes, tiles and scroll values are as they lie in the display's orientation.
struct tilemap {
    struct tile {
        tile_description description;
        std::array<uint32_t, 2> shown_values{};  ///< the pixel values that the front and the back part draw
        bool visible = false;
        bool description_dirty = true;
        bool pixels_dirty = true;
    };

    // For the board to set.
    int transparent_pen = -1;
    std::array<uint32_t, 4> split_masks{};  ///< per split group, the pixel values that go to the back part

    void (*get_tile_info)(int column, int row) = nullptr;
    tilemap_type type = tilemap_type::opaque;
    bool enabled = true;
    unsigned flip = 0;
    int tile_size = 0;
    int columns = 0;
    int rows = 0;
    std::vector<tile> tiles;
    std::vector<uint8_t> pens;    ///< the layer's picture
    std::vector<uint8_t> values;  ///< and the pixel values that it was made from
    std::vector<int> row_scroll;
    std::vector<int> column_scroll;
    bool scroll_changed = true;
    rectangle clip;

    int width() const { return columns * tile_size; }
    int height() const { return rows * tile_size; }
};

void tilemap_reset_list();
void tilemap_dispose_all();

/// Null unless the tiles are 8, 16 or 32 pixels square. The manager owns the tilemap.
tilemap* tilemap_new(void (*get_tile_info)(int column, int row), tilemap_type type, int tile_width, int tile_height,
                     int columns, int rows);
void tilemap_dispose(tilemap* map);

void tilemap_set_enable(tilemap& map, bool enable);
void tilemap_set_clip(tilemap& map, const rectangle& clip);
void tilemap_set_scroll_rows(tilemap& map, int bands);
void tilemap_set_scroll_cols(tilemap& map, int bands);
void tilemap_set_scrollx(tilemap& map, int band, int value);
void tilemap_set_scrolly(tilemap& map, int band, int value);
void tilemap_mark_tile_dirty(tilemap& map, int column, int row);
void tilemap_mark_all_tiles_dirty(tilemap& map);

// For these four, null means every tilemap.
void tilemap_set_flip(tilemap* map, unsigned flip);
void tilemap_mark_all_pixels_dirty(tilemap* map);
void tilemap_update(tilemap* map);
void tilemap_render(tilemap* map);

void tilemap_draw(osd_bitmap& target, const tilemap& map, unsigned flags);
