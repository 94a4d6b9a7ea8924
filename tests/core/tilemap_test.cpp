/*
 * Compares the tilemap code with a slow model that places each pixel of the layer by itself.
 * Random tiles go into video_ram, from which the callback describe_tile fills the global
 * tile_info, and marking a tile dirty makes the map ask for it again. The scroll offsets are kept
 * in the fixture so that model and map use the same ones. A last test counts the callbacks and the
 * colours reported as used.
 */
#include "core/tilemap.h"

#include <gmock/gmock.h>

#include <random>

#include "core/gfx.h"
#include "core/palette.h"
#include "core/shown_machine.h"
#include "core/turned_bitmap.h"

namespace {

constexpr int columns = 12;
constexpr int rows = 8;
// The layer is 96 by 64 pixels and the screen 64 by 48, so part of it is out of view and scrolling
// can wrap it around.
constexpr int layer_width = columns * 8;
constexpr int layer_height = rows * 8;
constexpr int tile_count = 16;

/// A byte for each pixel, of which the low two bits count.
constexpr gfx_layout layout = {
    8, 8, tile_count, 2, {6, 7}, {0, 8, 16, 24, 32, 40, 48, 56}, {0, 64, 128, 192, 256, 320, 384, 448}, 512};
constexpr gfx_decode_entry decode_list[] = {{0, 0, &layout, 0, 16}};

struct cell {
    int code = 0;
    int colour = 0;
    uint8_t flags = 0;
    uint8_t priority = 0;
};

// Stands in for the game's memory; the callback and the model both read it, so they agree on what
// each tile should be.
std::array<std::array<cell, columns>, rows> video_ram;
int fetches = 0;

void describe_tile(int column, int row) {
    const cell& tile = video_ram.at(row).at(column);
    const gfx_element& set = *current_machine.gfx[0];
    // The decoded tiles lie below one another, so tile n starts at pixel row n * 8. A colour owns
    // four pens, which makes colour 15 end at 15 * 4 + 3 = 63, the last of the 64 entries.
    tile_info = {set.pixels->line[tile.code * 8], static_cast<size_t>(tile.colour) * 4, set.pen_usage[tile.code],
                 tile.flags, tile.priority};
    ++fetches;
}

/// The parameter is the orientation.
class tilemaps : public testing::TestWithParam<unsigned> {
protected:
    // The maps go before the machine, since a destructor's body runs before the members are
    // destroyed.
    ~tilemaps() override { tilemap_dispose_all(); }

    void start(unsigned orientation) {
        // Tile n uses the pixel values whose bits are set in n.
        for (size_t i = 64; i < rom.size(); ++i) {
            // Draws again until the bit for the value is set in the tile number: tile 10 is 0b1010
            // and gets only 1 and 3. Tile 0 has no bit set and would loop for ever, so filling
            // starts at byte 64.
            while (!(i / 64 >> (rom[i] = pick(0, 3)) & 1)) {
            }
        }
        video_ram = {};
        fetches = 0;
        current_machine.orientation = orientation;
        machine.board.gfx_decode_list = decode_list;
        machine.open();
        tilemap_reset_list();
    }

    // Both ends are included. The generator has a fixed seed, so a failing frame comes back on the
    // next run.
    int pick(int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); }

    void change_tiles(tilemap& map, int count) {
        for (; count > 0; --count) {
            const int column = pick(0, columns - 1);
            const int row = pick(0, rows - 1);
            // The flags 0 to 15 cover each mix of the low four bits, of which bits 2 and 3 select
            // the split mask; 16 to 19 set bit 4 as well. Priority is 1 for one draw in four.
            video_ram[row][column] = {pick(0, tile_count - 1), pick(0, 15), static_cast<uint8_t>(pick(0, 19)),
                                      static_cast<uint8_t>(pick(0, 3) / 3)};
            // Without the mark the map would go on showing the tile it fetched earlier.
            tilemap_mark_tile_dirty(map, column, row);
        }
    }

