/*
 * Checks frame pacing, frame skipping, the on-screen speed and the profiler by measuring elapsed
 * clock ticks. Calls to uclock_sleep stand in for work, so a test sets how long a frame takes to
 * draw and compares the total with sixty frames a second. The pacing tests go through run_frames,
 * and press uses it to get a key noticed. Skipping repeats in cycles of twelve frames, which is
 * why many frame counts are multiples of twelve.
 */
#include <gmock/gmock.h>

#include "core/machine.h"
#include "dos/profiler.h"
#include "host/clock.h"
#include "support/test_display.h"
#include "support/test_host.h"
#include "support/test_machine.h"
#include "ui/text.h"

namespace {

constexpr int64_t millisecond = uclock_ticks_per_second / 1000;

/// Answers the seconds that the frames took. Only those that are not skipped cost the drawing time.
double run_frames(int count, int64_t drawing_time = millisecond) {
    const int64_t start = uclock();
    for (int frame = 0; frame < count; ++frame) {
        // The skip state must be read before osd_frame_update moves on to the next frame, or the
        // cost would be charged to the wrong one.
        uclock_sleep(osd_frame_is_skipped() ? millisecond : drawing_time);
        osd_frame_update();
    }
    return static_cast<double>(uclock() - start) / uclock_ticks_per_second;
}

/// The frame after the one in which the key went down sees it down, and the frame after that sees it up.
void press(int key) {
    host.hold({key});
    run_frames(1);
    host.hold({});
    run_frames(2);
}

TEST(pacing, every_skip_level_keeps_sixty_frames_a_second) {
    for (int level = 0; level < 12; ++level) {
        test_display screen;
        ASSERT_TRUE(screen.open({"-fs", std::to_string(level), "-320x240"}));
        // Two cycles let the pacing settle before the counter is cleared. The sixty measured
        // frames are five cycles of 12 - level shown frames, so level 3 gives 5 * 9 = 45.
        run_frames(24);
        host.frames_shown = 0;
        EXPECT_NEAR(run_frames(60), 1, 0.001) << level;
        EXPECT_EQ(host.frames_shown, 5 * (12 - level));
    }
}

TEST(pacing, a_short_delay_is_made_up_for_but_not_a_long_one) {
    test_display screen;
    ASSERT_TRUE(screen.open({"-fs", "0", "-320x240"}));
    run_frames(24);
    uclock_sleep(60 * millisecond);
    // Twenty-four frames last 0.4 s, and the lost 60 ms come out of them. After ten seconds only
    // one cycle of 0.2 s may be hurried, which leaves 0.8 s of the second.
    EXPECT_NEAR(run_frames(24), 0.400 - 0.060, 0.001);
    uclock_sleep(10'000 * millisecond);
    EXPECT_GT(run_frames(60), 0.8) << "at most one cycle runs fast";
}

TEST(pacing, the_retrace_paces_a_game_of_half_its_rate) {
    test_display screen;
    screen.board.frames_per_second = 30;
    ASSERT_TRUE(screen.open({"-vsync", "-fs", "0"}));
    run_frames(1);
    EXPECT_NEAR(run_frames(30), 1, 0.001);
}

TEST(pacing, the_retrace_keeps_the_speed_at_every_level_and_on_a_host_that_oversleeps) {
    for (int level = 0; level < 12; ++level) {
        test_display screen;
        ASSERT_TRUE(screen.open({"-vsync", "-fs", std::to_string(level), "-320x240"}));
        run_frames(13);  // the measure runs from one shown frame to another
        const int64_t start = uclock();
        for (int frame = 0; frame < 60; ++frame) {
            host.oversleep = frame % 2 == 0 ? 3 * millisecond : 0;
            run_frames(1);
        }
        EXPECT_NEAR(uclock() - start, uclock_ticks_per_second, millisecond) << level;
    }
}

TEST(pacing, automatic_skipping_rises_on_a_slow_host_and_falls_again) {
    test_display screen;
    ASSERT_TRUE(screen.open({"-320x240"}));
    run_frames(120);
    EXPECT_EQ(osd_frame_skip_get().level, 0);
    // A cycle has 200 ms. With 40 ms drawings, level 8 costs 4 * 40 + 8 = 168 ms and fits, while
    // level 7 costs 207 ms.
    run_frames(120, 40 * millisecond);
    EXPECT_GE(osd_frame_skip_get().level, 6);
    run_frames(12 * 3 * 11);
    EXPECT_EQ(osd_frame_skip_get().level, 0);
}

TEST(pacing, the_keys_step_the_level_and_lift_the_throttle) {
    test_display screen;
    ASSERT_TRUE(screen.open({"-fs", "99"}));
    const auto setting = [] { return std::pair(osd_frame_skip_get().level, osd_frame_skip_get().automatic); };
    EXPECT_EQ(setting(), std::pair(11, false));
    // From level 11 the key wraps round to automatic, then to a fixed 0, and counts up from there.
    for (const auto& next : {std::pair(0, true), {0, false}, {1, false}}) {
        press(scancode::f9);
        EXPECT_EQ(setting(), next);
    }
    press(scancode::f10);
    EXPECT_NEAR(run_frames(60), 0.060, 0.001);
}

TEST(speed_display, shows_for_two_seconds_after_a_change_of_level_and_is_then_cleared_away) {
    test_display screen;
    ASSERT_TRUE(screen.open({"-320x240"}));
    osd_palette_alloc({}, {});
    const auto is_shown = [] {
        return std::ranges::count(current_machine.screen_bitmap->pixels, ui_font_colortable[1]) > 0;
    };
    press(scancode::f9);
    screen_full_refresh = false;
    // press has already run three frames, so the checks fall 118 and 123 frames after the key went
    // down, on either side of two seconds.
    run_frames(115);
    EXPECT_TRUE(is_shown());
    run_frames(5);
    EXPECT_FALSE(is_shown());
    EXPECT_TRUE(screen_full_refresh);

    press(scancode::f11);
    run_frames(200);
    EXPECT_TRUE(is_shown());
    press(scancode::f11);
    EXPECT_FALSE(is_shown());

    testing::internal::CaptureStdout();
    osd_display_close();
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::StartsWith("Average FPS: 60.0"));
}

TEST(profiler, books_time_to_the_innermost_activity) {
    profiler_enabled = true;
    EXPECT_THAT(profiler_report(), testing::IsEmpty());
    for (int slice = 0; slice < 12; ++slice) {
        {
            // The sound scope opens inside this one and takes its 10 ticks away from the CPU. Of
            // the 100 ticks in a slice 40 are busy, so the CPU shows 30% of all and 75% of the
            // busy time.
            const profiler_scope cpu(activity::cpu1);
            uclock_sleep(30);
            const profiler_scope sound(activity::sound);
            uclock_sleep(10);
        }
        const profiler_scope waiting(activity::idle);
        uclock_sleep(60);
    }
    EXPECT_THAT(profiler_report(),
                testing::ElementsAre("CPU 1 30% 75%", "Sound 10% 25%", "Idle  60%", "CPU switches   2"));

    log_capture log;
    profiler_mark(activity::end);
    for (int depth = 0; depth < 11; ++depth)
        profiler_mark(activity::user1);
    EXPECT_EQ(log.text(), "Profiler error: FILO buffer underflow\nProfiler error: FILO buffer overflow\n");
}

}  // namespace
