// A ticket dispenser: bit 7 of an output runs its motor, and bit 7 of an input pulses once for every ticket.
//
// Tickets are counted in `tickets_dispensed`, and the third keyboard LED is lit while one is coming out.
#pragma once

#include <cstdint>

/// Once for a run. The status changes every `delay_ms` while the motor runs.
void ticket_setup(int delay_ms, bool motor_active_high, bool status_active_high);

uint32_t ticket_status_r(uint32_t offset);
void ticket_motor_w(uint32_t offset, uint32_t data);
