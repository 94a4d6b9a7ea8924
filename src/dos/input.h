// The keyboard, joystick and mouse services of osd.h.
#pragma once

struct input_settings {
    bool mouse = true;  ///< each is cleared when the device cannot be installed
    bool joystick = false;
};

inline input_settings input_options;

void input_start();
void input_stop();

/// The key that a function of the user interface has at this moment. Other codes stay as they are.
int key_code_to_scancode(int code);
