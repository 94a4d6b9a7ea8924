/*
 * Drives the timers and the CPU scheduler through a test machine with two fake CPUs, whose
 * instruction hook acts at a chosen cycle. The callback note records each parameter and the time
 * it fired in two global lists. run_for advances the machine, after which the cases compare those
 * lists and the cycles that each CPU has run. A final test uses two real Z80 cores.
 */
#include "core/timer.h"

#include <gmock/gmock.h>

#include "core/cpu.h"
#include "core/cpu_queries.h"
#include "core/fake_cpu.h"
#include "support/test_machine.h"

namespace {

using testing::ElementsAre;
using testing::Pair;

// Global because timer callbacks here get nothing but an int. The fixture empties both lists
// before each case.
std::vector<int> fired;
std::vector<double> fired_at;

void note(int param) {
    fired.push_back(param);
    fired_at.push_back(timer_now());
}

/// Two CPUs at 1 MHz, so that a cycle is a microsecond.
class scheduler : public testing::Test {
protected:
    scheduler() {
        fired.clear();
        fired_at.clear();
        machine.board.cpu[0] = {.cpu_type = CPU_M68000, .clock = 1'000'000};
        machine.board.cpu[1] = {.cpu_type = CPU_Z80, .clock = 1'000'000};
        machine.start();
        machine.reset_cpus();
    }

