#pragma once

#include <cstdlib>

#include "core/geometry.h"
#include "core/machine.h"
#include "support/test_machine.h"

/// A test machine with a small screen, whose display can be opened on the test host.
class shown_machine : public test_machine {
public:
    static constexpr int width = 64;
    static constexpr int height = 48;

    shown_machine() {
        board.screen_width = width;
        board.screen_height = height;
        board.visible_area = rectangle_at(0, 0, width, height);
        board.total_colors = board.colortable_length = 64;
    }
    ~shown_machine() { display_close(); }

    void open() {
        if (!display_open())
            std::abort();
    }
};
