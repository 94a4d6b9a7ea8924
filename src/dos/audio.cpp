#include "dos/audio.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "driver.h"
#include "host/clock.h"
#include "host/console.h"
#include "host/opl_ports.h"
#include "host/seal.h"
#include "host/window.h"
#include "osd.h"
#include "util/log.h"

namespace {

constexpr int ring_parts = 3;
constexpr int64_t millisecond = uclock_ticks_per_second / 1000;
/// A device that keeps a frame waiting for longer than this has stopped.
constexpr int64_t longest_wait = 250 * millisecond;

struct stream_pending_buffer {
    std::variant<std::span<const int8_t>, std::span<const int16_t>> samples;
    int frequency = 0;
    int volume = 0;
    sound_pan pan = sound_pan::centre;
};

struct audio_voice {
    seal_voice* handle = nullptr;
    seal_wave wave;
    bool streaming = false;
    size_t next_part = 0;
    std::optional<stream_pending_buffer> pending;
};

struct audio_state {
    std::array<audio_voice, osd_voice_count> voices;
    bool muted = false;
    bool device_stalled = false;
    bool opl_written = false;
} audio;

/// The rate at which the device was opened; the machine's is the one that was measured.
int audio_nominal_rate = 0;
int audio_master_level = seal_full_master_level;

bool sound_is_on() {
    return current_machine.sample_rate != 0 && audio.voices[0].handle;
}

/// Null when sound is off or there is no such voice.
audio_voice* voice_at(int number) {
    return sound_is_on() && number >= 0 && number < osd_voice_count ? &audio.voices[number] : nullptr;
}

int samples_per_frame() {
    return current_machine.sample_rate / current_machine.machine->frames_per_second;
}

/// Some callers count their volume up to 255, which is a quarter of full volume.
int volume_percent(int volume) {
    return volume > 100 ? static_cast<int>(int64_t{volume} * 25 / 255) : volume;
}

void set_volume(audio_voice& voice, int percent) {
    seal_set_voice_volume(voice.handle, std::clamp(percent, 0, 100) * seal_full_volume / 100);
}

/// The kit believes in the nominal rate, so the pitch is corrected for the device's error.
void set_frequency(audio_voice& voice, int frequency) {
    const int64_t corrected = int64_t{audio_nominal_rate} * frequency / current_machine.sample_rate;
    seal_set_voice_frequency(voice.handle, static_cast<int>(std::clamp<int64_t>(corrected, 0, INT32_MAX)));
}

/// Starts the voice on a silent wave.
void start_wave(audio_voice& voice, size_t length, bool looping, int frequency) {
    voice.wave.samples.assign(length, 0);
    voice.wave.looping = looping;
    voice.streaming = false;
    seal_prime_voice(voice.handle, voice.wave);
    set_frequency(voice, frequency);
    seal_start_voice(voice.handle);
}

template <typename Sample>
void audio_play_sample(int number, std::span<const Sample> samples, int frequency, int volume, bool loop) {
    if (audio_voice* voice = voice_at(number)) {
        start_wave(*voice, samples.size(), loop, frequency);
        seal_write_data(voice->wave, 0, samples);
        set_volume(*voice, volume_percent(volume));
    }
}

// ---- Streams ----

void submit(int number, const stream_pending_buffer& buffer, size_t length) {
    if (audio_voice* voice = voice_at(number); voice && length > 0)
        voice->pending = buffer;
}

/// False while the voice is playing the part that the buffer would overwrite.
bool audio_play_streamed(audio_voice& voice, const stream_pending_buffer& buffer, bool throttle) {
    const size_t length = std::visit([](auto samples) { return samples.size(); }, buffer.samples);
    if (!voice.streaming || voice.wave.samples.size() != ring_parts * length) {
        start_wave(voice, ring_parts * length, true, buffer.frequency);
        voice.streaming = true;
        voice.next_part = 0;
    } else if (throttle && seal_get_voice_position(voice.handle) / length == voice.next_part) {
        return false;
    }
    std::visit([&](auto samples) { seal_write_data(voice.wave, voice.next_part * length, samples); }, buffer.samples);
    voice.next_part = (voice.next_part + 1) % ring_parts;

    // A voice in the centre gives each side half its volume; one at a side is brought down to match.
    const int percent = volume_percent(buffer.volume);
    set_volume(voice, buffer.pan == sound_pan::centre ? percent : percent / 2);
    switch (buffer.pan) {
        case sound_pan::centre: seal_set_voice_panning(voice.handle, seal_pan_centre); break;
        case sound_pan::left: seal_set_voice_panning(voice.handle, seal_pan_left); break;
        case sound_pan::right: seal_set_voice_panning(voice.handle, seal_pan_right); break;
    }
    return true;
}

const audio_voice* first_pending() {
    const auto voice = std::ranges::find_if(audio.voices, [](const audio_voice& v) { return v.pending.has_value(); });
    return voice == audio.voices.end() ? nullptr : &*voice;
}

/// Sleeps until the voice should have left its part: a frame at most, which the device's lead holds and 50 ms more.
/// Each wake costs the sound server's client a round of its own, so it does not wake in between.
void sleep_for_part(const audio_voice& voice) {
    constexpr int64_t longest = 17 * millisecond;
    const size_t length = voice.wave.samples.size() / ring_parts;
    const auto samples_left = static_cast<int64_t>(length - seal_get_voice_position(voice.handle) % length);
    const int64_t ticks = samples_left * uclock_ticks_per_second / std::max(voice.pending->frequency, 1);
    uclock_sleep(std::clamp(ticks, millisecond / 4, longest));
}

void hand_over_pending(bool throttle) {
    for (audio_voice& voice : audio.voices) {
        if (voice.pending && audio_play_streamed(voice, *voice.pending, throttle))
            voice.pending.reset();
    }
}

/// At most a frame's worth, so that after a hold-up no voice runs past what has been written for it.
void mix_one_frame() {
    if (seal_update(samples_per_frame()) > 0)
        audio.device_stalled = false;
}

// ---- Start and stop ----

int ask_for_device() {
    constexpr std::string_view unsupported = "Sound Blaster AWE32";
    std::printf("\nSelect the audio device:\n");
    for (int number = 0; number < seal_device_count(); ++number) {
        if (const auto name = seal_device_caps(number); name && *name != unsupported)
            std::printf("  %2d. %s\n", number, std::string(*name).c_str());
    }
    std::printf("\n");
    const console_question_title asking("choose the audio device in the terminal");
    if (int choice = 0; seal_device_count() > 9)
        return std::scanf("%9d", &choice) == 1 ? choice : soundcard_ask;
    const std::optional<int> key = console_read_key();
    return key ? *key - '0' : soundcard_ask;
}

bool open_device() {
    const bool stereo = audio_options.stereo && current_machine.machine->sound_attributes & SOUND_STEREO;
    seal_device device = {audio_options.soundcard, stereo, current_machine.sample_rate};
    const std::optional<std::string_view> name = seal_device_caps(device.number);
    if (!name)
        std::printf("No such audio device: use -soundcard 0 (no sound) to %d\n", seal_device_count() - 1);
    if (!seal_open(device)) {
        std::printf("audio initialization failed\n");
        return false;
    }
    if (device.rate != current_machine.sample_rate)
        std::printf("A sample rate of %d Hz is not available, using %d Hz\n", current_machine.sample_rate, device.rate);
    log_error("Using %s at %d-bit %s %u Hz\n", std::string(name.value_or("")).c_str(), 16, stereo ? "stereo" : "mono",
              device.rate);
    current_machine.sample_rate = audio_nominal_rate = device.rate;
    return true;
}

bool create_voices() {
    if (!seal_open_voices(osd_voice_count)) {
        std::printf("voices initialization failed\n");
        return false;
    }
    for (int number = 0; number < osd_voice_count; ++number) {
        seal_voice* handle = audio.voices[number].handle = seal_create_voice();
        if (!handle) {
            std::printf("voice #%d creation failed\n", number);
            return false;
        }
        seal_set_voice_panning(handle, seal_pan_centre);
    }
    return true;
}

void close_device() {
    for (const audio_voice& voice : audio.voices) {
        if (voice.handle)
            seal_destroy_voice(voice.handle);
    }
    seal_close_voices();
    seal_close();
    audio = {};
}

void opl_fill(int first, int last, uint8_t value) {
    for (int number = first; number <= last; ++number) {
        opl_write_register(number);
        opl_write_data(value);
    }
}

/// Keeps the device fed for at least that long, and answers the time at which it was last full.
int64_t play_for(int64_t ticks) {
    const int64_t end = uclock() + ticks;
    for (;; uclock_sleep(millisecond)) {
        const int64_t now = uclock();
        while (seal_update(samples_per_frame()) == samples_per_frame()) {
        }
        if (now >= end)
            return now;
    }
}

/// Times a silent voice for a second. 0 when the device does not play.
int measure_rate() {
    audio_voice& voice = audio.voices[0];
    start_wave(voice, 3 * audio_nominal_rate, false, audio_nominal_rate);
    set_volume(voice, 0);
    const int64_t start = play_for(uclock_ticks_per_second / 10);
    const auto first = static_cast<int64_t>(seal_get_voice_position(voice.handle));
    const int64_t duration = play_for(uclock_ticks_per_second) - start;
    const int64_t played = static_cast<int64_t>(seal_get_voice_position(voice.handle)) - first;
    start_wave(voice, 0, false, 0);

    // No crystal is that far out: the host was busy, and the whole game would run at the wrong speed for it.
    const int64_t rate = (played * uclock_ticks_per_second + duration / 2) / duration;
    const bool disturbed = rate != 0 && std::abs(rate - audio_nominal_rate) > audio_nominal_rate / 100;
    return disturbed ? audio_nominal_rate : static_cast<int>(rate);
}

}  // namespace

