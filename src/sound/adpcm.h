// The sample players of the YM2610. Both store a sound as 4-bit steps whose size adapts to the signal.
//
// ADPCM-A is six channels at a fixed rate, for drums and effects. ADPCM-B is one channel with a free rate, which
// can repeat, and whose output is interpolated.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "sound/fm_tables.h"

struct adpcma_decoder {
    int value = 0;  ///< 11 bits
    int step_index = 0;

    void take(unsigned nibble);
};

struct adpcmb_decoder {
    int value = 0;  ///< 16 bits
    int delta = 127;

    void take(unsigned nibble);
};

/// A place in a sample memory, counted in nibbles, and the pace at which it moves.
struct sample_cursor {
    bool playing = false;
    uint32_t start = 0;  ///< these two are byte addresses
    uint32_t end = 0;
    uint32_t nibble = 0;
    uint32_t step = 0;  ///< 16.16 nibbles per output sample
    int32_t fraction = 0;

    /// Refuses a start beyond the memory and pulls an end back into it.
    void begin(std::span<const uint8_t> memory);
    /// How many nibbles the next output sample uses up.
    uint32_t advance();
    /// Nothing beyond the memory: the address registers can be rewritten during play.
    std::optional<unsigned> fetch(std::span<const uint8_t> memory);
};

class adpcm_players {
public:
    void reset(int chip_freqbase, std::span<const uint8_t> a_memory, std::span<const uint8_t> b_memory);

    void ym2610_adpcma_write(int number, uint8_t data);
    void ym2610_adpcmb_write(int number, uint8_t data);

    /// Bits 0-5 tell that an ADPCM-A channel has reached its end, bit 7 that ADPCM-B has.
    uint8_t status() const { return end_flags; }

    void render(std::span<fm_mix> samples);

private:
    struct a_channel {
        sample_cursor cursor;
        adpcma_decoder decoder;
        int attenuation = 0;  // in steps of 0.75 dB
        int volume = 0;
        uint8_t pan = pan_centre;
    };

    struct b_channel {
        sample_cursor cursor;
        adpcmb_decoder decoder;
        bool repeats = false;
        int volume = 0;
        uint8_t pan = pan_centre;
        int midpoint = 0;  // between the last two decoded values
        int64_t output = 0;
        int64_t increment = 0;
    };

    void set_a_volume(a_channel& channel) const;
    void write_a_keys(uint8_t data);
    bool step_a(a_channel& channel) const;
    void write_b_control(uint8_t data);
    void set_b_volume(int volume);
    bool step_b();

    int freqbase = 0;
    std::span<const uint8_t> memory_a;
    std::span<const uint8_t> memory_b;
    std::array<uint8_t, 0x30> registers_a{};
    std::array<uint8_t, 0x20> registers_b{};
    std::array<a_channel, 6> a;
    b_channel b;
    int total_attenuation = 63;
    uint8_t end_flags = 0;
    uint8_t flag_mask = 0xBF;
};
