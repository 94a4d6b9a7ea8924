// The PC's timer. This is the host's time, not the emulated machine's.
#pragma once

#include <cstdint>
#include <ctime>

inline constexpr int64_t uclock_ticks_per_second = 1'193'180;

/// Ticks since some moment in the past; never runs backwards.
int64_t uclock();

/// Gives the processor away for at least that many ticks.
void uclock_sleep(int64_t ticks);

/// The date and the time of day.
std::tm wall_clock();
