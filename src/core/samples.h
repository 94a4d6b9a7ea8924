// Recorded sounds for boards whose sound hardware is not emulated.
//
// A file is "VEXO", the data's length and the frequency (32 bits each, low byte first), the resolution and the
// volume (a byte each), two spare bytes, and the data.
#pragma once

#include <span>
#include <string_view>

#include "driver.h"

/// A game's sample names. A first name "*set" is none of them: it names a set that several games share.
struct sample_list {
    const char* shared_set = nullptr;
    std::span<const char* const> names;
};

sample_list sample_list_of(std::span<const char* const> names);

/// Looks in the game's own set, then in the shared one.
osd_file_ptr sample_open(const sample_list& list, std::string_view game, std::string_view name);

/// One sample for each name, empty where the file is missing or unusable. None while the samples option is off.
sample_set samples_load(std::span<const char* const> names, std::string_view game);
void samples_free(sample_set& samples);
