/*
 * Puts the library's keyboard, joysticks and mouse behind the program's own key codes and plain
 * structures. Key events arrive through a callback on the library's thread, which sets an atomic
 * level for the key and appends each change to a locked list. Callers look at the levels or
 * collect the list, while single presses come from the library's separate key buffer. Joystick
 * readings are as fresh as the last poll, and mouse motion is measured from one call to the next.
 */
#include "host/controls.h"

#include <allegro.h>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace {

/// Our code for each of the library's key numbers.
constexpr auto key_codes = [] {
    using namespace scancode;
    // clang-format off
    constexpr std::pair<int, int> pairs[] = {
        {KEY_ESC, esc}, {KEY_F1, f1}, {KEY_F2, f2}, {KEY_F3, f3}, {KEY_F4, f4}, {KEY_F5, f5}, {KEY_F6, f6},
        {KEY_F7, f7}, {KEY_F8, f8}, {KEY_F9, f9}, {KEY_F10, f10}, {KEY_F11, f11}, {KEY_F12, f12},

        {KEY_TILDE, tilde}, {KEY_BACKQUOTE, tilde}, {KEY_1, digit1}, {KEY_2, digit2}, {KEY_3, digit3},
        {KEY_4, digit4}, {KEY_5, digit5}, {KEY_6, digit6}, {KEY_7, digit7}, {KEY_8, digit8}, {KEY_9, digit9},
        {KEY_0, digit0}, {KEY_MINUS, minus}, {KEY_EQUALS, equals}, {KEY_BACKSPACE, backspace},

        {KEY_TAB, tab}, {KEY_Q, q}, {KEY_W, w}, {KEY_E, e}, {KEY_R, r}, {KEY_T, t}, {KEY_Y, y}, {KEY_U, u},
        {KEY_I, i}, {KEY_O, o}, {KEY_P, p}, {KEY_OPENBRACE, open_brace}, {KEY_CLOSEBRACE, close_brace},
        {KEY_BACKSLASH, backslash},

        {KEY_CAPSLOCK, caps_lock}, {KEY_A, a}, {KEY_S, s}, {KEY_D, d}, {KEY_F, f}, {KEY_G, g}, {KEY_H, h},
        {KEY_J, j}, {KEY_K, k}, {KEY_L, l}, {KEY_COLON, colon}, {KEY_SEMICOLON, colon}, {KEY_QUOTE, quote},
        {KEY_ENTER, enter},

        {KEY_LSHIFT, left_shift}, {KEY_Z, z}, {KEY_X, x}, {KEY_C, c}, {KEY_V, v}, {KEY_B, b}, {KEY_N, n},
        {KEY_M, m}, {KEY_COMMA, comma}, {KEY_STOP, stop}, {KEY_SLASH, slash}, {KEY_RSHIFT, right_shift},

        {KEY_LCONTROL, left_control}, {KEY_ALT, alt}, {KEY_SPACE, space}, {KEY_ALTGR, alt_gr},
        {KEY_RCONTROL, right_control},

        {KEY_INSERT, insert}, {KEY_HOME, home}, {KEY_PGUP, page_up}, {KEY_DEL, del}, {KEY_END, end},
        {KEY_PGDN, page_down}, {KEY_UP, up}, {KEY_LEFT, left}, {KEY_DOWN, down}, {KEY_RIGHT, right},
        {KEY_SCRLOCK, scroll_lock},

        {KEY_NUMLOCK, num_lock}, {KEY_SLASH_PAD, pad_slash}, {KEY_ASTERISK, asterisk}, {KEY_MINUS_PAD, pad_minus},
        {KEY_PLUS_PAD, pad_plus}, {KEY_ENTER_PAD, pad_enter}, {KEY_EQUALS_PAD, pad_equals}, {KEY_DEL_PAD, pad_stop},
        {KEY_0_PAD, pad0}, {KEY_1_PAD, pad1}, {KEY_2_PAD, pad2}, {KEY_3_PAD, pad3}, {KEY_4_PAD, pad4},
        {KEY_5_PAD, pad5}, {KEY_6_PAD, pad6}, {KEY_7_PAD, pad7}, {KEY_8_PAD, pad8}, {KEY_9_PAD, pad9},
    };
    // clang-format on
    std::array<uint8_t, 128> codes{};
    // Numbers without a pair keep code 0, and several may share a code: KEY_TILDE and
    // KEY_BACKQUOTE both give tilde.
    for (const auto& [number, code] : pairs)
        codes[number] = code;
    return codes;
}();

/// Far more than come between two frames, or in the longest wait for a key.
constexpr size_t kept_changes = 4096;

/// Written on the thread that reads the X connection.
struct keyboard_state {
    // Indexed by our codes, not the library's numbers. Atomic, so that keyboard_is_down can read a
    // level without the lock.
    std::array<std::atomic<bool>, scancode::last + 1> held{};
    std::mutex lock;
    std::vector<key_change> changes;  // under the lock
} keyboard;

