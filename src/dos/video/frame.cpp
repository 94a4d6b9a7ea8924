#include "dos/video/frame.h"

#include <algorithm>
#include <cstdio>

#include "core/machine.h"
#include "dos/audio.h"
#include "dos/input.h"
#include "dos/profiler.h"
#include "dos/video/blit.h"
#include "dos/video/pens.h"
#include "host/clock.h"
#include "host/video_card.h"
#include "ui/text.h"
#include "util/text.h"

namespace {

constexpr int highest_level = frame_skip_setting::highest_level;
constexpr int cycle = highest_level + 1;

/// The average rate leaves out so many frames at the start.
constexpr int settling_frames = 20;

// clang-format off
/// By level and slot: the frames that are left out.
constexpr uint8_t frameskip_table[cycle][cycle] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
    {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1},
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1},
    {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1},
    {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

/// How many frame periods a shown frame stands for: its own, and those of the skipped frames just before it.
constexpr auto frame_wait_table = [] {
    std::array<std::array<int, cycle>, cycle> periods{};
    for (int level = 0; level < cycle; ++level) {
        for (int slot = 0; slot < cycle; ++slot) {
            int shown = slot;
            while (frameskip_table[level][shown])
                shown = (shown + 1) % cycle;
            ++periods[level][shown];
        }
    }
    return periods;
}();

struct frame_state {
    frame_skip_setting skip;
    int frameskip_counter = 0;  // the slot in the cycle
    int frameskip_adjust = 0;   // cycles at full speed since the level last changed
    bool throttle = true;

    std::array<int64_t, cycle> frame_stamps{};
    int64_t last_call = 0;
    int64_t last_shown = 0;
    int64_t last_retrace = 0;
    int speed_percent = 0;
    int frames_displayed = 0;
    int64_t settled_at = 0;

    bool showfps = false;
    int showfps_timer = 0;  // frames left of the text that a change of level brings up
    bool showprofile = false;
    bool speed_shown = false;  // on the last shown frame
    bool profile_shown = false;
    int vector_frames = 0;
    int vector_updates_per_second = 0;
} frame;

int fps() {
    return current_machine.machine->frames_per_second;
}

int64_t ticks_of(int frames) {
    return frames * uclock_ticks_per_second / fps();
}

/// True when the sound card has paced this frame. One that is already late does not wait for it.
bool hand_over_sound() {
    const int64_t now = uclock();
    const bool late = now - std::exchange(frame.last_call, now) > ticks_of(2);
    return audio_update(frame.throttle && !late);
}

/// On skipped frames too, for a press may last no longer than one.
void handle_overlay_keys() {
    if (osd_key_pressed_once(UI_KEY_SHOW_FPS) && std::exchange(frame.showfps_timer, 0) == 0)
        frame.showfps = !frame.showfps;
    if (profiler_enabled && osd_key_pressed_once(UI_KEY_SHOW_PROFILER))
        frame.showprofile = !frame.showprofile;
}

/// True when a text has gone since the last shown frame, so that the screen must be cleared.
bool overlay_text_gone() {
    frame.showfps_timer = std::max(frame.showfps_timer - 1, 0);
    const bool speed = frame.showfps || frame.showfps_timer > 0;
    const bool speed_gone = std::exchange(frame.speed_shown, speed) && !speed;
    const bool profile_gone = std::exchange(frame.profile_shown, frame.showprofile) && !frame.showprofile;
    return speed_gone || profile_gone;
}

/// A picture stays for the frames that were skipped before it, and for two fields each on a monitor twice as fast.
int64_t wait_for_retrace(int periods) {
    const int64_t earliest = frame.last_retrace + (periods - 1) * uclock_ticks_per_second / display.video_fps +
                             uclock_ticks_per_second / std::max(fps() * 11 / 10, 1);
    do
        frame.last_retrace = card_wait_for_retrace();
    while (frame.last_retrace < earliest);
    return frame.last_retrace;
}

/// The time of a frame is when it was due and not when the sleep ended, so that oversleeping does not add up.
int64_t wait_for_timer(int periods) {
    const int64_t due =
        std::min(frame.last_shown + ticks_of(periods), frame.frame_stamps[frame.frameskip_counter] + ticks_of(cycle));
    const int64_t now = uclock();
    if (now >= due)
        return now;
    uclock_sleep(due - now);
    return due;
}

/// Answers the time at which the frame is shown.
int64_t pace(int periods, bool paced_by_sound) {
    if (!frame.throttle)
        return uclock();
    const profiler_scope scope(activity::idle);
    if (video_options.vsync)
        return wait_for_retrace(periods);
    if (video_options.wait_vsync)
        card_wait_for_retrace();
    return paced_by_sound ? uclock() : wait_for_timer(periods);
}

void account_for_frame(int64_t now, int periods) {
    if (++frame.frames_displayed == settling_frames)
        frame.settled_at = now;
    if (const int64_t took = now - frame.frame_stamps[0]; frame.frameskip_counter == 0 && took > 0)
        frame.speed_percent = static_cast<int>((100 * ticks_of(cycle) + took / 2) / took);

    frame.last_shown = now;
    for (int back = 0; back < periods; ++back)
        frame.frame_stamps[(frame.frameskip_counter + cycle - back) % cycle] = now;

    if (display.vector_game && (frame.vector_frames += periods) >= fps()) {
        frame.vector_updates_per_second = std::exchange(vector_updates, 0);
        frame.vector_frames = 0;
    }
}

void draw_at_right(const std::string& text, int line) {
    ui_text(text, ui_width() - ui_text_width(text), line * ui_cell_height());
}

void draw_speed() {
    const int64_t shown = (int64_t{cycle - frame.skip.level} * fps() * frame.speed_percent + 600) / 1200;
    draw_at_right(format_text("%s%2d %3d%%(%2d/%d fps)", frame.skip.automatic ? "autofskp" : "fskp", frame.skip.level,
                              frame.speed_percent, static_cast<int>(shown), fps()),
                  0);
    if (display.vector_game)
        draw_at_right(format_text(" %d vector updates", frame.vector_updates_per_second), 1);
}

void show_picture() {
    const profiler_scope scope(activity::blit);
    pens_upload();
    update_screen();
    card_scan_out();
}

void begin_next_picture(bool clear) {
    if (clear)
        osd_bitmap_clear(*display.bitmap);
    if (!display.dirty_mode)
        return;
    if (!display.vector_game)
        display.dirty_grid_previous = display.dirty_grid;
    dirty_grid_fill(display.dirty_grid, clear);
}

/// Gives way quickly when the game is slow, and takes frames back one at a time.
void adjust_skip_level() {
    int& level = frame.skip.level;
    const int64_t speed = int64_t{frame.speed_percent} * fps() / display.video_fps;
    if (speed >= 100) {
        frame.frameskip_adjust = (frame.frameskip_adjust + 1) % 3;
        if (frame.frameskip_adjust == 0)
            level = std::max(level - 1, 0);
    } else if (speed < 99) {
        frame.frameskip_adjust = 0;
        level = std::min(level + (speed < 60 ? 3 : speed < 80 ? 2 : level <= 7), highest_level);
    }
}

void show_frame(bool paced_by_sound) {
    const bool clear = overlay_text_gone();
    const int periods = frame_wait_table[frame.skip.level][frame.frameskip_counter];
    account_for_frame(pace(periods, paced_by_sound), periods);

    if (frame.showfps || frame.showfps_timer > 0)
        draw_speed();
    if (frame.showprofile)
        profiler_show();
    show_picture();
    begin_next_picture(clear);

    // The first cycle has no cycle before it to be measured against.
    if (frame.throttle && frame.skip.automatic && frame.frameskip_counter == 0 && frame.frames_displayed > 1)
        adjust_skip_level();
}

void handle_panning_keys() {
    const int step = osd_key_test(scancode::page_down) - osd_key_test(scancode::page_up);
    if (step == 0)
        return;
    if (osd_key_test(scancode::left_shift))
        video_pan(-step, 0);
    else
        video_pan(0, step);
}

void handle_pacing_keys() {
    if (osd_key_pressed_once(UI_KEY_FRAMESKIP)) {
        const int level = frame.skip.automatic ? 0 : (frame.skip.level + 1) % cycle;
        frame.skip = {level, !frame.skip.automatic && level == 0};
        if (!frame.showfps)
            frame.showfps_timer = 2 * fps();
        frame.frames_displayed = 0;
    }
    if (osd_key_pressed_once(UI_KEY_THROTTLE)) {
        frame.throttle = !frame.throttle;
        frame.frames_displayed = 0;
    }
}

}  // namespace

void frame_pacing_start() {
    frame = {};
    osd_frame_skip_set(video_options.frame_skip);
}

void frame_pacing_report() {
    const int64_t ticks = frame.last_shown - frame.settled_at;
    if (frame.frames_displayed > settling_frames && ticks > 0)
        std::printf("Average FPS: %f\n", static_cast<double>(uclock_ticks_per_second) / static_cast<double>(ticks) *
                                             (frame.frames_displayed - settling_frames));
}

frame_skip_setting osd_frame_skip_get() {
    return frame.skip;
}

void osd_frame_skip_set(frame_skip_setting setting) {
    frame.skip = {std::clamp(setting.level, 0, highest_level), setting.automatic};
}

bool osd_frame_is_skipped() {
    return frameskip_table[frame.skip.level][frame.frameskip_counter];
}

void osd_frame_update() {
    const bool paced_by_sound = hand_over_sound();
    handle_overlay_keys();
    if (!osd_frame_is_skipped())
        show_frame(paced_by_sound);
    handle_panning_keys();
    handle_pacing_keys();
    frame.frameskip_counter = (frame.frameskip_counter + 1) % cycle;
    input_frame_end();
}
