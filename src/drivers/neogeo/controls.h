// The input ports, which all games share.
#pragma once

#include <span>

#include "driver.h"

enum neogeo_port : int {
    PORT_PLAYER1,
    PORT_PLAYER2,
    PORT_START_SELECT,
    PORT_DIP_SWITCHES,
    PORT_COINS,
    PORT_TERRITORY,
    PORT_TEST_SWITCH,
    PORT_EXTRA_BUTTONS,                      ///< four ports: what Buttons 5 to 8 do
    PORT_AUTOFIRE = PORT_EXTRA_BUTTONS + 4,  ///< four ports: for A to D
    PORT_AUTOFIRE_DELAY = PORT_AUTOFIRE + 4,
    PORT_TRACKBALL_X,
    PORT_TRACKBALL_Y,
};

/// The bits of a controller. Each is low while its switch is closed.
namespace pad {
enum : uint16_t { up = 0x01, down = 0x02, left = 0x04, right = 0x08, a = 0x10, b = 0x20, c = 0x40, d = 0x80 };
}

enum territory_bits : uint16_t { TERRITORY_MASK = 0x03, TERRITORY_ARCADE = 0x04 };

struct extra_button_setting {
    const char* name = nullptr;
    uint16_t mask = 0;  ///< what it presses
    int combo = 0;      ///< what it plays, from 1
};

/// Indexed by the value of an extra button's port. No combo presses a bit of the controller's byte by itself.
// clang-format off
inline constexpr extra_button_setting extra_button_settings[] = {
    {"AB",           pad::a | pad::b},
    {"CD",           pad::c | pad::d},
    {"AC",           pad::a | pad::c},
    {"BD",           pad::b | pad::d},
    {"AD",           pad::a | pad::d},
    {"BC",           pad::b | pad::c},
    {"ABC",          pad::a | pad::b | pad::c},
    {"ABCD",         pad::a | pad::b | pad::c | pad::d},
    {"BCD",          pad::b | pad::c | pad::d},
    {"Diagonal U/L", pad::up | pad::left},
    {"Diagonal U/R", pad::up | pad::right},
    {"Diagonal D/R", pad::down | pad::right},
    {"Diagonal D/L", pad::down | pad::left},
    {"None",         0},
    {"Combo 1",      0x100, 1},
    {"Combo 2",      0x200, 2},
    {"Combo 3",      0x400, 3},
    {"Combo 4",      0x800, 4},
    {"Combo 5",      0,     5},
    {"Combo 6",      0,     6},
    {"Combo 7",      0,     7},
    {"Combo 8",      0,     8},
};
// clang-format on

/// The order of a player's entries in the list.
enum controller_entry : int { ENTRY_LEFT = 2, ENTRY_RIGHT = 3, ENTRY_EXTRA_BUTTONS = 8, ENTRIES_PER_PLAYER = 12 };

std::span<const input_port_entry> neogeo_input_ports();
