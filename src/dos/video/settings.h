// What the user can choose about the display.
#pragma once

#include <cstdint>

#include "osd.h"

enum class tristate { automatic = -1, no, yes };

enum class stretch_mode { off, to_800x600, to_1024x768 };

/// In the order in which they stand in for one another.
enum class vesa_driver { vesa3, vesa2l, vesa2b, vesa1 };

constexpr const char* vesa_driver_name(vesa_driver driver) {
    constexpr const char* names[] = {"VESA3", "VESA2L", "VESA2B", "VESA1"};
    return names[static_cast<int>(driver)];
}

/// The horizontal and vertical totals of the tweaked VGA modes, which fit a picture to a particular monitor.
struct tweak_settings {
    struct totals {
        uint8_t horizontal = 0;
        uint8_t vertical = 0;
    };
    struct mode {
        totals plain;
        totals scanlines;
    };

    bool square_for_256x224 = true;  ///< such games get 256 x 256 and not 288 x 224
    mode upright;                    ///< 224 x 288
    mode wide;                       ///< 288 x 224
    mode square, square_57;          ///< 256 x 256, and the same for games of 57 frames a second
    mode square_turned, square_turned_57;
};

struct video_settings {
    int width = 0;  ///< 0: chosen to suit the game
    int height = 0;
    int depth = 16;  ///< the most that a game gets
    tristate vesa = tristate::no;
    vesa_driver driver = vesa_driver::vesa2l;
    tristate double_size = tristate::automatic;
    stretch_mode stretch = stretch_mode::off;
    bool scanlines = true;
    bool eagle = false;
    int skiplines = 0;
    int skipcolumns = 0;
    float gamma = 1;

    frame_skip_setting frame_skip;
    bool vsync = false;       ///< the retrace paces the game
    bool wait_vsync = false;  ///< the timer does, but each picture waits for a retrace

    bool ntsc = false;
    bool always_synced = false;
    int vgafreq = -1;  ///< one of the VGA's four dot clocks; -1 for the mode's own
    tweak_settings tweaks;
};

inline video_settings video_options;
