// Key and joystick codes. They are stored in the settings files, so the numbers are fixed.
#pragma once

/// Codes 1 to 115 are the keys of a PC keyboard.
namespace scancode {
// clang-format off
enum : int {
    none = 0, esc = 1,
    digit1 = 2, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0, minus, equals, backspace,
    tab = 15, q, w, e, r, t, y, u, i, o, p, open_brace, close_brace, enter,
    left_control = 29, a, s, d, f, g, h, j, k, l, colon, quote, tilde,
    left_shift = 42, backslash, z, x, c, v, b, n, m, comma, stop, slash, right_shift,
    asterisk = 55, alt, space, caps_lock,
    f1 = 59, f2, f3, f4, f5, f6, f7, f8, f9, f10, num_lock, scroll_lock,
    home = 71, up, page_up, pad_minus, left, pad5, right, pad_plus, end, down, page_down, insert, del,
    right_control = 84, alt_gr,
    f11 = 87, f12,
    pad1 = 101, pad2, pad3, pad4,
    pad6 = 106, pad7, pad8, pad9, pad0, pad_stop, pad_equals, pad_slash, pad_asterisk, pad_enter,
    last = pad_enter,
};
// clang-format on
}  // namespace scancode

/// Codes from 129 name functions of the user interface; the platform maps each to a key.
enum : int {
    UI_KEY_CANCEL = 129,
    UI_KEY_RESET,
    UI_KEY_PAUSE,
    UI_KEY_UNPAUSE,
    UI_KEY_MENU,
    UI_KEY_SLIDERS,
    UI_KEY_GFX_VIEWER,
    UI_KEY_FRAMESKIP,
    UI_KEY_THROTTLE,
    UI_KEY_SHOW_FPS,
    UI_KEY_SHOW_PROFILER,
    UI_KEY_F11_CONTROL,
    UI_KEY_SNAPSHOT,
    UI_KEY_CHEAT_TOGGLE,
    UI_KEY_DEBUG,
    UI_KEY_LEFT,
    UI_KEY_RIGHT,
    UI_KEY_UP,
    UI_KEY_DOWN,
    UI_KEY_SELECT,
    UI_KEY_ANY,  ///< any newly pressed key
    UI_KEY_QUICK_SAVE = 151,
    UI_KEY_QUICK_LOAD,
};

/// Codes 1 to 60 are fifteen controls for each of four joysticks.
namespace joycode {
enum : int { none = 0, left, right, up, down, button1, any_button = 15, per_joystick = 15, last = 60 };

/// The code of a control on joystick 0 to 3.
constexpr int on(int joystick, int control) {
    return joystick * per_joystick + control;
}
}  // namespace joycode
