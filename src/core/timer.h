// Emulated time: timers, and the scheduler that runs the CPUs between them.
//
// Every CPU has a local time that moves as it executes. The scheduler lets each CPU that lags behind the next
// timer run up to it, then fires the timers that are due. Whatever crosses from one CPU to another is a timer
// callback, so it lands between instructions and at an exact point of emulated time. Times are seconds.
#pragma once

#include <optional>

struct timer_entry;
using timer_callback = void (*)(int param);

/// The delay of a timer that only measures time.
inline constexpr double time_never = 1e30;
inline constexpr double microsecond = 1e-6;

/// Forgets every timer and suspends the machine's CPUs at time 0.
void timer_init();

/// Both answer null when all 256 timers are taken, the periodic form also for a period that is not positive.
/// A one-shot timer is freed after its callback, unless that restarts it.
timer_entry* timer_start_periodic(double period, int param, timer_callback callback);
timer_entry* timer_start_oneshot(double delay, int param, timer_callback callback);

/// Moves the next expiry; a periodic timer keeps its period. These three ignore a null timer.
void timer_restart(timer_entry* timer, double delay);
/// Answers the previous setting. A disabled timer never fires.
bool timer_enable(timer_entry* timer, bool enable);
void timer_free(timer_entry* timer);

double timer_now();
double timer_elapsed(const timer_entry* timer);
double timer_remaining(const timer_entry* timer);
double timer_start_time(const timer_entry* timer);
double timer_expire_time(const timer_entry* timer);

// ---- Scheduling ----

struct cpu_slice {
    int cpu = 0;
    int cycles = 0;
};

/// The next CPU to run. When none lags behind the next timer, the timers that are due fire first.
std::optional<cpu_slice> timer_schedule_next();

/// Books the cycles that the CPU of the last slice really ran.
void timer_cpu_advance(int cpu, int cycles_run);

/// A suspended CPU loses the time that it waits; a held one catches up afterwards.
void timer_cpu_suspend(int cpu, bool suspend);
void timer_cpu_hold(int cpu, bool hold);
void timer_cpu_suspend_until_trigger(int cpu, int trigger);
void timer_cpu_hold_until_trigger(int cpu, int trigger);

/// Ends the current slice and resumes the CPUs that wait for this trigger.
void timer_trigger_fire(int trigger);

bool timer_cpu_is_suspended(int cpu);
bool timer_cpu_is_held(int cpu);
/// Suspended with no trigger to wake it.
bool timer_cpu_is_stopped(int cpu);
