// The host's keyboard, joysticks and mouse. Keys go by the codes of keys.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "osd.h"

// ---- Keyboard ----

void keyboard_install();
void keyboard_remove();

/// At this moment.
bool keyboard_is_down(int code);

struct key_change {
    int code = 0;
    bool down = false;
};
/// Every change of a key's level since the last call, in the order in which they came. A held key's repeats are no
/// changes. Should nobody ask for a long time, the oldest are forgotten.
std::vector<key_change> keyboard_take_changes();

void keyboard_clear_buffer();
/// The oldest press in the buffer. Shift, Control and Alt by themselves leave none.
std::optional<int> keyboard_take_key();

enum keyboard_led : unsigned { LED_SCROLL_LOCK = 0x100, LED_NUM_LOCK = 0x200, LED_CAPS_LOCK = 0x400 };
void keyboard_set_leds(unsigned leds);

// ---- Joysticks ----

struct joystick_state {
    axis_pair position{};  ///< -128 to 128
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    uint32_t buttons = 0;
    bool needs_calibration = false;
};

/// The host has one driver for every make of joystick. False when it finds none.
[[nodiscard]] bool joystick_install();
void joystick_remove();

enum class calibration_data { missing, foreign, loaded };

/// Installs the driver that the configuration file names, with the calibration that is kept there.
calibration_data joystick_load_calibration();
void joystick_save_calibration();

struct joystick_driver_names {
    std::string name;
    std::string description;
};
joystick_driver_names joystick_driver_info();

void joystick_poll();
/// As last polled; nothing when there is no such joystick.
std::optional<joystick_state> joystick_read(int number);

const char* joystick_calibration_prompt(int number);
void joystick_calibration_step(int number);

// ---- Mouse ----

/// A captured pointer stays in the window, so that its motion has no bounds.
[[nodiscard]] bool mouse_install(bool capture);
/// Bit n for button n + 1.
unsigned mouse_buttons();
/// Since the last call.
axis_pair mouse_motion();
