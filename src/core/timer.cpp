/*
 * Runs emulated time as a cycle of three steps: `timer_schedule_next` hands out a slice, the CPU
 * core executes it, and `timer_cpu_advance` books it before the next one is asked for. Timers wait
 * in a list sorted by due time, whose head limits how far a CPU may run. While a slice runs, the
 * present is worked out from its end and the cycles still unspent, so code that shortens a slice
 * has to keep that sum intact. All of it shares `scheduler`, which `timer_init` must set up first.
 */
#include "core/timer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/cpu_interface.h"
#include "driver.h"

// An entry of the pool is either in the due list or in the free list, and `next` serves both.
// `in_use` tells which, and lets calls on a freed timer be ignored.
struct timer_entry {
    timer_entry* next = nullptr;
    timer_entry* prev = nullptr;
    timer_callback callback = nullptr;
    int param = 0;
    bool enabled = false;
    bool in_use = false;
    double period = 0;  // 0 for a one-shot
    double start = 0;
    double expire = 0;

    // A disabled timer stays linked but sorts to the end, and its expiry is kept for when it is
    // enabled again.
    double due() const { return enabled ? expire : time_never; }
};

namespace {

/// Timers that are due closer together than this fire in the order in which they were set.
constexpr double same_instant = 1e-9;
/// Leaves a core room to overrun its budget without overflowing its counter.
constexpr double max_slice_cycles = 1 << 30;
constexpr int no_trigger = 0;

struct cpu_timing_state {
    // The core's own counter of cycles left, which the scheduler reads and lowers during a slice.
    int* icount = nullptr;
    bool suspended = true;
    bool hold = false;
    int trigger = no_trigger;
    int lost = 0;  // cycles taken out of the current slice
    double time = 0;
    double cycles_per_second = 0;
    double seconds_per_cycle = 0;
};

struct scheduler_state {
    std::array<timer_entry, 256> pool;
    timer_entry* first_due = nullptr;
    timer_entry* first_free = nullptr;
    timer_entry* firing = nullptr;  // null again once its callback has restarted or freed it

    std::array<cpu_timing_state, max_cpus> cpus;
    int cpu_count = 0;
    int last_picked = 0;
    cpu_timing_state* executing = nullptr;

