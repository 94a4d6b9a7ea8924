// The stand-in for the host's desktop: a window in memory, and controls that the test works.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "host/controls.h"
#include "host/window.h"

struct test_host {
    bool has_display = true;
    /// Which modes open.
    std::function<bool(int width, int height, int depth)> has_mode = [](int, int, int) { return true; };
    bool close_requested = false;
    int64_t oversleep = 0;  ///< ticks by which every sleep ends late

    const frame_buffer* picture = nullptr;  ///< as last shown; null while there is no window
    dac_palette palette{};
    std::vector<uint8_t> lines_written;  ///< as the card marked them for the last picture
    int frames_shown = 0;

    /// Called after every picture, and whenever the program waits without showing one.
    std::function<void()> on_step;
    /// Called in the middle of every sleep, before the clock has moved.
    std::function<void()> on_sleep;

    std::set<int> keys;
    std::vector<key_change> key_changes;  ///< since the program last took them
    std::deque<int> key_buffer;
    unsigned leds = 0;
    std::vector<joystick_state> joysticks;
    unsigned mouse_buttons = 0;
    axis_pair mouse_motion;

    /// Makes these the only keys that are down.
    void hold(const std::set<int>& down);
    /// Presses the key and lets it go at once, as if both happened while the program was not looking.
    void tap(int code);

    /// What the window shows, with eight bits a gun.
    rgb pixel(int x, int y) const;
};

inline test_host host;
