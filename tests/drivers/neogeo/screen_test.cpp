/*
 * Draws random video memory through the screen code and compares the picture with naive_screen, or
 * a picture drawn in bands with one drawn whole. start() builds a board with random graphics,
 * make_scene() fills video memory and palettes, and an update then draws them. These steps work on
 * the globals neogeo_vram and current_machine, so a scene lasts until the next one overwrites it.
 * One generator with the default seed feeds each test, so its scenes repeat from run to run.
 * Options must be set before start(), which builds the board under them.
 */
#include "drivers/neogeo/screen.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "drivers/neogeo/interrupts.h"
#include "drivers/neogeo/sprite_walk.h"
#include "drivers/neogeo/video_memory.h"
#include "support/naive_screen.h"
#include "support/test_board.h"
#include "support/test_machine.h"

using testing::ElementsAre;

namespace {

class Screen : public testing::Test {
protected:
    /// Random graphics. Half of the pixels are transparent, and so are most characters.
    void start(const blank_cartridge& cartridge = {}, bool shaped_tiles = false) {
        // emplace() evaluates its argument before it destroys the old value, so without the reset
        // record() would run while the last board still exists.
        board.reset();
        board.emplace(cartridge.record());
        fix_rom.resize(0x40000);
        // Only characters 1, 9, 17 and so on, at 32 bytes each, get pixels.
        for (size_t i = 0; i < fix_rom.size(); ++i)
            fix_rom[i] = i / 32 % 8 == 1 ? random() & random() : 0;
        // The region gets a copy; fix_rom itself stays with the test, because naive_screen() reads
        // it later.
        current_machine.regions[REGION_FIX] = fix_rom;
        for (const int region : {REGION_SPRITES_LOW, REGION_SPRITES_HIGH}) {
            std::vector<uint8_t>& bytes = current_machine.regions[region];
            // Regions below 1 MiB are filled byte by byte. Larger ones are sampled to save time:
            // 0x21000 tiles take 0x840000 bytes, so the step is 9.
            for (size_t i = 0; i < bytes.size(); i += 1 + bytes.size() / 0x100000)
                bytes[i] = random() & random();
        }
        if (shaped_tiles)
            shape_tiles();
        // Comes last, because starting the video rearranges the sprite ROM bytes into packed tiles
        // and notes the pens of each; later changes to the regions would miss that.
        board->start_video();
    }

    /// Tiles that are blank; tiles whose rows are transparent around a stretch of opaque ones, of which one may be
    /// mixed; and tiles with transparent, opaque and mixed rows in any order. In the sprite ROMs, a row of pixels is
    /// the same four bytes of a tile's 64 in each region; the first bit plane is in the first of each pair.
    void shape_tiles() {
        std::vector<uint8_t>& low = current_machine.regions[REGION_SPRITES_LOW];
        std::vector<uint8_t>& high = current_machine.regions[REGION_SPRITES_HIGH];
        enum row_kind { transparent, opaque, mixed };
        for (size_t tile = 0; tile < low.size() / 64; ++tile) {
            const int shape = random() % 4;
            // The stretch has at least one row and ends by row 15: with first = 5, last is 5 + (0
            // to 10).
            const int first = random() % 16, last = first + random() % (16 - first);
            // The flawed row lies inside the stretch; -1 equals no row, so the other shapes have
            // none.
            const int flawed = shape == 2 ? first + random() % (last - first + 1) : -1;
            for (int y = 0; y < 16; ++y) {
                const row_kind kind = shape == 0                 ? transparent
                                      : y == flawed              ? mixed
                                      : shape == 1 || shape == 2 ? (y >= first && y <= last ? opaque : transparent)
                                                                 : row_kind(random() % 3);
                // A row is two pairs of bytes, one for each eight pixels: row 3 of tile 1 has
                // bytes 70 and 71, and 102 and 103.
                for (const size_t half : {64 * tile + 2 * y, 64 * tile + 0x20 + 2 * y}) {
                    for (const size_t byte : {half, half + 1}) {
                        low[byte] = kind == transparent ? 0 : random() & random();
                        high[byte] = kind == transparent ? 0 : random() & random();
                    }
                    // A full first plane makes all eight pens odd, so none can be the transparent
                    // pen 0, whatever the other planes hold.
                    low[half] |= kind == opaque ? 0xFF : 0;
                }
            }
        }
    }

