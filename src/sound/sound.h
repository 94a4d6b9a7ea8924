// What the listings and the information screen tell of a machine's sound chips.
#pragma once

#include "driver.h"

/// An unknown type has no name; it and a type without a count or a clock give 0.
const char* sound_name(const machine_sound& chip);
int sound_num(const machine_sound& chip);
int sound_clock(const machine_sound& chip);
