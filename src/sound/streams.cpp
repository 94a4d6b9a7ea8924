/*
 * Keeps one frame of samples for each output channel and has callbacks fill it. Channels made
 * together form a group, whose first member holds the callback and the position for all.
 * stream_update renders part of a frame early, so that a change of sound falls at the right
 * sample; streams_update renders the rest, filters each channel and passes it to the platform
 * layer.
 */
#include "sound/streams.h"

#include <array>
#include <cmath>
#include <vector>

#include "sound/sound.h"

namespace {

constexpr size_t max_name_length = 39;

struct rc_filter {
    double ohms = 0;
    int picofarads = 0;
    // Carried from frame to frame, so that the filter does not jump at a buffer's start.
    int memory = 0;  // the last sample that it gave
};

struct stream_channel {
    bool in_use = false;
    std::string name;
    std::vector<int16_t> buffer;  // an 8-bit stream uses the first half
    int sample_rate = 0;
    int bits = 0;
    int volume = 100;
    sound_pan pan = sound_pan::centre;
    rc_filter filter;

    // Of the first channel of a group.
    int joined = 0;
    // Samples of this frame that are already rendered.
    int position = 0;
    int param = 0;
    stream_callback callback = nullptr;

    int length() const { return static_cast<int>(buffer.size()); }
    std::span<int8_t> buffer8() { return {reinterpret_cast<int8_t*>(buffer.data()), buffer.size()}; }
};

std::array<stream_channel, osd_voice_count> channels;

/// A number that is no channel gets a free one that nobody hears.
stream_channel& at(int channel) {
    // Settings for a bad number land here. It has no group, buffer or name, so updates ignore it.
    static stream_channel nowhere;
    return channel >= 0 && channel < osd_voice_count ? channels[channel] : nowhere;
}

// Fills the group's next `count` samples. The caller must keep position plus count within the
// buffer length, as nothing is checked here.
void render(int first, int count) {
    stream_channel& group = channels[first];
    std::array<void*, osd_voice_count> buffers{};
    for (int member = 0; member < group.joined; ++member)
        buffers[member] = channels[first + member].buffer8().data() + group.position * group.bits / 8;
    group.callback(group.param, std::span(buffers).first(group.joined), count);
    group.position += count;
}

template <typename Sample>
int apply_filter(rc_filter& filter, std::span<Sample> samples, int sample_rate) {
    const double time_constant = filter.ohms * static_cast<float>(filter.picofarads * 1e-12);
    if (time_constant > 0 && sample_rate > 0) {
        // The share of the old value that remains after one sample, in 65536ths. With 10000 ohms,
        // 10000 pF and 10000 Hz it is 24109, so a jump from 0 to 1000 first gives 633.
        const auto weight = static_cast<int64_t>(65536 * std::exp(-1 / time_constant / sample_rate));
        for (Sample& sample : samples) {
            filter.memory = static_cast<int>(sample + (filter.memory - sample) * weight / 65536);
            sample = static_cast<Sample>(filter.memory);
        }
    }
    // The last sample, filtered or not; with no samples, the last filtered value.
    return samples.empty() ? filter.memory : samples.back();
}

void hand_over(int number) {
    stream_channel& channel = channels[number];
    if (channel.bits == 16) {
        // Filters in place, so each frame must pass through here once.
        stream_apply_rc_filter(number, channel.buffer, channel.sample_rate);
        osd_stream_submit16(number, channel.buffer, channel.sample_rate, channel.volume, channel.pan);
    } else {
        stream_apply_rc_filter8(number, channel.buffer8(), channel.sample_rate);
        osd_stream_submit8(number, channel.buffer8(), channel.sample_rate, channel.volume, channel.pan);
    }
}

}  // namespace

void streams_start() {
    channels = {};
}

void streams_stop() {
    channels = {};
}

void streams_update() {
    if (current_machine.sample_rate == 0)
        return;
    for (int number = 0; number < osd_voice_count; ++number) {
        stream_channel& group = channels[number];
        // Renders what stream_update has left of the frame. Every group is complete before the
        // first channel is handed over.
        if (group.joined > 0 && group.position < group.length())
            render(number, group.length() - group.position);
        group.position = 0;
    }
    for (int number = 0; number < osd_voice_count; ++number) {
        if (channels[number].in_use)
            hand_over(number);
    }
}