bool seal_start() {
    audio = {};
    return seal_initialize();
}

bool audio_start() {
    if (audio_options.soundcard == soundcard_ask)
        audio_options.soundcard = ask_for_device();
    if (audio_options.soundcard == soundcard_none) {
        current_machine.sample_rate = 0;
        return true;
    }
    if (!open_device() || !create_voices()) {
        close_device();
        return false;
    }

    log_error("set sample rate: %d\n", current_machine.sample_rate);
    current_machine.sample_rate = measure_rate();
    log_error("actual sample rate: %d\n", current_machine.sample_rate);
    if (current_machine.sample_rate == 0) {
        std::printf("The audio device does not play: going on without sound\n");
        close_device();
    }
    osd_master_volume_set(audio_options.attenuation);
    return true;
}

void audio_stop() {
    if (audio.opl_written) {
        opl_fill(0x40, 0x55, 63);   // the lowest level
        opl_fill(0x60, 0x95, 255);  // the fastest envelopes
    }
    close_device();
}

bool audio_update(bool throttle) {
    if (!sound_is_on())
        return false;
    profiler_mark(activity::sound);
    mix_one_frame();
    profiler_mark(activity::end);

    const profiler_scope profile(activity::idle);
    const bool has_streams = first_pending() != nullptr;
    hand_over_pending(throttle);
    for (const int64_t start = uclock(); first_pending() && !audio.device_stalled && !osd_quit_requested();) {
        sleep_for_part(*first_pending());
        audio.device_stalled = uclock() - start > longest_wait;
        mix_one_frame();
        hand_over_pending(throttle);
    }
    for (audio_voice& voice : audio.voices)
        voice.pending.reset();
    return has_streams && !audio.device_stalled;
}