    /// Every word is random, but an 8-bit display has pens for only a few palettes at a time.
    void make_scene() {
        const bool few_colours = current_machine.screen_bitmap->depth == 8;
        neogeo_vram = {};
        neogeo_vh_update(*current_machine.screen_bitmap, false);  // frees the last scene's pens

        // std::ref is needed: generate() takes its function by value, and a copied generator would
        // leave random where it was, so the draws below would repeat the numbers just stored.
        std::ranges::generate(neogeo_vram, std::ref(random));
        const uint32_t sprites = 1 + random() % sprite_count;
        const uint16_t palette_base = random() & 0xF800;
        for (uint32_t sprite = 0; sprite < sprite_count; ++sprite) {
            // 0x0FFF shows a sprite at full size, a low byte of 0xFF keeps the full height with
            // any width, and 0 shrinks it most.
            const uint16_t zooms[] = {0x0FFF, uint16_t(random() | 0xFF), 0,
                                      0x147F, uint16_t(random()),        uint16_t(random())};
            neogeo_vram[0x8000 + sprite] = zooms[random() % std::size(zooms)];
            const uint16_t heights[] = {0, 1, 32, 33, uint16_t(random() % 32), uint16_t(random() % 64)};
            uint16_t& y_word = neogeo_vram[0x8200 + sprite];
            // Only the height in the low six bits is replaced; the position and the chain bit 0x40
            // stay random. 0x1AFF with height 33 becomes 0x1AE1. Sprites from `sprites` on get
            // height 0 and no chain bit, so they show nothing.
            y_word = sprite < sprites ? (y_word & ~63) | heights[random() % std::size(heights)] : 0;
        }
        // The palette is the high byte of an attribute word. Fixing its upper five bits leaves
        // eight neighbouring palettes: with base 0xA800, 0x1234 becomes 0xAA34.
        for (size_t attributes = 1; few_colours && attributes < 0x6000; attributes += 2)
            neogeo_vram[attributes] = (neogeo_vram[attributes] & 0x07FF) | palette_base;
        // A cell's top four bits are its palette, so only palettes 0 to 3 remain.
        for (size_t cell = 0x7000; few_colours && cell < 0x7500; ++cell)
            neogeo_vram[cell] &= 0x3FFF;

        board->write(random() % 2 ? 0x3A000A : 0x3A001A, 0);
        for (uint32_t address = 0x400000; address < 0x402000; address += 2)
            board->write(address, random());
        board->write(random() % 2 ? 0x3A000E : 0x3A001E, 0);
        neogeo_anim_counter = random();
    }

    // ASSERT_TRUE leaves only this helper, so a caller goes on after a mismatch. Comparing inside
    // it keeps whole pictures out of the failure message.
    void expect_scenes_match(int count) {
        for (int scene = 0; scene < count; ++scene) {
            make_scene();
            neogeo_vh_update(*current_machine.screen_bitmap, false);
            ASSERT_TRUE(board->picture() == naive_screen(fix_rom)) << "scene " << scene;
        }
    }

    /// Draws the screen as the raster machine does, in bands that end at random lines, over a screen that shows
    /// something else.
    void draw_in_random_bands() {
        osd_bitmap& screen = *current_machine.screen_bitmap;
        // Moves the finished picture up by 37 rows, with the top ones wrapping to the bottom, so a
        // row that no band redraws keeps wrong pixels and fails the comparison.
        std::rotate(screen.pixels.begin(), screen.pixels.begin() + 37 * (screen.line[1] - screen.line[0]),
                    screen.pixels.end());
        std::vector<int> lines(random() % 8);
        for (int& line : lines)
            line = static_cast<int>(random() % 240) - 8;
        // Without sorting, a line before the last one would move the start of the next band back,
        // as ABandThatEndsEarlierIsDrawnAgain shows. Equal lines may remain.
        std::ranges::sort(lines);
        for (const int line : lines)
            neogeo_raster_partial_refresh(screen, line);
        neogeo_raster_vh_update(screen, false);
    }

