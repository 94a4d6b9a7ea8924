/*
 * Implements the settings screens, which rebuild their lists from the live input ports or the
 * default key table on each frame and write changes straight back into those entries. Between
 * frames only the selected line, the waiting flag and the calibration prompt are kept. The key and
 * joystick screens share one routine, driven by a table of member pointers and functions, which
 * first waits for a press and then stores its code. DIP switches and analog controls both depend
 * on the order of the port list, because the entries that follow one describe it.
 */
#include "ui/setup_screens.h"

#include <algorithm>
#include <optional>

#include "core/input_ports.h"
#include "core/machine.h"
#include "util/text.h"

namespace {

// ---- DIP switches ----

struct dip_switch {
    // Refers into the machine's port list, so assigning through it changes the running game's
    // setting.
    input_port_entry& entry;
    std::span<const input_port_entry> choices;

    // Finds the choice whose value equals the switch's present value. Null means that no choice
    // matches, which the screen shows as INVALID.
    const input_port_entry* current() const {
        const auto found = std::ranges::find(choices, entry.default_value, &input_port_entry::default_value);
        return found == choices.end() ? nullptr : &*found;
    }

    /// The setting that a step left or right leads to, if any. From an invalid one both lead to the first.
    const input_port_entry* beside(int step) const {
        // Stepping left from index 0 wraps to a huge unsigned value, so the single size test
        // rejects both ends. It also rejects index 0 when there are no choices. An unavailable
        // neighbour stops the step rather than being skipped.
        const size_t index = current() ? current() - choices.data() + step : 0;
        return index < choices.size() && input_is_available(choices[index]) ? &choices[index] : nullptr;
    }
};

std::vector<dip_switch> listed_dip_switches() {
    std::vector<dip_switch> switches;
    auto& entries = current_machine.input_ports;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (input_code(*entry) != IPT_DIP_SWITCH || !input_port_display_name(*entry) || !input_is_available(*entry))
            continue;
        // The choices of a switch are the unbroken run of choice entries right after it. The outer
        // loop then walks over that run too, but its entries fail the switch test.
        const auto end =
            std::find_if(entry + 1, entries.end(), [](auto& e) { return input_code(e) != IPT_DIP_CHOICE; });
        switches.push_back({*entry, {entry + 1, end}});
    }
    return switches;
}

// ---- Keys and joysticks ----

/// What tells the keyboard's screens from the joystick's.
struct control_kind {
    // Selects the field that holds the game's own assignment; the shared routine writes a new code
    // through it.
    uint16_t input_port_entry::*own_code;
    uint16_t default_key_entry::*default_code;
    // Gives the code that is shown for an entry, while `own_code` only tells whether the game
    // overrides the default.
    uint16_t (*effective_code)(const input_port_entry&);
    const char* (*name)(int code);
    /// What the user has just pressed, if anything; `code_default` for a key that declines.
    std::optional<uint16_t> (*pressed)();
};

std::optional<uint16_t> pressed_key() {
    const int key = key_any_pressed();
    if (key == 0)
        return std::nullopt;
    // A reserved key cannot be assigned, so pressing one, like declining, yields `code_default`.
    return osd_key_is_reserved(key) ? code_default : key;
}

// Some assignments cannot be made by moving a stick, so letter keys stand in: A and B for any
// button of joystick 0 or 1, N for none. An active joystick control takes precedence over these,
// since the loop returns at once.
std::optional<uint16_t> pressed_joystick_control() {
    std::optional<uint16_t> code;
    if (osd_key_pressed_once(UI_KEY_CANCEL))
        code = code_default;
    if (osd_key_pressed_once(scancode::a))
        code = joycode::on(0, joycode::any_button);
    if (osd_key_pressed_once(scancode::b))
        code = joycode::on(1, joycode::any_button);
    if (osd_key_pressed_once(scancode::n))
        code = joycode::none;
    for (int control = 1; control < joycode::last; ++control) {
        if (osd_joy_test(control))
            return control;
    }
    return code;
}