void opl_write_register(uint8_t number) {
    if (sound_is_on())
        opl_port_write(opl_port::index, number);
}

void opl_write_data(uint8_t value) {
    if (sound_is_on()) {
        opl_port_write(opl_port::data, value);
        audio.opl_written = true;
    }
}

// ---- The services of osd.h ----

void osd_stream_submit8(int voice, std::span<const int8_t> samples, int rate, int volume, sound_pan pan) {
    submit(voice, {samples, rate, volume, pan}, samples.size());
}

void osd_stream_submit16(int voice, std::span<const int16_t> samples, int rate, int volume, sound_pan pan) {
    submit(voice, {samples, rate, volume, pan}, samples.size());
}

void osd_play_sample8(int voice, std::span<const int8_t> samples, int rate, int volume, bool loop) {
    audio_play_sample(voice, samples, rate, volume, loop);
}

void osd_play_sample16(int voice, std::span<const int16_t> samples, int rate, int volume, bool loop) {
    audio_play_sample(voice, samples, rate, volume, loop);
}

void osd_voice_stop(int voice) {
    if (audio_voice* target = voice_at(voice)) {
        seal_stop_voice(target->handle);
        target->streaming = false;  // a stream must not wait for a voice that stands still
    }
}

void osd_voice_restart(int voice) {
    if (const audio_voice* target = voice_at(voice))
        seal_start_voice(target->handle);
}

void osd_voice_adjust(int voice, int rate, int volume) {
    audio_voice* target = voice_at(voice);
    if (target && rate != -1)
        set_frequency(*target, rate);
    if (target && volume != -1)
        set_volume(*target, volume_percent(volume));
}

bool osd_voice_stopped(int voice) {
    const audio_voice* target = voice_at(voice);
    return !target || seal_voice_stopped(target->handle);
}

void osd_master_volume_set(int attenuation) {
    constexpr double one_decibel = 1.122018454;
    float level = seal_full_master_level;
    for (int decibels = attenuation; decibels < 0 && level >= 1; ++decibels)
        level = static_cast<float>(level / one_decibel);
    audio_options.attenuation = attenuation;
    audio_master_level = static_cast<int>(level);
    osd_sound_enable(!audio.muted);  // the slider also works in the pause
}

int osd_master_volume_get() {
    return audio_options.attenuation;
}

void osd_sound_enable(bool enable) {
    audio.muted = !enable;
    seal_set_mixer_value(enable ? audio_master_level : 0);
}
