/*
 * Gives the menu screens their shared per-frame steps: reading the cursor keys, moving a
 * selection, deciding whether to leave, and drawing a list or a text. A list is drawn before its
 * selection moves, so a move shows on the next frame. Enter leaves a list only from the added last
 * line. Mute scopes share one depth counter.
 */
#include "ui/screen.h"

#include <algorithm>

#include "core/machine.h"

namespace {

constexpr int repeat_speed = 8;

int mute_depth = 0;

}  // namespace

int ui_horizontal_step() {
    const bool left = osd_key_pressed_repeat(UI_KEY_LEFT, repeat_speed);
    const bool right = osd_key_pressed_repeat(UI_KEY_RIGHT, repeat_speed);
    return right ? 1 : -static_cast<int>(left);
}

void ui_move_selection(int& selected, int count) {
    if (osd_key_pressed_repeat(UI_KEY_DOWN, repeat_speed))
        selected = (selected + 1) % count;
    // Adding the count first avoids a negative remainder: with 5 lines, 0 becomes (0 + 5 - 1) % 5
    // = 4.
    if (osd_key_pressed_repeat(UI_KEY_UP, repeat_speed))
        selected = (selected + count - 1) % count;
}

screen_result ui_leave_keys(bool enter_leaves) {
    screen_result result = screen_result::stay;
    if (enter_leaves && osd_key_pressed_once(UI_KEY_SELECT))
        result = screen_result::back;
    if (osd_key_pressed_once(UI_KEY_CANCEL))
        result = screen_result::back;
    if (osd_key_pressed_once(UI_KEY_MENU))
        result = screen_result::close;
    screen_clear_request |= result != screen_result::stay;
    return result;
}

screen_result ui_list_screen(std::vector<ui_menu_item> items, screen_state& state, ui_arrows arrows) {
    if (items.empty())
        return screen_result::back;
    const int return_line = static_cast<int>(items.size());
    items.push_back({"Return to Main Menu"});
    // A remembered line may lie past the end of a list that has since shrunk.
    state.line = std::min(state.line, return_line);

    ui_menu_draw(items, state.line, arrows);
    // While waiting, the caller reads the keys, so Esc must not leave from here.
    if (state.waiting)
        return screen_result::stay;
    ui_move_selection(state.line, return_line + 1);
    return ui_leave_keys(state.line == return_line);
}

screen_result ui_text_screen(std::string_view text) {
    ui_message_window(text, ui_return_line);
    return ui_leave_keys(true);
}

bool ui_shift_held() {
    return osd_key_test(scancode::left_shift) || osd_key_test(scancode::right_shift);
}

bool ui_control_held() {
    return osd_key_test(scancode::left_control) || osd_key_test(scancode::right_control);
}

bool ui_alt_held() {
    return osd_key_test(scancode::alt) || osd_key_test(scancode::alt_gr);
}

ui_mute_scope::ui_mute_scope() {
    ++mute_depth;
    osd_sound_enable(false);
}

ui_mute_scope::~ui_mute_scope() {
    if (--mute_depth == 0)
        osd_sound_enable(true);
}
