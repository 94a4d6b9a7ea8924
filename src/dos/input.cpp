/*
 * Answers the emulator's questions about keys, joysticks and mouse from what the host layer
 * delivers. Key changes are queued in `input` and released to the `down` table at the end of a
 * frame, so that every test within one frame sees the same keyboard. The "pressed once", "repeat"
 * and "any key" tests share one set of flags, so a press reported by one of them is old to the
 * others. Joysticks and mouse have no such queue and are read from the host when asked.
 * `input_start` has to come first, as it clears the state and settles which devices
 * `input_options` leaves enabled.
 */
#include "dos/input.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <utility>

#include "driver.h"
#include "host/controls.h"
#include "util/log.h"
#include "util/text.h"

namespace {

// clang-format off
constexpr const char* key_names[scancode::last + 1] = {
    "None",   "ESC",     "1",       "2",       "3",         "4",      "5",      "6",      "7",        "8",
    "9",      "0",       "MINUS",   "EQUAL",   "BKSPACE",   "TAB",    "Q",      "W",      "E",        "R",
    "T",      "Y",       "U",       "I",       "O",         "P",      "OPBRACE", "CLBRACE", "ENTER",  "LCTRL",
    "A",      "S",       "D",       "F",       "G",         "H",      "J",      "K",      "L",        "COLON",
    "QUOTE",  "TILDE",   "LSHIFT",  "Error",   "Z",         "X",      "C",      "V",      "B",        "N",
    "M",      "COMMA",   ".",       "SLASH",   "RSHIFT",    "*",      "ALT",    "SPACE",  "CAPSLOCK", "F1",
    "F2",     "F3",      "F4",      "F5",      "F6",        "F7",     "F8",     "F9",     "F10",      "NUMLOCK",
    "SCRLOCK", "HOME",   "UP",      "PGUP",    "MINUS PAD", "LEFT",   "5 PAD",  "RIGHT",  "PLUS PAD", "END",
    "DOWN",   "PGDN",    "INS",     "DEL",     "RCTRL",     "ALTGR",  "Error",  "F11",    "F12",      "Error",
    "Error",  "Error",   "Error",   "Error",   "Error",     "Error",  "Error",  "Error",  "Error",    "Error",
    "Error",  "1 PAD",   "2 PAD",   "3 PAD",   "4 PAD",     "Error",  "6 PAD",  "7 PAD",  "8 PAD",    "9 PAD",
    "0 PAD",  ". PAD",   "= PAD",   "/ PAD",   "* PAD",     "ENTER PAD",
};

// In the order of the control codes, the first name belonging to code 1; `osd_joy_name` relies on
// it.
constexpr const char* joystick_control_names[joycode::per_joystick] = {
    "Left", "Right", "Up", "Down", "Button A", "Button B", "Button C", "Button D", "Button E",
    "Button F", "Button G", "Button H", "Button I", "Button J", "Any Button",
};
// clang-format on

constexpr int first_repeat_delay = 3;  // in repeat intervals

/// More than a burst of frames can take after the longest sleep.
constexpr size_t kept_changes = 4096;

// The one state behind all functions here; `input_start` sets it back to these defaults.
struct input_state {
    /// The keys as every test in this frame sees them.
    std::array<bool, scancode::last + 1> down{};
    /// The host's changes that no frame has been given yet, oldest first.
    std::deque<key_change> pending;
    // Whether a key that is held has been reported already. There are 256 so that any code cast to
    // `uint8_t` has a place.
    std::array<bool, 256> key_reported_flags{};
    int repeat_counter = 0;  // all keys share these two
    int repeat_delay = first_repeat_delay;
    // The lights as last sent to the keyboard.
    unsigned leds = 0;
    // The number of the joystick whose calibration is under way.
    int calibrating = 0;
} input;

bool is_down(int key) {
    // The bounds make every code that is no key read as up, including `none`, which
    // `key_code_to_scancode` gives for a function without a key.
    return key > scancode::none && key <= scancode::last && input.down[key];
}

/// Records the key's level, and answers whether it had been reported before.
bool was_reported(int key, bool down) {
    return std::exchange(input.key_reported_flags[static_cast<uint8_t>(key)], down);
}

// Stored calibration is enough to go on. Without it the reason is logged and the driver is removed
// and installed afresh, and the result of that decides whether the joystick stays enabled.
bool joystick_start() {
    const calibration_data data = joystick_load_calibration();
    if (data == calibration_data::loaded)
        return true;
    if (data == calibration_data::missing)
        log_error("No calibration data found\n");
    else
        log_error("Calibration data is from different joystick\n");

    joystick_remove();
    if (joystick_install())
        return true;
    std::printf("Joystick not found.\n");
    return false;
}

void take_host_changes() {
    const std::vector<key_change> changes = keyboard_take_changes();
    input.pending.insert(input.pending.end(), changes.begin(), changes.end());
    // The oldest changes go first when the queue is too long: with 4100 waiting, four are dropped
    // from the front.
    if (input.pending.size() > kept_changes)
        input.pending.erase(input.pending.begin(), input.pending.end() - kept_changes);
}

// The queue must not be empty, and the code is used as an index unchecked.
void apply_oldest_change() {
    const auto [key, down] = input.pending.front();
    input.down[key] = down;
    input.pending.pop_front();
}

/// A key read from the buffer comes with the keys as they stood when it went down, Shift above all.
void catch_up_with_press(int key) {
    take_host_changes();
    const auto press =
        std::ranges::find_if(input.pending, [key](key_change change) { return change.code == key && change.down; });
    if (press == input.pending.end())
        return;  // a frame has had it
    // The press itself is included, hence the one added. With Shift down, A down and A up waiting,
    // a read of A applies the first two and leaves the release to a later frame.
    for (auto left = std::distance(input.pending.begin(), press) + 1; left > 0; --left)
        apply_oldest_change();
}

/// Whether one of the buttons that a control stands for is down.
bool button_test(int control, uint32_t buttons) {
    // One bit for each of the buttons A to J. Button A is bit 0, so button C tests 1 << 2, and
    // "any button" tests all ten at once. Directions lie below `button1` and would give a negative
    // shift.
    constexpr uint32_t ten_buttons = 0x3FF;
    if (control < joycode::button1)
        return false;
    return buttons & (control == joycode::any_button ? ten_buttons : 1u << (control - joycode::button1));
}

}  // namespace