    /// New scenes, each drawn whole and then in random bands, which must give the same picture.
    void expect_bands_to_draw_the_whole(int count) {
        for (int scene = 0; scene < count; ++scene) {
            make_scene();
            neogeo_vh_update(*current_machine.screen_bitmap, false);
            const std::vector<rgb> whole = board->picture();
            draw_in_random_bands();
            ASSERT_TRUE(board->picture() == whole) << "scene " << scene;
        }
    }

    temp_directory directory;
    std::optional<test_board> board;
    std::vector<uint8_t> fix_rom;
    std::mt19937 random;
};

class Depths : public Screen, public testing::WithParamInterface<int> {
protected:
    // start() is left to the tests, since they choose the cartridge and set further options first.
    void SetUp() override { options.force16 = GetParam() == 16; }
};

TEST_P(Depths, RandomScenesMatchTheNaiveModel) {
    // Tile words are random 16-bit numbers, so most point beyond these 300 tiles, and 300 is no
    // power of two.
    start({.sprites_size = 64 * 300});
    // If force16 had no effect, both parameters would test the same depth.
    ASSERT_EQ(current_machine.screen_bitmap->depth, GetParam());
    expect_scenes_match(30);
}

TEST_P(Depths, BlankTransparentAndOpaqueRowsMatchTheNaiveModelWholeAndInBands) {
    start({.sprites_size = 64 * 300}, true);
    expect_scenes_match(20);
    expect_bands_to_draw_the_whole(10);
}

TEST_P(Depths, SpritesTurnWithTheFixLayer) {
    // The bits of turn choose the options: 5 sets flipx and ror. Turn 0, which changes nothing, is
    // left to the other tests.
    for (int turn = 1; turn < 8; ++turn) {
        options.flipx = turn & 1;
        options.flipy = turn & 2;
        options.ror = turn & 4;
        start();
        SCOPED_TRACE(current_machine.orientation);
        expect_scenes_match(2);
    }
}

TEST_P(Depths, BandsAreDrawnOneByOne) {
    start({.machine = &neogeo_raster_machine_driver});
    osd_bitmap& screen = *current_machine.screen_bitmap;
    // Each number is the last line of a band: 0 alone, 1 to 3, 4 to 99, 100 alone, and so on to
    // 223 alone.
    const std::vector<int> bands = {0, 3, 99, 100, 141, 222, 223};
    for (int scene = 0; scene < 8; ++scene) {
        make_scene();
        for (const int line : std::span(bands).first(bands.size() - 1))
            neogeo_raster_partial_refresh(screen, line);
        neogeo_raster_vh_update(screen, false);
        ASSERT_TRUE(board->picture() == naive_screen(fix_rom, bands)) << "scene " << scene;
    }
}

TEST_P(Depths, APictureDrawnInBandsIsThePictureDrawnWhole) {
    machine_driver* const machines[] = {&neogeo_machine_driver, &neogeo_mgd2_machine_driver,
                                        &neogeo_16bit_machine_driver, &neogeo_raster_machine_driver};
    // Each machine comes up twice with the same flips, without and with ror: machine 1 at turns 1
    // and 5.
    for (int turn = 0; turn < 8; ++turn) {
        options.flipx = turn & 1;
        options.flipy = turn & 2;
        options.ror = turn & 4;
        start({.machine = machines[turn % std::size(machines)]});
        SCOPED_TRACE(testing::Message() << "machine " << turn % std::size(machines) << ", orientation "
                                        << current_machine.orientation << ", depth "
                                        << current_machine.screen_bitmap->depth);
        expect_bands_to_draw_the_whole(4);
    }
}

/// A chain of sprites whose shrinking, tiles and flips are random, on an otherwise empty screen.
class Figure {
public:
    explicit Figure(std::mt19937& random) : columns(1 + random() % 4), height(1 + random() % 12) {
        // The figure lives in the global video memory, so making another one erases it.
        neogeo_vram = {};
        const uint16_t vertical_zoom = random() % 256;
        for (int sprite = 0; sprite < columns; ++sprite) {
            neogeo_vram[0x8000 + sprite] = (random() % 16) << 8 | vertical_zoom;
            for (int tile = 0; tile < 32; ++tile) {
                neogeo_vram[64 * sprite + 2 * tile] = random();
                // Palettes 1 to 7 are among the eight that the test below fills. The low two bits
                // flip the tile; bits 2 and 3, which would animate it, stay clear.
                neogeo_vram[64 * sprite + 2 * tile + 1] = (1 + random() % 7) << 8 | random() % 4;
            }
        }
        neogeo_vram[0x8400] = (8 + random() % 240) << 7;
    }

