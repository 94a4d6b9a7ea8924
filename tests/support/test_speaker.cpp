/*
 * Models a sound card as a count of queued frames that shrinks as the test's clock moves.
 * pcm_write and pcm_queued first play what is due since the last look, and the samples themselves
 * go to the recording in `speaker`. Two helpers measure such recordings.
 */
#include "support/test_speaker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "host/clock.h"
#include "host/pcm.h"

namespace {

struct speaker_queue {
    int lead = 0;
    int length = 0;
    bool running = false;
    double due = 0;  // frames since the last gulp
    int64_t last_look = 0;
} queue;

// Takes whole gulps and carries the rest over: with 150 frames due and a gulp of 64 it plays 128
// and keeps 22.
void play_until_now() {
    const double seconds = static_cast<double>(uclock() - queue.last_look) / uclock_ticks_per_second;
    queue.last_look = uclock();
    if (!queue.running)
        return;
    queue.due += seconds * speaker.rate * speaker.speed;
    const int taken = static_cast<int>(queue.due / speaker.gulp) * speaker.gulp;
    queue.due -= taken;
    queue.length -= taken;
    if (queue.length < 0) {
        ++speaker.underruns;
        // After an underrun the queue is empty and stopped, and plays again once a full lead has
        // been written.
        queue = {.lead = queue.lead, .last_look = uclock()};
    }
}

}  // namespace

std::optional<pcm_grant> pcm_open(int rate, int channels) {
    if (!speaker.present)
        return std::nullopt;
    speaker.rate = rate;
    speaker.channels = channels;
    // A twentieth of a second, but at least three gulps: 2205 frames at 44100 Hz with a gulp of
    // 64.
    queue = {.lead = std::max(rate / 20, 3 * speaker.gulp)};
    return pcm_grant{rate, queue.lead};
}

void pcm_close() {
    speaker.rate = 0;
}

int pcm_queued() {
    play_until_now();
    return speaker.swallows ? 0 : queue.length;
}

int pcm_shortfalls() {
    return speaker.underruns;
}

void pcm_write(std::span<const int16_t> samples) {
    ++speaker.writes;
    play_until_now();
    if (!speaker.swallows) {
        queue.length += static_cast<int>(samples.size()) / speaker.channels;
        queue.running |= queue.length >= queue.lead;
    }
    for (size_t i = 0; speaker.recording && i < samples.size(); i += speaker.channels) {
        speaker.left.push_back(samples[i]);
        // With one channel the index is i again, so mono gives both sides the same sample.
        speaker.right.push_back(samples[i + speaker.channels - 1]);
    }
}

double measure_pitch(std::span<const int16_t> samples, double sample_rate) {
    if (samples.empty())
        return 0;
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    // A rise counts only after a real trough, so that a ripple near the mean adds none.
    const double trough = (mean + *std::ranges::min_element(samples)) / 2;
    std::vector<double> rises;
    bool was_low = false;
    for (size_t i = 1; i < samples.size(); ++i) {
        was_low |= samples[i - 1] < trough;
        if (was_low && samples[i] >= mean) {
            // Places the crossing between two samples along a straight line. With a mean of 0,
            // -100 at 4 and 300 at 5 give 5 - 300 / 400 = 4.25.
            rises.push_back(static_cast<double>(i) - (samples[i] - mean) / (samples[i] - samples[i - 1]));
            was_low = false;
        }
    }
    // Counts the periods between the first and the last rise, one fewer than the rises.
    return rises.size() < 2 ? 0 : sample_rate * static_cast<double>(rises.size() - 1) / (rises.back() - rises.front());
}

int peak_of(std::span<const int16_t> samples) {
    int peak = 0;
    // Widened to int, since the distance of -32768 does not fit in 16 bits.
    for (const int sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}
