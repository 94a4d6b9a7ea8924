/*
 * Opens the graphics viewer with F4 over a stopped game and checks its paging, its colours and
 * that it leaves the game's palette as it was. Pages are read back through the heading or as a
 * string of red and blue dots.
 */
#include "drivers/neogeo/sprite_tiles.h"
#include "drivers/neogeo/video_memory.h"
#include "interface_fixture.h"
#include "util/text.h"

namespace {

using namespace scancode;

class GfxViewer : public interface_fixture {
protected:
    static std::string heading() {
        const std::string text = screen_text();
        return text.substr(0, text.find('\n'));
    }

    /// Which dots of the page are pure red, and which pure blue.
    static std::string red_and_blue() {
        std::string dots;
        for (int y = 0; y < ui_height(); ++y) {
            for (int x = current_machine.ui_x_min; x < current_machine.ui_x_min + ui_width(); ++x) {
                const osd_bitmap& screen = *current_machine.screen_bitmap;
                const rgb colour = osd_pen_read(screen.depth == 16 ? screen.row<uint16_t>(y)[x] : screen.line[y][x]);
                // Green rules a dot out first, so white or yellow never counts as red or blue.
                dots += colour.g > 50 ? '.' : colour.r > 200 ? 'r' : colour.b > 200 ? 'b' : '.';
            }
        }
        return dots;
    }
};

TEST_F(GfxViewer, PagesThroughEverySpriteTileWhileTheGameStandsStill) {
    // Tiles on a sprite page, 247 in all: codes 14 to 10a in hexadecimal are 20 to 266.
    constexpr int page = 19 * 13;
    start();
    press(f4);
    const int frozen_at = vertical_blanks();
    // Each of these keys would go below zero, and the heading must stay at the start.
    game->type({left, page_up, down});
    EXPECT_EQ(heading(), "GFXSET 0 COLOR 0 CODE 0-401");

    press(right, 3);
    press_with(right_shift, page_down);
    press_with(right_control, page_down);
    EXPECT_EQ(heading(), "GFXSET 2 COLOR 0 CODE 14-10a");
    // Stops at 0 instead of going below it, which puts the pages back on multiples of 247 for the
    // sum below.
    press(page_up);
    const int last = static_cast<int>(neogeo_tile_count) - 1;
    // Two presses more than the last page needs, to show that it stops there.
    press(page_down, last / page + 2);
    EXPECT_EQ(heading(), format_text("GFXSET 2 COLOR 0 CODE %x-%x", last / page * page, last));

    press(left);
    press(page_down, 4);
    press(right);
    // Coming from another set, the viewer ends a full page at the last tile, not the partly filled
    // page seen above.
    EXPECT_EQ(heading(), format_text("GFXSET 2 COLOR 0 CODE %x-%x", last + 1 - page, last));
    EXPECT_EQ(vertical_blanks(), frozen_at);
    press(esc);
    EXPECT_FALSE(game->has_ended());
    EXPECT_GT(vertical_blanks(), frozen_at);
}

TEST_F(GfxViewer, ShowsAPaletteThatTheGameDoesNotUseAlikeAtBothDepths) {
    constexpr int palette = 15;
    const auto page_at = [&](int depth) {
        start({depth == 16 ? "-force16" : "-noforce16"});
        EXPECT_EQ(current_machine.screen_bitmap->depth, depth);
        game->run(20);
        // Odd pens become pure red and even ones pure blue. Colours are words, hence the doubled
        // offset.
        for (int pen = 1; pen < pens_per_palette; ++pen)
            neogeo_paletteram_w(2 * (palette * pens_per_palette + pen), pen % 2 != 0 ? 0x0F00 : 0x000F);
        game->type({f4, right, right});
        press(up, palette);
        return red_and_blue();
    };
    const std::string shallow = page_at(8);
    // Two pages without these colours would be equal too, so they are counted first.
    EXPECT_GT(std::ranges::count(shallow, 'r'), 10'000);
    EXPECT_GT(std::ranges::count(shallow, 'b'), 10'000);
    // Not EXPECT_EQ, which would print both long strings on a failure.
    EXPECT_TRUE(page_at(16) == shallow);
}

TEST_F(GfxViewer, GivesTheGameItsColoursBack) {
    for (const char* depth : {"-noforce16", "-force16"}) {
        start_at_title({depth});
        // Saves a state and loads it at once, so that the later F7 returns to the same moment and
        // a different hash can come only from the viewer.
        game->type({f6, f7});
        const uint32_t picture = picture_hash();
        game->type({f4, up, up, f4, f7});
        EXPECT_EQ(picture_hash(), picture) << depth;
    }
}

}  // namespace