    double base_time = 0;  // the end of the running slice, or the expiry of the firing timer
    double rebased = 0;    // whole seconds taken out of every time, so that doubles keep resolving single cycles
} scheduler;

// At 1 MHz, with a slice that ends at 0.010 s and 4000 cycles unspent, the present is 0.006 s. A
// core that has overrun its budget reads the end of the slice.
double now() {
    if (const cpu_timing_state* cpu = scheduler.executing) {
        if (const int unspent = cpu->lost + *cpu->icount; unspent > 0)
            return scheduler.base_time - unspent * cpu->seconds_per_cycle;
    }
    return scheduler.base_time;
}

void insert(timer_entry& timer) {
    timer.prev = nullptr;
    timer.next = scheduler.first_due;
    // Passing equal entries puts the newcomer behind them. One that is due half a nanosecond
    // earlier than its neighbour still goes behind it.
    while (timer.next && timer.next->due() - timer.due() <= same_instant) {
        timer.prev = timer.next;
        timer.next = timer.next->next;
    }
    (timer.prev ? timer.prev->next : scheduler.first_due) = &timer;
    if (timer.next)
        timer.next->prev = &timer;
}

// Leaves the entry's own links as they are; `insert` or the free list overwrites them.
void unlink(const timer_entry& timer) {
    (timer.prev ? timer.prev->next : scheduler.first_due) = timer.next;
    if (timer.next)
        timer.next->prev = timer.prev;
}

/// Leaves the executing CPU at most `cycles` more, without moving the present.
void cut_slice(int cycles) {
    cpu_timing_state& cpu = *scheduler.executing;
    if (*cpu.icount > cycles) {
        // What leaves the counter enters `lost`, so `now` gets the same sum: with 500 cycles left
        // and a cut to 0, it still sees 500 unspent.
        cpu.lost += *cpu.icount - cycles;
        *cpu.icount = cycles;
    }
}

void arm(timer_entry& timer, double delay) {
    timer.start = now();
    timer.expire = timer.start + delay;
    insert(timer);
    // A timer due before the slice ends shortens the slice, or the CPU would run past it. The
    // added cycle makes up for the rounding: 2.6 microseconds at 4 MHz are 10.4 cycles, and 11
    // reach the expiry where 10 would not.
    if (scheduler.executing && timer.expire < scheduler.base_time)
        cut_slice(delay > 0 ? static_cast<int>(delay * scheduler.executing->cycles_per_second) + 1 : 0);
}

timer_entry* start(double delay, double period, int param, timer_callback callback) {
    timer_entry* timer = scheduler.first_free;
    if (!timer)
        return nullptr;
    // Has to come before the assignment below, which clears `next`.
    scheduler.first_free = timer->next;
    *timer = {.callback = callback, .param = param, .enabled = true, .in_use = true, .period = period};
    arm(*timer, delay);
    return timer;
}

void fire(timer_entry& timer) {
    // Makes the callback see the exact expiry as the present, even when a CPU has already run a
    // little past it.
    scheduler.base_time = timer.expire;
    scheduler.firing = &timer;
    if (timer.callback) {
        const profiler_scope profile(activity::timer_callback);
        timer.callback(timer.param);
    }
    // A callback that restarted or freed its timer has settled its place in the lists. The entry
    // may even belong to a new timer by now, so it must not be touched.
    if (!std::exchange(scheduler.firing, nullptr))
        return;

    if (timer.period == 0) {
        timer_free(&timer);
        return;
    }
    unlink(timer);
    timer.start = timer.expire;
    // Counts from the old expiry and not from the present, so a periodic timer does not drift.
    timer.expire += timer.period;
    insert(timer);
}

double next_due() {
    return scheduler.first_due ? scheduler.first_due->due() : time_never;
}

std::span<cpu_timing_state> present_cpus() {
    return std::span(scheduler.cpus).first(scheduler.cpu_count);
}

/// Offers the time up to `limit` to the CPUs in rotation.
std::optional<cpu_slice> timer_pick_cpu(double limit) {
    // Starts behind the CPU picked last and comes to that one at the end, so that no CPU is
    // favoured.
    for (int step = 1; step <= scheduler.cpu_count; ++step) {
        const int index = (scheduler.last_picked + step) % scheduler.cpu_count;
        cpu_timing_state& cpu = scheduler.cpus[index];
        if (cpu.suspended || cpu.time >= limit)
            continue;

        scheduler.last_picked = index;
        // The cap is applied before the conversion because a limit of `time_never` would not fit
        // an int.
        const int budget = static_cast<int>(std::min((limit - cpu.time) * cpu.cycles_per_second, max_slice_cycles));
        if (budget == 0)
            break;
        scheduler.executing = &cpu;
        scheduler.base_time = cpu.time + budget * cpu.seconds_per_cycle;
        return cpu_slice{index, budget};
    }

    // With nobody left to run, suspended CPUs are moved up to the limit and so lose the wait. Held
    // ones keep their old time, which is what lets them catch up.
    for (cpu_timing_state& cpu : present_cpus()) {
        if (cpu.suspended && !cpu.hold && limit < time_never) {
            cpu.time = limit;
            cpu.lost = 0;
        }
    }
    return std::nullopt;
}

// Shifts all CPUs and linked timers alike, so differences between them stay the same. `base_time`
// is left out, and the caller sets it afterwards.
void rebase() {
    for (cpu_timing_state& cpu : present_cpus())
        cpu.time -= 1;
    for (timer_entry* timer = scheduler.first_due; timer; timer = timer->next) {
        timer->start -= 1;
        timer->expire -= 1;
    }
    scheduler.rebased += 1;
}

}  // namespace

void timer_init() {
    scheduler = {};
    // Walks backwards so that the free list hands out the pool from its first entry.
    for (auto timer = scheduler.pool.rbegin(); timer != scheduler.pool.rend(); ++timer)
        timer->next = std::exchange(scheduler.first_free, &*timer);

    for (const machine_cpu& cpu : current_machine.machine->cpus()) {
        // Ends on the last CPU, so the rotation begins with CPU 0.
        scheduler.last_picked = scheduler.cpu_count;
        scheduler.cpus[scheduler.cpu_count++] = {.icount = cpu_interface_table[cpu.cpu_type]->icount,
                                                 .cycles_per_second = static_cast<double>(cpu.clock),
                                                 .seconds_per_cycle = 1.0 / cpu.clock};
    }
}

timer_entry* timer_start_periodic(double period, int param, timer_callback callback) {
    // A period of 0 marks a one-shot in the entry, so it cannot be accepted here.
    return period > 0 ? start(period, period, param, callback) : nullptr;
}

timer_entry* timer_start_oneshot(double delay, int param, timer_callback callback) {
    return start(delay, 0, param, callback);
}

void timer_restart(timer_entry* timer, double delay) {
    if (!timer || !timer->in_use)
        return;
    if (timer == scheduler.firing)
        scheduler.firing = nullptr;
    unlink(*timer);
    arm(*timer, delay);
}

