// The real-time clock: a serial chip that the system ROM reads one bit at a time, with a pulse output.
// It counts emulated frames, so it keeps step with the game and not with the host.
#pragma once

#include <cstdint>
#include <ctime>

void calendar_start();
void calendar_set(const std::tm& time);

/// Once a frame.
void calendar_tick();

uint32_t calendar_pulse_bit_r();
uint32_t calendar_data_bit_r();
void calendar_control_w(uint32_t offset, uint32_t data);