    /// In one band or in four, but never in four both ways.
    void scroll(tilemap& map) {
        const int banded = pick(0, 2);
        scroll_x.resize(banded == 1 ? 4 : 1);
        scroll_y.resize(banded == 2 ? 4 : 1);
        tilemap_set_scroll_rows(map, static_cast<int>(scroll_x.size()));
        tilemap_set_scroll_cols(map, static_cast<int>(scroll_y.size()));
        // About half of the bands move by -1, which cuts tiles at the edge. The others reach up to
        // 200 pixels, more than twice the layer's width of 96, so offsets have to wrap.
        for (int band = 0; band < std::ssize(scroll_x); ++band)
            tilemap_set_scrollx(map, band, scroll_x[band] = pick(0, 1) ? -1 : pick(-200, 200));
        for (int band = 0; band < std::ssize(scroll_y); ++band)
            tilemap_set_scrolly(map, band, scroll_y[band] = pick(0, 1) ? -1 : pick(-200, 200));
    }

    static bool shows(const tilemap& map, const cell& tile, int value, unsigned flags) {
        if (tile.priority != flags % 16)
            return false;
        if (map.type == tilemap_type::opaque || (flags | tile.flags) & TILE_OPAQUE)
            return true;
        if (map.type == tilemap_type::transparent)
            return value != map.transparent_pen;
        // A set bit puts the pixel value in the back half. With the mask 0b1110 and transparent
        // pen 1, the front draws only value 0 and the back draws 2 and 3.
        const bool behind = map.split_masks[tile.flags >> 2 & 3] >> value & 1;
        return flags & TILEMAP_DRAW_BACK ? behind && value != map.transparent_pen : !behind;
    }

    /// Sends every pixel of the layer to its place on an empty screen.
    upright_picture model(const tilemap& map, unsigned flags, unsigned flip, const rectangle& clip) const {
        upright_picture picture(machine.height, std::vector<int>(machine.width));
        for (int v = 0; v < layer_height; ++v) {
            for (int u = 0; u < layer_width; ++u) {
                const cell& tile = video_ram[v / 8][u / 8];
                // In a flipped tile ~v & 7 counts backwards, so row 2 reads row 5.
                const int value = rom[tile.code * 64 + (tile.flags & TILE_FLIP_Y ? ~v & 7 : v & 7) * 8 +
                                      (tile.flags & TILE_FLIP_X ? ~u & 7 : u & 7)];
                // The band comes from the place in the layer, not on the screen: with four bands
                // row 20 uses 20 * 4 / 64 = 1. An offset of -1 moves column 5 to 4 and column 0 to
                // 95, beyond the screen.
                const int x = modulo(u + scroll_x[v * scroll_x.size() / layer_height], layer_width);
                const int y = modulo(v + scroll_y[u * scroll_y.size() / layer_width], layer_height);
                // The clip is tested before the flip. It lies within the screen in every frame, so
                // it also keeps the indices below inside the picture.
                if (contains(clip, x, y) && shows(map, tile, value, flags))
                    picture[flip & TILE_FLIP_Y ? machine.height - 1 - y : y]
                           [flip & TILE_FLIP_X ? machine.width - 1 - x : x] =
                               current_machine.pens[tile.colour * 4 + value];
            }
        }
        return picture;
    }

    // Clearing first leaves 0 where nothing is drawn, as in the model. The update has to come
    // before the draw, because it fetches the changed tiles. The result is turned upright, so one
    // model serves every orientation.
    static upright_picture drawn(const tilemap& map, unsigned flags) {
        osd_bitmap& screen = *current_machine.screen_bitmap;
        osd_bitmap_clear(screen);
        tilemap_update(nullptr);
        tilemap_render(nullptr);
        tilemap_draw(screen, map, flags);
        return upright(screen);
    }

    shown_machine machine;
    // Needs the machine, so it has to be declared after it.
    std::span<uint8_t> rom = machine.add_region(tile_count * 64);
    std::mt19937 random{1};
    std::vector<int> scroll_x;
    std::vector<int> scroll_y;
};

