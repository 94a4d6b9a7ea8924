/*
 * Turns register writes into FM samples for six channels of four operators. Writes are decoded at
 * once into operator fields, but a new pitch just marks its channel, and render works out the
 * increments before it next mixes. An envelope is a counter, a limit and a step: rendering adds
 * the step, and next_stage takes over at the limit. set_key starts and releases envelopes, for
 * write_keys or, in CSM mode, for timer A. fm_reset_channels must come first, since pitches, steps
 * and rendering need its tables.
 */
#include "sound/fm.h"

#include "util/log.h"

namespace {

constexpr int special_channel = 2;
constexpr uint8_t mode_csm = 0x80;
// Either bit is enough, so CSM mode brings separate pitches too.
constexpr uint8_t mode_separate_pitches = 0xC0;

/// Where an operator's output goes: to the inputs of later operators, or out.
enum route : unsigned { to_2 = 1 << 1, to_3 = 1 << 2, to_4 = 1 << 3, out = 1 << 4 };

// clang-format off
constexpr unsigned algorithms[8][4] = {
    {to_2,               to_3, to_4, out},
    {to_3,               to_3, to_4, out},
    {to_4,               to_3, to_4, out},
    {to_2,               to_4, to_4, out},
    {to_2,               out,  to_4, out},
    {to_2 | to_3 | to_4, out,  out,  out},
    {to_2,               out,  out,  out},
    {out,                out,  out,  out},
};
// clang-format on

constexpr size_t index_of(envelope_phase stage) {
    return static_cast<size_t>(stage);
}

}  // namespace

void fm_synthesizer::fm_reset_channels(int chip, int freqbase) {
    *this = {};
    chip_number = chip;
    times = fm_init_timetables(freqbase);
    waves = &fm_init_tables();
    // Descending order writes 0xA4 before 0xA0, so the latch is in place for the low byte. The
    // loop starts below 0xB4, so the pan keeps its default of centre.
    for (int number = 0xB2; number >= 0x30; --number) {
        opn_write_reg(number, 0);
        opn_write_reg(number | 0x100, 0);
    }
}

// ---- Registers ----

void fm_synthesizer::opn_write_reg(int number, uint8_t data) {
    // The low two bits pick one of three channels and 0x100 the second three: 0x1A1 gives column 1
    // and channels[4]. Column 3 belongs to no channel.
    const int column = number % 4;
    const bool second_port = number & 0x100;
    if (column == 3)
        return;
    fm_channel& channel = channels[column + (second_port ? 3 : 0)];

    switch (number & 0xFC) {
        case 0xA0:
            write_pitch(channel.pitch, data);
            channel.pitch_changed = true;
            break;
        // No pitch changes yet: these six bits wait for the low byte.
        case 0xA4: channel.pitch.latch = data & 0x3F; break;
        case 0xA8:
            if (!second_port) {
                write_pitch(separate_pitches[column], data);
                // Whichever column was written, the pitch drives an operator of the third channel.
                channels[special_channel].pitch_changed = true;
            }
            break;
        case 0xAC:
            if (!second_port)
                separate_pitches[column].latch = data & 0x3F;
            break;
        case 0xB0:
            channel.algorithm = data & 7;
            channel.feedback = data >> 3 & 7;
            break;
        case 0xB4: channel.pan = data >> 6; break;
        default: write_operator(channel, number & 0xFF, data); break;
    }
}

