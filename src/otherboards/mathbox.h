// The math box, an arithmetic co-processor of some vector boards.
//
// Each of its 32 addresses is a command that loads half a register or computes: a rotation, a projection, a
// distance, a bisection. Results are there at once, so it is never busy.
#pragma once

#include <cstdint>

/// The offset is the command.
void mathbox_command_w(uint32_t offset, uint32_t data);

uint32_t mathbox_busy_r(uint32_t offset);
uint32_t mathbox_result_low_r(uint32_t offset);
uint32_t mathbox_result_high_r(uint32_t offset);
