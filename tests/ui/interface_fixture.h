// The cartridge in a directory of its own, and a player who finds the way through the menus by reading them.
#pragma once

#include <gmock/gmock.h>

#include <optional>

#include "support/played_game.h"
#include "support/screen_text.h"
#include "support/temp_directory.h"
#include "ui/text.h"

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// The cartridge's status block.
inline int vertical_blanks() {
    return work_ram_word(0x100000);
}

inline int plane_x() {
    return work_ram_word(0x100008);
}

class interface_fixture : public testing::Test {
protected:
    interface_fixture() { install_cartridge(); }

    /// Ends the run before, if any, and stops at the first start-up screen.
    void launch(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), "demo");
        game.emplace(std::move(arguments));
    }

    void start(std::vector<std::string> arguments = {}) {
        launch(std::move(arguments));
        game->pass_startup_screens();
        game->run(5);
    }

    void start_at_title(std::vector<std::string> arguments = {}) {
        start(std::move(arguments));
        game->run(120);
    }

    void press(int key, int times = 1) { game->type(std::vector<int>(times, key)); }

    void press_with(int modifier, int key) {
        game->hold({modifier, key}, 2);
        game->run(2);
    }

    /// Moves the cursor of the open list down to an item.
    void select(const std::string& item) {
        const std::string cursor(glyph::arrow_right);
        for (int tries = 0; tries < 40; ++tries) {
            const std::string text = screen_text();
            if (text.find(cursor + item) != text.npos || text.find(cursor + " " + item) != text.npos)
                return;
            game->hold({scancode::down}, 1);
            game->run(1);
        }
        FAIL() << "No item " << item << " in\n" << screen_text();
    }

    void choose(const std::string& item) {
        select(item);
        press(scancode::enter);
    }

    void open(const std::string& screen) {
        press(scancode::tab);
        choose(screen);
    }

    temp_directory directory;
    std::optional<played_game> game;
};
