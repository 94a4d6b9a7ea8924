// The sound output on ALSA's default device, for a host with no sound server of its own.

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/pcm_output.h"
#include "util/log.h"
#include "util/text.h"

namespace {

constexpr unsigned period_microseconds = 15'000;
constexpr unsigned buffer_microseconds = 200'000;

/// The library would print these on the console. They quote its configuration, which the user writes.
void log_alsa_error(const char* /*file*/, int /*line*/, const char* function, int /*error*/, const char* format, ...) {
    if (!error_log)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string message = format_text_list(format, arguments);
    va_end(arguments);
    log_error("ALSA: %s: %s\n", function, escaped(message).c_str());
}

/// ALSA's own configuration file without the hooks at its top, which load what the host and the user add to it: the
/// sound server's plugin, and a hook that asks the server whether it runs before the device is even named. The
/// cards' own files are still loaded as a device is looked up. Null when it cannot be read.
snd_config_t* own_configuration() {
    snd_config_t* top = nullptr;
    snd_input_t* input = nullptr;
    if (snd_config_top(&top) < 0)
        return nullptr;
    const std::string path = std::string(snd_config_topdir()) + "/alsa.conf";
    const bool loaded = snd_input_stdio_open(&input, path.c_str(), "r") >= 0 && snd_config_load(top, input) >= 0;
    if (input)
        snd_input_close(input);
    snd_config_t* hooks = nullptr;
    if (loaded && snd_config_search(top, "@hooks", &hooks) >= 0)
        snd_config_delete(hooks);
    if (!loaded) {
        snd_config_delete(top);
        return nullptr;
    }
    return top;
}

class alsa_output final : public pcm_output {
public:
    ~alsa_output() override {
        if (handle)
            snd_pcm_close(handle);
    }

    bool open(unsigned asked_rate, int asked_channels, alsa_configuration configuration) {
        rate = asked_rate;
        channels = asked_channels;
        snd_lib_error_set_handler(log_alsa_error);
        if (configuration == alsa_configuration::host)
            return succeeds(snd_pcm_open(&handle, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK)) &&
                   set_format();

        device = "the card's own default device";
        snd_config_t* own = own_configuration();
        if (!own)
            return succeeds(-ENOENT);
        const int opened = snd_pcm_open_lconf(&handle, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK, own);
        snd_config_delete(own);
        return succeeds(opened) && set_format();
    }

    bool start_at(long frames) override {
        snd_pcm_sw_params_t* params = nullptr;
        snd_pcm_sw_params_alloca(&params);
        return succeeds(snd_pcm_sw_params_current(handle, params)) &&
               succeeds(snd_pcm_sw_params_set_start_threshold(handle, params, frames)) &&
               succeeds(snd_pcm_sw_params(handle, params)) && succeeds(snd_pcm_prepare(handle));
    }

    std::optional<long> queued() override {
        if (!handle)
            return std::nullopt;
        const snd_pcm_sframes_t room = snd_pcm_avail(handle);
        if (room < 0) {
            recover(room);
            return std::nullopt;
        }
        return std::max(capacity - room, 0L);
    }

    std::optional<long> delay() override {
        snd_pcm_sframes_t frames = 0;
        if (!handle || snd_pcm_delay(handle, &frames) < 0)
            return std::nullopt;
        return frames;
    }

    bool running() override { return handle && snd_pcm_state(handle) == SND_PCM_STATE_RUNNING; }

    std::optional<long> write(std::span<const int16_t> samples) override {
        if (!handle)
            return std::nullopt;
        const auto frames = static_cast<snd_pcm_sframes_t>(samples.size() / channels);
        const snd_pcm_sframes_t result = snd_pcm_writei(handle, samples.data(), frames);
        if (result == -EAGAIN)
            return 0;
        if (result < 0) {
            recover(result);
            return std::nullopt;
        }
        return result;
    }

    bool usable() const override { return handle != nullptr; }

private:
    /// Keeps the first failure's reason.
    bool succeeds(long result) {
        if (result < 0 && failure.empty())
            failure = format_text("ALSA: %s: %s", device, snd_strerror(static_cast<int>(result)));
        return result >= 0;
    }

    bool set_format() {
        snd_pcm_hw_params_t* params = nullptr;
        snd_pcm_hw_params_alloca(&params);
        unsigned period_time = period_microseconds;
        unsigned buffer_time = buffer_microseconds;
        snd_pcm_uframes_t buffer_frames = 0, period_frames = 0;
        const bool set = succeeds(snd_pcm_hw_params_any(handle, params)) &&
                         succeeds(snd_pcm_hw_params_set_access(handle, params, SND_PCM_ACCESS_RW_INTERLEAVED)) &&
                         succeeds(snd_pcm_hw_params_set_format(handle, params, SND_PCM_FORMAT_S16)) &&
                         succeeds(snd_pcm_hw_params_set_channels(handle, params, channels)) &&
                         succeeds(snd_pcm_hw_params_set_rate_near(handle, params, &rate, nullptr)) &&
                         succeeds(snd_pcm_hw_params_set_period_time_near(handle, params, &period_time, nullptr)) &&
                         succeeds(snd_pcm_hw_params_set_buffer_time_near(handle, params, &buffer_time, nullptr)) &&
                         succeeds(snd_pcm_hw_params(handle, params)) &&
                         succeeds(snd_pcm_get_params(handle, &buffer_frames, &period_frames));
        capacity = static_cast<long>(buffer_frames);
        period = static_cast<long>(period_frames);
        return set;
    }

    /// Empties the queue after an underrun or a suspend. A device that cannot go on is let go.
    void recover(long error) {
        if (error == -EPIPE)
            note_underrun();
        else
            note_event("error", error);
        const std::string why = format_text("Sound output interrupted: %s",
                                            error == -EPIPE ? "it ran dry" : snd_strerror(static_cast<int>(error)));
        log_error("%s\n", why.c_str());
        if (snd_pcm_prepare(handle) < 0) {
            failure = why;
            snd_pcm_close(handle);
            handle = nullptr;
        }
    }

    snd_pcm_t* handle = nullptr;
    const char* device = "default";
};

}  // namespace

std::unique_ptr<pcm_output> open_alsa(unsigned rate, int channels, alsa_configuration configuration) {
    auto output = std::make_unique<alsa_output>();
    output->open(rate, channels, configuration);
    return output;
}