struct mouse_state {
    bool captured = false;
    axis_pair position;
} mouse;

// Bit 7 of the event marks a release and the lower seven hold the key number: 0x81 is key 1 going
// up, as 0x81 % 128 is 1.
void on_key_event(int event) {
    constexpr int released = 0x80;
    const int code = key_codes[event % key_codes.size()];
    const bool down = !(event & released);
    // The exchange stores the new level and yields the old one. Equal levels mean a held key's
    // repeat, which must not reach the list.
    if (keyboard.held[code].exchange(down) == down)
        return;
    const std::scoped_lock hold(keyboard.lock);
    if (keyboard.changes.size() == kept_changes)
        keyboard.changes.erase(keyboard.changes.begin());
    keyboard.changes.push_back({code, down});
}

}  // namespace

void keyboard_install() {
    install_keyboard();
    three_finger_flag = FALSE;  // Control and Alt are fire buttons: with End they must not kill the program
    keyboard_lowlevel_callback = on_key_event;
}

void keyboard_remove() {
    remove_keyboard();
}

bool keyboard_is_down(int code) {
    return keyboard.held[code];
}

std::vector<key_change> keyboard_take_changes() {
    const std::scoped_lock hold(keyboard.lock);
    // Takes the list and leaves an empty one under a single lock, so that no change is lost or
    // handed out twice.
    return std::exchange(keyboard.changes, {});
}

void keyboard_clear_buffer() {
    // Only the library's buffer is emptied; the levels and the list of changes stay as they are.
    clear_keybuf();
}

std::optional<int> keyboard_take_key() {
    // readkey would wait on an empty buffer.
    if (!keypressed())
        return std::nullopt;
    // The key number is above the low byte, which holds the character: 0x0161 gives number 1.
    return key_codes[(readkey() >> 8) % key_codes.size()];
}

void keyboard_set_leds(unsigned leds) {
    // The mask goes to the library unconverted, so the build must stop if the two sets of flags
    // ever differ.
    static_assert(int{LED_SCROLL_LOCK} == KB_SCROLOCK_FLAG && int{LED_NUM_LOCK} == KB_NUMLOCK_FLAG &&
                  int{LED_CAPS_LOCK} == KB_CAPSLOCK_FLAG);
    set_leds(static_cast<int>(leds));
}

bool joystick_install() {
    // A driver can install without finding a stick, hence the count as well.
    return install_joystick(JOY_TYPE_AUTODETECT) == 0 && num_joysticks > 0;
}

void joystick_remove() {
    remove_joystick();
}

calibration_data joystick_load_calibration() {
    if (load_joystick_data(nullptr) != 0)
        return calibration_data::missing;
    return num_joysticks > 0 ? calibration_data::loaded : calibration_data::foreign;
}

void joystick_save_calibration() {
    save_joystick_data(nullptr);
}

joystick_driver_names joystick_driver_info() {
    return {joystick_driver->name, joystick_driver->desc};
}

void joystick_poll() {
    poll_joystick();
}

std::optional<joystick_state> joystick_read(int number) {
    if (number < 0 || number >= num_joysticks)
        return std::nullopt;
    const JOYSTICK_INFO& device = joy[number];
    const JOYSTICK_AXIS_INFO& x = device.stick[0].axis[0];
    const JOYSTICK_AXIS_INFO& y = device.stick[0].axis[1];
    // The analogue position and the digital directions come from the first stick's two axes alone;
    // d1 is left or up, d2 right or down.
    joystick_state state{{x.pos, y.pos}, x.d1 != 0, x.d2 != 0, y.d1 != 0, y.d2 != 0};
    // Bit n stands for button n, counted from 0: the first and third held together give 5.
    for (int button = 0; button < device.num_buttons; ++button)
        state.buttons |= device.button[button].b ? 1u << button : 0;
    state.needs_calibration = device.flags & JOYFLAG_CALIBRATE;
    return state;
}

const char* joystick_calibration_prompt(int number) {
    return calibrate_joystick_name(number);
}

// Measures the stick as it is held now, so the prompt must be shown and followed first.
void joystick_calibration_step(int number) {
    calibrate_joystick(number);
}

bool mouse_install(bool capture) {
    mouse.captured = capture;
    // Only -1 is a failure; a result of 0 still counts as installed.
    return install_mouse() != -1;
}

unsigned mouse_buttons() {
    return mouse_b;
}

// Asking the library for the motion is what makes it capture the pointer.
axis_pair mouse_motion() {
    axis_pair motion;
    if (mouse.captured) {
        get_mouse_mickeys(&motion.x, &motion.y);
    } else {
        // Stores the new position while taking the old one: a move from x 100 to 130 gives 30.
        const axis_pair before = std::exchange(mouse.position, {mouse_x, mouse_y});
        motion = {mouse.position.x - before.x, mouse.position.y - before.y};
    }
    return motion;
}