void fm_synthesizer::write_operator(fm_channel& channel, int number, uint8_t data) {
    // Registers 0x34 to 0x36 address slot 1, which is operators[2].
    constexpr int register_order[] = {0, 2, 1, 3};
    const int slot = number >> 2 & 3;
    fm_operator& op = channel.operators[register_order[slot]];

    switch (number & 0xF0) {
        case 0x30:
            op.detune = data >> 4 & 7;
            // Doubled so that a multiple of one half stays whole: 0 becomes 1, 3 becomes 6.
            op.double_multiple = data % 16 == 0 ? 1 : data % 16 * 2;
            channel.pitch_changed = true;
            break;
        case 0x40:
            // Scales 7 bits to attenuation steps: 0x7F gives 127 * 129 >> 2 = 4095, silent
            // whatever the envelope adds.
            op.total_level = (data & 0x7F) * 129 >> 2;
            // On a channel keyed by the timer, a new level waits for the next overflow or pitch
            // refresh.
            if (!keyed_by_timer(channel))
                op.latched_level = op.total_level;
            break;
        case 0x50:
            // Rows reach 62 and the key scale 31, so their sum stays within the 94 entries of a
            // rate table.
            op.key_scale_shift = 3 - (data >> 6);
            set_rate(op, envelope_phase::attack, 2 * (data & 0x1F));
            channel.pitch_changed = true;
            break;
        case 0x60: set_rate(op, envelope_phase::decay, 2 * (data & 0x1F)); break;
        case 0x70: set_rate(op, envelope_phase::sustain, 2 * (data & 0x1F)); break;
        case 0x80:  // steps of 3 dB, but the last is 93 dB
            // One unit is 0x800000 >> 16 = 128 steps of 0.0234375 dB. Even 31 units stay below
            // envelope_end.
            op.sustain_level = envelope_decay_start + (data >> 4 == 15 ? 31 : data >> 4) * 0x800000;
            set_rate(op, envelope_phase::release, 4 * (data % 16) + 2);
            break;
        case 0x90:
            if (data & 8) {
                log_error("OPN %d,%d,%d :SSG-TYPE envelope selected (not supported )\n", chip_number,
                          static_cast<int>(&channel - channels.data()), slot);
            }
            break;
        default: break;
    }
}

void fm_synthesizer::write_pitch(fm_pitch& pitch, uint8_t low_byte) const {
    constexpr uint8_t note_of_number[] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};
    const int number = (pitch.latch & 7) << 8 | low_byte;
    const int block = pitch.latch >> 3;
    // Gives 0 to 31, a column of the detune table: number 1024 in block 4 makes 4 * 4 + 2 = 18.
    pitch.key_code = 4 * block + note_of_number[number >> 7];
    // The product can pass 32 bits. With a freqbase of 4096, the same pitch gives 524288 >> 3 =
    // 65536.
    pitch.base = static_cast<uint32_t>(int64_t{times.freqbase} * number / 8) >> (7 - block);
}

// Compares addresses, so callers must pass the element of channels itself, not a copy.
bool fm_synthesizer::keyed_by_timer(const fm_channel& channel) const {
    return mode & mode_csm && &channel == &channels[special_channel];
}

void fm_synthesizer::refresh_pitch(fm_channel& channel) {
    const bool separate = mode & mode_separate_pitches && &channel == &channels[special_channel];
    for (int index = 0; index < 4; ++index) {
        // The first three operators take separate pitches 1, 2 and 0; the fourth keeps the
        // channel's own.
        const fm_pitch& pitch = separate && index < 3 ? separate_pitches[(index + 1) % 3] : channel.pitch;
        fm_operator& op = channel.operators[index];
        // A negative detune works by unsigned wraparound. The phase may overflow too, as 2^32 is a
        // whole number of cycles.
        op.increment = (pitch.base + times.detune[op.detune][pitch.key_code]) * op.double_multiple;
        op.key_scale = pitch.key_code >> op.key_scale_shift;
        op.latched_level = op.total_level;
    }
    channel.pitch_changed = false;
}

// ---- Envelopes ----

void fm_synthesizer::enter(fm_operator& op, envelope_phase stage, uint32_t counter, uint32_t limit) const {
    const int row = op.rates[index_of(stage)];
    op.stage = stage;
    op.counter = counter;
    op.limit = limit;
    // Row 0 stops the counter whatever the key scale.
    op.step = row == 0 ? 0 : (stage == envelope_phase::attack ? times.attack : times.decay)[row + op.key_scale];
}

void fm_synthesizer::set_rate(fm_operator& op, envelope_phase stage, int row) const {
    op.rates[index_of(stage)] = row;
    if (op.stage == stage)
        enter(op, stage, op.counter, op.limit);
}

void fm_synthesizer::next_stage(fm_operator& op) const {
    if (op.stage == envelope_phase::attack) {
        enter(op, envelope_phase::decay, envelope_decay_start, op.sustain_level);
    } else if (op.stage == envelope_phase::decay) {
        enter(op, envelope_phase::sustain, op.sustain_level, envelope_end);
    } else {
        // A sustain that has died away still counts as held.
        enter(op, op.stage == envelope_phase::sustain ? op.stage : envelope_phase::off, envelope_end, envelope_end + 1);
        // enter gave a held sustain its rate again. With no step, the counter rests at
        // envelope_end, whose table entry is silent, and does not come back here at every sample.
        op.step = 0;
    }
}

