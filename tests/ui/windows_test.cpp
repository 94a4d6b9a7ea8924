// A window is drawn every frame over a game that runs on beneath it; what it shows must be what it would draw afresh.

#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "core/upcalls.h"
#include "support/test_machine.h"
#include "ui/text.h"
#include "ui/windows.h"

namespace {

/// What a menu is drawn from in one frame.
struct menu_frame {
    std::vector<ui_menu_item> items;
    int selected = 13;
    ui_arrows arrows{true, true};
    std::array<uint16_t, 4> pens{1, 2, 3, 4};

    // The pens are set at every draw because ui_menu_draw() takes no pens as an argument: they are
    // shared state, which the frame drawn before may have left different.
    void draw() const {
        ui_font_colortable = pens;
        ui_menu_draw(items, selected, arrows);
    }
};

/// What changes from one frame to the next.
const std::pair<const char*, void (*)(menu_frame&)> changes[] = {
    {"nothing", [](menu_frame&) {}},
    {"the selection", [](menu_frame& menu) { ++menu.selected; }},
    {"a setting", [](menu_frame& menu) { menu.items[10].subitem = "Off"; }},
    {"a highlight", [](menu_frame& menu) { menu.items[11].highlighted = true; }},
    {"the arrows", [](menu_frame& menu) { menu.arrows.left = false; }},
    {"the pens", [](menu_frame& menu) { std::swap(menu.pens[1], menu.pens[3]); }},
};

/// The parameters are the interface's orientation and the screen's depth.
class Window : public testing::TestWithParam<std::tuple<unsigned, int>> {
protected:
    Window() {
        current_machine.orientation = current_machine.ui_orientation = std::get<0>(GetParam());
        screen = osd_bitmap_create(machine.board.screen_width, machine.board.screen_height, std::get<1>(GetParam()));
        current_machine.screen_bitmap = screen.get();
        // Both edges are included: columns 8 to 311 and rows 16 to 239 make an area of 304 by 224
        // dots.
        ui_set_visible_area(8, 16, 8 + 303, 16 + 223);
        current_machine.ui_font = ui_font_build();
        ui_font_colortable = {1, 2, 3, 4};
        // Items 0, 3, 6 and so on have no setting. Items 10 and 11, which the changes alter, both
        // have one.
        for (int item = 0; item < 30; ++item)
            items.push_back({"Item " + std::to_string(item), item % 3 ? "Setting " + std::to_string(item) : ""});
    }

    // The machine holds a bare pointer to the bitmap that the fixture owns. This body runs before
    // the members are destroyed, so the pointer is cleared while the bitmap still exists.
    ~Window() override { current_machine.screen_bitmap = nullptr; }

    // Stands in for a new picture of the game. The generator has a fixed seed, so a failure can be
    // repeated, and it runs on from call to call, so each frame gets noise of its own.
    void scramble() {
        for (uint8_t& byte : screen->pixels)
            byte = static_cast<uint8_t>(random());
    }

    /// Draws a window over a new frame after another was drawn over the last, then over the same frame afresh.
    void expect_as_drawn_afresh(const std::function<void()>& last_frame, const std::function<void()>& window) {
        scramble();
        last_frame();
        scramble();
        const std::vector<uint8_t> frame = screen->pixels;
        window();
        const std::vector<uint8_t> shown = screen->pixels;

        // Takes the place of the window as the one drawn last, so the second window() cannot build
        // on the first. The noise is then put back, and both drawings start from the same dots.
        ui_message_window("\tAnother window");
        screen->pixels = frame;
        window();
        EXPECT_EQ(shown, screen->pixels);
        // A window that drew nothing would pass the comparison above, as both pictures would be
        // the bare noise.
        EXPECT_NE(shown, frame);
    }

    test_machine machine;
    bitmap_ptr screen;
    std::minstd_rand random{7};
    std::vector<ui_menu_item> items;
};

TEST_P(Window, AMenuShowsOverANewFrameWhatItWouldDrawAfresh) {
    for (const bool too_wide : {false, true}) {
        if (too_wide)
            items[8].text = std::string(50, 'W');  // past both edges of the screen
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(std::string(name) + (too_wide ? ", too wide" : ""));
            const menu_frame last{items};
            // The next frame is a copy with one thing changed, so a difference in the pictures
            // points to that change alone.
            menu_frame next = last;
            change(next);
            expect_as_drawn_afresh([&] { last.draw(); }, [&] { next.draw(); });
        }
    }
}

TEST_P(Window, AMessageShowsOverANewFrameWhatItWouldDrawAfresh) {
    const std::string text = "A message of a few words\n\tand a centred line that is long enough to be wrapped";
    struct prompt_case {
        std::string name, prompt;
    };
    for (const prompt_case& one :
         std::vector<prompt_case>{{"short", "\n\tPress any key"}, {"too tall", std::string(40, '\n')}}) {
        SCOPED_TRACE(one.name);
        const auto draw = [&] { ui_message_window(text, one.prompt); };
        expect_as_drawn_afresh(draw, draw);
        // The text grows by a word between the frames, so nothing kept from the shorter message
        // may show.
        expect_as_drawn_afresh(draw, [&] { ui_message_window(text + " more", one.prompt); });
    }
}

TEST_P(Window, AScrolledTextShowsOverANewFrameWhatItWouldDrawAfresh) {
    std::vector<std::string> lines;
    // Every seventh line from 0 on begins with a tab, which centres it, so both kinds of line pass
    // through the box.
    for (int line = 0; line < 60; ++line)
        lines.push_back(line % 7 ? "Line " + std::to_string(line) : "\tCentred " + std::to_string(line));
    for (const int columns : {30, 8}) {  // at 8 the lines are wider than the box
        SCOPED_TRACE(columns);
        const auto scroll = [&](int from) {
            // The start is captured by value because the inner function outlives the call that
            // made it. Each drawing takes a new copy, so whatever the scroll does to its position
            // does not reach the next drawing.
            return [&, from] {
                int position = from;
                ui_text_scroll(position, columns, 12, lines);
            };
        };
        expect_as_drawn_afresh(scroll(10), scroll(10));
        expect_as_drawn_afresh(scroll(10), scroll(11));
        // Position 100 lies beyond the 60 lines, so this covers a start past the end of the text.
        expect_as_drawn_afresh(scroll(100), scroll(100));
    }
}

// Range leaves out its end, so orientations 0 to 7 at two depths make 16 runs of each test.
INSTANTIATE_TEST_SUITE_P(EveryOrientationAndDepth, Window,
                         testing::Combine(testing::Range(0u, 8u), testing::Values(8, 16)));

}  // namespace
