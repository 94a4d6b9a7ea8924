// Recorded sounds for boards whose sound hardware is not emulated.
//
// A file is "VEXO", the data's length and the frequency (32 bits each, low byte first), the resolution and the
// volume (a byte each), two spare bytes, and the data.
#pragma once

#include <span>
#include <string_view>

#include "driver.h"

/// One sample for each name, empty where the file is missing or unusable. A first name "*set" is none: it names
/// a shared set that is searched after the game's own. Nothing is loaded while the samples option is off.
sample_set samples_load(std::span<const char* const> names, std::string_view game);
void samples_free(sample_set& samples);
