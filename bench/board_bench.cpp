// The board's two heavy jobs: drawing sprites, and loading the largest game.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "core/roms.h"
#include "drivers/neogeo/definitions.h"
#include "drivers/neogeo/screen.h"
#include "drivers/neogeo/video_memory.h"
#include "side_by_side.h"
#include "support/rom_files.h"
#include "support/test_board.h"
#include "util/files.h"

namespace {

/// All 384 sprites stand within the screen and cover its height, with tiles of noise from all over a large ROM.
/// Every fourth is shrunk.
void fill_with_sprites(std::mt19937& random) {
    for (uint32_t address = 0x400000; address < 0x402000; address += 2)
        test_board::write(address, random());
    for (int sprite = 0; sprite < sprite_count; ++sprite) {
        neogeo_vram[vram::sprite_zooms + sprite] = sprite % 4 == 0 ? 0x0BBF : 0x0FFF;
        neogeo_vram[vram::sprite_ys + sprite] = (496 + random() % 16) << 7 | 15;
        neogeo_vram[vram::sprite_xs + sprite] = (8 + random() % 288) << 7;
        for (int word = 0; word < vram::tile_list_words; word += 2) {
            uint16_t* tile = &neogeo_vram[vram::tile_lists + sprite * vram::tile_list_words + word];
            tile[0] = random();
            tile[1] = (1 + random() % 15) << 8 | random() % 4;
        }
    }
}

/// Every colour changes, and every tile goes over to the palettes of the other half.
void cut_scene(std::mt19937& random) {
    for (uint32_t address = 0x400000; address < 0x402000; address += 2)
        test_board::write(address, random());
    for (int word = 1; word < sprite_count * vram::tile_list_words; word += 2)
        neogeo_vram[vram::tile_lists + word] ^= 0x1000;
}

/// With `cuts`, each frame follows a scene cut, which an 8-bit display meets with new pens for all its colours.
/// The cut itself is not timed.
void draw_sprites(benchmark::State& state, const char* figure, bool sixteen_bits, bool cuts) {
    const temp_directory directory;
    options = {.force16 = sixteen_bits};
    test_board board(blank_cartridge{.sprites_size = 4 << 20}.record());
    std::mt19937 random;
    for (const int region : {REGION_SPRITES_LOW, REGION_SPRITES_HIGH})
        std::ranges::generate(current_machine.regions[region], std::ref(random));
    board.start_video();
    fill_with_sprites(random);

    for ([[maybe_unused]] auto frame : state) {
        if (cuts) {
            state.PauseTiming();
            cut_scene(random);
            state.ResumeTiming();
        }
        neogeo_vh_update(*current_machine.screen_bitmap, false);
    }
    state.counters[figure] = benchmark::Counter(1.0 / 60, benchmark::Counter::kIsIterationInvariantRate);
}

struct packed_rom {
    byte_vector stream;
    size_t length;
};

/// Writes the game's archive, and answers the deflated streams of its members.
std::vector<packed_rom> write_archive(const game_driver& game) {
    std::vector<archive_member> members;
    std::vector<packed_rom> packed;
    for (const listed_rom& rom : rom_list_files(game.roms)) {
        members.push_back({rom.name(), rom_like_bytes(rom.length(), members.size() + 1)});
        packed.push_back({zlib_deflate(members.back().bytes), rom.length()});
    }
    replace_file("roms/" + game.name + ".zip", zip_archive_of(members));
    return packed;
}

/// A figure of /proc/self/status, such as "VmRSS:".
double megabytes_of(const std::string& field) {
    std::ifstream status("/proc/self/status");
    double kilobytes = 0;
    for (std::string word; status >> word && word != field;) {
    }
    status >> kilobytes;
    return kilobytes / 1024;
}

/// What loading needs at its peak, in addition to the regions.
double peak_megabytes_beyond_regions(const game_driver& game) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << 5;  // forgets the peak so far
    double needed = megabytes_of("VmRSS:");
    test_board board(game);
    board.start_video();
    for (const uint32_t length : current_machine.region_lengths)
        needed += length / double{1 << 20};
    return megabytes_of("VmHWM:") - needed;
}

/// zlib only inflates, into memory that it has been given. We go from opening the archive to being ready to draw.
void load_largest_game(benchmark::State& state) {
    const temp_directory directory;
    options = {.samplerate = 22050};
    const game_driver& game = *driver_list()[driver_index_by_name("kof98").value()];
    const std::vector<packed_rom> packed = write_archive(game);
    byte_vector output(std::ranges::max(packed, {}, &packed_rom::length).length);

    bool sound = true;
    const auto inflate_all = [&] {
        for (const packed_rom& rom : packed)
            sound &= zlib_inflate(rom.stream, std::span(output).first(rom.length));
    };
    state.counters["load_vs_zlib"] = speed_ratio(state, inflate_all, [&] { test_board(game).start_video(); });
    state.counters["load_peak_extra_mb"] = peak_megabytes_beyond_regions(game);
    if (!sound)
        state.SkipWithError("zlib could not inflate the archive");
}

BENCHMARK_CAPTURE(draw_sprites, 8_bits, "sprites_x_realtime", false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(draw_sprites, 16_bits, "sprites_16bit_x_realtime", true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(draw_sprites, 8_bits_scene_cuts, "sprites_after_cuts_x_realtime", false, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(load_largest_game)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