    /// A figure of so many tiles' height takes at most 16 lines a tile, and one tile's rows more for its shrinking.
    int lines() const { return 16 * height + 16; }

    /// Answers the picture with the figure's top at `top`.
    std::vector<rgb> shown_at(int top) const {
        // The word counts upwards from 496 and wraps at 512: top 0 gives 496, top -10 gives 506
        // and top -20 gives 4.
        neogeo_vram[0x8200] = ((496 - top) & 511) << 7 | height;
        // The chain bit alone is enough: these sprites take their height and position from the one
        // before.
        for (int sprite = 1; sprite < columns; ++sprite)
            neogeo_vram[0x8200 + sprite] = 0x40;
        neogeo_vh_update(*current_machine.screen_bitmap, false);
        return test_board::picture();
    }

private:
    int columns;
    int height;
};

TEST_P(Depths, ASpriteAboveTheScreenShowsOnEachLineTheRowThatItShowsOnTheScreen) {
    start();
    for (uint32_t address = 0x400000; address < 0x400000 + 2 * 16 * 8; address += 2)
        board->write(address, random());
    constexpr size_t width = 304;
    const auto line = [](const std::vector<rgb>& picture, int y) {
        return std::span(picture).subspan(y * width, width);
    };

    constexpr int figures = 40;
    int lines_drawn = 0;
    for (int figure = 0; figure < figures; ++figure) {
        const Figure shrunk(random);
        // A figure has at most 12 tiles, thus 208 lines, so the divisor is at least 16 and hidden
        // is at least 1.
        const int hidden = 1 + static_cast<int>(random() % (224 - shrunk.lines()));
        const std::vector<rgb> on_screen = shrunk.shown_at(0);
        const std::vector<rgb> above = shrunk.shown_at(-hidden);
        // Line y of the figure above the screen is line y + hidden of the figure wholly on it; below the figure, both
        // show the empty screen.
        for (int y = 0; y < 224; ++y) {
            ASSERT_TRUE(std::ranges::equal(line(above, y), line(on_screen, std::min(y + hidden, 223))))
                << "figure " << figure << " with " << hidden << " lines above the screen, line " << y;
            lines_drawn += !std::ranges::equal(line(on_screen, y), line(on_screen, 223));
        }
    }
    // Blank pictures would also pass the comparison above, so the 40 figures must show more than
    // 320 lines in all.
    EXPECT_GT(lines_drawn, figures * 8);
}

INSTANTIATE_TEST_SUITE_P(Screen, Depths, testing::Values(8, 16));

TEST_F(Screen, LargeCartridgesHaveMoreTileBitsAndOneGameItsOwnZoom) {
    // The last of 0x21000 tiles has an 18-bit number, more than a 16-bit tile word can hold.
    start({.name = "gururin", .sprites_size = 64 * 0x21000});
    expect_scenes_match(4);
}

TEST_F(Screen, ABandThatEndsEarlierIsDrawnAgain) {
    start();
    osd_bitmap& screen = *current_machine.screen_bitmap;
    log_capture log;
    // -1 draws nothing. 40 draws nothing either, but makes the next band start at 41. 300 is cut
    // to 223, so the first update below has nothing left to draw, and the second draws the whole
    // screen.
    for (const int line : {-1, 50, 40, 60, 300})
        neogeo_raster_partial_refresh(screen, line);
    neogeo_raster_vh_update(screen, false);
    neogeo_raster_vh_update(screen, false);
    EXPECT_EQ(log.text(), "refresh 0-50\nrefresh 41-60\nrefresh 61-223\nREFRESH 0-223\n");
}

TEST_F(Screen, AChainShrinksAsOneFigure) {
    // 0x2000 tiles, so that numbers around 0x1236 exist.
    start({.sprites_size = 64 * 0x2000});
    const auto set_sprite = [](int sprite, uint16_t zooms, uint16_t y_word, uint16_t attributes) {
        neogeo_vram[0x8000 + sprite] = zooms;
        neogeo_vram[0x8200 + sprite] = y_word;
        neogeo_vram[0x8400 + sprite] = 100 << 7;
        neogeo_vram[64 * sprite] = 0x1236;
        neogeo_vram[64 * sprite + 1] = attributes;
    };
    set_sprite(0, 0x00FF, 486 << 7 | 1, 0x0100);
    set_sprite(1, 0x0000, 0x40, 0x0104);
    set_sprite(2, 0x0F00, 0x40, 0x010C);
    set_sprite(3, 0x07FF, 486 << 7 | 1, 0x0100);
    neogeo_anim_counter = 5;

    std::vector<std::tuple<uint32_t, int, int, uint16_t>> placed;
    // Counter 5 is added within a group of tiles: attribute bit 2 turns 0x1236 into 0x1237 (a
    // group of four), bit 3 into 0x1233 (eight). Each set bit of column_keep is a column shown:
    // 0x8001 has two, so sprite 1 starts at 102, and 0x8000 has one, so sprite 2 starts at 103.
    // Sprite 3 lacks the chain bit and starts at its own x.
    for (const sprite_tile& tile : neogeo_place_sprite_tiles())
        placed.emplace_back(tile.number, tile.x, tile.y, tile.column_keep);
    EXPECT_THAT(placed, ElementsAre(std::tuple(0x1236, 100, 10, 0x8001), std::tuple(0x1237, 102, 10, 0x8000),
                                    std::tuple(0x1233, 103, 10, 0xFFFF), std::tuple(0x1236, 100, 10, 0xAAAB)));
}

TEST_F(Screen, AFixCharacterCanBeDrawnByItself) {
    start();
    osd_bitmap& screen = *current_machine.screen_bitmap;
    board->write(0x401FFE, 0x7FFF);
    // Palette 3 starts at 3 * 16 words of two bytes, which is 0x60.
    for (uint32_t pen = 0; pen < 16; ++pen)
        board->write(0x400060 + 2 * pen, pen);
    // Column 5, row 4: character 9 in palette 3. Character 9 is one of those that start() gives
    // pixels.
    neogeo_vram[0x7000 + 32 * 5 + 4] = 0x3009;
    neogeo_vh_update(screen, false);
    neogeo_draw_fix_char8(screen, *current_machine.gfx[0], 9, 3, 80, 96);

    // The cell that matches the character drawn by hand: column 10 is x = 80, and row 14 is y =
    // 96, as the first two rows lie above the picture. It is set after the update, so only
    // naive_screen() draws it from memory.
    neogeo_vram[0x7000 + 32 * 10 + 14] = 0x3009;
    EXPECT_TRUE(board->picture() == naive_screen(fix_rom));
}

}  // namespace
