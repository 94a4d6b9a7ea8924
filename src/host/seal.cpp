#include "host/seal.h"

#include <algorithm>
#include <array>

#include "host/clock.h"
#include "host/pcm.h"

struct seal_voice {
    bool in_use = false;
    bool playing = false;
    const seal_wave* wave = nullptr;
    uint64_t position = 0;  // 32.32 samples
    int frequency = 0;
    int volume = 0;
    int panning = seal_pan_centre;
};

namespace {

constexpr std::string_view device_names[] = {"Silence", "Default sound output"};
constexpr int silent_device = 0;

constexpr int min_rate = 8'000;
constexpr int max_rate = 96'000;
constexpr int max_voices = 32;

// ---- The device's pace ----

/// The length of the device's queue as if it drained evenly. A device takes its samples in gulps of up to some
/// 20 ms, too coarse to time a frame by, so the host's clock drains the estimate and the device corrects it slowly.
/// Where the device tells nothing, the clock is left to do it alone.
///
/// The queue is kept at a lead. When the device runs dry, or nearly, while something is heard, the host has just held
/// the program up for about that long, and will again: the lead grows, but never to more than twice the device's
/// own, so that a key is still heard soon after it is pressed. Over a minute without a shortfall it shrinks back.
class queue_estimate {
public:
    queue_estimate() = default;
    explicit queue_estimate(pcm_grant device)
        : grant(device), lead(device.lead), length(device.lead), last_look(uclock()), shortfalls(pcm_shortfalls()) {}

    /// How many frames would bring the queue back to its full lead.
    int room(bool heard) {
        constexpr double longest_memory = 1.0;  // seconds
        const int queued = pcm_queued();
        const int64_t now = uclock();
        const double passed = static_cast<double>(now - last_look) / uclock_ticks_per_second;
        last_look = now;
        memory = std::min(memory + passed, longest_memory);
        follow_shortfalls(heard, passed);

        length -= passed * grant.rate;
        if (queued > 0) {
            const double tolerance = grant.lead / 2.0;
            length += (queued - length) * (passed < memory ? passed / memory : 1);
            length = std::clamp(length, queued - tolerance, queued + tolerance);
        }
        length = std::max(length, 0.0);
        return std::max(static_cast<int>(lead - length), 0);
    }

    void add(int frames) { length += frames; }

private:
    void follow_shortfalls(bool heard, double passed) {
        constexpr double growth = 0.5;            // of the device's lead, at each shortfall
        constexpr double longest = 2.0;           // times the device's lead
        constexpr double shrinking_seconds = 60;  // for each of the device's lead that was added
        if (const int now = pcm_shortfalls(); now != shortfalls) {
            shortfalls = now;
            if (heard)
                lead = std::min(lead + growth * grant.lead, longest * grant.lead);
        } else {
            lead = std::max(lead - passed * grant.lead / shrinking_seconds, static_cast<double>(grant.lead));
        }
    }

    pcm_grant grant;
    double lead = 0;  // in frames
    double length = 0;
    int64_t last_look = 0;
    double memory = 0;  // the time over which the device's reports are averaged
    int shortfalls = 0;
};

struct audio_kit {
    bool is_open = false;
    int rate = 0;
    int channels = 0;
    queue_estimate queue;
    bool heard = false;  // once a sample that is not silence was written
    int master_level = seal_full_master_level;
    std::vector<seal_voice> voices;
    std::vector<int16_t> unsent;  // mixed, and held back to go with the next write
} kit;

/// A sound server can take a good while to begin; time counts from when it has.
void wait_for_first_sound(int lead) {
    constexpr int64_t patience = 3 * uclock_ticks_per_second;
    pcm_write(std::vector<int16_t>(lead * kit.channels));
    for (const int64_t start = uclock(); pcm_queued() >= lead && uclock() - start < patience;)
        uclock_sleep(uclock_ticks_per_second / 1000);
}

// ---- Mixing ----

/// A frame's samples at up to 60 kHz in one write: every write wakes the sound server's client.
constexpr int block_frames = 1024;

/// Scaled by a volume and a side's share. Left unset, so that a block clears only the frames that it mixes.
struct frame_sum {
    int64_t left;
    int64_t right;
};

/// Between two samples of the wave the voice follows a straight line.
void mix_voice(seal_voice& voice, std::span<frame_sum> sums) {
    const std::vector<int16_t>& samples = voice.wave->samples;
    const uint64_t end = uint64_t{samples.size()} << 32;
    const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / kit.rate;
    const int right_share = voice.panning == seal_pan_right ? 256 : voice.panning;
    const int64_t left_gain = voice.volume * (256 - right_share);
    const int64_t right_gain = voice.volume * right_share;
    const int after_last = samples[voice.wave->looping ? 0 : samples.size() - 1];

    for (frame_sum& sum : sums) {
        const size_t index = voice.position >> 32;
        const int64_t rise = (index + 1 < samples.size() ? samples[index + 1] : after_last) - samples[index];
        const int64_t sample = samples[index] + (rise * static_cast<uint32_t>(voice.position) >> 32);
        sum.left += sample * left_gain;
        sum.right += sample * right_gain;

        voice.position += step;
        if (voice.position >= end) {
            voice.playing = voice.wave->looping;
            voice.position = voice.playing ? voice.position % end : 0;
            if (!voice.playing)
                return;
        }
    }
}

int16_t to_output(int64_t sum) {
    constexpr int64_t full_scale = seal_full_volume * 256 * seal_full_master_level;
    return static_cast<int16_t>(std::clamp<int64_t>(sum * kit.master_level / full_scale, INT16_MIN, INT16_MAX));
}

void mix_block(int frames) {
    std::array<frame_sum, block_frames> block;
    const std::span<frame_sum> sums = std::span(block).first(frames);
    std::ranges::fill(sums, frame_sum{0, 0});
    for (seal_voice& voice : kit.voices) {
        if (voice.playing)
            mix_voice(voice, sums);
    }

    std::array<int16_t, 2 * block_frames> output;
    size_t count = 0;
    for (const frame_sum& sum : sums) {
        if (kit.channels == 1) {
            output[count++] = to_output((sum.left + sum.right) / 2);
        } else {
            output[count++] = to_output(sum.left);
            output[count++] = to_output(sum.right);
        }
    }
    const std::span<const int16_t> mixed = std::span(output).first(count);
    kit.heard = kit.heard || std::ranges::any_of(mixed, [](int16_t sample) { return sample != 0; });
    kit.unsent.insert(kit.unsent.end(), mixed.begin(), mixed.end());
}

template <typename Sample>
void write_widened(seal_wave& wave, size_t offset, std::span<const Sample> samples) {
    constexpr int scale = sizeof(Sample) == 1 ? 256 : 1;
    for (size_t i = 0; i < samples.size() && offset + i < wave.samples.size(); ++i)
        wave.samples[offset + i] = static_cast<int16_t>(samples[i] * scale);
}

}  // namespace

