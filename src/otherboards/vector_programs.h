// The instruction sets of the vector generators.
#pragma once

#include <cstdint>
#include <span>

#include "otherboards/vector_generator.h"

/// Both run the program at the start of `memory` and answer its work, in their own units of time.
/// A program ends at the latest when it leaves its memory or has run for far longer than any frame.
int vecgen_run_dvg(std::span<const uint8_t> memory);

/// `rom_bank` is the bank of `vecgen_type::analog_banked`, which lasts from one run to the next.
int vecgen_run_avg(std::span<const uint8_t> memory, vecgen_type type, int& rom_bank);