void input_start() {
    input = {};
    keyboard_install();
    keyboard_take_changes();  // before the keys are read, so that any change after is still to come
    // Keys already held at the start count as down from the first frame, although no change will
    // arrive for them.
    for (int key = 1; key <= scancode::last; ++key)
        input.down[key] = keyboard_is_down(key);
    keyboard_set_leds(0);

    if (input_options.joystick) {
        // The option doubles as the record of success: the functions below look at it and not at
        // the driver.
        input_options.joystick = joystick_start();
        if (input_options.joystick) {
            const auto [name, description] = joystick_driver_info();
            log_error("Installed %s %s\n", name.c_str(), description.c_str());
        } else {
            log_error("Joystick not found\n");
        }
    }
    // The mouse is installed only if it was asked for, and the option then tells whether that
    // worked.
    input_options.mouse = input_options.mouse && mouse_install(options.trackball);
}

void input_stop() {
    keyboard_remove();
}

// The changes that came while the program slept are handed to the frames after it in their order, as many to a frame
// as can be without a key changing twice in it. So every press, however short and however many came in one sleep,
// is down for a frame of its own and up before the next, and a key pressed after another is never seen before it.
void input_frame_end() {
    take_host_changes();
    // Starts empty at each call. With A down, A up and B down waiting, this frame gets the first
    // press only, because A would change twice; the next gets the release and B.
    std::array<bool, scancode::last + 1> changed{};
    while (!input.pending.empty() && !std::exchange(changed[input.pending.front().code], true))
        apply_oldest_change();
}

// ---- Keyboard ----