TEST_P(tilemaps, agree_with_a_model_through_changes_scrolling_clips_and_flips) {
    start(GetParam());
    for (const tilemap_type type : {tilemap_type::opaque, tilemap_type::transparent, tilemap_type::split}) {
        tilemap& map = *tilemap_new(describe_tile, type, 8, 8, columns, rows);
        map.transparent_pen = 1;
        map.split_masks = {0b0010, 0b0011, 0b1110, 0b1111};
        change_tiles(map, 300);
        for (int frame = 0; frame < 40; ++frame) {
            // Gives flips 1, 2, 3 and 0 for eight frames each, and 0 again for the last eight.
            const unsigned flip = (frame / 8 + 1) % 4 * (frame < 32);
            const rectangle clip = {pick(0, 9), pick(50, machine.width - 1), pick(0, 9), pick(40, machine.height - 1)};
            tilemap_set_flip(&map, flip);
            tilemap_set_clip(map, clip);
            scroll(map);
            change_tiles(map, 10);
            for (const unsigned flags : {0U, 1U, unsigned{TILE_OPAQUE}, TILEMAP_DRAW_BACK})
                ASSERT_TRUE(drawn(map, flags) == model(map, flags, flip, clip))
                    << "type " << static_cast<int>(type) << ", frame " << frame << ", flags " << flags;
        }
        tilemap_dispose(&map);
    }
}

INSTANTIATE_TEST_SUITE_P(turned, tilemaps, testing::Range(0U, 8U));

using upright_tilemap = tilemaps;

TEST_F(upright_tilemap, asks_only_about_changed_tiles_in_view_and_counts_their_colours) {
    // Colour 100 uses pens up to 403, so the usual 64 entries are too few here.
    machine.board.total_colors = machine.board.colortable_length = 512;
    machine.board.video_attributes = VIDEO_MODIFIES_PALETTE;
    start(0);
    EXPECT_EQ(tilemap_new(describe_tile, tilemap_type::opaque, 16, 8, columns, rows), nullptr);
    tilemap& map = *tilemap_new(describe_tile, tilemap_type::opaque, 8, 8, columns, rows);
    const auto update = [&] {
        tilemap_update(&map);
        palette_mark_used_from_counts();
        std::vector<int> used;
        for (int colour = 0; colour < 512; ++colour) {
            if (palette_colour_state[colour] == colour_state::used)
                used.push_back(colour);
        }
        // Reading the count also sets it back to 0, so each call reports only its own fetches.
        return std::pair(std::exchange(fetches, 0), used);
    };
    video_ram[0][0] = {.code = 0b1010, .colour = 100};
    video_ram[0][8] = {.code = 0b0100, .colour = 50};
    // The screen shows 8 by 6 tiles. Tile 10 in colour 100 uses values 1 and 3, hence 401 and 403;
    // the blank tiles use 0. Column 8 starts at x = 64, out of view, so its colour is not counted.
    EXPECT_EQ(update(), std::pair(8 * 6, std::vector{0, 401, 403}));

    video_ram[0][0] = {};
    tilemap_mark_tile_dirty(map, 0, 0);
    tilemap_mark_tile_dirty(map, 8, 0);
    tilemap_mark_tile_dirty(map, columns, rows);
    // Only the first mark causes a fetch: column 8 is still out of view, and the last position
    // lies outside the map.
    EXPECT_EQ(update(), std::pair(1, std::vector{0}));

    tilemap_set_scroll_rows(map, 1);
    tilemap_set_scrollx(map, 0, -1);
    tilemap_set_enable(map, false);
    EXPECT_EQ(update().first, 0);
    tilemap_set_enable(map, true);
    // Moving by one pixel brings in column 8, six tiles that were not fetched while the map was
    // disabled. Tile 4 uses value 2, so colour 50 gives 50 * 4 + 2 = 202.
    EXPECT_EQ(update(), std::pair(6, std::vector{0, 202}));
}

}  // namespace
