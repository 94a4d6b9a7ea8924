// The table of sound chips. Their start, stop, update and reset are declared in core/upcalls.h.
#pragma once

#include <optional>

#include "driver.h"

/// An unknown type gives "" or 0.
const char* sound_name(const machine_sound& entry);
int sound_num(const machine_sound& entry);
int sound_clock(const machine_sound& entry);

/// How many of a frame's `length` samples are due at this moment.
int sound_scale_buffer_pos(int length);

/// The first of `count` stream channels that nobody has yet; nothing when there are not so many.
std::optional<int> sound_channels_reserve(int count);
void sound_channels_reset();
