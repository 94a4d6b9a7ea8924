// The keyboard, joystick and mouse services of osd.h.
#pragma once

struct input_settings {
    bool mouse = true;  ///< each is cleared when the device cannot be installed
    bool joystick = false;
};

inline input_settings input_options;

void input_start();
void input_stop();
/// Every frame ends with this, and so does every moment of waiting without frames. The keys stand as they are until
/// the next end, which gives the next frame the next of the presses and releases, in the order in which they came.
void input_frame_end();

/// The key that a function of the user interface has at this moment. Other codes stay as they are.
int key_code_to_scancode(int code);
