// The two settings files: they are loaded, played with, and shown on the screens that change them.

#include <algorithm>

#include "core/input_ports.h"
#include "core/upcalls.h"
#include "drivers/neogeo/combos.h"
#include "fuzz/harness.h"
#include "support/test_host.h"
#include "ui/setup_screens.h"
#include "util/files.h"

namespace {

// The copy of the key table is taken on the first call, before this target loads an input, so
// every run starts from the same settings and none sees what the run before it left.
void restore_settings() {
    static const std::vector defaults(default_key_table().begin(), default_key_table().end());
    std::ranges::copy(defaults, default_key_table().begin());
    std::ranges::copy(current_machine.game->input_ports, current_machine.input_ports.begin());
}

void play_with(const std::set<int>& keys) {
    host.hold(keys);
    neogeo_combo_settings_read();
    input_ports_update_frame();
    input_port_vblank_end();
    for (int port = 0; port < max_input_ports; ++port)
        input_port_read(port);
}

void run(fuzz_input input) {
    shared_board();
    restore_settings();
    put_file("CFG/default.cfg", input);
    put_file("CFG/blank.cfg", input);
    input_port_load_settings();
    play_with({scancode::left, scancode::up, scancode::left_control, scancode::digit3});

    for (const auto screen : {ui_setup_dip_switches, ui_setup_game_keys, ui_setup_game_joysticks, ui_setup_default_keys,
                              ui_setup_default_joysticks, ui_setup_analog, ui_setup_bookkeeping}) {
        screen_state state{.line = static_cast<int>(input.size() % 4)};
        // Held while the screen runs; play_with then lets go of it.
        host.hold({scancode::right});
        screen(state);
        play_with({});
    }
}

seed_list seeds() {
    shared_board();
    // Saving writes both files, and reading them back gives seeds in the very format that the
    // loader takes.
    input_port_save_settings();
    return {read_file("CFG/default.cfg").value(), read_file("CFG/blank.cfg").value()};
}

}  // namespace

const fuzz_target settings_target = {"settings", run, seeds};
