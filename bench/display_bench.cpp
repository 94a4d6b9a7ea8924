// What a frame costs between the board and the window: a screenful of text tiles, and the blits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "core/drawing.h"
#include "dos/video/blit.h"
#include "host/video_card.h"
#include "support/test_display.h"

namespace {

void report_speed(benchmark::State& state, const char* figure) {
    state.counters[figure] = benchmark::Counter(1.0 / 60, benchmark::Counter::kIsIterationInvariantRate);
}

void blit_frames(benchmark::State& state, const char* figure, const std::vector<std::string>& arguments) {
    test_display screen;
    screen.board.video_attributes = VIDEO_NEEDS_16BIT;
    if (!screen.open(arguments))
        return state.SkipWithError("the display did not open");
    std::mt19937 random;
    std::ranges::generate(display.bitmap->pixels, [&] { return random() % 2; });

    // The monitor doubles a tweaked mode's picture as the card scans it out, which is a part of its cost.
    const bool tweaked = !display.mode.vesa;
    for ([[maybe_unused]] auto frame : state) {
        update_screen();
        if (tweaked)
            card_scan_out();
    }
    report_speed(state, figure);
}

void draw_text_tiles(benchmark::State& state) {
    test_display screen;
    if (!screen.open())
        return state.SkipWithError("the display did not open");

    for ([[maybe_unused]] auto frame : state) {
        for (int tile = 0; tile < 40 * 28; ++tile)
            gfx_draw(*display.bitmap, *current_machine.ui_font, 'A' + tile % 26, 0, false, false, tile % 40 * 8,
                     tile / 40 * 8, &screen.board.visible_area, transparency::pixel, 0);
    }
    report_speed(state, "text_tiles_x_realtime");
}

BENCHMARK_CAPTURE(blit_frames, 8_bits, "blit_8_x_realtime", {"-depth", "8"});
BENCHMARK_CAPTURE(blit_frames, 16_bits, "blit_16_x_realtime", {"-depth", "16"});
BENCHMARK_CAPTURE(blit_frames, eagle, "blit_eagle_x_realtime", {"-eagle"});
BENCHMARK_CAPTURE(blit_frames, tweaked, "blit_tweaked_x_realtime", {"-ntsc"});
BENCHMARK(draw_text_tiles);

}  // namespace
