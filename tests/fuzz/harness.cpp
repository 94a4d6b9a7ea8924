/*
 * Checks promises, writes input files and sets up the state that fuzz targets run in. Two scope
 * objects look after globals: one copies the list of games and puts it back at its end, the other
 * hooks the host's step to press keys and ask for a close, and unhooks it again.
 */
#include "fuzz/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/cpu.h"
#include "keys.h"
#include "support/test_host.h"
#include "support/test_speaker.h"
#include "util/bytes.h"

void require(bool kept, const char* promise) {
    if (!kept) {
        std::fprintf(stderr, "Not true: %s\n", promise);
        std::abort();
    }
}

void put_file(const std::filesystem::path& path, fuzz_input contents) {
    create_directories(absolute(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(contents.begin(), contents.end());
}

seed_list text_seeds(std::initializer_list<std::string_view> texts) {
    seed_list seeds;
    for (const std::string_view text : texts)
        seeds.emplace_back(text.begin(), text.end());
    return seeds;
}

test_board& shared_board() {
    static struct running_board : test_board {
        running_board() { power_on(); }
    } board;
    return board;
}

game_list_scope::game_list_scope() {
    for (const game_driver* game : driver_list())
        games.push_back(*game);
}

// Moves each copy back, by position, into the object that it came from, so pointers to the drivers
// stay valid.
game_list_scope::~game_list_scope() {
    for (size_t i = 0; i < games.size(); ++i)
        *driver_list()[i] = std::move(games[i]);
}

brief_player::brief_player(int frames) {
    speaker.recording = false;
    host.close_requested = false;
    // A step without a key follows O and K, so each press is released before the next.
    host.on_step = [frames, step = 0]() mutable {
        constexpr int answers[] = {scancode::o, scancode::none, scancode::k, scancode::none};
        host.hold({answers[step++ % std::size(answers)]});
        host.close_requested = cpu_frame_count() >= frames;
    };
}

brief_player::~brief_player() {
    host.on_step = nullptr;
    host.hold({});
}