std::optional<int> stream_init_multi(std::span<const std::string> names, int sample_rate, int bits, int param,
                                     stream_callback callback) {
    const int count = static_cast<int>(names.size());
    // The rate is tested before reserving, so a refusal uses up no channels. An empty list of
    // names fails in the reservation.
    const std::optional<int> first = sample_rate >= 0 ? sound_channels_reserve(count) : std::nullopt;
    if (!first)
        return std::nullopt;

    const int frames_per_second = current_machine.machine->frames_per_second;
    for (int member = 0; member < count; ++member) {
        // Clears any volume, pan or filter that was set before the channel was in use.
        stream_channel& channel = channels[*first + member] = {};
        channel.in_use = true;
        // A buffer is a whole number of samples, and the rate is then derived from it: 22050 at 60
        // frames gives 367 samples and a rate of 22020.
        channel.buffer.resize(sample_rate / frames_per_second);
        channel.sample_rate = channel.length() * frames_per_second;
        channel.bits = bits == 16 ? 16 : 8;
        stream_set_name(*first + member, names[member]);
    }
    channels[*first].joined = count;
    channels[*first].param = param;
    channels[*first].callback = callback;
    return first;
}

std::optional<int> stream_init(std::string_view name, int sample_rate, int bits, int param, stream_callback callback) {
    return stream_init_multi(std::array{std::string(name)}, sample_rate, bits, param, callback);
}

// Brings a group up to the present moment. `channel` must be the first of its group; another
// member is ignored.
void stream_update(int channel, int min_interval) {
    const stream_channel& group = at(channel);
    // A rate below the frame rate leaves an empty buffer and a rate of 0, which must not reach the
    // division.
    if (group.joined == 0 || group.sample_rate == 0)
        return;
    const int due = sound_scale_buffer_pos(group.length()) - group.position;
    // The interval is in microseconds: at 22020 Hz a sample counts as 45, so 10 due samples make
    // 450.
    if (due > 0 && due * (1'000'000 / group.sample_rate) > min_interval) {
        const profiler_scope profile(activity::sound);
        render(channel, due);
    }
}

void stream_set_volume(int channel, int volume) {
    // Values above 100 are taken on another scale, where 255 becomes 25.
    at(channel).volume = volume > 100 ? volume * 25 / 255 : volume;
}

void stream_set_name(int channel, std::string_view name) {
    if (at(channel).in_use)
        at(channel).name = name.substr(0, max_name_length);
}

void stream_set_rc_filter(int channel, int r1, int r2, int r3, int capacitance) {
    const double shunt = static_cast<double>(r2) + r3;
    // r1 in parallel with r2 and r3 in series: 1000, 500 and 500 give 500 ohms. A result of 0
    // turns the filter off, as does a capacitance of 0.
    at(channel).filter.ohms = r1 + shunt > 0 ? r1 * shunt / (r1 + shunt) : 0;
    at(channel).filter.picofarads = capacitance;
}

// The samples may lie in any buffer, but the filter's settings and memory are the channel's, so
// successive calls continue one signal.
int stream_apply_rc_filter(int channel, std::span<int16_t> samples, int sample_rate) {
    return apply_filter(at(channel).filter, samples, sample_rate);
}

int stream_apply_rc_filter8(int channel, std::span<int8_t> samples, int sample_rate) {
    return apply_filter(at(channel).filter, samples, sample_rate);
}

// clang-format off
int stream_get_volume(int channel)              { return at(channel).volume; }
void stream_set_pan(int channel, sound_pan pan) { at(channel).pan = pan; }
sound_pan stream_get_pan(int channel)           { return at(channel).pan; }
// The pointer holds until the channel is renamed or cleared.
const char* stream_get_name(int channel)        { return at(channel).in_use ? at(channel).name.c_str() : nullptr; }
int stream_get_sample_bits(int channel)         { return at(channel).bits; }
int stream_get_sample_rate(int channel)         { return at(channel).sample_rate; }
// Counted in samples, for 8 bits as for 16.
int stream_get_buffer_length(int channel)       { return at(channel).length(); }
void* stream_get_buffer(int channel)            { return at(channel).buffer.data(); }
// clang-format on
