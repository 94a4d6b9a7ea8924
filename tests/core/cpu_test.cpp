/*
 * Runs the scheduler with fake CPU cores and compares what the cores and the board's hooks saw
 * with what the clock predicts. The hooks capture nothing, so they report through the globals
 * events and loop_counts. Most tests set up the board through main_config and sound_config, power
 * on, move the time forward and then look at the records; two run the whole loop until the host
 * asks to close. The last test asks the real cores about their state.
 */
#include "core/cpu.h"

#include <gmock/gmock.h>

#include "core/cpu_queries.h"
#include "core/fake_cpu.h"
#include "core/shown_machine.h"
#include "core/timer.h"
#include "core/upcalls.h"
#include "dos/video/settings.h"
#include "support/test_host.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

/// What the board's hooks have seen.
std::string events;
// One entry for each letter that note_interrupt adds to events, in the same order.
std::vector<int> loop_counts;

// The letter makes each instance a function of its own, so that events tells which CPU and which
// hook was called.
template <char Letter>
int note_interrupt() {
    events += Letter;
    loop_counts.push_back(cpu_interrupt_loop_count());
    return cpu_no_interrupt();
}

class run_loop : public testing::Test {
protected:
    // These globals outlive a test, so each one starts by resetting them. At 60 frames a second
    // the clocks give 200,000 and 100,000 cycles a frame.
    run_loop() {
        events.clear();
        loop_counts.clear();
        host = {};
        video_options = {};
        main_config = {.cpu_type = CPU_M68000, .clock = 12'000'000};
        sound_config = {.cpu_type = CPU_Z80, .clock = 6'000'000};
    }
    ~run_loop() override { sound_stop(); }

    void start() {
        machine.start();
        machine.open();
        ASSERT_TRUE(sound_start());
    }

    void power_on() {
        start();
        cpu_reset_machine();
    }

    /// By the clock, to just after that frame has begun.
    void run_to_frame(int frame) { machine.run_for(frame / 60.0 + 10e-9 - timer_now()); }

    /// The whole run loop, until the user closes the window.
    void run_for_frames(int frames) {
        start();
        // The hook stays in host after this function has returned, so it holds its own copy of
        // frames.
        host.on_step = [frames] { host.close_requested = host.frames_shown >= frames; };
        cpu_run_loop();
    }

    // No slice is a whole number of instructions, so that nearly every one is overrun.
    fake_cpu<CPU_M68000> main_cpu{14};
    fake_cpu<CPU_Z80> sound_cpu{11};
    shown_machine machine;
    machine_cpu& main_config = machine.board.cpu[0];
    machine_cpu& sound_config = machine.board.cpu[1];
};

