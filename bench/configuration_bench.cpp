// A game's start reads vexo.cfg, adds the keys that it lacks and saves it. Each figure is a start with a large file
// over a start with one as large that is easy: it grows with the file, and stays far from the square of it.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "dos/config.h"
#include "dos/config_file.h"
#include "host/window.h"
#include "side_by_side.h"
#include "support/temp_directory.h"
#include "util/text.h"

namespace {

/// 50,000 games' sections of one key each, with no empty line between them, which the program sets apart.
std::string long_file() {
    std::string text;
    for (int game = 0; game < 50'000; ++game)
        text += format_text("[game%d]\nclock = %d\n", game, 10 + game % 5);
    return text;
}

/// 20,000 keys of the user's own, such as notes on a game, under `first_lines`.
std::string many_keys_after(const std::string& first_lines) {
    std::string text = first_lines + "\n";
    for (int key = 0; key < 20'000; ++key)
        text += format_text("note%d = %d\n", key, key % 7);
    return text;
}

void start_a_game(const std::string& text, const char* game = "game49999") {
    std::ofstream("vexo.cfg", std::ios::binary | std::ios::trunc) << text;
    config_open("vexo.cfg");
    config_get_inp_path({});
    config_parse_options({}, game_driver{.name = game});
    config_close();
}

void start_with_a_long_configuration(benchmark::State& state) {
    const temp_directory directory;
    desktop_start();
    const std::string text = long_file();
    start_a_game(text);
    if (options.clock != 14)
        state.SkipWithError("the game's own section was not read");
    state.counters["start_100000_line_configuration_vs_empty"] = speed_ratio(
        state, [&text] { start_a_game(text); }, [] { start_a_game(""); });
    desktop_stop();
}

/// The game's own section is the one that the start looks through key by key.
void start_with_many_keys_in_the_games_section(benchmark::State& state) {
    const temp_directory directory;
    desktop_start();
    const std::string in_game = many_keys_after("[demo]\nclock = 14"),
                      in_config = many_keys_after("[config]\nclock = 14");
    start_a_game(in_game, "demo");
    if (options.clock != 14)
        state.SkipWithError("the game's own section was not read");
    state.counters["start_20000_keys_in_game_section_vs_in_config"] = speed_ratio(
        state, [&in_game] { start_a_game(in_game, "demo"); }, [&in_config] { start_a_game(in_config, "demo"); });
    desktop_stop();
}

/// The first save puts the user's lines back, each matched with the written one under the same heading. The same
/// heading's name in a comment under a short heading makes a file of the same size.
void first_save_under_a_long_heading(benchmark::State& state) {
    const temp_directory directory;
    desktop_start();
    const std::string name(1'000'000, 'g');
    const std::string under_heading = many_keys_after("[" + name + "]");
    const std::string under_comment = many_keys_after("[g]\n#" + name);
    state.counters["first_save_under_1000000_character_heading_vs_comment"] = speed_ratio(
        state, [&under_heading] { start_a_game(under_heading); }, [&under_comment] { start_a_game(under_comment); });
    desktop_stop();
}

BENCHMARK(start_with_a_long_configuration)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(start_with_many_keys_in_the_games_section)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(first_save_under_a_long_heading)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
