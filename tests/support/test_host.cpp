/*
 * Answers the program's window, keyboard, joystick and mouse calls from the fields of the one
 * global `host`, which a test fills in and reads back. Key changes, buffered keys and mouse motion
 * are used up as the program takes them. Control returns to the test through on_step, after a
 * picture or an idle wait.
 */
#include "support/test_host.h"

#include <allegro.h>

#include <cerrno>
#include <utility>

#include "host/clock.h"

namespace {

bool joysticks_installed = false;

void step() {
    if (host.on_step)
        host.on_step();
}

}  // namespace

// Queues just the differences from the keys held before, releases first. With A held, holding A
// and B queues a single change, B down, so a key that stays down does not repeat.
void test_host::hold(const std::set<int>& down) {
    using namespace scancode;
    static const std::set<int> modifiers{left_shift, right_shift, left_control, right_control, alt, alt_gr};
    for (const int code : keys)
        if (!down.contains(code))
            key_changes.push_back({code, false});
    // The modifiers go down first, as a hand presses them.
    for (const bool modifier : {true, false}) {
        for (const int code : down) {
            if (keys.contains(code) || modifiers.contains(code) != modifier)
                continue;
            key_changes.push_back({code, true});
            // Modifiers appear among the changes but never in the buffer, so keyboard_take_key
            // does not return them.
            if (!modifier)
                key_buffer.push_back(code);
        }
    }
    keys = down;
}

// Afterwards the key is no longer in `keys`, so keyboard_is_down misses the tap; the changes and
// the buffer still tell of it. A key that was already held gets its release alone.
void test_host::tap(int code) {
    std::set<int> down = keys;
    down.insert(code);
    hold(down);
    down.erase(code);
    hold(down);
}

rgb test_host::pixel(int x, int y) const {
    const auto gun = [](int level) { return static_cast<uint8_t>(level); };
    if (picture->depth == 8) {
        const rgb six = palette[picture->line(y)[x]];
        // Repeating the top two of six bits at the bottom fills eight: 63 becomes 252 + 3 = 255,
        // and 32 becomes 128 + 2 = 130.
        return {gun(six.r << 2 | six.r >> 4), gun(six.g << 2 | six.g >> 4), gun(six.b << 2 | six.b >> 4)};
    }
    const int colour = reinterpret_cast<const uint16_t*>(picture->line(y))[x];
    // Allegro splits the colour by the depth that window_open set.
    return {gun(getr(colour)), gun(getg(colour)), gun(getb(colour))};
}

bool desktop_start() {
    install_allegro(SYSTEM_NONE, &errno, nullptr);
    return host.has_display;
}

void window_title_ask(std::string_view) {}

std::string desktop_error() {
    return "Unable to open a window: this test has no display";
}

void desktop_stop() {
    allegro_exit();
}

bool window_open(int width, int height, int depth) {
    set_color_depth(depth);
    return host.has_mode(width, height, depth);
}

std::string window_error() {
    return "No such mode";
}

void window_close() {
    host.picture = nullptr;
}

void window_show(const frame_buffer& picture, std::span<const uint8_t> written, const dac_palette* palette) {
    // Keeps the address and no copy, so `pixel` needs the caller's bitmap to be still alive.
    host.picture = &picture;
    host.lines_written.assign(written.begin(), written.end());
    if (palette)
        host.palette = *palette;
    ++host.frames_shown;
    // Comes last, so that on_step sees the new picture, palette and count.
    step();
}

void window_idle() {
    // Moves the clock by a sixtieth of a second, without which a loop that waits for time to pass
    // would never end.
    uclock_sleep(uclock_ticks_per_second / 60);
    step();
}

bool window_close_requested() {
    return host.close_requested;
}

void keyboard_install() {}

void keyboard_remove() {}

bool keyboard_is_down(int code) {
    return host.keys.contains(code);
}

std::vector<key_change> keyboard_take_changes() {
    return std::exchange(host.key_changes, {});
}

void keyboard_clear_buffer() {
    host.key_buffer.clear();
}

std::optional<int> keyboard_take_key() {
    if (host.key_buffer.empty())
        return std::nullopt;
    const int oldest = host.key_buffer.front();
    host.key_buffer.pop_front();
    return oldest;
}

void keyboard_set_leds(unsigned leds) {
    host.leds = leds;
}

bool joystick_install() {
    return joysticks_installed = !host.joysticks.empty();
}

void joystick_remove() {
    joysticks_installed = false;
}

calibration_data joystick_load_calibration() {
    return calibration_data::missing;
}

void joystick_save_calibration() {}

joystick_driver_names joystick_driver_info() {
    return {"Test", "joystick"};
}

void joystick_poll() {}

std::optional<joystick_state> joystick_read(int number) {
    if (!joysticks_installed || number < 0 || number >= std::ssize(host.joysticks))
        return std::nullopt;
    return host.joysticks[number];
}

const char* joystick_calibration_prompt(int) {
    return "Centre the stick";
}

void joystick_calibration_step(int number) {
    host.joysticks[number].needs_calibration = false;
}

bool mouse_install(bool) {
    return true;
}

unsigned mouse_buttons() {
    return host.mouse_buttons;
}

axis_pair mouse_motion() {
    return std::exchange(host.mouse_motion, {});
}
