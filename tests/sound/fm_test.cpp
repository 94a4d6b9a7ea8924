/*
 * Tests FM synthesis: the lookup tables, pitch, envelopes, operator wiring and the special modes
 * of the third channel. The fixture sets up channel 2 with a plain organ patch in which operator 1
 * alone sounds at 440 Hz and full level, and tests then change single registers and measure pitch
 * or peak level. A restart loses the patch, so it is set up again afterwards. Measuring records
 * frames and so advances the envelopes, which makes the order of the checks matter.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "sound/fm_tables.h"
#include "support/sound_board.h"
#include "support/test_speaker.h"

namespace {

using testing::HasSubstr;

constexpr int rate = 22050;
constexpr int full_scale = 16383;  // of one operator

// Takes the peak relative to one operator at full level. The floor of 1 keeps the logarithm
// finite: silence comes out as -84.3 dB.
double decibels(std::span<const int16_t> samples) {
    return 20 * std::log10(std::max(peak_of(samples), 1) / double{full_scale});
}

class fm : public testing::Test, public sound_board {
protected:
    fm() { fm_organ(2); }

    // Moves time on by 30 frames, while level() moves it by one.
    double pitch() { return measure_pitch(record(30)[left], rate); }
    double level() { return decibels(record(1)[left]); }
};

TEST(fm_tables, hold_the_chips_numbers) {
    const fm_wave_tables& waves = fm_init_tables();
    EXPECT_EQ(waves.level[0], 67108863);
    // An index step is 0.0234375 dB, so 128 steps are 3 dB: 67108863 * 0.708 = 47509436. Adding
    // 8192 selects the same level with a negative sign.
    EXPECT_EQ(waves.level[128], 47509436);
    EXPECT_EQ(waves.level[8192 + 128], -47509436);
    EXPECT_EQ(waves.level[4095], 0);
    // The sine table holds attenuations, not amplitudes. sin(2 pi / 2048) is -50.25 dB, or 2144
    // steps; the crest at 512 needs none, and the trough at 1536 has just the sign offset.
    EXPECT_EQ(waves.sine[1], 2144);
    EXPECT_EQ(waves.sine[512], 0);
    EXPECT_EQ(waves.sine[1536], 8192);
    EXPECT_EQ(waves.envelope[0], 4088);
    EXPECT_EQ(waves.envelope[8192], 4095);

    const fm_time_tables times = fm_init_timetables(10319);
    EXPECT_EQ(times.decay[3], 0u);
    EXPECT_EQ(times.decay[4], 122u);
    EXPECT_EQ(times.decay[7], 214u);
    EXPECT_EQ(times.attack[8], 3388u);
    // Rates from 60 upwards share one decay value, so an index raised past the end of the real
    // rates still finds an entry.
    EXPECT_EQ(times.decay[93], times.decay[60]);
    EXPECT_EQ(times.attack[93], 0x0FFFFFFFu);
    EXPECT_EQ(times.detune[7][31], -443);
}

TEST_F(fm, pitch_follows_number_block_multiple_and_detune) {
    fm_keys(2, 0b0001);
    EXPECT_NEAR(pitch(), 440, 0.2);
    // Block 5 with the upper bits of number 1038. One block more doubles the pitch, from 440 to
    // 880 Hz.
    write_channel(2, 0xA4, 5 << 3 | 1038 >> 8);
    EXPECT_NEAR(pitch(), 440, 0.2) << "the high byte waits for the low one";
    write_channel(2, 0xA0, 1038);
    EXPECT_NEAR(pitch(), 880, 0.4);

    // The low four bits are the multiple and the next three the detune. From 879.84 Hz, multiple 0
    // halves to 439.92 and 3 triples to 2639.52; detunes 3 and 7 shift by the same amount in
    // opposite directions.
    const std::pair<int, double> detunes_and_multiples[] = {
        {0x00, 439.92}, {0x03, 2639.52}, {0x31, 879.84 + 0.69}, {0x71, 879.84 - 0.69}};
    for (const auto& [data, expected] : detunes_and_multiples) {
        write_operator(2, 1, 0x30, data);
        EXPECT_NEAR(pitch(), expected, 0.05) << data;
    }
}

TEST_F(fm, pitch_and_envelope_times_do_not_depend_on_the_sample_rate) {
    for (const int other_rate : {8000, 44100, 96000}) {
        current_machine.sample_rate = other_rate;
        ASSERT_TRUE(restart());
        fm_organ(2);
        write_operator(2, 1, 0x70, 6);
        fm_keys(2, 0b0001);
        EXPECT_NEAR(measure_pitch(record(30)[left], other_rate), 440, 0.5);
        // Relies on the 30 frames just recorded for the pitch: by then the slow decay set above
        // has taken 2.9 dB at any sample rate.
        EXPECT_NEAR(level(), -2.9, 0.2);
    }
}

TEST_F(fm, pan_and_total_level_set_what_each_side_gets) {
    fm_keys(2, 0b0001);
    for (const int pan : {0x00, 0x40, 0x80, 0xC0}) {
        write_channel(2, 0xB4, pan);
        const recording heard = record(1);
        EXPECT_NEAR(peak_of(heard[left]), pan & to_left ? full_scale : 0, 2);
        EXPECT_NEAR(peak_of(heard[right]), pan & to_right ? full_scale : 0, 2);
    }
    // Total level counts in steps of about 0.75 dB, so 16 of them take off 12.1 dB.
    write_operator(2, 1, 0x40, 16);
    EXPECT_NEAR(level(), -12.1, 0.1);
    write_operator(2, 1, 0x40, 127);
    EXPECT_EQ(peak_of(record(1)[left]), 0);
}

TEST_F(fm, only_four_channels_sound_and_the_others_are_logged) {
    log_capture log;
    for (int channel = 1; channel <= 6; ++channel) {
        ASSERT_TRUE(restart());
        // Channels count from 1 here and from 0 in the log, so 1 and 4 appear there as CH0 and
        // CH3.
        fm_organ(channel);
        fm_keys(channel, 0b1000);
        EXPECT_EQ(peak_of(record(1)[left]) > 0, channel != 1 && channel != 4) << channel;
    }
    EXPECT_EQ(log.text(),
              "YM2610-0.CH0 is playing,Check whether the type of the chip is YM2610B\n"
              "YM2610-0.CH3 is playing,Check whether the type of the chip is YM2610B\n");
    write_operator(5, 2, 0x90, 8);
    EXPECT_THAT(log.text(), HasSubstr("OPN 0,4,2 :SSG-TYPE envelope selected"));
}

TEST_F(fm, all_six_channels_of_the_ym2610b_sound) {
    board.sound[0] = {};
    board.sound_start_hook = [] {
        ym2610_stop();
        return ym2610b_start({.num = 1, .clock = 8'000'000});
    };
    board.sound_stop_hook = ym2610_stop;
    ASSERT_TRUE(restart());
    for (const int channel : {1, 4}) {
        fm_organ(channel);
        // Eight steps take 6 dB off, which halves each channel. Both are keyed at the same moment
        // with the same pitch, so the halves add up in phase to full level.
        write_operator(channel, 1, 0x40, 8);
        fm_keys(channel, 0b0001);
    }
    EXPECT_NEAR(level(), 0, 0.1);
}

TEST_F(fm, the_mix_clips) {
    // Four operators at full level add up to 65532, twice what a sample can hold.
    fm_keys(2, 0b1111);
    const std::vector<int16_t> samples = record(1)[left];
    EXPECT_EQ(*std::ranges::max_element(samples), 32767);
    EXPECT_EQ(*std::ranges::min_element(samples), -32768);
    EXPECT_NEAR(measure_pitch(samples, rate), 440, 1) << "it must not wrap";
}

// One way to connect four operators: "12 2o" means that 1 modulates 2 and 2 is heard.
struct connection {
    int algorithm;
    int feedback;
    std::string_view wires;  // pairs of a source and its target, "o" being the output
};

/// The same four operators in floating point: operator n at n times 440 Hz and a sixteenth of full level.
std::vector<double> model(const connection& wiring, size_t count) {
    // The 32 steps of total level come to 1032 table steps of 0.0234375 dB, or 24.19 dB. That is
    // 0.0617 of full scale, a peak of about 1011.
    const double amplitude = std::pow(10, -32 * 129 / 4 * 0.0234375 / 20);
    std::vector<double> samples;
    double memory = 0;
    while (samples.size() < count) {
        // In turns of the 440 Hz wave. The first sample already lies one phase step in, hence the
        // + 1.
        const double cycles = static_cast<double>(samples.size() + 1) * 334722 / (1 << 24);
        // Slots 1 to 4 collect the modulation of each operator and slot 5 the output; slot 0 is
        // unused.
        std::array<double, 6> inputs{};
        // Feedback 6 divides by 256 >> 6 = 4, which the factor 4 in the sine cancels: the previous
        // raw output counts as whole turns.
        inputs[1] = wiring.feedback ? memory / (256 >> wiring.feedback) : 0;
        for (int op = 1; op <= 4; ++op) {
            // A source at full scale shifts its target by four turns.
            double output = amplitude * std::sin(2 * std::numbers::pi * (op * cycles + 4 * inputs[op]));
            // Passes on the mean of this raw output and the one before, and keeps the raw one for
            // the next sample's feedback.
            if (op == 1 && wiring.feedback)
                output = (output + std::exchange(memory, output)) / 2;
            // Each wire takes two characters and a space. Wires lead from a lower operator to a
            // higher one, so going from 1 to 4 finds each input complete.
            for (size_t i = 0; i < wiring.wires.size(); i += 3) {
                if (wiring.wires[i] - '0' == op)
                    inputs[wiring.wires[i + 1] == 'o' ? 5 : wiring.wires[i + 1] - '0'] += output;
            }
        }
        samples.push_back(inputs[5] * full_scale);
    }
    return samples;
}

TEST_F(fm, the_algorithms_wire_their_operators_as_the_model_does) {
    // clang-format off
    constexpr connection connections[] = {
        {0, 0, "12 23 34 4o"},
        {1, 0, "13 23 34 4o"},
        {2, 0, "14 23 34 4o"},
        {3, 0, "12 24 34 4o"},
        {4, 0, "12 2o 34 4o"},
        {5, 0, "12 13 14 2o 3o 4o"},
        {6, 0, "12 2o 3o 4o"},
        {7, 0, "1o 2o 3o 4o"},
        {7, 6, "1o 2o 3o 4o"},
    };
    // clang-format on
    for (const connection& wiring : connections) {
        // Also brings the phases back to zero, without which the samples could not be compared one
        // by one with the model.
        ASSERT_TRUE(restart());
        fm_organ(6);
        for (int op = 1; op <= 4; ++op) {
            write_operator(6, op, 0x30, op);
            write_operator(6, op, 0x40, 32);
        }
        write_channel(6, 0xB0, wiring.feedback << 3 | wiring.algorithm);
        fm_keys(6, 0b1111);
        const std::vector<int16_t> heard = record(1)[left];
        const std::vector<double> expected = model(wiring, heard.size());
        double worst = 0;
        for (size_t i = 0; i < heard.size(); ++i)
            worst = std::max(worst, std::abs(heard[i] - expected[i]));
        EXPECT_LT(worst, 40) << "of about 1000, in algorithm " << wiring.algorithm;
    }
}

TEST_F(fm, an_envelope_goes_through_attack_decay_sustain_and_release) {
    write_operator(2, 1, 0x50, 10);
    write_operator(2, 1, 0x60, 14);
    write_operator(2, 1, 0x70, 4);
    write_operator(2, 1, 0x80, 6 << 4 | 7);  // sustain at -18 dB
    record(1);
    // Gives the peak of the last of these frames. In a falling phase that is the level at the
    // frame's start, so six frames show five frames of loss.
    const auto level_after = [this](int frames) {
        record(frames - 1);
        return level();
    };

    // At these rates the attack takes 18 frames; the other phases lose 1.545, 0.048 and 2.06 dB a frame.
    fm_keys(2, 0b0001);
    EXPECT_LT(level_after(1), -50);
    EXPECT_NEAR(level_after(17), 0, 0.1);
    EXPECT_NEAR(level_after(6), -5 * 1.545, 0.3);
    fm_keys(2, 0b0001);  // a key that is down already changes nothing
    EXPECT_NEAR(level_after(7), -18, 0.2);
    EXPECT_NEAR(level_after(60), -18 - 60 * 0.048, 0.2);
    fm_keys(2, 0);
    // The last frame before the release began near -21 dB, and the start of the seventh frame
    // after it lies six frames of release lower.
    EXPECT_NEAR(level_after(7), -21 - 6 * 2.06, 0.3);
    record(40);
    EXPECT_EQ(peak_of(record(1)[left]), 0);
}

TEST_F(fm, a_release_during_the_attack_starts_from_the_level_reached) {
    write_operator(2, 1, 0x50, 4);
    // The slowest release, so that the level hardly moves in the frame measured after the key is
    // let go.
    write_operator(2, 1, 0x80, 0);
    fm_keys(2, 0b0001);
    record(20);
    const double reached = level();
    fm_keys(2, 0);
    EXPECT_LT(reached, -10);
    EXPECT_NEAR(level(), reached, 0.5);
}

TEST_F(fm, the_third_channel_can_give_each_operator_its_own_pitch) {
    fm_organ(3);
    write(0x27, 0x40);
    // 1038 gives 440 Hz in block 4, so blocks 3, 5 and 6 give 220, 880 and 1760. These pairs serve
    // operators 1, 2 and 3, while operator 4 keeps the channel's own pitch.
    write_pair(0xA9, 0xAD, 3 << 11 | 1038);
    write_pair(0xAA, 0xAE, 5 << 11 | 1038);
    write_pair(0xA8, 0xAC, 6 << 11 | 1038);
    write_pair(0x1A9, 0x1AD, 0);  // port B has no such registers
    constexpr double pitches[] = {220, 880, 1760, 440};
    for (int op = 0; op < 4; ++op) {
        fm_keys(3, 1 << op);
        record(1);
        EXPECT_NEAR(pitch(), pitches[op], 1);
    }
}

TEST_F(fm, in_csm_mode_timer_a_keys_the_third_channel_and_latches_its_levels) {
    fm_organ(3);
    write_pair(0xA9, 0xAD, 4 << 11 | 1038);
    // Silences the other three, so the level measured is that of operator 1.
    for (int op = 2; op <= 4; ++op)
        write_operator(3, op, 0x40, 127);
    write(0x27, 0x80);
    fm_keys(3, 0b1111);
    EXPECT_EQ(peak_of(record(1)[left]), 0);

    write(0x27, 0x81);  // every 18.4 ms
    record(1);
    EXPECT_NEAR(level(), 0, 0.1);
    // With the timer stopped no new key comes, so the total level written next is not heard yet.
    // It takes effect once the timer runs again.
    write(0x27, 0x80);
    write_operator(3, 1, 0x40, 16);
    EXPECT_NEAR(level(), 0, 0.1);
    write(0x27, 0x81);
    record(2);
    EXPECT_NEAR(level(), -12.1, 0.1);
}

}  // namespace
