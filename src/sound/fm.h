// The FM part of the YM2610: six channels of four operators, each a sine wave with an envelope. An algorithm says
// which operators bend the phase of which, and which are heard.
//
// The LFO and the SSG-type envelopes are not modelled.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sound/fm_tables.h"

enum class envelope_phase : uint8_t { off, release, sustain, decay, attack };

/// An F-number and a block, worked out.
struct fm_pitch {
    uint8_t latch = 0;  ///< the block and the number's top bits, until the low byte is written
    uint8_t key_code = 0;
    uint32_t base = 0;
};

struct fm_operator {
    uint8_t detune = 0;
    uint8_t double_multiple = 1;
    uint8_t key_scale_shift = 3;
    int total_level = 0;
    int latched_level = 0;
    uint32_t sustain_level = envelope_decay_start;
    std::array<uint8_t, 5> rates{};  ///< by phase, where in its rate table the row starts; 0 stands still
    uint8_t key_scale = 0;

    uint32_t phase = 0;  ///< 2^24 a cycle
    uint32_t increment = 0;

    envelope_phase stage = envelope_phase::off;
    uint32_t counter = envelope_end;
    uint32_t limit = envelope_end + 1;
    uint32_t step = 0;
};

struct fm_channel {
    std::array<fm_operator, 4> operators;  ///< as the algorithms number them; the registers go 1, 3, 2, 4
    fm_pitch pitch;
    bool pitch_changed = true;
    uint8_t algorithm = 0;
    uint8_t feedback = 0;
    uint8_t pan = pan_centre;
    int32_t feedback_memory = 0;
};

class fm_synthesizer {
public:
    static constexpr int channel_count = 6;

    /// Silences every channel and clears its registers.
    void fm_reset_channels(int chip, int freqbase);

    /// Registers 0x30 to 0xB6; with 0x100 added, those of channels 4 to 6.
    void opn_write_reg(int number, uint8_t data);
    void write_keys(uint8_t data);

    /// The top two bits of the mode register give the third channel's operators pitches of their own, and in CSM
    /// mode hand its keys to timer A.
    void set_mode(uint8_t value) { mode = value; }
    void timer_a_overflowed();

    bool is_sounding(int channel) const { return channels[channel].operators[3].stage != envelope_phase::off; }

    /// Adds one channel's next samples to the mix.
    void render(int channel, std::span<fm_mix> samples);

private:
    void write_operator(fm_channel& channel, int number, uint8_t data);
    void write_pitch(fm_pitch& pitch, uint8_t low_byte) const;
    bool keyed_by_timer(const fm_channel& channel) const;
    void refresh_pitch(fm_channel& channel);
    void set_rate(fm_operator& op, envelope_phase stage, int row) const;
    void enter(fm_operator& op, envelope_phase stage, uint32_t counter, uint32_t limit) const;
    void next_stage(fm_operator& op) const;
    void set_key(fm_channel& channel, int index, bool down) const;
    template <int Algorithm>
    void render_algorithm(fm_channel& channel, std::span<fm_mix> samples) const;

    int chip_number = 0;
    uint8_t mode = 0;
    std::array<fm_channel, channel_count> channels;
    std::array<fm_pitch, 3> separate_pitches;
    fm_time_tables times{};
    const fm_wave_tables* waves = nullptr;
};