// ---- Devices ----

bool seal_initialize() {
    seal_close();
    kit = {};
    return true;
}

int seal_device_count() {
    return std::size(device_names);
}

std::optional<std::string_view> seal_device_caps(int number) {
    if (number < 0 || number >= seal_device_count())
        return std::nullopt;
    return device_names[number];
}

bool seal_open(seal_device& device) {
    if (kit.is_open || !seal_device_caps(device.number))
        return false;
    device.rate = std::clamp(device.rate, min_rate, max_rate);
    if (device.number == silent_device)
        return true;

    kit.channels = device.stereo ? 2 : 1;
    const std::optional<pcm_grant> grant = pcm_open(device.rate, kit.channels);
    if (!grant)
        return false;
    kit.is_open = true;
    kit.rate = device.rate = grant->rate;
    wait_for_first_sound(grant->lead);
    kit.queue = queue_estimate(*grant);
    return true;
}

void seal_close() {
    if (kit.is_open)
        pcm_close();
    kit.is_open = false;
    kit.unsent.clear();
}

int seal_update(int max_frames) {
    if (!kit.is_open)
        return 0;
    const int frames = std::min(kit.queue.room(kit.heard), max_frames);
    // What waits for the next write, and what this call adds to it: room for both once, not in the middle of play.
    kit.unsent.reserve(static_cast<size_t>(max_frames / 4 + max_frames) * kit.channels);
    for (int done = 0; done < frames; done += block_frames)
        mix_block(std::min(frames - done, block_frames));
    kit.queue.add(frames);

    // A frame is often mixed in two goes, the second a moment after the first and small, and every write wakes a
    // sound server's client: less than a quarter of what is asked for waits to go with the next.
    if (kit.unsent.size() >= static_cast<size_t>(max_frames / 4 * kit.channels)) {
        pcm_write(kit.unsent);
        kit.unsent.clear();
    }
    return frames;
}

void seal_set_mixer_value(int master_level) {
    kit.master_level = std::clamp(master_level, 0, seal_full_master_level);
}

// ---- Waves ----

void seal_write_data(seal_wave& wave, size_t offset, std::span<const int16_t> samples) {
    write_widened(wave, offset, samples);
}

void seal_write_data(seal_wave& wave, size_t offset, std::span<const int8_t> samples) {
    write_widened(wave, offset, samples);
}

// ---- Voices ----

bool seal_open_voices(int count) {
    if (count < 1 || count > max_voices || !kit.voices.empty())
        return false;
    kit.voices.resize(count);
    return true;
}

void seal_close_voices() {
    kit.voices.clear();
}

seal_voice* seal_create_voice() {
    const auto voice = std::ranges::find(kit.voices, false, &seal_voice::in_use);
    if (voice == kit.voices.end())
        return nullptr;
    voice->in_use = true;
    return &*voice;
}

void seal_destroy_voice(seal_voice* voice) {
    *voice = {};
}

void seal_prime_voice(seal_voice* voice, const seal_wave& wave) {
    voice->playing = false;
    voice->wave = &wave;
    voice->position = 0;
}

void seal_start_voice(seal_voice* voice) {
    voice->playing = voice->wave && seal_get_voice_position(voice) < voice->wave->samples.size();
}

void seal_stop_voice(seal_voice* voice) {
    voice->playing = false;
}

void seal_set_voice_frequency(seal_voice* voice, int samples_per_second) {
    voice->frequency = std::max(samples_per_second, 0);
}

void seal_set_voice_volume(seal_voice* voice, int volume) {
    voice->volume = std::clamp(volume, 0, seal_full_volume);
}

void seal_set_voice_panning(seal_voice* voice, int panning) {
    voice->panning = std::clamp(panning, seal_pan_left, seal_pan_right);
}

size_t seal_get_voice_position(const seal_voice* voice) {
    return voice->position >> 32;
}

bool seal_voice_stopped(const seal_voice* voice) {
    return !voice->playing;
}
