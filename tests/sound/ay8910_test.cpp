/*
 * Tests the SSG's tones, noise, envelope, volumes and ports, first as part of the YM2610 and at
 * the end as separate AY8910 chips. Each test programs registers, records whole frames and
 * inspects one stream per channel. Changes to the chip's or machine's settings are followed by a
 * restart, after which the registers are programmed again. With tone and noise both switched off a
 * channel puts out its plain volume, which lets several tests read levels directly from the
 * samples.
 */
#include "sound/ay8910.h"

#include <gmock/gmock.h>

#include <numeric>

#include "sound/streams.h"
#include "support/sound_board.h"
#include "support/test_speaker.h"

namespace {

using testing::Each;
using testing::HasSubstr;

// For register 7, where a set bit switches a source off: bits 0 to 2 are the tones of A, B and C,
// bits 3 to 5 their noise. So 0x3E leaves A's tone on.
constexpr int all_off = 0x3F;

class ssg : public testing::Test, public sound_board {
protected:
    // Selects the register first, because the data port returns whichever one was selected last.
    static uint32_t read(int number) {
        ym2610_control_port_a_write(0, number);
        return ym2610_data_port_a_read(0);
    }
};

TEST_F(ssg, each_channel_has_its_own_pitch_in_16_and_in_8_bits) {
    for (const int bits : {16, 8}) {
        current_machine.sample_bits = bits;
        ASSERT_TRUE(restart());
        write(7, 0x38);
        for (int tone = 0; tone < 3; ++tone) {
            // The periods are 284, 142 and 71. At 2 MHz / 16 / 284 the first gives 440 Hz, and
            // each following channel is an octave higher.
            write_pair(2 * tone, 2 * tone + 1, 284 >> tone);
            write(8 + tone, 15);
        }
        const recording heard = record(30);
        for (int tone = 0; tone < 3; ++tone) {
            EXPECT_NEAR(measure_pitch(heard[tone], 22050) / (1 << tone), 440, 0.5);
            EXPECT_EQ(peak_of(heard[tone]), bits == 16 ? 0x7FFF : 0x7F);
        }
    }
}

TEST_F(ssg, a_tone_above_the_sample_rate_averages_out) {
    write(7, 0x3E);
    write(8, 15);
    record(1);
    // The tone flips many times within one sample, so each sample should be near half of 0x7FFF,
    // about 16384, rather than one of the two extremes.
    EXPECT_THAT(record(1)[ssg_a], Each(testing::AllOf(testing::Gt(14000), testing::Lt(19000))));
}

TEST_F(ssg, volumes_step_by_3_db_and_the_gain_saturates_the_loudest) {
    chip.chips[0].ssg.gain = 48;
    // Each step multiplies by 1.4125, as in 786 to 1110. Volume 12 would reach about 35110 and is
    // held at 32767.
    ASSERT_TRUE(restart());
    write(7, all_off);
    constexpr int levels[] = {0,    786,   1110,  1568,  2215,  3129,  4420,  6243,
                              8819, 12457, 17596, 24856, 32767, 32767, 32767, 32767};
    for (int volume = 0; volume < 16; ++volume) {
        write(9, volume);
        EXPECT_THAT(record(1)[ssg_b], Each(levels[volume]));
    }
}

TEST_F(ssg, the_sixteen_envelope_shapes) {
    // Four ramps of each: falling, rising, silent or loud.
    constexpr std::string_view shapes[] = {"f___", "f___", "f___", "f___", "r___", "r___", "r___", "r___",
                                           "ffff", "f___", "frfr", "f^^^", "rrrr", "r^^^", "rfrf", "r___"};
    // A ramp lasts 256 * 130 clocks of 2 MHz, 16.64 ms or 367 samples, so it fills one frame.
    constexpr int ramp_length = 367;
    write(7, all_off);
    write(10, 0x10);
    write_pair(11, 12, 130);
    for (int shape = 0; shape < 16; ++shape) {
        // Writing the shape restarts the envelope, so each pass begins at the start of a ramp.
        write(13, shape);
        const std::vector<int16_t> heard = record(4)[ssg_c];
        std::string seen;
        for (int ramp = 0; ramp < 4; ++ramp) {
            // Looks five samples inside both ends of the ramp, which leaves room for a small shift
            // of the steps. Any level between silent and loud becomes '?' and fails the
            // comparison.
            const int early = heard[ramp * ramp_length + 5];
            const int late = heard[(ramp + 1) * ramp_length - 5];
            constexpr int loud = 0x7FFF;
            seen += early == loud && late == 0      ? 'f'
                    : early == 0 && late == loud    ? 'r'
                    : early == 0 && late == 0       ? '_'
                    : early == loud && late == loud ? '^'
                                                    : '?';
        }
        EXPECT_EQ(seen, shapes[shape]) << shape;
    }
}

TEST_F(ssg, noise_reaches_only_its_channels_and_does_not_repeat) {
    write(6, 31);
    // Clears bit 4 alone, which gives noise to B. A has no source left and stays at its full
    // volume.
    write(7, all_off & ~0x10);
    write(8, 15);
    write(9, 15);
    record(60);
    const recording heard = record(120);
    EXPECT_THAT(heard[ssg_a], Each(0x7FFF));
    const std::vector<int16_t>& noise = heard[ssg_b];
    EXPECT_NEAR(std::accumulate(noise.begin(), noise.end(), 0.0) / noise.size() / 0x7FFF, 0.5, 0.05);
    // The source steps 8,065 times a second, and a random bit rises in a quarter of them.
    EXPECT_NEAR(measure_pitch(noise, 22050), 2016, 150);
    // Looks for the first 200 samples again anywhere later in the two seconds. The search starts
    // one sample on, or it would find the pattern itself.
    EXPECT_EQ(std::search(noise.begin() + 1, noise.end(), noise.begin(), noise.begin() + 200), noise.end());
}

TEST_F(ssg, a_write_takes_effect_at_its_place_in_the_frame) {
    write(7, all_off);
    run_for(0.25 / 60);
    write(8, 15);
    // A quarter of the frame passed before the volume was raised, so 91 samples are still 0.
    EXPECT_EQ(std::ranges::count(record(1)[ssg_a], 0), 367 / 4);
}

TEST_F(ssg, registers_read_back_masked_and_the_ports_reach_their_handlers) {
    // Static, so that the handler below can use it without a capture.
    static uint32_t written = 0;
    chip.chips[0].ssg.port_read[1] = [](uint32_t) { return 0x5Au; };
    chip.chips[0].ssg.port_write[1] = [](uint32_t, uint32_t data) { written = data; };
    ASSERT_TRUE(restart());
    log_capture log;

    // Register 7 is written before 15 and its two top bits turn the ports into outputs. Reading 15
    // then logs a warning but still returns the handler's 0x5A, not the 0xFF written.
    constexpr uint8_t expected[] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                    0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0x5A};
    for (int number = 0; number < 16; ++number) {
        write(number, 0xFF);
        EXPECT_EQ(read(number), expected[number]) << number;
    }
    EXPECT_EQ(written, 0xFFu);
    EXPECT_THAT(log.text(), HasSubstr("warning - write ff to 8910 #0 Port A\n"));
    EXPECT_THAT(log.text(), HasSubstr("warning: read from 8910 #0 Port B set as output\n"));
    EXPECT_EQ(read(0xFF), 1u);
    EXPECT_EQ(read(0x20), 0u);
}

TEST_F(ssg, a_chip_of_its_own_runs_at_its_own_clock) {
    board.sound[0] = {};
    // The fixture's chip is already running, and with its entry cleared it has to be stopped here.
    ym2610_stop();
    board.sound_start_hook = [] { return ay8910_start({.num = 2, .clock = 1'000'000}); };
    current_machine.sample_rate = 96000;
    ASSERT_TRUE(restart());
    EXPECT_STREQ(stream_get_name(5), "AY8910 #1 Ch C");

    // The longest envelope at this rate nearly fills its counter.
    const std::pair<int, int> writes[] = {{0, 142}, {7, 0x3E}, {8, 15}, {11, 0xFF}, {12, 0xFF}, {13, 8}, {11, 0xFE}};
    for (const auto& [number, data] : writes) {
        ay8910_control_port_1_w(0, number);
        ay8910_write_port_1_w(0, data);
    }
    // Two chips take three streams each, so stream 3 is channel A of the second: 1 MHz / 16 / 142
    // is 440 Hz.
    EXPECT_NEAR(measure_pitch(record(10)[3], 96000), 440, 0.5);
    EXPECT_EQ(ay8910_read_port_1_r(0), 0xFEu);
}

}  // namespace
