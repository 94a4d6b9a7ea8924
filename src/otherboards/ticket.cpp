/*
 * Plays a dispenser's motor input and status output with a one-shot timer that rearms itself.
 * Switching the motor on starts the timer, each firing while it runs flips the ticket state, and
 * switching it off frees the timer. `ticket_setup` comes first, since both handlers read the
 * polarities it stores.
 */
#include "otherboards/ticket.h"

#include <algorithm>
#include <utility>

#include "core/input_ports.h"
#include "core/timer.h"
#include "osd.h"

namespace {

constexpr uint32_t active_bit = 0x80;
constexpr int ticket_led = 2;

struct ticket_dispenser {
    double delay = 0;
    bool motor_active_high = false;
    bool status_active_high = false;
    bool powered = false;
    bool ticket_out = false;
    timer_entry* timer = nullptr;
} dispenser;

void ticket_dispenser_toggle(int /*param*/) {
    if (dispenser.powered) {
        dispenser.ticket_out = !dispenser.ticket_out;
        dispenser.timer = timer_start_oneshot(dispenser.delay, 0, ticket_dispenser_toggle);
    }
    osd_led_set(ticket_led, dispenser.ticket_out);
    // Only the change to "out" counts, so a ticket takes two delays: at 100 ms, tickets start 100,
    // 300 and 500 ms after the motor.
    if (dispenser.ticket_out)
        tickets_dispensed = static_cast<int32_t>(tickets_dispensed + 1U);
}

}  // namespace

void ticket_setup(int delay_ms, bool motor_active_high, bool status_active_high) {
    // With no delay at all the timer would fire for ever at one instant.
    dispenser = {std::max(delay_ms, 1) * 0.001, motor_active_high, status_active_high};
    tickets_dispensed = 0;
}

uint32_t ticket_status_r(uint32_t /*offset*/) {
    // The comparison serves both polarities: an active-low status reads 0x80 while no ticket is
    // out.
    return dispenser.ticket_out == dispenser.status_active_high ? active_bit : 0;
}

void ticket_motor_w(uint32_t /*offset*/, uint32_t data) {
    const bool on = ((data & active_bit) != 0) == dispenser.motor_active_high;
    // A repeated write must not start a second timer.
    if (std::exchange(dispenser.powered, on) == on)
        return;
    if (on) {
        dispenser.timer = timer_start_oneshot(dispenser.delay, 0, ticket_dispenser_toggle);
        dispenser.ticket_out = false;
    } else {
        timer_free(std::exchange(dispenser.timer, nullptr));
        osd_led_set(ticket_led, false);
    }
}
