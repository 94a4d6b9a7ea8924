// Controls and DIP switches: how a game lists them, the default keys, the settings files, and the 16-bit port
// words that are built from them once a frame.
//
// A word starts from its entries' default values and an active control flips its bits, so the list decides
// whether a bit is active low or high.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "driver.h"

inline constexpr int max_input_ports = 20;
inline constexpr int max_input_entries = 1024;

// ---- The type word of an entry. Its numbers are stored in the settings files. ----

// clang-format off
enum input_type : uint32_t {
    IPT_PLAIN = 0,
    IPT_PORT = 2,
    IPT_UP = 3, IPT_DOWN, IPT_LEFT, IPT_RIGHT,
    IPT_RIGHT_STICK = 7,  ///< four directions each, in the same order
    IPT_LEFT_STICK = 11,
    IPT_BUTTON = 15,      ///< eight of them
    IPT_PADDLE = 24, IPT_DIAL, IPT_TRACK_X, IPT_TRACK_Y, IPT_STICK_X, IPT_STICK_Y,
    IPT_COIN = 31,        ///< four of them
    IPT_START = 35,       ///< four of them
    IPT_TILT = 40,
    IPT_DIP_SWITCH,       ///< its default value is the current setting
    IPT_DIP_CHOICE,       ///< one setting of the switch before it
    IPT_VBLANK,
    IPT_UNNAMED,
    IPT_ANALOG_DETAILS,   ///< follows every analog entry; see `analog_details`
};
// clang-format on

inline constexpr uint32_t IPF_FOUR_WAY = 0x80000;
inline constexpr uint32_t IPF_IMPULSE = 0x100000;  ///< a press lasts for the number of frames in bits 8-15
inline constexpr uint32_t IPF_TOGGLES = 0x200000;
inline constexpr uint32_t IPF_REVERSED = 0x400000;
inline constexpr uint32_t IPF_CENTRES = 0x800000;
inline constexpr uint32_t IPF_RESETS_CPU = 0x2000000;
inline constexpr uint32_t IPF_CHEAT_ONLY = 0x40000000;
inline constexpr uint32_t IPF_UNCONNECTED = 0x80000000;

/// To be added to a type; players count from 0.
constexpr uint32_t for_player(int player) {
    return player << 16;
}

constexpr uint32_t input_code(const input_port_entry& entry) {
    return entry.type & 0xFF;
}

constexpr int input_player(const input_port_entry& entry) {
    return static_cast<int>(entry.type >> 16 & 3);
}

constexpr bool input_is_analog(const input_port_entry& entry) {
    return input_code(entry) >= IPT_PADDLE && input_code(entry) <= IPT_STICK_Y;
}

/// Neither unconnected, nor a cheat while cheats are off.
bool input_is_available(const input_port_entry& entry);

/// What an analog entry's second entry holds in its type word. Its mask and default value are the range.
struct analog_details {
    uint8_t sensitivity = 100;  ///< percent
    uint8_t delta = 0;          ///< what a key or a joystick direction adds in one update
    uint8_t clip = 0;           ///< the largest change in one update; 0 for any

    static constexpr analog_details of(const input_port_entry& entry) {
        return {uint8_t(entry.type >> 8), uint8_t(entry.type >> 16), uint8_t(entry.type >> 24)};
    }
    constexpr uint32_t type() const {
        return IPT_ANALOG_DETAILS | sensitivity << 8 | delta << 16 | uint32_t{clip} << 24;
    }
};

// ---- Names and codes ----

/// In place of a name or a code: take it from the default key table.
inline constexpr char default_name[] = "";
inline constexpr uint16_t code_default = 0xFFFF;
inline constexpr uint16_t code_none = 0xFFFE;
inline constexpr uint16_t code_as_previous = 0xFFFD;

inline constexpr input_port_entry PORT_START = {.type = IPT_PORT};

/// A control with the default name and codes of its type.
constexpr input_port_entry port_bits(uint16_t mask, uint32_t type, uint16_t default_value = 0xFFFF) {
    return {mask, default_value, type, default_name, code_default, code_default};
}

constexpr input_port_entry port_dip_switch(uint16_t mask, uint16_t setting, const char* name) {
    return {mask, setting, IPT_DIP_SWITCH, name, code_none, code_none};
}

constexpr input_port_entry port_dip_choice(uint16_t value, const char* name) {
    return {0, value, IPT_DIP_CHOICE, name, code_none, code_none};
}

struct default_key_entry {
    uint32_t type = 0;
    std::string name;
    uint16_t keycode = 0;
    uint16_t joycode = 0;
};

/// An analog device has two rows: for decreasing, then for increasing. The user may change the codes.
std::span<default_key_entry> default_key_table();

/// These three take an entry of the running machine's list.
uint16_t input_port_keycode(const input_port_entry& entry);
uint16_t input_port_joycode(const input_port_entry& entry);
const char* input_port_display_name(const input_port_entry& entry);

// ---- Settings files ----

void input_port_load_defaults();
void input_port_save_defaults();
/// Also builds the port words for the first time. True when the game has a settings file, usable or not.
bool input_port_load_settings();
void input_port_save_settings();

// ---- Bookkeeping ----

struct coin_slot {
    int32_t count = 0;
    bool line_high = false;
    bool locked_out = false;
};

inline std::array<coin_slot, 4> coin_slots;
inline int32_t tickets_dispensed = 0;

void coin_counter_write(uint32_t counter, uint32_t data);
void coin_lockout_write(uint32_t slot, uint32_t data);
void coin_lockout_all_write(uint32_t offset, uint32_t data);

// ---- The port words ----

/// Forgets every key that was down and puts the analog devices back to their defaults.
void input_ports_restart();

/// At the start of vertical blank: rebuilds the words, then plays them back from a log or records them.
void input_ports_update_frame();
void input_port_vblank_end();

/// The word as it was last built; an analog device on the port is sampled first.
uint16_t input_port_read(int port);

template <int Port>
uint32_t input_port_r(uint32_t /*offset*/) {
    return input_port_read(Port);
}

// clang-format off
inline constexpr read_handler
    input_port_0_r  = input_port_r<0>,  input_port_1_r  = input_port_r<1>,  input_port_2_r  = input_port_r<2>,
    input_port_3_r  = input_port_r<3>,  input_port_4_r  = input_port_r<4>,  input_port_5_r  = input_port_r<5>,
    input_port_6_r  = input_port_r<6>,  input_port_7_r  = input_port_r<7>,  input_port_8_r  = input_port_r<8>,
    input_port_9_r  = input_port_r<9>,  input_port_10_r = input_port_r<10>, input_port_11_r = input_port_r<11>,
    input_port_12_r = input_port_r<12>, input_port_13_r = input_port_r<13>, input_port_14_r = input_port_r<14>,
    input_port_15_r = input_port_r<15>;
// clang-format on
