/*
 * Converts the steady clock's time, and the ticks to sleep, through a fractional duration, so that
 * changes to the host's date leave both undisturbed.
 */
#include "host/clock.h"

#include <chrono>
#include <thread>

namespace {

using timer_ticks = std::chrono::duration<double, std::ratio<1, uclock_ticks_per_second>>;

}  // namespace

int64_t uclock() {
    return static_cast<int64_t>(timer_ticks(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void uclock_sleep(int64_t ticks) {
    std::this_thread::sleep_for(timer_ticks(ticks));
}

std::tm wall_clock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
