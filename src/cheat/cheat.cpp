// The engine's start and stop, its work in every frame, and its main menu.
//
// This folder holds what a cheat does: the database, the active cheats, the watches and the search. The screens
// that drive them are in screens/.

#include "cheat/active.h"
#include "cheat/database.h"
#include "cheat/screens/screens.h"
#include "cheat/screens/widgets.h"
#include "cheat/search.h"
#include "cheat/watches.h"
#include "core/machine.h"
#include "core/upcalls.h"
#include "ui/screen.h"
#include "ui/upcalls.h"
#include "util/text.h"

namespace {

// The menu choice outlives the menu, so the next opening starts on the entry last used.
struct engine_state {
    int main_menu_choice = 0;
    int toggle_message_frames = 0;
} engine;

/// Runs a screen over the stopped game: silent, and with no frame skipped, since each is drawn only once.
void run_modal(int opening_key, void (*screen)()) {
    // Mutes until this function returns, however long the screen runs.
    const ui_mute_scope mute;
    // The user's setting is put back after the screen closes; no early return may come between.
    const frame_skip_setting skipping = osd_frame_skip_get();
    osd_frame_skip_set({});
    // Otherwise the key that opened the screen would still be down and could act in it. Enter, for
    // one, both opens the main menu and chooses in it.
    cheat_wait_for_release(opening_key);
    screen();
    osd_frame_skip_set(skipping);
    screen_clear_request = true;
    screen_draw_game();
}

void cheat_active_summary(int y) {
    cheat_text_at(y, format_text("Active Cheats: %d", static_cast<int>(cheat_active_list().size())));
    y += cheat_top();
    if (cheat_active_list().empty())
        cheat_text_at(y, "--- None ---");
    for (const active_cheat& on : cheat_active_list()) {
        // Near the bottom of the screen an arrow takes the place of the cheats that no longer fit.
        if (y > ui_height() - cheat_rows(3)) {
            cheat_text_at(y, glyph::arrow_down);
            return;
        }
        cheat_text_at(y, format_text("%-30s", on.entry.name.c_str()));
        y += cheat_rows(1);
    }
}

void main_menu() {
    const auto items = cheat_text_list_layout(
        {"Load And/Or Enable A Cheat", "Start A New Cheat Search", "Continue Search", "View Last Results",
         "Restore Previous Results", "Memory Watch", "", "General Help", "", "Return To Main Menu"},
        cheat_top());
    // Runs parallel to the items above, so an entry added to one needs its partner at the same
    // position in the other. Null stands for the two blank rows and for the return to the main
    // menu.
    constexpr void (*screens[])() = {cheat_list_menu,
                                     cheat_search_start,
                                     cheat_search_continue,
                                     cheat_search_results,
                                     cheat_search_restore,
                                     cheat_watch_edit,
                                     nullptr,
                                     cheat_help_general,
                                     nullptr,
                                     nullptr};
    for (;;) {
        cheat_screen_clear();
        // Drawn anew on every pass, because the screen just left may have switched cheats on or
        // off.
        cheat_active_summary(items.back().y + cheat_rows(2));
        const cheat_key key = cheat_menu_select(engine.main_menu_choice, items);
        if (key.leaves())
            return;
        if (key.code != scancode::enter)
            continue;
        // Leaving through the last entry puts the choice back to the top, while leaving by key
        // keeps it.
        if (!screens[engine.main_menu_choice]) {
            engine.main_menu_choice = 0;
            return;
        }
        screens[engine.main_menu_choice]();
    }
}

void handle_toggle_key() {
    // With no active cheat the key does nothing, but a message already on the screen still runs
    // out below.
    if (osd_key_pressed_once(UI_KEY_CHEAT_TOGGLE) && !cheat_active_list().empty()) {
        cheats_on = !cheats_on;
        engine.toggle_message_frames = current_machine.machine->frames_per_second / 2;
    }
    if (engine.toggle_message_frames == 0)
        return;
    // At 60 frames a second the count starts at 30: the message is drawn in 29 frames, the first
    // being that of the key press, and the 30th asks for the screen to be cleared.
    if (--engine.toggle_message_frames > 0)
        cheat_text_at(cheat_middle(1), format_text("Cheats %s", cheats_on ? "On" : "Off"));
    else
        screen_clear_request = true;
}

}  // namespace

// Clears what the last game left behind. The player filter is reset before loading because the
// loader obeys it, and loading also empties the active list.
void cheat_init() {
    engine = {};
    cheats_on = false;
    cheat_was_used = false;
    cheat_watches_reset();
    cheat_sologame = false;
    cheat_load_all();
    cheat_search = {};
    cheat_search_scope = {};
    cheat_areas_build(0);
}

// Drops the search data and whatever memory it holds. Loaded and active cheats stay until the next
// cheat_init().
void cheat_stop() {
    cheat_search = {};
}

void cheat_main_menu() {
    run_modal(scancode::enter, main_menu);
}

void cheat_do_frame() {
    // The watches are drawn before the cheats write, so they show what the game itself left in
    // memory. The toggle key is read after the cheats have acted and so takes effect in the next
    // frame.
    cheat_watches_draw();
    cheat_apply_active();
    handle_toggle_key();

    if (osd_key_pressed_once(scancode::insert))
        cheat_watches.shown = true;
    if (osd_key_pressed_once(scancode::del)) {
        // The watches are already drawn in this frame, so the screen has to be cleared to remove
        // them.
        cheat_watches.shown = false;
        screen_clear_request = true;
    }
    if (osd_key_pressed_once(scancode::home))
        run_modal(scancode::home, main_menu);
    if (osd_key_pressed_once(scancode::end))
        run_modal(scancode::end, cheat_search_continue);
}
