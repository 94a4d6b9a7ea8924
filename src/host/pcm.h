// The host's default sound output: a queue of 16-bit samples that is played at a steady rate. Counts are in
// frames, each one sample for every channel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct pcm_grant {
    int rate = 0;
    int lead = 0;  ///< how many frames must be queued for the sound not to break up; playing starts with so many
};

/// Nothing when there is no such output.
std::optional<pcm_grant> pcm_open(int rate, int channels);
void pcm_close();

/// Frames that are written and not yet played. It falls in the device's own steps, and is 0 for a device that
/// has run dry, has gone away or swallows whatever it gets.
int pcm_queued();

/// How often since it was opened the device has run dry, or has come within a few milliseconds of it: each time the
/// program was held up for about as long as the queue lasts.
int pcm_shortfalls();

/// Never waits: what does not fit is dropped.
void pcm_write(std::span<const int16_t> samples);
