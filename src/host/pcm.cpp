// The sound output: a sound server's own protocol where one answers and plays, else ALSA's default device, which on
// most hosts also reaches a sound server.

#include "host/pcm.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/pcm_output.h"
#include "util/files.h"
#include "util/log.h"

namespace {

/// The sound is written once a frame: the lead holds that frame and 50 ms more, for a host that is late to wake.
constexpr unsigned lead_milliseconds = 67;
constexpr unsigned min_periods_of_lead = 3;

struct pcm_state {
    std::unique_ptr<pcm_output> output;
    int shortfalls = 0;
    int64_t last_break = 0;  // microseconds, as the next two
    int64_t last_write = 0;
    long held_after_write = 0;  // 0 when the device showed no queue
    std::FILE* trace = nullptr;
} pcm;

int64_t microseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000LL + now.tv_nsec / 1000;
}

/// With VEXO_SOUND_TRACE naming a file, every write and every break in the sound goes there as a line: the time in
/// microseconds, what happened, the frames that the device held before it (-1 where it did not say) and the frames
/// given or taken. So a gap in what is heard can be told from one in what was handed over.
void open_trace() {
    if (const char* path = std::getenv("VEXO_SOUND_TRACE"); path && *path) {
        pcm.trace = std::fopen(path, "w");
        if (pcm.trace)
            std::fprintf(pcm.trace, "# rate %u channels %d capacity %ld period %ld\n", pcm.output->rate,
                         pcm.output->channels, pcm.output->capacity, pcm.output->period);
    }
}

void trace(const char* event, long held, long frames) {
    if (pcm.trace)
        std::fprintf(pcm.trace, "%lld %s %ld %ld\n", static_cast<long long>(microseconds_now()), event, held, frames);
}

/// One hold-up may show several times, as the device runs low, runs out and fills again.
void count_shortfall(int64_t now) {
    constexpr int64_t apart = 250'000;  // microseconds
    if (pcm.shortfalls == 0 || now - pcm.last_break > apart)
        ++pcm.shortfalls;
    pcm.last_break = now;
}

/// A sound server that runs out may play silence and say nothing, and then hold back what comes next. Either shows
/// in what the device holds: by now it would have run out of what it held at the last write, or it holds more than
/// that could still be. A device that swallows everything holds nothing and shows neither.
void notice_silent_break(long held, int64_t now) {
    const pcm_output& output = *pcm.output;
    if (pcm.held_after_write <= 0 || !pcm.output->running())
        return;
    const auto slack = static_cast<int64_t>(output.period + output.rate * 2 / 1000);  // a device reports in its steps
    const int64_t left = pcm.held_after_write - (now - pcm.last_write) * output.rate / 1'000'000;
    if (left < -slack || held > left + slack) {
        trace("dry", -1, static_cast<long>(left));
        count_shortfall(now);
    }
}

/// Less than this left at a write is a hold-up that was nearly heard.
bool runs_low(long held) {
    constexpr unsigned low_milliseconds = 20;
    return held > 0 && held < static_cast<long>(pcm.output->rate * low_milliseconds / 1000) && pcm.output->running();
}

/// The game goes on without sound, and the player is told once, as of any other failure during play.
void let_go_if_broken() {
    if (pcm.output && !pcm.output->usable()) {
        report_failure(pcm.output->failure);
        pcm_close();
    }
}

/// Starts it at its lead, and answers the lead; nothing, with the reason added to `failures`, when it does not start.
std::optional<long> start(pcm_output& output, std::vector<std::string>& failures) {
    const long usual = output.rate * lead_milliseconds / 1000;
    const long lead = std::min(std::max(usual, min_periods_of_lead * output.period), output.capacity * 2 / 3);
    if (output.failure.empty() && output.start_at(lead))
        return lead;
    log_error("%s\n", output.failure.c_str());
    failures.push_back(output.failure);
    return std::nullopt;
}

}  // namespace

void note_underrun() {
    trace("underrun", -1, 0);
    count_shortfall(microseconds_now());
}

void note_event(const char* event, long frames) {
    trace(event, -1, frames);
}

std::optional<pcm_grant> pcm_open(int rate, int channels) {
    pcm_close();
    std::vector<std::string> failures;
    std::unique_ptr<pcm_output> output = open_sound_server(rate, channels);
    std::optional<long> lead = start(*output, failures);
    // Where a host has a sound server, its configuration of ALSA usually leads the default device to that server,
    // which would hold ALSA up as well when it does not answer. ALSA's own configuration leads to the card.
    const pcm_output::server_contact contact = output->contact;
    const auto try_alsa = [&](alsa_configuration configuration) {
        output.reset();
        output = open_alsa(rate, channels, configuration);
        lead = start(*output, failures);
    };
    if (!lead && contact != pcm_output::server_contact::silent)
        try_alsa(alsa_configuration::host);
    if (!lead && contact != pcm_output::server_contact::none)
        try_alsa(alsa_configuration::own);
    if (!lead) {
        for (const std::string& failure : failures)
            std::printf("%s\n", failure.c_str());
        return std::nullopt;
    }
    pcm.output = std::move(output);
    open_trace();
    return pcm_grant{static_cast<int>(pcm.output->rate), static_cast<int>(*lead)};
}

void pcm_close() {
    if (pcm.trace)
        std::fclose(pcm.trace);
    pcm = {};
}

int pcm_queued() {
    if (!pcm.output)
        return 0;
    const std::optional<long> queued = pcm.output->queued();
    let_go_if_broken();
    return static_cast<int>(queued.value_or(0));
}

int pcm_shortfalls() {
    return pcm.shortfalls;
}

void pcm_write(std::span<const int16_t> samples) {
    if (!pcm.output)
        return;
    const auto frames = static_cast<long>(samples.size() / pcm.output->channels);
    const int64_t now = microseconds_now();
    const long held = pcm.output->delay().value_or(0);  // until it is heard
    if (pcm.output->usable()) {
        notice_silent_break(held, now);
        if (runs_low(held)) {
            trace("low", held, held);
            count_shortfall(now);
        }
    }
    trace("write", held, frames);

    const std::optional<long> taken = pcm.output->write(samples);
    if (taken != frames)
        trace("short", held, taken.value_or(-1));
    pcm.last_write = now;
    pcm.held_after_write = held > 0 && pcm.output && pcm.output->running() ? held + taken.value_or(0) : 0;
    let_go_if_broken();
}
