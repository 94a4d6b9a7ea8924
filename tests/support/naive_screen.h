#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver.h"

/// The visible area as `test_board::picture` gives it, worked out from the video RAM one pixel at a time and with
/// none of the emulator's drawing code. Each band of lines ends at the next of `last_lines`.
std::vector<rgb> naive_screen(std::span<const uint8_t> fix_rom, const std::vector<int>& last_lines = {223});
