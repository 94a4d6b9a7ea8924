// The sound output on ALSA's default device, for a host with no sound server of its own.

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>

#include "host/pcm_output.h"
#include "util/log.h"

namespace {

constexpr unsigned period_microseconds = 15'000;
constexpr unsigned buffer_microseconds = 200'000;

/// The library would print these on the console.
void log_alsa_error(const char* /*file*/, int /*line*/, const char* function, int /*error*/, const char* format, ...) {
    if (!error_log)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::fprintf(error_log, "ALSA: %s: ", function);
    std::vfprintf(error_log, format, arguments);
    std::fputc('\n', error_log);
    va_end(arguments);
}

bool succeeds(long result) {
    if (result < 0)
        log_error("ALSA: %s\n", snd_strerror(static_cast<int>(result)));
    return result >= 0;
}

class alsa_output final : public pcm_output {
public:
    ~alsa_output() override {
        if (handle)
            snd_pcm_close(handle);
    }

    bool open(unsigned asked_rate, int asked_channels) {
        rate = asked_rate;
        channels = asked_channels;
        snd_lib_error_set_handler(log_alsa_error);
        return succeeds(snd_pcm_open(&handle, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK)) && set_format();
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
        log_error("Sound output interrupted: %s\n",
                  error == -EPIPE ? "it ran dry" : snd_strerror(static_cast<int>(error)));
        if (!succeeds(snd_pcm_prepare(handle))) {
            snd_pcm_close(handle);
            handle = nullptr;
        }
    }

    snd_pcm_t* handle = nullptr;
};

}  // namespace

std::unique_ptr<pcm_output> open_alsa(unsigned rate, int channels) {
    auto output = std::make_unique<alsa_output>();
    if (!output->open(rate, channels))
        return nullptr;
    return output;
}
