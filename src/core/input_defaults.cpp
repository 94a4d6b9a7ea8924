// The default key table, and how an entry's name and codes are found through it.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/input_ports.h"
#include "util/text.h"

namespace {

using keys = std::initializer_list<int>;

// The order matches the names in add_stick and the direction types that follow IPT_UP, so one
// index picks the same direction in all three.
constexpr keys joystick_directions = {joycode::up, joycode::down, joycode::left, joycode::right};

class table_builder {
public:
    // Codes arrive as int and are narrowed to 16 bits, which keeps special values such as
    // code_none (0xFFFE) intact.
    void add(uint32_t type, std::string name, int key, int joy) {
        rows.push_back({type, std::move(name), static_cast<uint16_t>(key), static_cast<uint16_t>(joy)});
    }

    /// Up, down, left and right.
    void add_stick(int player, uint32_t first_type, const char* stick, keys key_codes, keys joy_codes) {
        constexpr const char* directions[] = {"Up", "Down", "Left", "Right"};
        for (size_t i = 0; i < 4; ++i) {
            // For player 1 and i = 2 from IPT_UP, the type is 3 + 2 + 0x10000 = 0x10005 and the
            // name is "P2 Left". A missing joystick code stays 0 and does not go through
            // joycode::on.
            add(first_type + i + for_player(player), format_text("P%d %s%s", player + 1, stick, directions[i]),
                nth(key_codes, i), i < joy_codes.size() ? joycode::on(player, nth(joy_codes, i)) : 0);
        }
    }

    void add_player(int player, int buttons, keys direction_keys, keys button_keys) {
        add_stick(player, IPT_UP, "", direction_keys, joystick_directions);
        for (int i = 0; i < buttons; ++i) {
            // Buttons past the end of button_keys get key 0 but still a joystick code. Player 1
            // has eight buttons and four keys, so "P2 Button 5" to "P2 Button 8" start out on the
            // joystick alone.
            add(IPT_BUTTON + i + for_player(player), format_text("P%d Button %d", player + 1, i + 1),
                nth(button_keys, i), joycode::on(player, joycode::button1 + i));
        }
    }

    /// Only the first player's has keys.
    void add_analog(uint32_t type, const std::string& name, bool vertical) {
        for (int player = 0; player < 4; ++player) {
            const std::string numbered = player == 0 ? name : format_text("%s %d", name.c_str(), player + 1);
            const bool first = player == 0;
            // Multiplying by `first` keeps the codes for player 0 and turns them into 0 for the
            // others.
            add(type + for_player(player), numbered, first * (vertical ? scancode::up : scancode::left),
                first * (vertical ? joycode::up : joycode::left));
            // The sum gives the increasing row a type of its own: a paddle's is 24 + 45 = 69,
            // above every plain type. default_row forms the same sum to find it.
            add(type + IPT_ANALOG_DETAILS + for_player(player), numbered,
                first * (vertical ? scancode::down : scancode::right),
                first * (vertical ? joycode::down : joycode::right));
        }
    }

