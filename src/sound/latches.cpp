/*
 * Holds the latches' values and logs a command that is overwritten unread. Sending goes through a
 * timer callback, while taking and clearing act at once.
 */
#include "sound/latches.h"

#include <array>

#include "core/timer.h"
#include "util/log.h"

namespace {

struct sound_latch {
    uint32_t value = 0;
    bool was_read = false;
};

std::array<sound_latch, 4> latches;
uint32_t cleared_value = 0;

template <int Latch>
void soundlatch_callback(int param) {
    constexpr const char* numbers[] = {"", " 2", " 3", " 4"};
    const auto data = static_cast<uint32_t>(param);
    // Repeating the same value is not reported.
    if (!latches[Latch].was_read && latches[Latch].value != data) {
        log_error("Warning: sound latch%s written before being read. Previous: %02x, new: %02x\n", numbers[Latch],
                  latches[Latch].value, data);
    }
    latches[Latch] = {data, false};
}

}  // namespace

void sound_latch_send(int latch, uint32_t data) {
    // A timer callback gets one int, which the data fills, so the latch number is built into the
    // function.
    constexpr timer_callback callbacks[] = {soundlatch_callback<0>, soundlatch_callback<1>, soundlatch_callback<2>,
                                            soundlatch_callback<3>};
    timer_start_oneshot(0, static_cast<int>(data), callbacks[latch]);
}

uint32_t sound_latch_take(int latch) {
    latches[latch].was_read = true;
    // The value stays and can be taken again.
    return latches[latch].value;
}

void sound_latch_clear(int latch) {
    // Leaves was_read alone.
    latches[latch].value = cleared_value;
}

void soundlatch_set_cleared_value(uint32_t value) {
    cleared_value = value;
}