TEST_F(run_loop, two_hundred_seconds_are_twelve_thousand_frames_with_no_cycle_lost) {
    video_options.frame_skip.level = 11;
    machine.board.cpu_slices_per_frame = 7;
    main_config.vblank_irq_hook = note_interrupt<'m'>;
    main_config.vblank_irqs_per_frame = 1;
    power_on();
    run_to_frame(12'000);

    EXPECT_EQ(cpu_frame_count(), 12'000);
    EXPECT_EQ(cpu_cycles_since_frame_start(), 0);
    EXPECT_EQ(events.size(), 12'000);
    // 200 seconds at 12 MHz are 2,400,000,000 cycles; the last instruction may overrun that by
    // less than its 14 cycles.
    EXPECT_NEAR(main_cpu.cycles_run, 2'400'000'000, 14);
    EXPECT_NEAR(sound_cpu.cycles_run, 1'200'000'000, 11);

    // Starts at -1 so that an instruction hook that never runs fails the test.
    int64_t miscounted = -1;
    // The fake core adds an instruction's cost after the hook returns, so both counts leave out
    // the one in progress.
    main_cpu.instruction = [&] { miscounted = cpu_total_cycles() - main_cpu.cycles_run; };
    run_to_frame(12'001);
    EXPECT_EQ(miscounted, 0);
}

TEST_F(run_loop, each_cpu_gets_its_interrupts_evenly_over_the_frame) {
    main_config.vblank_irq_hook = note_interrupt<'m'>;
    main_config.vblank_irqs_per_frame = 2;
    sound_config.vblank_irq_hook = note_interrupt<'s'>;
    sound_config.vblank_irqs_per_frame = 3;
    sound_config.timed_irq_hook = note_interrupt<'t'>;
    // The field holds a period here, 20 ms, and not a rate as in the test of the timers below.
    sound_config.timed_irqs_per_second = 20'000'000;  // nanoseconds
    power_on();
    run_to_frame(2);
    // In a frame of 16.7 ms, s comes at 5.6, 11.1 and 16.7 ms and m at 8.3 and 16.7 ms, where the
    // main CPU goes first. The t at 20 ms falls early in the second frame.
    EXPECT_EQ(events, "smsmstsmsms");
    EXPECT_THAT(std::vector(loop_counts.begin(), loop_counts.begin() + 5), ElementsAre(2, 1, 1, 0, 0));
}

TEST_F(run_loop, a_cpu_that_only_waits_keeps_its_interrupt_count_and_a_halted_one_has_none) {
    main_config.vblank_irq_hook = note_interrupt<'m'>;
    main_config.vblank_irqs_per_frame = 3;
    power_on();
    // The spin begins 20 microseconds before the frame ends and lasts 30 microseconds into the
    // next, so the third interrupt and the new frame's count both meet a waiting CPU.
    timer_start_oneshot(1.0 / 60 - 20 * microsecond, 0, [](int) { cpu_spin_until_time(50 * microsecond); });
    run_to_frame(1);
    ASSERT_FALSE(cpu_is_running(0));
    run_to_frame(2);
    EXPECT_THAT(loop_counts, ElementsAre(2, 1, 0, 2, 1, 0));

    // The level false halts the CPU, and true lets it run.
    cpu_halt_line_set(0, false);
    run_to_frame(3);
    EXPECT_EQ(cpu_interrupt_loop_count(), -1);
}

TEST_F(run_loop, an_interrupt_is_held_until_it_is_acknowledged_and_ends_a_spin) {
    main_config.vblank_irq_hook = cpu_level2_interrupt;
    sound_config.vblank_irq_hook = cpu_standard_interrupt;
    main_config.vblank_irqs_per_frame = sound_config.vblank_irqs_per_frame = 1;
    power_on();
    // Nothing but the interrupt at the end of the first frame can end this spin, which is why no
    // cycle has run by then.
    cpu_spin_until_interrupt();
    run_to_frame(1);
    EXPECT_EQ(main_cpu.cycles_run, 0);
    EXPECT_TRUE(cpu_is_running(0));
    EXPECT_THAT(main_cpu.irq_changes, ElementsAre(Pair(2, 1)));
    // Acknowledging calls back into the scheduler, which lowers the line again; hence the second
    // pair below.
    EXPECT_EQ(main_cpu.acknowledge(2), -1);
    EXPECT_THAT(main_cpu.irq_changes, ElementsAre(Pair(2, 1), Pair(2, 0)));
    EXPECT_EQ(sound_cpu.acknowledge(0), 0xFF);

    // An asserted line outlasts the acknowledgement; an NMI is a pulse.
    sound_cpu.irq_changes.clear();
    cpu_irq_line_vector_set(1, 0, 0x38);
    cpu_irq_line_set(1, 0, line_state::asserted);
    cpu_interrupt_cause(1, cpu_row(1).nmi_value);
    cpu_reset_request(1);
    // The requests above only take effect once time moves on.
    EXPECT_THAT(sound_cpu.irq_changes, IsEmpty());
    machine.run_for(microsecond);
    EXPECT_EQ(sound_cpu.acknowledge(0), 0x38);
    EXPECT_THAT(sound_cpu.irq_changes, ElementsAre(Pair(0, 1)));
    EXPECT_THAT(sound_cpu.nmi_changes, ElementsAre(1, 0));
    // One reset comes from power_on() and one from the request.
    EXPECT_EQ(sound_cpu.resets, 2);
}

TEST_F(run_loop, an_audio_cpu_never_runs_while_sound_is_off) {
    sound_config.audio = true;
    sound_config.vblank_irq_hook = cpu_nmi_interrupt;
    sound_config.vblank_irqs_per_frame = 1;
    power_on();
    // Raising the line would let any other CPU run, but does not start this one.
    cpu_halt_line_set(1, true);
    run_to_frame(3);
    EXPECT_EQ(sound_cpu.cycles_run, 0);
    EXPECT_NEAR(main_cpu.cycles_run, 600'000, 14);
}

TEST_F(run_loop, the_beam_follows_the_time_in_the_frame) {
    power_on();
    run_to_frame(1);
    const double line = cpu_scanline_period();
    EXPECT_DOUBLE_EQ(line, 1.0 / 60 / machine.height);
    EXPECT_NEAR(cpu_time_until_scanline(0), 1.0 / 60, 1e-6);

    // The picture has 48 lines. 0.26 of a line, not 0.25, keeps the beam clear of the edge of a
    // pixel, and 24.26 / 48 is just over half the frame.
    machine.run_for(24.26 * line);
    EXPECT_EQ(cpu_current_scanline(), 24);
    EXPECT_EQ(cpu_beam_x(), machine.width / 4);
    EXPECT_EQ(cpu_scale_by_frame_time(100), 50);
    EXPECT_EQ(cpu_scale_by_frame_time(-100), -50);
    EXPECT_NEAR(cpu_cycles_since_frame_start() + cpu_cycles_to_frame_end(), cpu_cycles_per_frame(), 2);
    EXPECT_NEAR(cpu_time_until_scanline(25) / line, 0.74, 0.01);
    EXPECT_NEAR(cpu_time_until_scanline(24) / line, 47.74, 0.01);
}

TEST_F(run_loop, the_picture_is_drawn_at_the_end_of_the_vertical_blank_unless_the_board_says_otherwise) {
    // In microseconds: the blank lasts from 1/60 s to 2 ms later, and the two steps below stop 1
    // ms before and 1 ms after its end.
    machine.board.vblank_duration = 2000;
    power_on();
    machine.run_for(1.0 / 60 + 1e-3);
    EXPECT_TRUE(cpu_in_vblank());
    EXPECT_EQ(host.frames_shown, 0);
    machine.run_for(2e-3);
    EXPECT_FALSE(cpu_in_vblank());
    EXPECT_EQ(host.frames_shown, 1);

    machine.board.video_attributes |= VIDEO_UPDATE_AT_VBLANK_START;
    // Ends 1 ms into the second blank, where the picture is already out because of the new
    // attribute.
    machine.run_for(1.0 / 60 - 2e-3);
    EXPECT_TRUE(cpu_in_vblank());
    EXPECT_EQ(host.frames_shown, 2);
}

TEST_F(run_loop, the_watchdog_resets_a_second_after_it_was_last_fed_and_the_stored_data_survives) {
    log_capture log;
    machine.board.reset_hook = [] { events += "reset@" + std::to_string(host.frames_shown) + ' '; };
    machine.game.hiscore_load_hook = [] { return events += "load ", true; };
    machine.game.hiscore_save_hook = [] { events += "save "; };
    main_config.vblank_irqs_per_frame = 1;
    main_config.vblank_irq_hook = [] {
        // The watchdog sleeps until it is first fed, or the 70 frames before that would outlast
        // its second. Last fed at frame 140, it resets at 140 + 60 = 200, and then sleeps again
        // for the remaining 100 frames.
        if (host.frames_shown >= 70 && host.frames_shown <= 140)
            watchdog_reset_write(0, 0);
        return 0;
    };
    run_for_frames(300);
    EXPECT_EQ(events, "reset@0 load save reset@200 load save ");
    EXPECT_EQ(main_cpu.resets, 2);
    EXPECT_THAT(log.text(), HasSubstr("reset caused by the watchdog\n"));
}

TEST_F(run_loop, stored_data_that_never_loaded_is_tried_every_frame_and_never_saved) {
    machine.game.hiscore_load_hook = [] { return events += 'l', false; };
    machine.game.hiscore_save_hook = [] { events += 's'; };
    run_for_frames(3);
    EXPECT_EQ(events, "lllll");  // the reset, three frames, and the one that quits
}

TEST_F(run_loop, resets_leave_no_timers_behind) {
    sound_config.timed_irqs_per_second = 100;
    power_on();
    for (int reset = 0; reset < 300; ++reset)
        cpu_reset_machine();
    // Timers come from a limited stock. If each reset left some running, none would be free after
    // 300 of them and the answer would be null.
    EXPECT_NE(timer_start_oneshot(1, 0, nullptr), nullptr);
}

TEST(cpu_queries, answer_for_each_cpu_in_its_own_context) {
    test_machine machine;
    // Two CPUs of one type must share a core, so their contexts are saved; the only 68000 needs no
    // saved context.
    machine.board.cpu[0] = machine.board.cpu[1] = {.cpu_type = CPU_Z80, .clock = 1'000'000};
    machine.board.cpu[2] = {.cpu_type = CPU_M68000, .clock = 1'000'000};
    machine.start();
    machine.reset_cpus();
    EXPECT_TRUE(cpu_context_saved(1));
    EXPECT_FALSE(cpu_context_saved(2));

    // Each CPU gets a program counter of its own, 0x1230, 0x1232 and 0x1234, so that a dump taken
    // in the wrong context shows.
    for (int cpu = 0; cpu < 3; ++cpu) {
        const cpu_context_scope context(cpu);
        cpu_active_set_pc(0x1230 + 2 * cpu);
    }
    EXPECT_THAT(cpu_dump_state(0), testing::AllOf(testing::StartsWith("CPU #0 [Z80]\n"), HasSubstr("\n1230: ")));
    EXPECT_THAT(cpu_dump_state(1), HasSubstr("\n1232: "));
    EXPECT_THAT(cpu_dump_state(2), HasSubstr("\n001234: "));
    // The address is printed as wide as the CPU's address space, with six digits here and four for
    // the Z80.
    EXPECT_EQ(cpu_active_name(), "");
    EXPECT_EQ(cpu_address_mask(2), 0xFFFFFF);
    // There is no CPU 3: queries about it answer 0 or an empty string.
    EXPECT_EQ(cpu_address_mask(3), 0);
    EXPECT_EQ(cpu_name(3) + cpu_dump_state(3) + cpu_type_name(CPU_TYPE_COUNT), "");
}

}  // namespace