void fm_synthesizer::set_key(fm_channel& channel, int index, bool down) const {
    fm_operator& op = channel.operators[index];
    // Relies on the order of the enum: the stages above release are the held ones. Pressing a held
    // key or releasing a free one changes nothing.
    if (down == (op.stage > envelope_phase::release))
        return;
    if (down) {
        op.phase = 0;
        if (index == 0)
            channel.feedback_memory = 0;
        enter(op, envelope_phase::attack, 0, envelope_decay_start);
        return;
    }
    // Moves an attack to the point of the decay scale that is equally loud: counter 0x08000000 has
    // attenuation 15, so release starts at 0x100F0000. A sustain that has died away lands at
    // 0x1FFF0000, still silent.
    const uint32_t same_level = envelope_decay_start + (waves->envelope[op.counter >> 16] << 16);
    enter(op, envelope_phase::release, op.counter & envelope_decay_start ? op.counter : same_level, envelope_end);
}

void fm_synthesizer::write_keys(uint8_t data) {
    if (data % 4 == 3)
        return;
    // 0xF5 presses all four operators of channels[4].
    fm_channel& channel = channels[data % 4 + (data & 4 ? 3 : 0)];
    for (int index = 0; index < 4 && !keyed_by_timer(channel); ++index)
        set_key(channel, index, data >> (4 + index) & 1);
}

void fm_synthesizer::timer_a_overflowed() {
    fm_channel& channel = channels[special_channel];
    for (int index = 0; index < 4 && keyed_by_timer(channel); ++index) {
        // set_key ignores a press of a held key, so the release must come first for the attack to
        // restart.
        set_key(channel, index, false);
        channel.operators[index].latched_level = channel.operators[index].total_level;
        set_key(channel, index, true);
    }
}

// ---- Synthesis ----

template <int Algorithm>
void fm_synthesizer::render_algorithm(fm_channel& channel, std::span<fm_mix> samples) const {
    const fm_wave_tables& tables = *waves;
    const auto wave = [&tables](uint32_t phase, int attenuation) {
        // A sine entry is at most 4095 into its half of the level table. With an attenuation below
        // fm_silence the sum stays under 8192, so it cannot cross into the other sign.
        return tables.level[tables.sine[phase >> 13 & 2047] + attenuation];
    };

    for (fm_mix& mix : samples) {
        std::array<int32_t, 5> inputs{};  // of the four operators, and the output
#pragma GCC unroll 4
        for (int index = 0; index < 4; ++index) {
            fm_operator& op = channel.operators[index];
            op.phase += op.increment;
            // Phase and envelope advance before the silence test, so a silent operator keeps time.
            if ((op.counter += op.step) >= op.limit) [[unlikely]]
                next_stage(op);
            const int attenuation = op.latched_level + tables.envelope[op.counter >> 16];
            if (attenuation >= fm_silence)
                continue;

            int32_t output = 0;
            if (index == 0 && channel.feedback != 0) {
                // The first operator bends its own phase by its last raw value; what goes out is
                // the mean of that and the new one.
                const int32_t fresh = wave(op.phase + (channel.feedback_memory >> (8 - channel.feedback)), attenuation);
                output = (fresh + channel.feedback_memory) / 2;
                channel.feedback_memory = fresh;
            } else {
                output = wave(op.phase + inputs[index], attenuation);
            }
#pragma GCC unroll 4
            // Routes lead to later operators or out, so one pass in order is enough. Element 4
            // gathers what is heard.
            for (int target = 1; target < 5; ++target)
                inputs[target] += algorithms[Algorithm][index] >> target & 1 ? output : 0;
        }
        mix[channel.pan] += inputs[4];
    }
}

void fm_synthesizer::render(int channel, std::span<fm_mix> samples) {
    using fm = fm_synthesizer;
    constexpr std::array renderers = {&fm::render_algorithm<0>, &fm::render_algorithm<1>, &fm::render_algorithm<2>,
                                      &fm::render_algorithm<3>, &fm::render_algorithm<4>, &fm::render_algorithm<5>,
                                      &fm::render_algorithm<6>, &fm::render_algorithm<7>};
    fm_channel& rendered = channels[channel];
    if (rendered.pitch_changed)
        refresh_pitch(rendered);
    (this->*renderers[rendered.algorithm])(rendered, samples);
}