bool timer_enable(timer_entry* timer, bool enable) {
    if (!timer || !timer->in_use)
        return false;
    const bool was_enabled = std::exchange(timer->enabled, enable);
    unlink(*timer);
    // Inserted anew because `due` depends on `enabled`. A timer enabled after its expiry has
    // passed is due at once.
    insert(*timer);
    return was_enabled;
}

void timer_free(timer_entry* timer) {
    if (!timer || !timer->in_use)
        return;
    if (timer == scheduler.firing)
        scheduler.firing = nullptr;
    unlink(*timer);
    timer->in_use = false;
    timer->next = std::exchange(scheduler.first_free, timer);
}

double timer_now() {
    return scheduler.rebased + now();
}

double timer_elapsed(const timer_entry* timer) {
    return timer ? now() - timer->start : 0;
}

double timer_remaining(const timer_entry* timer) {
    return timer ? timer->expire - now() : 0;
}

double timer_start_time(const timer_entry* timer) {
    return timer ? scheduler.rebased + timer->start : 0;
}

double timer_expire_time(const timer_entry* timer) {
    return timer ? scheduler.rebased + timer->expire : 0;
}

std::optional<cpu_slice> timer_schedule_next() {
    const double due = next_due();
    if (const auto slice = timer_pick_cpu(due))
        return slice;

    // The bound is the time read on entry, so timers that callbacks set for that moment or before
    // still fire in this round.
    while (due < time_never && next_due() <= due)
        fire(*scheduler.first_due);
    scheduler.last_picked = scheduler.cpu_count - 1;
    return timer_pick_cpu(next_due());
}

void timer_cpu_advance(int cpu, int cycles_run) {
    cpu_timing_state& state = scheduler.cpus[cpu];
    if (!state.suspended) {  // one that stopped during its slice had its time set at that moment
        // Cycles cut from the slice look as if they had run, so they are taken off: of 1000
        // reported with 600 lost, 400 are booked.
        state.time += (cycles_run - state.lost) * state.seconds_per_cycle;
        state.lost = 0;
    }
    if (state.time >= 1)
        rebase();
    scheduler.base_time = state.time;
    scheduler.executing = nullptr;
}

void timer_cpu_suspend(int cpu, bool suspend) {
    cpu_timing_state& state = scheduler.cpus[cpu];
    const bool was_suspended = std::exchange(state.suspended, suspend);
    const bool was_held = std::exchange(state.hold, false);
    // Hold and trigger are cleared by every call, which is why the functions below set theirs
    // after calling this one.
    state.trigger = no_trigger;

    if (suspend && !was_suspended && &state == scheduler.executing) {
        // The present must be read before the counter and `lost` are cleared, since it is derived
        // from them.
        state.time = scheduler.base_time = now();
        state.lost = 0;
        *state.icount = 0;
    } else if (!suspend && was_suspended && !was_held) {
        // The larger of the two, so that a CPU which already ran ahead is not set back in time.
        state.time = std::max(state.time, now());
        state.lost = 0;
    }
}

void timer_cpu_hold(int cpu, bool hold) {
    timer_cpu_suspend(cpu, hold);
    scheduler.cpus[cpu].hold = hold;
}

void timer_cpu_suspend_until_trigger(int cpu, int trigger) {
    timer_cpu_suspend(cpu, true);
    scheduler.cpus[cpu].trigger = trigger;
}

void timer_cpu_hold_until_trigger(int cpu, int trigger) {
    timer_cpu_hold(cpu, true);
    scheduler.cpus[cpu].trigger = trigger;
}

void timer_trigger_fire(int trigger) {
    if (scheduler.executing)
        cut_slice(0);
    for (int cpu = 0; cpu < scheduler.cpu_count; ++cpu) {
        // CPUs that wait for nothing carry `no_trigger`, so firing that number must not match
        // them. Resuming clears the trigger, and one that fires with nobody waiting is not
        // remembered.
        if (scheduler.cpus[cpu].trigger == trigger && trigger != no_trigger)
            timer_cpu_suspend(cpu, false);
    }
}

bool timer_cpu_is_suspended(int cpu) {
    return scheduler.cpus[cpu].suspended && !scheduler.cpus[cpu].hold;
}

bool timer_cpu_is_held(int cpu) {
    return scheduler.cpus[cpu].suspended && scheduler.cpus[cpu].hold;
}

bool timer_cpu_is_stopped(int cpu) {
    return timer_cpu_is_suspended(cpu) && scheduler.cpus[cpu].trigger == no_trigger;
}
