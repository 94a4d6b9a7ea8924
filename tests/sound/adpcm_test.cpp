/*
 * Checks the two ADPCM decoders on their own, then the sample players built on them through
 * register writes. The decoder tests feed nibbles straight in, while the fixture fills both sample
 * memories with a repeating pattern, starts players through the board's helpers and judges the
 * recorded samples by value, pitch or peak. Start and end addresses count in pages of 256 bytes. A
 * recording moves time on by whole frames of 367 samples, so each check depends on the recordings
 * and writes before it.
 */
#include "sound/adpcm.h"

#include <gmock/gmock.h>

#include "support/sound_board.h"
#include "support/test_speaker.h"

namespace {

using testing::Each;
using testing::ElementsAre;

// As nibbles: 7 7 7 7 F 0 8 1. The expected values rise on 7, drop from 655 to -271 on F, rise on
// 0, fall on 8 and rise on 1, so bit 3 acts as the sign and even a nibble of 0 moves the value.
constexpr uint8_t known_bytes[] = {0x77, 0x77, 0xF0, 0x81};

// Starts from a fresh decoder and notes its value after each nibble, high one first, so n bytes
// give 2n values.
template <typename Decoder>
std::vector<int> decode(std::span<const uint8_t> bytes) {
    Decoder decoder;
    std::vector<int> values;
    for (const unsigned byte : bytes) {
        for (const unsigned nibble : {byte >> 4, byte % 16}) {
            decoder.take(nibble);
            values.push_back(decoder.value);
        }
    }
    return values;
}

TEST(adpcm_decoders, give_known_values_and_stop_at_their_limits) {
    EXPECT_THAT(decode<adpcma_decoder>(known_bytes), ElementsAre(30, 99, 264, 655, -271, -126, -258, 103));
    EXPECT_THAT(decode<adpcmb_decoder>(known_bytes), ElementsAre(238, 806, 2163, 5406, -2347, -1112, -2212, 728));
    // After forty equal nibbles the value must rest exactly on its bound: 11 signed bits for A, 16
    // for B.
    EXPECT_EQ(decode<adpcma_decoder>(std::vector<uint8_t>(20, 0x77)).back(), 1023);
    EXPECT_EQ(decode<adpcma_decoder>(std::vector<uint8_t>(20, 0xFF)).back(), -1024);
    EXPECT_EQ(decode<adpcmb_decoder>(std::vector<uint8_t>(20, 0x77)).back(), 32767);
    EXPECT_EQ(decode<adpcmb_decoder>(std::vector<uint8_t>(20, 0xFF)).back(), -32768);
}

/// Both memories hold a wave of 32 nibbles a cycle.
class adpcm : public testing::Test, public sound_board {
protected:
    adpcm() {
        for (size_t i = 0; i < adpcm_a_memory.size(); ++i) {
            adpcm_a_memory[i] = i % 16 < 8 ? 0x44 : 0xCC;
            adpcm_b_memory[i] = i % 16 < 8 ? 0x33 : 0xBB;
        }
    }

