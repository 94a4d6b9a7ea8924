// The real display code on the test host, for a board that has nothing but a screen.
#pragma once

#include <string>
#include <vector>

#include "driver.h"

/// The board begins with the Neo Geo's screen. Change it, then `open`.
class test_display {
public:
    test_display();
    ~test_display();
    test_display(const test_display&) = delete;
    test_display& operator=(const test_display&) = delete;

    /// The whole of such a screen is visible.
    void set_screen(int width, int height, unsigned attributes = 0);

    /// With the options of a command line, and with no configuration file.
    [[nodiscard]] bool open(const std::vector<std::string>& arguments = {}, unsigned orientation = 0);

    machine_driver board;
    game_driver game;
};
