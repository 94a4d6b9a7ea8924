// The sound output on ALSA, whose default device also reaches PulseAudio and PipeWire.

#include "host/pcm.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "util/log.h"

namespace {

/// A sound server's client wakes for every period that the server plays, so a short one costs more than the mixing.
constexpr unsigned period_microseconds = 15'000;
constexpr unsigned buffer_microseconds = 200'000;
/// The sound is written once a frame: the lead holds that frame and 50 ms more, for a host that is late to wake.
constexpr unsigned lead_milliseconds = 67;
constexpr unsigned min_periods_of_lead = 3;

struct pcm_device {
    snd_pcm_t* handle = nullptr;
    snd_pcm_uframes_t capacity = 0;
    snd_pcm_uframes_t period = 0;
    unsigned rate = 0;
    int channels = 0;
    int shortfalls = 0;
    int64_t last_break = 0;  // microseconds, as the next two
    int64_t last_write = 0;
    int64_t held_after_write = 0;  // frames; 0 when the device showed no queue
    std::FILE* trace = nullptr;
} pcm;

int64_t microseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000LL + now.tv_nsec / 1000;
}

/// With VEXO_SOUND_TRACE naming a file, every write and every break in the sound goes there as a line: the time in
/// microseconds, what happened, the frames that the device held before it and the frames given or taken. So a gap in
/// what is heard can be told from one in what was handed over.
void open_trace() {
    if (const char* path = std::getenv("VEXO_SOUND_TRACE"); path && *path) {
        pcm.trace = std::fopen(path, "w");
        if (pcm.trace)
            std::fprintf(pcm.trace, "# rate %u channels %d capacity %lu period %lu\n", pcm.rate, pcm.channels,
                         pcm.capacity, pcm.period);
    }
}

void trace(const char* event, long frames) {
    if (!pcm.trace)
        return;
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm.handle, &delay) < 0)
        delay = -1;
    std::fprintf(pcm.trace, "%lld %s %ld %ld\n", static_cast<long long>(microseconds_now()), event,
                 static_cast<long>(delay), frames);
}

/// One hold-up may show several times, as the device runs low, runs out and fills again.
void count_shortfall(int64_t now) {
    constexpr int64_t apart = 250'000;  // microseconds
    if (pcm.shortfalls == 0 || now - pcm.last_break > apart)
        ++pcm.shortfalls;
    pcm.last_break = now;
}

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

bool set_format() {
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    unsigned period_time = period_microseconds;
    unsigned buffer_time = buffer_microseconds;
    return succeeds(snd_pcm_hw_params_any(pcm.handle, params)) &&
           succeeds(snd_pcm_hw_params_set_access(pcm.handle, params, SND_PCM_ACCESS_RW_INTERLEAVED)) &&
           succeeds(snd_pcm_hw_params_set_format(pcm.handle, params, SND_PCM_FORMAT_S16)) &&
           succeeds(snd_pcm_hw_params_set_channels(pcm.handle, params, pcm.channels)) &&
           succeeds(snd_pcm_hw_params_set_rate_near(pcm.handle, params, &pcm.rate, nullptr)) &&
           succeeds(snd_pcm_hw_params_set_period_time_near(pcm.handle, params, &period_time, nullptr)) &&
           succeeds(snd_pcm_hw_params_set_buffer_time_near(pcm.handle, params, &buffer_time, nullptr)) &&
           succeeds(snd_pcm_hw_params(pcm.handle, params)) &&
           succeeds(snd_pcm_get_params(pcm.handle, &pcm.capacity, &pcm.period));
}

bool set_start_threshold(snd_pcm_uframes_t frames) {
    snd_pcm_sw_params_t* params = nullptr;
    snd_pcm_sw_params_alloca(&params);
    return succeeds(snd_pcm_sw_params_current(pcm.handle, params)) &&
           succeeds(snd_pcm_sw_params_set_start_threshold(pcm.handle, params, frames)) &&
           succeeds(snd_pcm_sw_params(pcm.handle, params)) && succeeds(snd_pcm_prepare(pcm.handle));
}

