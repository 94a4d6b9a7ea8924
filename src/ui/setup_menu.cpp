/*
 * Runs the menu as a small state machine, one frame per call: with no screen open it draws the
 * list and Enter acts on the selected entry, otherwise the frame goes to the open screen's
 * function. Building resets the state and filters the fixed table, so it must come before the
 * first handled frame. Closing keeps the shared state, and that is how the menu can resume in the
 * same place.
 */
#include "ui/setup_menu.h"

#include <optional>

#include "core/cpu.h"
#include "core/machine.h"
#include "ui/info_screens.h"
#include "ui/setup_screens.h"
#include "ui/upcalls.h"

namespace {

enum class menu_action { screen, reset, leave };

struct menu_entry {
    const char* text = nullptr;
    ui_screen screen = nullptr;
    // Null means that the entry is listed unconditionally.
    bool (*offered)() = nullptr;
    menu_action action = menu_action::screen;
};

/// Unlike the other screens, the cheat engine keeps control until the user leaves it.
screen_result run_cheat_menu(screen_state& /*state*/) {
    cheat_main_menu();
    return screen_result::back;
}

bool cheats_offered() {
    return options.cheat;
}

// clang-format off
constexpr menu_entry all_entries[] = {
    {"Dip Switches",         ui_setup_dip_switches},
    {"Keys (this game)",     ui_setup_game_keys},
    {"Joystick (this game)", ui_setup_game_joysticks},
    {"Keys (defaults)",      ui_setup_default_keys},
    {"Joystick (defaults)",  ui_setup_default_joysticks},
    {"Analog Controls",      ui_setup_analog,              ui_game_has_analog_controls},
    {"Calibrate Joysticks",  ui_setup_calibrate_joysticks, osd_joy_present},
    {"Bookkeeping Info",     ui_setup_bookkeeping},
    {"Credits",              ui_show_credits},
    {"Game Information",     ui_show_game_info},
    {"Game History",         ui_show_history},
    {"Cheat",                run_cheat_menu,               cheats_offered},
    {"Reset Game",           nullptr,                      nullptr, menu_action::reset},
    {"Return to Game",       nullptr,                      nullptr, menu_action::leave},
};
// clang-format on

/// The menu reopens where it was closed.
struct menu_state {
    // Parallel to `items`: one index serves for the action and the drawn line.
    std::vector<const menu_entry*> entries;
    std::vector<ui_menu_item> items;
    int selected = 0;
    // Empty while the list itself is showing.
    std::optional<screen_state> open_screen;
} menu;

bool handle_list() {
    ui_menu_draw(menu.items, menu.selected);
    ui_move_selection(menu.selected, static_cast<int>(menu.items.size()));

    if (osd_key_pressed_once(UI_KEY_SELECT)) {
        screen_clear_request = true;
        switch (menu.entries[menu.selected]->action) {
            // The screen gets its first call on the next frame.
            case menu_action::screen: menu.open_screen = screen_state{}; break;
            case menu_action::reset: machine_reset_request(); break;
            // Unlike Esc or Tab, this puts the selection back at the top for the next opening.
            case menu_action::leave: menu.selected = 0; return false;
        }
    }
    return ui_leave_keys(false) == screen_result::stay;
}

}  // namespace

void ui_setup_menu_build() {
    menu = {};
    for (const menu_entry& entry : all_entries) {
        // Asked only while building, so a later change in the answer shows after the next build.
        if (!entry.offered || entry.offered()) {
            menu.entries.push_back(&entry);
            menu.items.push_back({entry.text});
        }
    }
}

bool ui_setup_menu_handle() {
    if (!menu.open_screen)
        return handle_list();

    const screen_result result = menu.entries[menu.selected]->screen(*menu.open_screen);
    if (result == screen_result::back)
        menu.open_screen.reset();
    return result != screen_result::close;
}