    // The fake CPUs are declared before the machine, so they exist when it starts and outlive it.
    fake_cpu<CPU_M68000> first{4};
    fake_cpu<CPU_Z80> second{4};
    test_machine machine;
};

TEST_F(scheduler, timers_fire_by_expiry_and_within_a_nanosecond_in_the_order_set) {
    timer_start_oneshot(1e-3, 1, note);
    timer_start_oneshot(1e-3 - 0.5e-9, 2, note);
    timer_start_oneshot(1e-3 - 2e-9, 3, note);
    timer_start_oneshot(0.5e-3, 0, [](int) { timer_start_oneshot(0, 5, note); });
    timer_start_oneshot(0.5e-3, 4, note);
    machine.run_for(2e-3);
    // Timer 4 was set before the callback set 5, and both fire at 0.5 ms. Timer 3 is 2 ns ahead of
    // 1, enough to go first. Timer 2 is only 0.5 ns ahead, so it counts as equal and follows 1,
    // which was set earlier.
    EXPECT_THAT(fired, ElementsAre(4, 5, 3, 1, 2));
    EXPECT_EQ(fired_at[0], fired_at[1]);
}

TEST_F(scheduler, a_periodic_timer_keeps_its_period_across_a_restart_and_a_rebase) {
    timer_entry* timer = timer_start_periodic(0.75, 0, note);
    timer_restart(timer, 0.5);
    machine.run_for(2.9);
    // The restart changes only the first wait, to 0.5; after that 0.75 is added each time, which
    // makes 3.5 the next expiry.
    EXPECT_THAT(fired_at, testing::Pointwise(testing::DoubleNear(1e-9), {0.5, 1.25, 2.0, 2.75}));
    EXPECT_NEAR(timer_expire_time(timer), 3.5, 1e-9);
    EXPECT_EQ(timer_start_periodic(0, 0, note), nullptr);
}

TEST_F(scheduler, a_disabled_timer_never_fires) {
    timer_entry* timer = timer_start_periodic(1e-3, 1, note);
    EXPECT_TRUE(timer_enable(timer, false));
    timer_start_oneshot(5e-3, 2, note);
    machine.run_for(10e-3);
    EXPECT_THAT(fired, ElementsAre(2));
}

TEST_F(scheduler, the_pool_runs_out_and_fired_timers_return_to_it) {
    for (int round = 0; round < 2; ++round) {
        timer_entry* last = nullptr;
        int started = 0;
        // Ends when no timer is left and null comes back. The second round reaches 256 again only
        // if the fired timers and the freed one have all returned.
        for (; timer_entry* timer = timer_start_oneshot(1e-3, 0, nullptr); ++started)
            last = timer;
        EXPECT_EQ(started, 256);
        timer_free(last);
        machine.run_for(2e-3);
    }
}

TEST_F(scheduler, a_timer_set_by_an_instruction_starts_at_its_cycle_and_cuts_the_slice) {
    // Static because a lambda passed as a plain function pointer cannot capture anything.
    static int64_t cycles_when_fired;
    static const int64_t* cycles = &first.cycles_run;
    first.instruction = [&] {
        if (first.cycles_run == 400) {
            timer_start_oneshot(100 * microsecond, 0, [](int) {
                note(0);
                cycles_when_fired = *cycles;
            });
        }
    };
    machine.run_for(10e-3);
    // Set at cycle 400, which is 400 microseconds, plus 100. A slice that ran on to its planned
    // end would fire it late; the slack of 4 cycles is one instruction.
    EXPECT_NEAR(fired_at.at(0), 500 * microsecond, 1e-9);
    EXPECT_NEAR(cycles_when_fired, 500, 4);
    EXPECT_NEAR(first.cycles_run, 10'000, 4);
}

TEST_F(scheduler, a_spinning_cpu_loses_the_time_and_a_yielding_one_catches_up) {
    first.instruction = [&] {
        if (first.cycles_run == 1000)
            cpu_spin_until_time(3e-3);
    };
    second.instruction = [&] {
        if (second.cycles_run == 1000)
            cpu_yield_until_time(3e-3);
    };
    machine.run_for(10e-3);
    // The 3 ms count from the call, so spinning costs 3000 of the 10,000 cycles. Yielding only
    // delays the work.
    EXPECT_NEAR(first.cycles_run, 7000, 8);
    EXPECT_NEAR(second.cycles_run, 10'000, 8);
}

TEST_F(scheduler, an_interrupt_wakes_its_cpu_and_is_held_until_acknowledged) {
    first.instruction = [&] {
        if (first.cycles_run == 0)
            cpu_spin_until_interrupt();
    };
    machine.run_for(1e-3);
    EXPECT_EQ(first.cycles_run, 4);

    cpu_interrupt_cause(0, 2);
    cpu_interrupt_cause(1, 0xCF);
    cpu_interrupt_cause(1, cpu_row(1).nmi_value);
    cpu_interrupt_cause(3, 1);  // no such CPU
    machine.run_for(1e-3);
    // The 4 cycles from before the wait plus 1000 after the interrupt.
    EXPECT_NEAR(first.cycles_run, 1004, 8);
    EXPECT_THAT(first.irq_changes, ElementsAre(Pair(2, 1)));
    EXPECT_THAT(second.nmi_changes, ElementsAre(1, 0));

    // The acknowledge returns the value given with the interrupt and also releases the held line,
    // which is the second change.
    EXPECT_EQ(second.acknowledge(0), 0xCF);
    EXPECT_THAT(second.irq_changes, ElementsAre(Pair(0, 1), Pair(0, 0)));

    cpu_irq_line_set(1, 0, line_state::asserted);  // unlike a held line, this one outlasts the acknowledge
    machine.run_for(1e-3);
    second.acknowledge(0);
    EXPECT_EQ(second.irq_changes.back(), std::pair(0, 1));
}

TEST(cpu_contexts, two_cpus_on_one_core_keep_their_own_registers) {
    test_machine machine;
    machine.add_region(0x10000);  // NOPs
    machine.board.cpu[0] = {.cpu_type = CPU_Z80, .clock = 4'000'000};
    machine.board.cpu[1] = {.cpu_type = CPU_Z80, .clock = 1'000'000};
    static constexpr memory_read_entry map[] = {{0, 0xFFFF, map_code::rom}};
    machine.board.cpu[0].read_map = machine.board.cpu[1].read_map = map;
    machine.start();
    machine.reset_cpus();
    machine.run_for(1e-3);

    EXPECT_TRUE(cpu_context_saved(0));
    // A NOP takes 4 cycles, so 1 ms at 4 MHz runs 1000 of them, up to 03E8, and at 1 MHz 250, up
    // to 00FA. Shared registers would mix the two counts.
    EXPECT_THAT(cpu_dump_state(0),
                testing::AllOf(testing::StartsWith("CPU #0 [Z80]\n"), testing::HasSubstr("\n03E8: ")));
    EXPECT_THAT(cpu_dump_state(1), testing::HasSubstr("\n00FA: "));
    EXPECT_EQ(cpu_name(2), "");
}

}  // namespace
