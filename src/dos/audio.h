// The sound services of osd.h, on the audio kit.
//
// A stream is a looping voice of three parts, each one frame long: the kit plays one part while the next frame
// goes into another. Waiting for a part to become free is what paces the game when there is sound.
#pragma once

#include <cstdint>

inline constexpr int soundcard_ask = -1;
inline constexpr int soundcard_none = 0;

struct audio_settings {
    int soundcard = soundcard_ask;
    bool stereo = true;
    int attenuation = 0;  ///< decibels, 0 or negative
};

inline audio_settings audio_options;

/// Comes before anything else here.
[[nodiscard]] bool seal_start();

/// Opens the device at the machine's sample rate, then replaces that by the rate at which the device really
/// plays, which takes a second to measure. With sound off the rate is 0 and the start succeeds.
[[nodiscard]] bool audio_start();
void audio_stop();

/// Hands the frame's stream buffers to their voices; with `throttle` it waits until they can take them.
/// False when the sound did not pace this frame, so that the timer must.
bool audio_update(bool throttle);

/// The port pair of an OPL FM chip on the sound card, which `audio_stop` silences once it has been written.
void opl_write_register(uint8_t number);
void opl_write_data(uint8_t value);
