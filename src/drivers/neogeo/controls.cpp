/*
 * Builds the single list of input ports that describes the controllers, the cabinet's switches,
 * the settings of the extra buttons and autofire, and the trackball. A port has no number of its
 * own here: each PORT_START opens the next one, so the order of the calls in make_input_ports has
 * to match neogeo_port. The list is made at the first request and shared from then on.
 */
#include "drivers/neogeo/controls.h"

#include <initializer_list>
#include <vector>

#include "core/input_ports.h"

namespace {

using entry_list = std::vector<input_port_entry>;

void add(entry_list& list, std::initializer_list<input_port_entry> entries) {
    list.insert(list.end(), entries);
}

// The all-ones second value suits whichever bit the mask names, and there is no joystick code.
constexpr input_port_entry plain_key(uint16_t mask, const char* name, uint16_t key) {
    return {mask, 0xFFFF, IPT_PLAIN, name, key, code_none};
}

// clang-format off
void add_controller(entry_list& list, int player) {
    // The order of these entries is fixed by controller_entry. Without the PORT_START, left is at
    // 2, right at 3 and the extra buttons at 8 to 11, twelve entries in all. The combo code finds
    // a player's keys by these places, so an entry put in between would shift them.
    const uint32_t button = IPT_BUTTON + for_player(player);
    add(list, {
        PORT_START,
        port_bits(pad::up,    IPT_UP + for_player(player)),
        port_bits(pad::down,  IPT_DOWN + for_player(player)),
        port_bits(pad::left,  IPT_LEFT + for_player(player)),
        port_bits(pad::right, IPT_RIGHT + for_player(player)),
        port_bits(pad::a,     button),
        port_bits(pad::b,     button + 1),
        port_bits(pad::c,     button + 2),
        port_bits(pad::d,     button + 3),
        // The masks of the extra buttons follow their settings.
        port_bits(pad::a | pad::b,          button + 4),
        port_bits(pad::c | pad::d,          button + 5),
        port_bits(pad::a | pad::b | pad::c, button + 6),
        port_bits(pad::b | pad::c,          button + 7),
    });
}

// Adds five ports, numbers 2 to 6, from PORT_START_SELECT to PORT_TEST_SWITCH. The on-off switches
// of the DIP port read 0 when they are on.
void add_cabinet(entry_list& list) {
    add(list, {
        PORT_START,
        port_bits(0x01, IPT_START),
        plain_key(0x02, "SELECT 1", scancode::digit6),
        port_bits(0x04, IPT_START + 1),
        plain_key(0x08, "SELECT 2", scancode::digit7),
        port_bits(0x10, IPT_UNNAMED), port_bits(0x20, IPT_UNNAMED),
        port_bits(0x40, IPT_UNNAMED), port_bits(0x80, IPT_UNNAMED),

        PORT_START,
        port_dip_switch(0x01, 0x01, "Test Switch"),
            port_dip_choice(0x01, "Off"), port_dip_choice(0x00, "On"),
        port_dip_switch(0x02, 0x02, "Coin Chutes?"),
            port_dip_choice(0x00, "1?"), port_dip_choice(0x02, "2?"),
        port_dip_switch(0x04, 0x04, "Autofire (in some games)"),
            port_dip_choice(0x04, "Off"), port_dip_choice(0x00, "On"),
        port_dip_switch(0x38, 0x38, "COMM Setting"),
            port_dip_choice(0x38, "Off"), port_dip_choice(0x30, "1"), port_dip_choice(0x20, "2"),
            port_dip_choice(0x10, "3"), port_dip_choice(0x00, "4"),
        port_dip_switch(0x40, 0x40, "Free Play"),
            port_dip_choice(0x40, "Off"), port_dip_choice(0x00, "On"),
        port_dip_switch(0x80, 0x80, "Freeze"),
            port_dip_choice(0x80, "Off"), port_dip_choice(0x00, "On"),

        PORT_START,
        port_bits(0x01, IPT_COIN), port_bits(0x02, IPT_COIN + 1), port_bits(0x04, IPT_COIN + 2),

        // No real switches: a reset writes these two into the system ROM.
        PORT_START,
        port_dip_switch(TERRITORY_MASK, 2, "Territory"),
            port_dip_choice(0, "Japan"), port_dip_choice(1, "USA"), port_dip_choice(2, "Europe"),
        port_dip_switch(TERRITORY_ARCADE, TERRITORY_ARCADE, "Machine Mode"),
            port_dip_choice(0, "Home"), port_dip_choice(TERRITORY_ARCADE, "Arcade"),

        PORT_START,
        port_bits(0x01, IPT_UNNAMED, 0), port_bits(0x02, IPT_UNNAMED, 0), port_bits(0x04, IPT_UNNAMED, 0),
        port_bits(0x08, IPT_UNNAMED, 0), port_bits(0x10, IPT_UNNAMED, 0), port_bits(0x20, IPT_UNNAMED, 0),
        port_bits(0x40, IPT_UNNAMED, 0),
        plain_key(0x80, "Test Switch", scancode::f2),
    });
}
// clang-format on

void add_extra_button(entry_list& list, const char* name, uint16_t setting) {
    add(list, {PORT_START, port_dip_switch(0x1F, setting, name)});
    // A choice's value is its row in extra_button_settings, so that the combo code can use the
    // port's value as an index. A default of 6, for instance, means "ABC". The mask 0x1F leaves
    // room for 32 rows.
    for (uint16_t value = 0; const extra_button_setting& choice : extra_button_settings)
        list.push_back(port_dip_choice(value++, choice.name));
}

void add_autofire(entry_list& list) {
    // Each button gets a port of its own, in the order A to D, because the reader adds the
    // button's number to PORT_AUTOFIRE.
    for (const char* name : {"Autofire A", "Autofire B", "Autofire C", "Autofire D"})
        add(list, {PORT_START, port_dip_switch(0x01, 0, name), port_dip_choice(0, "No"), port_dip_choice(1, "Yes")});

    add(list, {PORT_START, port_dip_switch(0x0F, 1, "Autofire delay")});
    // The values count from 1 with the names, and the highest, 10, still fits the mask 0x0F.
    for (uint16_t frames = 1; const char* name : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
        list.push_back(port_dip_choice(frames++, name));
}

struct key_and_joystick {
    uint16_t key;
    uint16_t joystick;
};

void add_trackball_axis(entry_list& list, uint32_t type, key_and_joystick less, key_and_joystick more) {
    constexpr analog_details details = {.sensitivity = 10, .delta = 20};
    // An axis takes two entries. The first owns the port's eight bits and has the key and joystick
    // code for `less`; the second has a mask of 0, so it owns no bits, and brings the sensitivity,
    // the delta and the codes for `more`.
    add(list, {PORT_START,
               {0xFF, 0x7F, type | IPF_REVERSED, default_name, less.key, less.joystick},
               {0, 0, details.type(), default_name, more.key, more.joystick}});
}

entry_list make_input_ports() {
    // Two controllers take ports 0 and 1, the cabinet 2 to 6, the extra buttons 7 to 10, autofire
    // 11 to 15 with its delay last, and the trackball 16 and 17. A port added in the middle has to
    // be added to neogeo_port at the same place.
    entry_list list;
    add_controller(list, 0);
    add_controller(list, 1);
    add_cabinet(list);
    add_extra_button(list, "Button 5", 0);
    add_extra_button(list, "Button 6", 1);
    add_extra_button(list, "Button 7", 6);
    add_extra_button(list, "Button 8", 7);
    add_autofire(list);
    add_trackball_axis(list, IPT_TRACK_X, {scancode::left, joycode::left}, {scancode::right, joycode::right});
    add_trackball_axis(list, IPT_TRACK_Y, {scancode::up, joycode::up}, {scancode::down, joycode::down});
    return list;
}

}  // namespace

std::span<const input_port_entry> neogeo_input_ports() {
    // Being static, the list outlives every caller, so the span stays valid. Nothing changes the
    // list after it is made.
    static const entry_list list = make_input_ports();
    return list;
}
