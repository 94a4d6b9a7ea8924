/*
 * Points the global current_machine at the object's own board and game, so that the display code
 * runs with no real driver behind it. The board is changed first, then open parses the options and
 * makes the bitmap from it.
 */
#include "support/test_display.h"

#include "core/upcalls.h"
#include "dos/config.h"
#include "host/window.h"

test_display::test_display() {
    desktop_start();
    board.frames_per_second = 60;
    set_screen(320, 256);
    // Follows set_screen, which makes the whole screen visible: 8 to 311 leaves 304 of the 320
    // columns.
    board.visible_area = {8, 311, 0, 223};
    game.name = "display";
    game.machine = &board;
    current_machine.game = &game;
    current_machine.machine = &board;
}

test_display::~test_display() {
    // The display closes while current_machine still points at the board.
    osd_display_close();
    current_machine = {};
    desktop_stop();
}

void test_display::set_screen(int width, int height, unsigned attributes) {
    board.screen_width = width;
    board.screen_height = height;
    board.visible_area = {0, width - 1, 0, height - 1};
    board.video_attributes = attributes;
}

bool test_display::open(const std::vector<std::string>& arguments, unsigned orientation) {
    ignore_config_flag = true;
    config_parse_options(arguments, game);
    current_machine.orientation = orientation;
    current_machine.screen_bitmap = osd_display_create(board.screen_width, board.screen_height, board.video_attributes);
    if (current_machine.screen_bitmap)
        current_machine.ui_font = ui_font_build();
    return current_machine.screen_bitmap;
}