    std::vector<default_key_entry> rows;

private:
    static int nth(keys codes, size_t index) { return index < codes.size() ? codes.begin()[index] : 0; }
};

std::vector<default_key_entry> built_in_table() {
    using namespace scancode;
    constexpr int button = joycode::button1;
    table_builder table;
    // clang-format off
    table.add(IPT_COIN + 0,  "Coin A",          digit3, 0);
    table.add(IPT_COIN + 1,  "Coin B",          digit4, 0);
    table.add(IPT_COIN + 2,  "Coin C",          digit5, 0);
    table.add(IPT_COIN + 3,  "Coin D",          digit6, 0);
    table.add(IPT_TILT,      "Tilt",            t,      code_none);
    table.add(IPT_START + 0, "1 Player Start",  digit1, 0);
    table.add(IPT_START + 1, "2 Players Start", digit2, 0);
    table.add(IPT_START + 2, "3 Players Start", digit7, 0);
    table.add(IPT_START + 3, "4 Players Start", digit8, 0);

    table.add_player(0, 8, {up, down, left, right}, {left_control, alt, space, left_shift, z, x, c, v});
    // These are the joystick buttons that "P1 Button 2", 3, 1 and 4 use as well.
    table.add_stick(0, IPT_RIGHT_STICK, "Right/", {i, k, j, l}, {button + 1, button + 2, button, button + 3});
    table.add_stick(0, IPT_LEFT_STICK,  "Left/",  {e, d, s, f}, joystick_directions);
    table.add_player(1, 8, {r, f, d, g}, {a, s, q, w});
    // Empty lists still add four rows with codes of 0. Loading the settings changes rows but adds
    // none, so the rows must exist before a user's codes can be kept.
    table.add_stick(1, IPT_RIGHT_STICK, "Right/", {}, {});
    table.add_stick(1, IPT_LEFT_STICK,  "Left/",  {}, {});
    table.add_player(2, 4, {i, k, j, l}, {right_control, right_shift, enter});
    table.add_player(3, 4, {}, {});

    table.add_analog(IPT_PADDLE,  "Paddle",     false);
    table.add_analog(IPT_DIAL,    "Dial",       false);
    table.add_analog(IPT_TRACK_X, "Track X",    false);
    table.add_analog(IPT_TRACK_Y, "Track Y",    true);
    table.add_analog(IPT_STICK_X, "AD Stick X", false);
    table.add_analog(IPT_STICK_Y, "AD Stick Y", true);
    table.add(IPT_UNNAMED, "UNKNOWN", code_none, code_none);
    // clang-format on
    return table.rows;
}

/// The entry whose type word tells the kind of control: for analog details, the one before.
const input_port_entry& control_of(const input_port_entry& entry) {
    // The upper bits of a details entry hold sensitivity, delta and clip, so its player and flags
    // must come from the entry before it. The address test keeps the step back inside the list.
    const bool is_details = input_code(entry) == IPT_ANALOG_DETAILS && &entry != current_machine.input_ports.data();
    return is_details ? (&entry)[-1] : entry;
}

const default_key_entry* default_row(const input_port_entry& entry) {
    const input_port_entry& control = control_of(entry);
    // For the details of player 1's dial this makes 25 + 45 + 0x10000 = 0x10046, the row for
    // increasing.
    const uint32_t increase = &control == &entry ? 0 : uint32_t{IPT_ANALOG_DETAILS};
    const uint32_t type = input_code(control) + increase + for_player(input_player(control));
    // Every control is looked up several times a frame. The table keeps its rows, and a user changes only their codes.
    static const std::unordered_map<uint32_t, const default_key_entry*> rows = [] {
        std::unordered_map<uint32_t, const default_key_entry*> first_of_type;
        // emplace keeps the first row of a type and ignores later ones. The stored pointers stay
        // valid because the table is static and a span cannot resize it.
        for (const default_key_entry& row : default_key_table())
            first_of_type.emplace(row.type, &row);
        return first_of_type;
    }();
    const auto row = rows.find(type);
    return row == rows.end() ? nullptr : row->second;
}

// The member pointers choose between key and joystick codes, so both follow the same rules. The
// entry must lie in the running machine's list, because the walk back ends at that list's first
// element.
uint16_t effective_code(const input_port_entry* entry, uint16_t input_port_entry::*own,
                        uint16_t default_key_entry::*by_default) {
    for (; entry->*own == code_as_previous; --entry) {
        if (entry == current_machine.input_ports.data())
            return code_none;
    }
    // Availability is judged after the walk, on the control that supplies the code. Its flags
    // share bits with a details entry's clip, hence control_of.
    if (!input_is_available(control_of(*entry)))
        return code_none;
    if (entry->*own != code_default)
        return entry->*own;
    // A type without a row yields 0, not code_none.
    const default_key_entry* row = default_row(*entry);
    return row ? row->*by_default : 0;
}

}  // namespace

std::span<default_key_entry> default_key_table() {
    // Built on the first call and then kept, so changes made through the span are seen by every
    // later caller.
    static std::vector<default_key_entry> table = built_in_table();
    return table;
}

bool input_is_available(const input_port_entry& entry) {
    return !(entry.type & IPF_UNCONNECTED) && (options.cheat || !(entry.type & IPF_CHEAT_ONLY));
}

uint16_t input_port_keycode(const input_port_entry& entry) {
    return effective_code(&entry, &input_port_entry::keycode, &default_key_entry::keycode);
}

uint16_t input_port_joycode(const input_port_entry& entry) {
    return effective_code(&entry, &input_port_entry::joycode, &default_key_entry::joycode);
}

const char* input_port_display_name(const input_port_entry& entry) {
    // This compares addresses, not text. default_name is an inline constant with one address in
    // the whole program, so it can serve as a marker.
    if (entry.name != default_name)
        return entry.name;
    const default_key_entry* row = default_row(entry);
    return row ? row->name.c_str() : nullptr;
}