constexpr control_kind keyboard = {&input_port_entry::keycode, &default_key_entry::keycode, input_port_keycode,
                                   osd_key_name, pressed_key};
constexpr control_kind joystick = {&input_port_entry::joycode, &default_key_entry::joycode, input_port_joycode,
                                   osd_joy_name, pressed_joystick_control};

struct assignment_list {
    std::vector<ui_menu_item> items;
    // Parallel to `items`; each points at the live field that a press will overwrite.
    std::vector<uint16_t*> codes;
    bool has_defaults = false;  ///< declining goes back to the default; otherwise it changes nothing
};

// Alternates between two modes. Normally the list is browsed and Enter starts waiting; while
// waiting, the keys go to `kind.pressed` until it returns a code. That begins one frame after
// Enter, so this call does not take the Enter itself as the new assignment.
screen_result assignment_screen(assignment_list list, const control_kind& kind, screen_state& state) {
    if (state.waiting) {
        list.items[state.line].subitem = "    ";
        // The result can be ignored: with `waiting` set, the list is drawn and no key is read.
        ui_list_screen(list.items, state, {true, true});
        if (const std::optional<uint16_t> code = kind.pressed()) {
            // Declining stores `code_default` in a game's entry, which drops its own assignment.
            // In the default table there is nothing to fall back on, so the old code stays.
            if (*code != code_default || list.has_defaults)
                *list.codes[state.line] = *code;
            state.waiting = false;
            screen_clear_request = true;
        }
        return screen_result::stay;
    }

    const screen_result result = ui_list_screen(list.items, state);
    // On the added last line `state.line` equals the number of codes, so Enter leaves there and
    // does not start an assignment.
    if (state.line < std::ssize(list.codes) && osd_key_pressed_once(UI_KEY_SELECT))
        state.waiting = screen_clear_request = true;
    return result;
}

screen_result game_controls_screen(const control_kind& kind, screen_state& state) {
    assignment_list list;
    list.has_defaults = true;
    for (input_port_entry& entry : current_machine.input_ports) {
        const char* name = input_port_display_name(entry);
        if (const uint16_t code = kind.effective_code(entry); name && code != code_none) {
            // The last value is true for entries whose assignment differs from the default.
            list.items.push_back({name, kind.name(code), entry.*kind.own_code != code_default});
            list.codes.push_back(&(entry.*kind.own_code));
        }
    }
    return assignment_screen(std::move(list), kind, state);
}

screen_result default_controls_screen(const control_kind& kind, screen_state& state) {
    assignment_list list;
    for (default_key_entry& row : default_key_table()) {
        if (uint16_t& code = row.*kind.default_code; code != code_none) {
            list.items.push_back({row.name, kind.name(code)});
            list.codes.push_back(&code);
        }
    }
    return assignment_screen(std::move(list), kind, state);
}

// ---- Analog controls ----

enum analog_line { delta_line, reverse_line, sensitivity_line, lines_per_control };

/// Each is followed by its details entry.
std::vector<input_port_entry*> listed_analog_controls() {
    // An analog entry in last place is left out because callers read `control[1]`, which would lie
    // past the end.
    std::vector<input_port_entry*> controls;
    for (input_port_entry& entry : current_machine.input_ports) {
        if (input_is_analog(entry) && input_is_available(entry) && &entry != &current_machine.input_ports.back())
            controls.push_back(&entry);
    }
    return controls;
}

// Unpacks the details held in the next entry, changes one of them and packs them back. The reverse
// flag sits in the control's own type and toggles whichever way the step goes.
void adjust_analog(input_port_entry* control, int line, int step) {
    analog_details details = analog_details::of(control[1]);
    uint8_t& number = line == delta_line ? details.delta : details.sensitivity;
    if (line == reverse_line)
        control->type ^= IPF_REVERSED;
    else
        number = std::clamp(number + step, 1, 255);
    control[1].type = details.type();
}

std::string count_or_na(int count) {
    return count != 0 ? format_text("%d\n", count) : "NA\n";
}

