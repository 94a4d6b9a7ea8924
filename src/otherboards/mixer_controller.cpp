/*
 * Looks up a sound stream by the start of its name, renames it as the first channel of a mixer and
 * creates a second stream that repeats its samples. Level writes set the volume and pan of a
 * channel, gain writes scale that volume, and both send the same product to the stream. A
 * controller's number is its place in one shared list, where the copy callback finds its source as
 * well.
 */
#include "otherboards/mixer_controller.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sound/streams.h"
#include "util/log.h"
#include "util/text.h"

namespace {

constexpr int full_gain = 255;

struct mixer_channel {
    int stream = 0;
    int volume = 0;
    int gain = full_gain;

    // Multiplies before dividing, as gain / full_gain alone would be 0 for any gain below 255. A
    // volume of 200 with a gain of 128 gives 25600 / 255 = 100.
    void apply() const { stream_set_volume(stream, volume * gain / full_gain); }
};

std::vector<std::array<mixer_channel, 2>> mixers;

// A negative number turns into a huge size_t and so fails the range test.
mixer_channel* find_channel(size_t controller, size_t channel) {
    return controller < mixers.size() && channel < 2 ? &mixers[controller][channel] : nullptr;
}

std::optional<int> find_stream(std::string_view prefix) {
    for (int stream = 0; stream < osd_voice_count; ++stream) {
        if (const char* name = stream_get_name(stream); name && std::string_view(name).starts_with(prefix))
            return stream;
    }
    return std::nullopt;
}

/// Both streams have the same rate and width, and so buffers of the same size.
void mixer_controller_copy(int controller, std::span<void* const> buffers, int count) {
    const int source = mixers[controller][0].stream;
    std::memcpy(buffers[0], stream_get_buffer(source), count * stream_get_sample_bits(source) / 8);
}

bool add_controller(const mixer_controller_interface& config) {
    const int number = static_cast<int>(mixers.size());
    const std::string name(config.source);
    const std::optional<int> source = find_stream(name);
    if (!source) {
        log_error("taito controller source stream'%s' was not found", name.c_str());
        return false;
    }
    log_error("taito controller %d source =%d\n", number, *source);
    // Once renamed, the stream stops matching the chip's own prefix, so a later controller with
    // the same prefix gets the next match.
    stream_set_name(*source, format_text("Mixer #%d Ch1(%s)", number, name.c_str()));

    const std::optional<int> copy =
        stream_init(format_text("Mixer #%d Ch2(%s)", number, name.c_str()), stream_get_sample_rate(*source),
                    stream_get_sample_bits(*source), number, mixer_controller_copy);
    if (!copy)
        return false;
    // The entry must be in the list before the levels are set, because they are looked up there by
    // number.
    mixers.push_back({mixer_channel{*source}, mixer_channel{*copy}});
    mixer_controller_set_level(number, 0, config.levels[0]);
    mixer_controller_set_level(number, 1, config.levels[1]);
    return true;
}

}  // namespace

bool taito_controller_start(std::span<const mixer_controller_interface> controllers) {
    log_error("taito controller start");
    mixers.clear();
    if (controllers.size() > max_mixer_controllers)
        return false;
    for (const mixer_controller_interface& config : controllers) {
        if (!add_controller(config))
            return false;
    }
    return true;
}

void mixer_controller_set_level(int controller, int channel, int level) {
    if (mixer_channel* output = find_channel(controller, channel)) {
        output->volume = level & 0xFF;
        output->apply();
        stream_set_pan(output->stream, static_cast<sound_pan>(level >> 8 & 0xFF));
    }
}

void mixer_controller_set_gain(int controller, int channel, uint8_t gain) {
    if (mixer_channel* output = find_channel(controller, channel)) {
        output->gain = gain;
        output->apply();
    }
}
