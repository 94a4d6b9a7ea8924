// How the screens of the setup menu are driven. Each is called once a frame, draws itself and never waits, so
// the game runs on underneath.
#pragma once

#include <string_view>
#include <vector>

#include "ui/windows.h"

/// Where the user is in a screen. It is new when the screen is entered and outlasts a close with Tab.
struct screen_state {
    int line = 0;
    bool waiting = false;  ///< for a key, a joystick control or a calibration step
};

enum class screen_result {
    stay,
    back,   ///< to the menu
    close,  ///< the whole menu, which will reopen here
};

using ui_screen = screen_result (*)(screen_state& state);

/// The last line of a window that is not a list.
inline constexpr std::string_view ui_return_line = "\n\t\x1a Return to Main Menu \x1b";

/// The cursor keys, repeating at the pace of the menus: -1 for left, 1 for right, else 0.
int ui_horizontal_step();

/// Moves a selection with cursor up and down, around the ends.
void ui_move_selection(int& selected, int count);

/// Esc goes back and Tab closes the menu; Enter goes back too where `enter_leaves`.
screen_result ui_leave_keys(bool enter_leaves);

/// One frame of a list screen: draws the items with "Return to Main Menu" under them and moves the selection.
screen_result ui_list_screen(std::vector<ui_menu_item> items, screen_state& state, ui_arrows arrows = {});

/// One frame of a screen that only shows a text.
screen_result ui_text_screen(std::string_view text);

bool ui_shift_held();
bool ui_control_held();
bool ui_alt_held();

/// Keeps the sound off until the end of the block. Scopes nest: leaving one inside the pause unmutes nothing.
class ui_mute_scope {
public:
    ui_mute_scope();
    ~ui_mute_scope();
    ui_mute_scope(const ui_mute_scope&) = delete;
    ui_mute_scope& operator=(const ui_mute_scope&) = delete;
};
