// The tables of FM synthesis. It works on attenuations, in steps of 0.0234375 dB, so that to scale a wave is to add.
#pragma once

#include <array>
#include <cstdint>

/// From this attenuation on, nothing is heard.
inline constexpr int fm_silence = 4095;

/// An envelope's counter runs through the attack, then the decay scale; its top 16 bits index the curve.
inline constexpr uint32_t envelope_decay_start = 0x10000000;
inline constexpr uint32_t envelope_end = 0x20000000;

struct fm_wave_tables {
    std::array<int32_t, 2 * 8192> level;  ///< amplitude by attenuation; the second half is negative
    std::array<uint16_t, 2048> sine;      ///< by phase, where in `level` that point of the wave starts
    std::array<uint16_t, 8193> envelope;  ///< attenuation by counter
};

/// Built at the first call.
const fm_wave_tables& fm_init_tables();

/// What depends on the chip's clock and the sample rate.
struct fm_time_tables {
    using rate_table = std::array<uint32_t, 94>;  ///< counter steps by twice the rate plus the key scale

    std::array<std::array<int32_t, 32>, 8> detune;
    rate_table attack;
    rate_table decay;
    int freqbase;  ///< chip samples per output sample, times 4096
};

fm_time_tables fm_init_timetables(int freqbase);

/// The four sums of one output sample, indexed by a channel's pan bits.
enum fm_pan { pan_none, pan_right, pan_left, pan_centre };
using fm_mix = std::array<int64_t, 4>;
