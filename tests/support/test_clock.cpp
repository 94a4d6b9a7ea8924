// The stand-in for the host's clock. Time stands still until someone sleeps, which is also how a test moves it.

#include <algorithm>

#include "host/clock.h"

namespace {

int64_t now = 0;

}  // namespace

int64_t uclock() {
    return now;
}

void uclock_sleep(int64_t ticks) {
    now += std::max<int64_t>(ticks, 1);
}
