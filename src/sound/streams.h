// Sixteen channels, each holding one frame of one output of a sound chip. A channel's number is its voice.
//
// Chips render lazily: before a register changes, the chip asks for the samples due so far, so that the change
// falls at its place in the frame. The rest is rendered at the frame's end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "osd.h"

/// Renders `count` signed samples, of the stream's width, into each member of a group.
using stream_callback = void (*)(int param, std::span<void* const> buffers, int count);

void streams_start();
void streams_stop();

/// Completes every channel's frame and hands it to the platform.
void streams_update();

/// Makes channels that one call renders together and answers the first; nothing when there are no more.
std::optional<int> stream_init_multi(std::span<const std::string> names, int sample_rate, int bits, int param,
                                     stream_callback callback);
std::optional<int> stream_init(std::string_view name, int sample_rate, int bits, int param, stream_callback callback);

/// Renders the samples that are due, unless they last no longer than `min_interval` microseconds.
void stream_update(int channel, int min_interval);

/// 0 to 100; a larger one is taken as out of 255 and gives at most 25.
void stream_set_volume(int channel, int volume);
int stream_get_volume(int channel);
void stream_set_pan(int channel, sound_pan pan);
sound_pan stream_get_pan(int channel);

/// A free channel gives null, 0 or nothing.
const char* stream_get_name(int channel);
void stream_set_name(int channel, std::string_view name);
int stream_get_sample_bits(int channel);
int stream_get_sample_rate(int channel);
int stream_get_buffer_length(int channel);
void* stream_get_buffer(int channel);

/// A low-pass filter: `r1` in series, then `r2` and `r3` (ohms) and a capacitor (picofarads; 0 for none) to ground.
void stream_set_rc_filter(int channel, int r1, int r2, int r3, int capacitance);

/// Runs a channel's filter over other samples. Answers the last of them.
int stream_apply_rc_filter(int channel, std::span<int16_t> samples, int sample_rate);
int stream_apply_rc_filter8(int channel, std::span<int8_t> samples, int sample_rate);