int key_code_to_scancode(int code) {
    using namespace scancode;
    // These read the keys of the current frame, so the answer for the F11 functions can differ
    // from one frame to the next.
    const auto shift = [] { return is_down(left_shift) || is_down(right_shift); };
    const auto control = [] { return is_down(left_control) || is_down(right_control); };

    switch (code) {
        case UI_KEY_CANCEL: return esc;
        case UI_KEY_RESET: return f3;
        case UI_KEY_PAUSE:
        case UI_KEY_UNPAUSE: return p;
        case UI_KEY_MENU: return tab;
        // The tilde key serves either the sliders or the debugger, depending on the debug option;
        // the other one has no key.
        case UI_KEY_SLIDERS: return options.debug ? none : tilde;
        case UI_KEY_DEBUG: return options.debug ? tilde : none;
        case UI_KEY_GFX_VIEWER: return f4;
        case UI_KEY_CHEAT_TOGGLE: return f5;
        case UI_KEY_QUICK_SAVE: return f6;
        case UI_KEY_QUICK_LOAD: return f7;
        case UI_KEY_FRAMESKIP: return f9;
        case UI_KEY_THROTTLE: return f10;
        // F11 has three functions: alone it shows the speed, with Shift the profiler, and with
        // Control the third. With both held, the last two answer together.
        case UI_KEY_SHOW_FPS: return shift() || control() ? none : f11;
        case UI_KEY_SHOW_PROFILER: return shift() ? f11 : none;
        case UI_KEY_F11_CONTROL: return control() ? f11 : none;
        case UI_KEY_SNAPSHOT: return f12;
        case UI_KEY_LEFT: return left;
        case UI_KEY_RIGHT: return right;
        case UI_KEY_UP: return up;
        case UI_KEY_DOWN: return down;
        case UI_KEY_SELECT: return enter;
        default: return code;
    }
}

bool osd_key_test(int code) {
    // For "any key" this is no plain test of the level: `key_any_pressed` marks the key as
    // reported, so one that stays down answers only once.
    return code == UI_KEY_ANY ? key_any_pressed() != 0 : is_down(key_code_to_scancode(code));
}

bool osd_key_pressed_once(int code) {
    const bool down = osd_key_test(code);
    // `key_any_pressed` has already limited this to new presses, so the flags need no second look.
    if (code == UI_KEY_ANY)
        return down;
    // `was_reported` has to stand first. It must also run while the key is up, to clear the flag;
    // otherwise the next press would be taken for the old one.
    return !was_reported(key_code_to_scancode(code), down) && down;
}

bool osd_key_pressed_repeat(int code, int speed) {
    const bool down = osd_key_test(code);
    const bool held = was_reported(key_code_to_scancode(code), down);
    if (!down)
        return false;
    // Time is counted in calls, scaled by the frame rate. At 60 frames and a speed of 8, the first
    // wait holds back 3 * 8 = 24 calls and the 25th answers; after that the delay is 1 and every
    // ninth call does.
    if (held && ++input.repeat_counter <= input.repeat_delay * speed * current_machine.machine->frames_per_second / 60)
        return false;
    // A new press answers at once and restores the long first wait, also for another key that is
    // still held, since the counter is shared.
    input.repeat_delay = held ? 1 : first_repeat_delay;
    input.repeat_counter = 0;
    return true;
}

// Of several keys down, the highest code is the one considered. It is returned once and then gives
// `none` until it is released. The loop also clears the flags of all keys that are up.
int key_any_pressed() {
    int highest = scancode::none;
    for (int key = 1; key <= scancode::last; ++key) {
        if (is_down(key))
            highest = key;
        else
            input.key_reported_flags[key] = false;
    }
    return highest == scancode::none || was_reported(highest, true) ? scancode::none : highest;
}

int osd_key_read() {
    // Keys typed before the question was asked must not answer it.
    keyboard_clear_buffer();
    while (!osd_quit_requested()) {
        if (const std::optional<int> key = keyboard_take_key()) {
            catch_up_with_press(*key);
            return *key;
        }
        osd_idle();
    }
    // A request to quit ends the wait as if Escape had been pressed, so callers always get a key.
    return scancode::esc;
}