/// Outlasts a close of the menu with Tab.
const char* calibration_prompt = nullptr;

}  // namespace

screen_result ui_setup_dip_switches(screen_state& state) {
    const std::vector<dip_switch> switches = listed_dip_switches();
    std::vector<ui_menu_item> items;
    for (const dip_switch& dip : switches) {
        const char* setting = dip.current() ? input_port_display_name(*dip.current()) : nullptr;
        items.push_back({input_port_display_name(dip.entry), setting ? setting : "INVALID"});
    }
    // The line below the switches is the return line, which has no setting to step through.
    if (state.line >= std::ssize(switches))
        return ui_list_screen(items, state);

    const dip_switch& dip = switches[state.line];
    const ui_arrows arrows = {dip.beside(-1) != nullptr, dip.beside(1) != nullptr};
    if (const int step = ui_horizontal_step(); step != 0 && dip.beside(step)) {
        // Only bits inside the switch's mask are stored. The items were built above, so the new
        // setting appears on the next frame.
        dip.entry.default_value = dip.beside(step)->default_value & dip.entry.mask;
        screen_clear_request = true;
    }
    return ui_list_screen(items, state, arrows);
}

screen_result ui_setup_game_keys(screen_state& state) {
    return game_controls_screen(keyboard, state);
}

screen_result ui_setup_game_joysticks(screen_state& state) {
    return game_controls_screen(joystick, state);
}

screen_result ui_setup_default_keys(screen_state& state) {
    return default_controls_screen(keyboard, state);
}

screen_result ui_setup_default_joysticks(screen_state& state) {
    return default_controls_screen(joystick, state);
}

bool ui_game_has_analog_controls() {
    return !listed_analog_controls().empty();
}

screen_result ui_setup_analog(screen_state& state) {
    const std::vector<input_port_entry*> controls = listed_analog_controls();
    const int step = ui_horizontal_step();
    if (const size_t selected = state.line / lines_per_control; step != 0 && selected < controls.size()) {
        adjust_analog(controls[selected], state.line % lines_per_control, step);
        screen_clear_request = true;
    }

    std::vector<ui_menu_item> items;
    for (const input_port_entry* control : controls) {
        const char* known_name = input_port_display_name(*control);
        const std::string name = known_name ? known_name : "";
        const analog_details details = analog_details::of(control[1]);
        items.push_back({name + " Key/Joy Delta", format_text("%d", details.delta)});
        items.push_back({name + " Reverse", control->type & IPF_REVERSED ? "On" : "Off"});
        items.push_back({name + " Sensitivity", format_text("%3d%%", details.sensitivity)});
    }
    return ui_list_screen(items, state, {true, true});
}

// Each step passes through two phases: fetch the prompt and start waiting, then show it on every
// frame until Enter performs the step and clears the flag. A null prompt ends the sequence and
// saves. As `waiting` survives a close with Tab, reopening shows the kept prompt without starting
// over.
screen_result ui_setup_calibrate_joysticks(screen_state& state) {
    if (!state.waiting) {
        if (state.line++ == 0)  // counts the steps
            osd_joy_calibrate_start();
        calibration_prompt = osd_joy_calibrate_message();
        state.waiting = screen_clear_request = true;
        if (!calibration_prompt) {
            osd_joy_calibrate_save();
            return screen_result::back;
        }
    }
    ui_message_window(calibration_prompt);
    if (osd_key_pressed_once(UI_KEY_SELECT)) {
        osd_joy_calibrate_step();
        state.waiting = false;
    }
    // Enter is not a leave key here because it advances the calibration.
    return ui_leave_keys(false);
}

screen_result ui_setup_bookkeeping(screen_state& /*state*/) {
    std::string text = "Tickets dispensed: " + count_or_na(tickets_dispensed) + "\n";
    text += "Coin A: " + count_or_na(coin_slots[0].count);
    text += "Coin B: " + count_or_na(coin_slots[1].count);
    text += "Coin C: " + count_or_na(coin_slots[2].count);
    return ui_text_screen(text);
}
