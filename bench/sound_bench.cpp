// Seconds of sound made in a second of processor time, at 44,100 Hz and 16 bits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "core/upcalls.h"
#include "dos/audio.h"
#include "support/sound_board.h"
#include "support/test_speaker.h"

namespace {

// Both benchmarks set the whole sound chip playing and time sound updates in iterations of 60
// frames, one second of sound. They share play and differ in what follows each update: nothing, or
// the mixer.
constexpr int frames_per_second = 60;

/// Every operator, tone, noise source and sample player, for more than a second.
void sound_everything(sound_board& machine) {
    for (const int channel : {2, 3, 5, 6}) {
        machine.fm_organ(channel);
        for (int op = 1; op <= 4; ++op) {
            machine.write_operator(channel, op, 0x30, op + channel);
            machine.write_operator(channel, op, 0x40, 16);
            machine.write_operator(channel, op, 0x70, 4);
        }
        // Feedback 5 sits above the algorithm, which is 0, 1, 3 or 4 here: channel 6 gets 5 << 3 |
        // 4 = 0x2C.
        machine.write_channel(channel, 0xB0, 5 << 3 | (channel - 2));
        // An envelope restarts only when its key goes from off to on, and the previous second left
        // the keys down.
        machine.fm_keys(channel, 0);
        machine.fm_keys(channel, 0b1111);
    }
    // Set bits in register 7 switch sources off: 0x18 leaves tone on all three channels and noise
    // on the third alone. The 0x10 in register 10 gives that channel's volume to the envelope,
    // whose shape 14 repeats instead of dying away.
    const std::pair<int, int> ssg[] = {{0, 200}, {2, 142}, {4, 95},    {6, 8},    {7, 0x18},
                                       {8, 15},  {9, 12},  {10, 0x10}, {11, 200}, {13, 14}};
    for (const auto& [number, data] : ssg)
        machine.write(number, data);
    for (int channel = 0; channel < 6; ++channel)
        machine.play_adpcm_a(channel, 16 * channel, 0xFF);
    machine.play_adpcm_b(0, 0xFF, 0x8000, true);
}

/// `after_frame` is what becomes of each frame's streams.
void play(benchmark::State& state, sound_board& machine, const char* figure, void (*after_frame)()) {
    // The fixed seed gives both benchmarks the same samples.
    std::mt19937 random(1);
    std::ranges::generate(machine.adpcm_a_memory, random);
    std::ranges::generate(machine.adpcm_b_memory, random);
    for ([[maybe_unused]] const auto second : state) {
        sound_everything(machine);
        for (int frame = 0; frame < frames_per_second; ++frame) {
            sound_update();
            after_frame();
        }
    }
    const auto is_silent = [](const std::vector<int16_t>& output) { return peak_of(output) == 0; };
    if (std::ranges::any_of(machine.record(1), is_silent) || ym2610_status_port_b_read(0) != 0)
        state.SkipWithError("not everything was sounding");
    // Each iteration counts as one second, so 20 ms of processor time apiece would give 50.
    state.counters[figure] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void sound_chip(benchmark::State& state) {
    sound_board machine(44100, 16);
    play(state, machine, "sound_x_realtime", [] {});
}

void sound_chip_and_mixer(benchmark::State& state) {
    sound_board machine(44100, 16);
    speaker = {};
    speaker.recording = false;
    audio_options = {.soundcard = 1};
    // The order matters: the board restarts only once the audio has started.
    if (seal_start() && audio_start() && machine.restart())
        play(state, machine, "sound_mixed_x_realtime", [] { audio_update(true); });
    else
        state.SkipWithError("the audio did not start");
    audio_stop();
}

BENCHMARK(sound_chip)->Unit(benchmark::kMillisecond);
BENCHMARK(sound_chip_and_mixer)->Unit(benchmark::kMillisecond);

}  // namespace