bool osd_key_is_reserved(int code) {
    using namespace scancode;
    for (const int reserved : {esc, tab, p, tilde, f3, f4, f5, f9, f10, f11})
        if (code == reserved)
            return true;
    return false;
}

const char* osd_key_name(int code) {
    // Codes outside the table get the name of `none`, so the index is always valid.
    return key_names[code >= 0 && code <= scancode::last ? code : scancode::none];
}

void osd_led_set(int led, bool on) {
    constexpr unsigned masks[] = {LED_NUM_LOCK, LED_CAPS_LOCK, LED_SCROLL_LOCK};
    // Lights that the keyboard does not have are ignored.
    if (led < 0 || led >= std::ssize(masks))
        return;
    const unsigned leds = on ? input.leds | masks[led] : input.leds & ~masks[led];
    // The host is called only when a light really changes, so this can be called every frame at
    // little cost.
    if (std::exchange(input.leds, leds) != leds)
        keyboard_set_leds(leds);
}

// ---- Joysticks and mouse ----

bool osd_joy_test(int code) {
    constexpr unsigned three_buttons = 7;
    if (code <= joycode::none || code > joycode::last)
        return false;
    // Codes start at 1, so one is taken off before dividing: with fifteen controls each, code 15
    // is still on joystick 0 and code 16 is the first on joystick 1.
    const int number = (code - 1) / joycode::per_joystick;
    const int control = code - joycode::on(number, 0);
    // The first three mouse buttons also act as buttons A to C of the first joystick. If they do
    // not answer, the joystick itself is still asked.
    if (number == 0 && input_options.mouse && button_test(control, mouse_buttons() & three_buttons))
        return true;

    const joystick_state stick = joystick_read(number).value_or(joystick_state{});
    switch (control) {
        case joycode::left: return stick.left;
        case joycode::right: return stick.right;
        case joycode::up: return stick.up;
        case joycode::down: return stick.down;
        default: return button_test(control, stick.buttons);
    }
}

void osd_joy_poll() {
    if (input_options.joystick)
        joystick_poll();
}

bool osd_joy_present() {
    return input_options.joystick;
}

const char* osd_joy_name(int code) {
    // Built at the first call and kept until the program ends, which keeps the returned pointers
    // valid.
    static const auto names = [] {
        std::array<std::string, joycode::last + 1> all{"None"};
        for (int i = 0; i < joycode::last; ++i) {
            // Only joysticks after the first carry a number: code 1 is "Left" and code 16 is "J2
            // Left".
            const int number = i / joycode::per_joystick + 1;
            all[i + 1] =
                (number > 1 ? format_text("J%d ", number) : "") + joystick_control_names[i % joycode::per_joystick];
        }
        return all;
    }();
    return code >= 0 && code <= joycode::last ? names[code].c_str() : "Unknown";
}

axis_pair osd_analog_joy_read(int player) {
    const std::optional<joystick_state> stick = input_options.joystick ? joystick_read(player) : std::nullopt;
    return stick ? stick->position : axis_pair{};
}

axis_pair osd_mouse_read(int player) {
    // There is one mouse and it belongs to player 0; the others get an empty motion.
    return player == 0 && input_options.mouse ? mouse_motion() : axis_pair{};
}

void osd_joy_calibrate_start() {
    joystick_remove();
    if (!joystick_install())
        log_error("Joystick not found\n");
    input.calibrating = 0;
}

const char* osd_joy_calibrate_message() {
    // Moves on past joysticks that need nothing more and stops at the first that does, so
    // `osd_joy_calibrate_step` works on the one this message was for. Null means that no joystick
    // is left.
    for (; const std::optional<joystick_state> stick = joystick_read(input.calibrating); ++input.calibrating)
        if (stick->needs_calibration)
            return joystick_calibration_prompt(input.calibrating);
    return nullptr;
}

void osd_joy_calibrate_step() {
    if (joystick_read(input.calibrating))
        joystick_calibration_step(input.calibrating);
}

void osd_joy_calibrate_save() {
    joystick_save_calibration();
}
