// A combo file: each of its combos is played to the end, by both players.

#include <array>

#include "core/input_ports.h"
#include "core/upcalls.h"
#include "drivers/neogeo/combos.h"
#include "drivers/neogeo/controls.h"
#include "fuzz/harness.h"

namespace {

void assign_to_first_extra_button(size_t setting) {
    // Entries follow the IPT_PORT entry of their port, so counting those from -1 gives the index
    // of the current port.
    int port = -1;
    for (input_port_entry& entry : current_machine.input_ports) {
        port += input_code(entry) == IPT_PORT;
        if (port == PORT_EXTRA_BUTTONS && input_code(entry) == IPT_DIP_SWITCH)
            entry.default_value = setting;
    }
    // The order matters: the new default must reach the port values before the combo settings are
    // read from them.
    input_ports_update_frame();
    neogeo_combo_settings_read();
}

void play_combo() {
    constexpr int longest_combo = 2048;
    std::array<bool, max_input_entries> pressed{};
    // Both players hold the button in the first frame only, which starts the combo; after that it
    // must run on by itself.
    pressed[ENTRY_EXTRA_BUTTONS] = pressed[ENTRIES_PER_PLAYER + ENTRY_EXTRA_BUTTONS] = true;
    for (int frame = 0; frame <= longest_combo; ++frame) {
        std::array<uint16_t, 2> ports{};
        neogeo_combo_update(ports, pressed);
        pressed[ENTRY_EXTRA_BUTTONS] = pressed[ENTRIES_PER_PLAYER + ENTRY_EXTRA_BUTTONS] = false;
        // No input left for the first player means that the combo is over. One that still holds an
        // input after 2049 updates fails the target.
        if (ports[0] == 0)
            return;
    }
    require(false, "a combo gives the controls back");
}

void run(fuzz_input input) {
    shared_board();
    put_file("combo/blank.cmb", input);
    neogeo_combo_file_load();
    for (size_t setting = 0; setting < std::size(extra_button_settings); ++setting) {
        // Settings with combo number 0 name no combo, so there is nothing to play.
        if (extra_button_settings[setting].combo != 0) {
            assign_to_first_extra_button(setting);
            play_combo();
        }
    }
}

seed_list seeds() {
    return text_seeds(
        {"2 qcf + A end a remark\n3 hcb 1 n dp + B + C END\n500 ub u uf b f db d df qcb hcf rdp D end\n"});
}

}  // namespace

const fuzz_target combos_target = {"combos", run, seeds};