/// Empties the queue after an underrun or a suspend. A device that cannot go on is let go.
void recover(long error) {
    trace(error == -EPIPE ? "underrun" : "error", error);
    if (error == -EPIPE)
        count_shortfall(microseconds_now());
    log_error("Sound output interrupted: %s\n", error == -EPIPE ? "it ran dry" : snd_strerror(static_cast<int>(error)));
    if (!succeeds(snd_pcm_prepare(pcm.handle)))
        pcm_close();
}

}  // namespace

std::optional<pcm_grant> pcm_open(int rate, int channels) {
    pcm_close();
    pcm.rate = rate;
    pcm.channels = channels;
    snd_lib_error_set_handler(log_alsa_error);
    if (succeeds(snd_pcm_open(&pcm.handle, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK)) && set_format()) {
        const snd_pcm_uframes_t usual = pcm.rate * lead_milliseconds / 1000;
        const snd_pcm_uframes_t lead =
            std::min(std::max(usual, min_periods_of_lead * pcm.period), pcm.capacity * 2 / 3);
        open_trace();
        if (set_start_threshold(lead))
            return pcm_grant{static_cast<int>(pcm.rate), static_cast<int>(lead)};
    }
    pcm_close();
    return std::nullopt;
}

void pcm_close() {
    if (pcm.handle)
        snd_pcm_close(pcm.handle);
    if (pcm.trace)
        std::fclose(pcm.trace);
    pcm = {};
}

int pcm_queued() {
    if (!pcm.handle)
        return 0;
    const snd_pcm_sframes_t room = snd_pcm_avail(pcm.handle);
    if (room < 0) {
        recover(room);
        return 0;
    }
    return std::max(static_cast<int>(pcm.capacity) - static_cast<int>(room), 0);
}

int pcm_shortfalls() {
    return pcm.shortfalls;
}

/// A sound server that runs out may play silence and say nothing, and then hold back what comes next. Either shows
/// in what the device holds: by now it would have run out of what it held at the last write, or it holds more than
/// that could still be. A device that swallows everything holds nothing and shows neither.
void notice_silent_break(snd_pcm_sframes_t held, int64_t now) {
    if (pcm.held_after_write <= 0 || snd_pcm_state(pcm.handle) != SND_PCM_STATE_RUNNING)
        return;
    const auto slack = static_cast<int64_t>(pcm.period + pcm.rate * 2 / 1000);  // a device reports in its steps
    const int64_t left = pcm.held_after_write - (now - pcm.last_write) * pcm.rate / 1'000'000;
    if (left < -slack || held > left + slack) {
        trace("dry", left);
        count_shortfall(now);
    }
}

/// Less than this left at a write is a hold-up that was nearly heard.
bool runs_low(snd_pcm_sframes_t held) {
    constexpr unsigned low_milliseconds = 20;
    return held > 0 && held < static_cast<snd_pcm_sframes_t>(pcm.rate * low_milliseconds / 1000) &&
           snd_pcm_state(pcm.handle) == SND_PCM_STATE_RUNNING;
}

void pcm_write(std::span<const int16_t> samples) {
    if (!pcm.handle)
        return;
    const auto frames = static_cast<snd_pcm_sframes_t>(samples.size() / pcm.channels);
    const int64_t now = microseconds_now();
    snd_pcm_sframes_t held = 0;  // until it is heard
    if (snd_pcm_delay(pcm.handle, &held) < 0)
        held = 0;
    notice_silent_break(held, now);
    if (runs_low(held)) {
        trace("low", held);
        count_shortfall(now);
    }
    trace("write", static_cast<long>(frames));

    const snd_pcm_sframes_t result = snd_pcm_writei(pcm.handle, samples.data(), frames);
    if (result != frames)
        trace("short", result);
    if (result < 0 && result != -EAGAIN)
        recover(result);
    pcm.last_write = now;
    pcm.held_after_write = held > 0 ? held + std::max<snd_pcm_sframes_t>(result, 0) : 0;
}
