// The stand-in for the host's clock. Time stands still until someone sleeps, which is also how a test moves it.

#include <algorithm>

#include "host/clock.h"
#include "support/test_host.h"

namespace {

int64_t now = 0;

}  // namespace

int64_t uclock() {
    return now;
}

void uclock_sleep(int64_t ticks) {
    if (host.on_sleep)
        host.on_sleep();
    now += std::max<int64_t>(ticks, 1) + host.oversleep;
}

/// Always Friday 31 December 1999, 23:59:50.
std::tm wall_clock() {
    std::tm time{};
    time.tm_year = 99;
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_wday = 5;
    time.tm_hour = 23;
    time.tm_min = 59;
    time.tm_sec = 50;
    return time;
}
