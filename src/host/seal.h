// The audio kit: voices that play waves at any frequency, mixed into the host's sound output (pcm.h).
//
// Nothing happens in the background. `seal_update` mixes as much as the device has played since the last call, so
// a voice's position runs a fixed, short time ahead of what is heard and can serve as a clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// ---- Devices ----

/// The output always has 16 bits. Opening puts the rate that was granted, 8,000 to 96,000 Hz, into the record.
struct seal_device {
    int number = 0;
    bool stereo = false;
    int rate = 0;
};

/// Leaves the kit on device 0, which takes every call and plays nothing.
[[nodiscard]] bool seal_initialize();

int seal_device_count();
/// The product name; nothing for a number that is no device.
std::optional<std::string_view> seal_device_caps(int number);

[[nodiscard]] bool seal_open(seal_device& device);
void seal_close();

/// Mixes what the device has room for, but no more than `max_frames`, and answers how much. Never waits.
int seal_update(int max_frames);

inline constexpr int seal_full_master_level = 256;
void seal_set_mixer_value(int master_level);

// ---- Waves ----

struct seal_wave {
    std::vector<int16_t> samples;
    bool looping = false;  ///< over the whole of it
};

/// `offset` counts samples; what reaches beyond the wave is left out. A playing wave may be written.
void seal_write_data(seal_wave& wave, size_t offset, std::span<const int16_t> samples);
void seal_write_data(seal_wave& wave, size_t offset, std::span<const int8_t> samples);

// ---- Voices ----

inline constexpr int seal_full_volume = 64;
inline constexpr int seal_pan_left = 0;
inline constexpr int seal_pan_centre = 128;
inline constexpr int seal_pan_right = 255;

/// A handle is good until the voices are closed.
struct seal_voice;

[[nodiscard]] bool seal_open_voices(int count);
void seal_close_voices();

/// Null when all are taken.
seal_voice* seal_create_voice();
void seal_destroy_voice(seal_voice* voice);

/// Stops the voice at the beginning of a wave, which must outlive its playing.
void seal_prime_voice(seal_voice* voice, const seal_wave& wave);
void seal_start_voice(seal_voice* voice);
void seal_stop_voice(seal_voice* voice);

void seal_set_voice_frequency(seal_voice* voice, int samples_per_second);
void seal_set_voice_volume(seal_voice* voice, int volume);
/// The two sides share the volume: in the centre each has half.
void seal_set_voice_panning(seal_voice* voice, int panning);

/// In samples of its wave.
size_t seal_get_voice_position(const seal_voice* voice);
bool seal_voice_stopped(const seal_voice* voice);