    static uint32_t end_flags() { return ym2610_status_port_b_read(0); }
};

TEST_F(adpcm, a_plays_its_bytes_high_nibble_first_at_a_third_of_the_fm_rate) {
    std::ranges::copy(known_bytes, adpcm_a_memory.begin() + 0x200);
    play_adpcm_a(3, 2, 0xFF);
    std::vector<int16_t> heard = record(1)[left];
    // Nibbles come at 8e6 / 144 / 3 = 18519 a second, slower than the 22050 samples, so some
    // values are heard twice. Dropping equal neighbours leaves one for each nibble.
    heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
    heard.resize(8);
    // The output is 16 times the decoder's value; adding 8 before the shift rounds to the nearest.
    for (int16_t& sample : heard)
        sample = static_cast<int16_t>((sample + 8) >> 4);
    EXPECT_THAT(heard, ElementsAre(30, 99, 264, 655, -271, -126, -258, 103));
    EXPECT_NEAR(measure_pitch(record(10)[right], 22050), 8e6 / 144 / 3 / 32, 1);
}

TEST_F(adpcm, a_has_a_total_level_and_a_level_and_pan_for_each_channel) {
    play_adpcm_a(0, 0, 0xFF);
    EXPECT_NEAR(peak_of(record(2)[left]), 16384, 16);
    // Eight steps of 0.75 dB make 6 dB: 16384 * 10^(-6/20) is 8211. The channel's own eight steps
    // then bring that down to 4115.
    write(0x101, 0x3F - 8);
    EXPECT_NEAR(peak_of(record(1)[left]), 8211, 16);
    write(0x108, to_right | (0x1F - 8));
    const recording heard = record(1);
    EXPECT_EQ(peak_of(heard[left]), 0);
    EXPECT_NEAR(peak_of(heard[right]), 4115, 16);
}

TEST_F(adpcm, an_end_sets_its_flag_unless_masked_and_a_stop_does_not) {
    for (int channel = 0; channel < 6; ++channel)
        play_adpcm_a(channel, 0, 0);
    // 0x5555 / 0x10000 is a third, which gives B the same nibble rate as A.
    play_adpcm_b(0, 0, 0x5555, false);
    // Bit 1 stops channel 1; the next write masks the flag of channel 2.
    write(0x100, 0x80 | 0x02);
    write(0x1C, 0x04);
    record(1);
    EXPECT_EQ(end_flags(), 0u);

    // 510 nibbles last 607 samples.
    const std::vector<int16_t> heard = record(1)[left];
    EXPECT_NE(heard[600 - 367], 0);
    EXPECT_THAT(std::span(heard).subspan(615 - 367), Each(0));
    // Bit 7 is B and bits 0, 3, 4 and 5 are A's channels; the stopped 1 and the masked 2 are
    // missing.
    EXPECT_EQ(end_flags(), 0xB9u);
    EXPECT_EQ(ym2610_status_port_a_read(0), 0u);
    write(0x1C, 0x81);
    EXPECT_EQ(end_flags(), 0x38u);
}

TEST_F(adpcm, b_follows_its_rate_and_level_and_repeats_until_it_is_reset) {
    // The rate is 0x2000 / 0x10000, an eighth. One page of 512 nibbles holds 16 whole cycles, so
    // the repeat does not disturb the pitch.
    play_adpcm_b(1, 1, 0x2000, true);
    std::vector<int16_t> heard = record(30)[left];
    EXPECT_NEAR(measure_pitch(heard, 22050), 8e6 / 144 / 8 / 32, 1);
    EXPECT_EQ(end_flags(), 0u);
    // Each nibble is worth 111 and lasts three samples, which share the step.
    for (size_t i = 1; i < 1000; ++i)
        ASSERT_LE(std::abs(heard[i] - heard[i - 1]), 111 * 2 / 3) << i;

    const int full = peak_of(heard);
    write(0x1B, 0x80);
    EXPECT_NEAR(peak_of(record(2)[left]), full / 2.0, full / 50.0);
    write(0x10, 0x01);
    EXPECT_EQ(peak_of(record(1)[left]), 0);
    EXPECT_EQ(end_flags(), 0u);
}

TEST_F(adpcm, b_holds_its_output_at_a_rate_of_0_and_does_not_start_with_it) {
    play_adpcm_b(0, 0xFF, 0x0400, false);
    const int last = record(1)[left].back();
    ASSERT_NE(last, 0);
    write_pair(0x19, 0x1A, 0);
    EXPECT_THAT(record(2)[left], Each(last));

    // This start meets a rate of 0, and setting a usable rate afterwards must not revive it.
    write(0x10, 0x80);
    write_pair(0x19, 0x1A, 0x2000);
    EXPECT_EQ(peak_of(record(1)[left]), 0);
}

TEST_F(adpcm, nothing_is_fetched_beyond_the_memory) {
    play_adpcm_a(0, 0x100, 0x1FF);
    play_adpcm_b(0x100, 0x1FF, 0x8000, false);
    EXPECT_EQ(peak_of(record(1)[left]), 0);
    EXPECT_EQ(end_flags(), 0u) << "a start beyond it is refused";

    play_adpcm_a(0, 0xFF, 0xFF);
    play_adpcm_a(1, 0xFF, 0xFFFF);
    play_adpcm_b(0xFF, 0xFF, 0x8000, true);
    // Both registers change after the players have started. With B's start moved beyond the memory
    // its repeat ends instead, so bit 7 is set although repeating was asked for.
    write(0x128, 0xFF);
    write(0x13, 0xFF);
    record(2);
    EXPECT_EQ(end_flags(), 0x83u);
    EXPECT_EQ(peak_of(record(1)[left]), 0);
}

TEST_F(adpcm, without_a_memory_nothing_plays) {
    chip.chips[0].adpcm_a_region = 5;
    chip.chips[0].adpcm_b_region = 99;
    ASSERT_TRUE(restart());
    log_capture log;
    play_adpcm_a(0, 0, 1);
    play_adpcm_b(0, 1, 0x8000, true);
    EXPECT_EQ(peak_of(record(1)[left]), 0);
    EXPECT_EQ(log.text(), "YM2610: Attempting to play regular adpcm but no rom is mapped?\n");
}

}  // namespace
