// A scene cut changes every colour and every palette number at once. On an 8-bit display the pens of the scene
// that goes must serve the scene that comes, in the very first frame that shows it.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <random>

#include "drivers/neogeo/screen.h"
#include "drivers/neogeo/video_memory.h"
#include "support/naive_screen.h"
#include "support/test_board.h"
#include "support/test_machine.h"

namespace {

/// More than the 254 pens of an 8-bit display for two scenes, but each alone fits.
constexpr int palettes_in_a_scene = 12;

class SceneCut : public testing::Test {
protected:
    ~SceneCut() override { options = kept_options; }

    void start(machine_driver& machine) {
        board.emplace(blank_cartridge{.machine = &machine, .sprites_size = 64 * 256}.record());
        for (const int region : {REGION_SPRITES_LOW, REGION_SPRITES_HIGH})
            std::ranges::generate(current_machine.regions[region], std::ref(random));
        board->start_video();
        ASSERT_EQ(current_machine.screen_bitmap->depth, options.force16 ? 16 : 8);
    }

    /// A wall of whole sprites over the screen whose tiles take `count` palettes from `first` on, and new values
    /// for the colours of those palettes, or of all.
    void cut_to(int first, int count, bool recolour_all = true) {
        const int first_colour = recolour_all ? 0 : first * pens_per_palette;
        const int end_colour = recolour_all ? colour_count : (first + count) * pens_per_palette;
        for (int colour = first_colour; colour < end_colour; ++colour)
            board->write(colour_address(colour), random());
        for (int sprite = 0; sprite < sprite_count; ++sprite) {
            const bool shown = 8 + 16 * sprite < neogeo_visible_area.max_x;
            neogeo_vram[vram::sprite_zooms + sprite] = 0x0FFF;
            neogeo_vram[vram::sprite_ys + sprite] = shown ? 496 << 7 | 14 : 0;  // lines 0-223
            neogeo_vram[vram::sprite_xs + sprite] = (8 + 16 * sprite) << 7;
            for (int word = 0; word < vram::tile_list_words; word += 2) {
                uint16_t* tile = &neogeo_vram[vram::tile_lists + sprite * vram::tile_list_words + word];
                tile[0] = random();
                tile[1] = (first + random() % count) << 8 | random() % 4;
            }
        }
    }

    static uint32_t colour_address(int colour) { return 0x400000 + 2 * colour; }

    static std::vector<rgb> wanted() { return naive_screen(std::vector<uint8_t>(0x40000)); }

    /// The board's colours have five bits a gun, so two pens of different colours differ in these five.
    static int wrong_pixels(const std::vector<rgb>& wanted) {
        const std::vector<rgb> shown = test_board::picture();
        return std::inner_product(shown.begin(), shown.end(), wanted.begin(), 0, std::plus<>(), std::not_equal_to<>());
    }

    decltype(options) kept_options = options;
    temp_directory directory;
    std::optional<test_board> board;
    std::mt19937 random;
};

TEST_F(SceneCut, TheFirstFrameOfTheNewSceneHasItsOwnColours) {
    for (const bool sixteen_bits : {false, true}) {
        options.force16 = sixteen_bits;
        start(neogeo_machine_driver);
        for (int scene = 0; scene < 6; ++scene) {
            cut_to(scene % 2 ? 1 : 1 + palettes_in_a_scene, palettes_in_a_scene);
            neogeo_vh_update(*current_machine.screen_bitmap, false);
            ASSERT_EQ(wrong_pixels(wanted()), 0) << "scene " << scene << (sixteen_bits ? " at 16 bits" : " at 8 bits");
        }
        board.reset();
    }
}

TEST_F(SceneCut, OnTheRasterBoardEachBandKeepsTheColoursItWasDrawnWith) {
    constexpr int band_end = 100;
    constexpr int half = palettes_in_a_scene / 2;  // so that the two halves of a frame fit the pens together
    for (const bool sixteen_bits : {false, true}) {
        options.force16 = sixteen_bits;
        start(neogeo_raster_machine_driver);
        osd_bitmap& screen = *current_machine.screen_bitmap;
        for (int frame = 0; frame < 4; ++frame) {
            const int first = 1 + frame % 2 * 2 * half;
            cut_to(first, half);
            std::vector<rgb> picture = wanted();
            neogeo_raster_partial_refresh(screen, band_end);
            cut_to(first + half, half, false);
            const std::vector<rgb> lower = wanted();
            const size_t upper_pixels = (band_end + 1) * neogeo_visible_area.width();
            std::copy(lower.begin() + upper_pixels, lower.end(), picture.begin() + upper_pixels);
            neogeo_raster_vh_update(screen, false);
            ASSERT_EQ(wrong_pixels(picture), 0) << "frame " << frame << (sixteen_bits ? " at 16 bits" : " at 8 bits");
        }
        board.reset();
    }
}

TEST_F(SceneCut, OnTheRasterBoardLinesWhosePensMovedAreDrawnAgain) {
    start(neogeo_raster_machine_driver);
    osd_bitmap& screen = *current_machine.screen_bitmap;
    cut_to(1, 8);
    for (int colour = 8 * pens_per_palette; colour < 9 * pens_per_palette; ++colour)  // alike, on pens of their own
        board->write(colour_address(colour), board->read(colour_address(colour - pens_per_palette)));
    neogeo_raster_partial_refresh(screen, 100);

    // The pens run short: the copies move to the pens of the colours they copy, and others take their pens.
    cut_to(9, 9, false);
    log_capture log;
    neogeo_raster_vh_update(screen, false);
    EXPECT_THAT(log.text(), testing::HasSubstr("Compressed the palette, saving 15 pens"));
    EXPECT_EQ(wrong_pixels(wanted()), 0);
}

}  // namespace
