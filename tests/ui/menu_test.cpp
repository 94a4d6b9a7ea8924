// A menu is drawn every frame over a game that runs on beneath it; what it shows must be what it would draw afresh.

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

/// A frame's change in what the menu shows, or in what it is drawn with.
struct change {
    const char* name;
    std::function<void(std::vector<ui_menu_item>&, int& selected, ui_arrows&)> make;
};

const change changes[] = {
    {"nothing", [](auto&, int&, ui_arrows&) {}},
    {"the selection", [](auto&, int& selected, ui_arrows&) { ++selected; }},
    {"a setting", [](auto& items, int&, ui_arrows&) { items[10].subitem = "Off"; }},
    {"a highlight", [](auto& items, int&, ui_arrows&) { items[11].highlighted = true; }},
    {"the arrows", [](auto&, int&, ui_arrows& arrows) { arrows.left = false; }},
    {"the pens", [](auto&, int&, ui_arrows&) { std::swap(ui_font_colortable[1], ui_font_colortable[3]); }},
};

/// The parameters are the interface's orientation and the screen's depth.
class Menu : public testing::TestWithParam<std::tuple<unsigned, int>> {
protected:
    Menu() {
        current_machine.orientation = current_machine.ui_orientation = std::get<0>(GetParam());
        screen = osd_bitmap_create(machine.board.screen_width, machine.board.screen_height, std::get<1>(GetParam()));
        current_machine.screen_bitmap = screen.get();
        ui_set_visible_area(8, 16, 8 + 303, 16 + 223);
        current_machine.ui_font = ui_font_build();
        ui_font_colortable = {1, 2, 3, 4};
        for (int item = 0; item < 30; ++item)
            items.push_back({"Item " + std::to_string(item), item % 3 ? "Setting " + std::to_string(item) : ""});
    }

    ~Menu() override { current_machine.screen_bitmap = nullptr; }

    void scramble() {
        for (uint8_t& byte : screen->pixels)
            byte = static_cast<uint8_t>(random());
    }

    std::vector<uint8_t> drawn(const std::vector<ui_menu_item>& menu, int selected, ui_arrows arrows) {
        ui_menu_draw(menu, selected, arrows);
        return screen->pixels;
    }

    test_machine machine;
    bitmap_ptr screen;
    std::minstd_rand random{7};
    std::vector<ui_menu_item> items;
};

TEST_P(Menu, ShowsOverANewFrameWhatItWouldDrawAfresh) {
    for (const bool too_wide : {false, true}) {
        if (too_wide)
            items[8].text = std::string(50, 'W');  // past both edges of the screen
        for (const change& next : changes) {
            SCOPED_TRACE(std::string(next.name) + (too_wide ? ", too wide" : ""));
            std::vector<ui_menu_item> menu = items;
            int selected = 13;
            ui_arrows arrows{true, true};
            scramble();
            ui_menu_draw(menu, selected, arrows);

            next.make(menu, selected, arrows);
            scramble();
            const std::vector<uint8_t> frame = screen->pixels;
            const std::vector<uint8_t> shown = drawn(menu, selected, arrows);

            // Drawn afresh: another menu in between, then this one over the same frame.
            std::vector<ui_menu_item> other = menu;
            other[0].text = "Other";
            ui_menu_draw(other, 0, {});
            screen->pixels = frame;
            EXPECT_EQ(shown, drawn(menu, selected, arrows));
            EXPECT_NE(shown, frame);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOrientationAndDepth, Menu,
                         testing::Combine(testing::Range(0u, 8u), testing::Values(8, 16)));

}  // namespace
