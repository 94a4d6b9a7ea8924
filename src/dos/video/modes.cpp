/*
 * Sets the chosen mode on the card and, when the retrace is to pace the game, checks that the
 * monitor's rate suits it. The VESA search goes through drivers first and then, if the size was
 * not the user's, one larger size. It writes what it found back into `display.mode`, so size,
 * driver and doubling are final only after success. Matching the rate needs a mode that is already
 * set, and it changes both `display.video_fps` and the machine's sample rate.
 */
#include <algorithm>
#include <cstdio>

#include "dos/video/display.h"
#include "dos/video/pens.h"
#include "host/clock.h"
#include "host/video_card.h"
#include "util/log.h"

namespace {

constexpr const char* no_vesa_mode_causes =
    "\nPossible causes:\n"
    "1) Your video card does not support VESA modes at all. Almost all\n"
    "   video cards support VESA modes natively these days, so you probably\n"
    "   have an older card which needs some driver loaded first.\n"
    "   In case you can't find such a driver in the software that came with\n"
    "   your video card, Scitech Display Doctor or (for S3 cards) S3VBE\n"
    "   are good alternatives.\n"
    "2) Your VESA implementation does not support this resolution. For example,\n"
    "   '-320x240', '-400x300' and '-512x384' are only supported by a few\n"
    "   implementations.\n"
    "3) Your video card doesn't support this resolution at this color depth.\n"
    "   For example, 1024x768 in 16 bit colors requires 2MB video memory.\n"
    "   You can either force an 8 bit video mode ('-depth 8') or use a lower\n"
    "   resolution ('-640x480', '-800x600').\n";

bool try_vesa_mode(const display_mode& mode, vesa_driver driver, int depth) {
    const bool found = card_set_vesa_mode(mode.gfx_width, mode.gfx_height, depth);
    log_error("Trying %s  %dx%d, %d bit\n", vesa_driver_name(driver), mode.gfx_width, mode.gfx_height, depth);
    if (found)
        log_error("Found matching %s mode\n", vesa_driver_name(driver));
    else
        log_error("%s\n", card_error().c_str());
    return found;
}

/// From the chosen driver down to the oldest. Fifteen bits serve as well as sixteen.
bool try_vesa_drivers(display_mode& mode) {
    // When nothing is found the mode is left unchanged, so the caller can enlarge it and try
    // again.
    for (const vesa_driver driver :
         {vesa_driver::vesa3, vesa_driver::vesa2l, vesa_driver::vesa2b, vesa_driver::vesa1}) {
        // Relies on the order of the enum: with VESA2L chosen, VESA3 compares lower and is passed
        // over.
        if (driver < mode.driver)
            continue;
        // The 15-bit try comes before the next older driver. `mode.depth` stays 16 even when it
        // succeeds, so the rest of the display code treats both depths alike.
        if (try_vesa_mode(mode, driver, mode.depth) || (mode.depth == 16 && try_vesa_mode(mode, driver, 15))) {
            mode.driver = driver;
            return true;
        }
    }
    return false;
}

/// Few cards have the small VESA modes, so a size of our own choice gives way to a larger one.
bool vesa_mode_set(display_mode& mode) {
    while (!try_vesa_drivers(mode)) {
        // This also ends the loop. The smallest size of our own is 320 wide, and one step makes it
        // 640, so there is at most one retry.
        if (!mode.auto_resolution || mode.gfx_width > 512) {
            std::printf("\nNo %d-bit %dx%d VESA mode available.\n", mode.depth, mode.gfx_width, mode.gfx_height);
            std::fputs(no_vesa_mode_causes, stdout);
            return false;
        }
        const bool doubled = video_options.double_size != tristate::no;
        // 320 x 240 becomes 640 x 480 with the picture doubled, and 512 x 384 becomes 1024 x 768.
        // With doubling switched off, each goes to 640 x 480 instead.
        mode.doubling = doubled ? tristate::yes : mode.doubling;
        mode.gfx_width = doubled ? 2 * mode.gfx_width : 640;
        mode.gfx_height = doubled ? 2 * mode.gfx_height : 480;
    }
    return true;
}

/// By the shortest field of a second, since a busy host may sleep through some retraces.
double measure_refresh_rate() {
    // A sleep through a retrace only lengthens an interval, so one undisturbed field among the
    // sixty is enough.
    int64_t shortest = uclock_ticks_per_second;
    int64_t previous = card_wait_for_retrace();
    for (int field = 0; field < 60; ++field) {
        const int64_t retrace = card_wait_for_retrace();
        shortest = std::min(shortest, retrace - previous);
        previous = retrace;
    }
    // At least one tick, or two equal times would divide by zero.
    return static_cast<double>(uclock_ticks_per_second) / static_cast<double>(std::max<int64_t>(shortest, 1));
}

/// The retrace can pace a game whose rate is within 8% of the monitor's, or of a half or a quarter of it.
bool match_refresh_rate(int fps) {
    // For 60 frames a second the bounds are 64 and 55. A monitor at 120 Hz is halved to 60 and
    // accepted; one at 70 Hz is halved to 35 and refused.
    const int fastest = fps * 108 / 100;
    const int slowest = fps * 92 / 100;
    const double measured = measure_refresh_rate();
    log_error("target frame rate = %dfps, video frame rate = %3.2fHz\n", fps, measured);

    double rate = measured;
    while (rate > fastest)
        rate /= 2;
    if (rate < slowest) {
        // The mode is already on the screen at this point, so it has to be closed before failure
        // is returned.
        osd_display_close();
        log_error(
            "-vsync option cannot be used with this display mode:\n"
            "video refresh frequency = %dHz, target frame rate = %dfps\n",
            static_cast<int>(measured), fps);
        return false;
    }

    log_error("adjusted video frame rate = %3.2fHz\n", rate);
    // The fraction is dropped, but never down to zero, because the frame pacing divides by this.
    display.video_fps = std::max(static_cast<int>(rate), 1);
    if (int& sample_rate = current_machine.sample_rate; sample_rate != 0) {
        // Keeps the samples per real second constant. At 22050 Hz, 60 frames and a 58 Hz monitor
        // the rate becomes 22810; a sixtieth of that for each of 58 frames makes about 22050
        // again.
        sample_rate = static_cast<int>(sample_rate * fps / rate);
        log_error("sample rate adjusted to match video freq: %d\n", sample_rate);
    }
    return true;
}

}  // namespace

bool video_mode_set() {
    if (display.mode.gfx_width == 0 || display.mode.gfx_height == 0) {
        std::printf("Please specify height AND width (e.g. -640x480)\n");
        return false;
    }
    dirty_grid_fill(display.dirty_grid, true);
    // Full grids make the first picture be copied whole. For a vector game the previous grid
    // starts empty, and the frame code does not carry cells over into it either.
    dirty_grid_fill(display.dirty_grid_previous, !display.vector_game);
    pens_reset();

    display.mode_is_set = display.mode.vesa ? vesa_mode_set(display.mode) : tweaked_mode_set();
    // Must come before the matching, which takes this as its target and then overwrites it with
    // the monitor's rate.
    display.video_fps = current_machine.machine->frames_per_second;
    return display.mode_is_set && (!video_options.vsync || match_refresh_rate(display.video_fps));
}
