/*
 * Builds the lookup tables that let the synthesizer multiply by adding attenuations. The wave
 * tables do not depend on the clock and are shared; the time tables are worked out from freqbase
 * for each caller.
 */
#include "sound/fm_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double decibels_per_step = 0.0234375;

// clang-format off
constexpr uint8_t detune_steps[4][32] = {
    {},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3,  3,  4,  4,  4,  5,  5,  6,  6,  7,  8,  8,  8,  8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6,  7,  8,  8,  9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};
// clang-format on

fm_wave_tables build_wave_tables() {
    constexpr int negative = 8192;
    fm_wave_tables tables{};
    // Entries from fm_silence on stay zero, so sums beyond it read as silence. 256 steps are 6 dB,
    // about half the amplitude.
    for (int i = 0; i < fm_silence; ++i) {
        tables.level[i] = static_cast<int32_t>(67108863 / std::pow(10, i * decibels_per_step / 20));
        tables.level[negative + i] = -tables.level[i];
    }

    // The logarithm has no finite value at the zero crossings.
    tables.sine[0] = tables.sine[1024] = fm_silence;
    // One quarter of the wave is computed, and the other three mirror it.
    for (int phase = 1; phase <= 512; ++phase) {
        const double decibels = 20 * std::log10(1 / std::sin(2 * std::numbers::pi * phase / 2048));
        const auto attenuation = static_cast<uint16_t>(decibels / decibels_per_step);
        tables.sine[phase] = tables.sine[1024 - phase] = attenuation;
        tables.sine[1024 + phase] = tables.sine[2048 - phase] = negative + attenuation;
    }

    for (int i = 0; i < 4096; ++i) {
        // The attack starts at 4088, nearly silent, and curves down to 0; the decay half is
        // linear.
        tables.envelope[i] = static_cast<uint16_t>(std::pow((4095 - i) / 4096.0, 8) * 4096);
        tables.envelope[4096 + i] = i;
    }
    // Read when a counter rests exactly at envelope_end.
    tables.envelope.back() = fm_silence;
    return tables;
}

/// A rate doubles every four entries, in quarters between them.
fm_time_tables::rate_table build_rates(int freqbase, double divisor) {
    fm_time_tables::rate_table rates{};
    // The first four entries stay 0 and stand still. With a freqbase of 4096 and the attack
    // divisor, entries 4, 5 and 8 are 672, 840 and 1345.
    for (int i = 4; i < std::ssize(rates); ++i) {
        const int octave = std::min(i, 63) / 4;
        const double quarters = i < 60 ? 1 + i % 4 * 0.25 : 1;
        const double step = std::ldexp(freqbase / 4096.0 * quarters, octave - 1 + 28) / divisor;
        // The cap keeps counter plus step within 32 bits.
        rates[i] = static_cast<uint32_t>(std::min<double>(step, envelope_end));
    }
    return rates;
}

}  // namespace

const fm_wave_tables& fm_init_tables() {
    static const fm_wave_tables tables = build_wave_tables();
    return tables;
}

fm_time_tables fm_init_timetables(int freqbase) {
    fm_time_tables tables{{}, build_rates(freqbase, 399128), build_rates(freqbase, 5514396), freqbase};
    // One step takes an attack from 0 to the last entry of its curve, at full level.
    std::fill(tables.attack.begin() + 62, tables.attack.end(), envelope_decay_start - 1);  // at once
    for (int row = 0; row < 4; ++row) {
        for (int key = 0; key < 32; ++key) {
            tables.detune[row][key] = freqbase * detune_steps[row][key] / 512;
            tables.detune[row + 4][key] = -tables.detune[row][key];
        }
    }
    return tables;
}
