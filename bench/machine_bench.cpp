// The whole program on the cartridge's stress scene: seconds of play in a second of processor time. No frame is
// skipped, the sound is mixed, and every picture is blitted to a screen in memory. The test host's clock moves only
// when the program sleeps, so throttling costs nothing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <new>

#include "support/played_game.h"
#include "support/temp_directory.h"
#include "support/test_speaker.h"

namespace {

std::atomic<size_t> allocations = 0;

constexpr int frames_per_second = 60;
constexpr int seconds_played = 30;

double processor_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void machine(benchmark::State& state, const std::string& figure, std::vector<std::string> arguments) {
    constexpr uint32_t frame_counter = 0x100000;
    const temp_directory directory;
    install_cartridge();
    speaker = {};
    speaker.recording = false;
    arguments.insert(arguments.end(), {"-soundcard", "1"});
    played_game game(arguments);
    game.pass_startup_screens();
    game.run(2 * frames_per_second);

    for ([[maybe_unused]] const auto pass : state) {
        const int first_frame = work_ram_word(frame_counter);
        const size_t allocated = allocations;
        const double start = processor_seconds();
        game.run(seconds_played * frames_per_second);
        const double took = processor_seconds() - start;
        const size_t newly_allocated = allocations - allocated;

        if (work_ram_word(frame_counter) - first_frame != seconds_played * frames_per_second)
            state.SkipWithError("the cartridge did not see every frame");
        state.SetIterationTime(took);
        state.counters[figure + "_x_realtime"] = seconds_played / took;
        state.counters[figure + "_allocations"] = static_cast<double>(newly_allocated);
    }
}

void once(benchmark::internal::Benchmark* settings) {
    settings->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(machine, plain, "machine", {"stress"})->Apply(once);
BENCHMARK_CAPTURE(machine, deep, "machine_16bit", {"stress", "-force16"})->Apply(once);
BENCHMARK_CAPTURE(machine, raster, "machine_raster", {"strsrast"})->Apply(once);
BENCHMARK_CAPTURE(machine, eagle, "machine_eagle", {"stress", "-eagle"})->Apply(once);

}  // namespace

[[gnu::noinline]] void* operator new(size_t size) {
    ++allocations;
    if (void* block = std::malloc(size))
        return block;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}

[[gnu::noinline]] void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
