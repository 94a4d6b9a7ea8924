// Our inflate and CRC-32 side by side with zlib's. A figure is zlib's time over ours.

#include <benchmark/benchmark.h>

#include "core/crc32.h"
#include "core/inflate.h"
#include "side_by_side.h"
#include "support/rom_files.h"

namespace {

// Each benchmark makes 64 MB of ROM-like bytes and hands speed_ratio two callables, zlib's first
// and ours second. The callables leave their results in captured locals, which are checked after
// the timed rounds, and a wrong result turns the run into an error.
constexpr size_t data_size = 64 << 20;
constexpr int rounds = 5;

void inflate_rom_data(benchmark::State& state) {
    const byte_vector data = rom_like_bytes(data_size);
    const byte_vector packed = zlib_deflate(data);
    byte_vector zlib_output(data_size);
    byte_vector our_output(data_size);
    bool sound = true;
    // Both callables AND their result into one flag, so a single failed round still shows after
    // the last.
    state.counters["inflate_vs_zlib"] = speed_ratio(
        state, [&] { sound &= zlib_inflate(packed, zlib_output); },
        [&] { sound &= inflate_from_memory(packed, our_output); });
    if (!sound || our_output != data)
        state.SkipWithError("the data did not come back");
}

void crc32_of_rom_data(benchmark::State& state) {
    const byte_vector data = rom_like_bytes(data_size);
    uint32_t expected = 0;
    uint32_t found = 0;
    state.counters["crc32_vs_zlib"] = speed_ratio(
        state, [&] { expected = zlib_crc(data); }, [&] { found = crc32_update(0, data); });
    if (found != expected)
        state.SkipWithError("the checksums differ");
}

// Each iteration times both sides once, so both get five tries at their best time.
BENCHMARK(inflate_rom_data)->Iterations(rounds)->Unit(benchmark::kMillisecond);
BENCHMARK(crc32_of_rom_data)->Iterations(rounds)->Unit(benchmark::kMillisecond);

}  // namespace
