// A game's start reads vexo.cfg, adds the keys that it lacks and saves it. The figure is the start with a file of
// 100,000 lines over the start with an empty one: it grows with the file, and stays far from the square of it.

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

void start_a_game(const std::string& text) {
    std::ofstream("vexo.cfg", std::ios::binary | std::ios::trunc) << text;
    config_open("vexo.cfg");
    config_get_inp_path({});
    config_parse_options({}, game_driver{.name = "game49999"});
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

BENCHMARK(start_with_a_long_configuration)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
