/*
 * Tests the YM2610 as a whole: its streams, timers, interrupt line, second chip and behaviour
 * under random register writes. The fixture installs an interrupt handler that logs each edge with
 * its time, restarts the chip so that the handler is used, and loads both timer periods. Tests
 * then start timers through register 0x27, run to fixed moments, acknowledge flags and compare the
 * complete list of edges. Later tests restart with other settings, after which the registers have
 * to be written again.
 */
#include "sound/ym2610.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include "core/timer.h"
#include "core/upcalls.h"
#include "sound/sound.h"
#include "sound/streams.h"
#include "support/sound_board.h"
#include "support/test_speaker.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// In microseconds: when the interrupt was asserted, and negative when it was released.
std::vector<long> edges;

class ym2610 : public testing::Test, public sound_board {
protected:
    ym2610() {
        // The list is global and would otherwise carry edges over from the test before.
        edges.clear();
        chip.chips[0].irq_handler = [](bool asserted) {
            edges.push_back(std::lround(timer_now() / microsecond) * (asserted ? 1 : -1));
        };
        EXPECT_TRUE(restart());
        // Timer A counts (1024 - 1000) * 18 microseconds = 432, its value split into eight upper
        // bits and two lower ones. Timer B counts (256 - 200) * 288 = 16128.
        write(0x24, 1000 >> 2);
        write(0x25, 1000 & 3);
        write(0x26, 200);
    }

    // Takes a point in time counted from the machine's start, not a duration, so time lost in
    // earlier steps does not add up.
    void run_until(int microseconds) { run_for(microseconds * microsecond - timer_now()); }
    static uint32_t flags() { return ym2610_status_port_a_read(0); }
};

TEST_F(ym2610, describes_itself_and_takes_five_streams) {
    EXPECT_STREQ(sound_name(board.sound[0]), "YM-2610");
    EXPECT_EQ(sound_num(board.sound[0]), 1);
    EXPECT_EQ(sound_clock(board.sound[0]), 8'000'000);
    EXPECT_STREQ(stream_get_name(0), "YM2610(SSG) #0 Ch A");
    EXPECT_STREQ(stream_get_name(3), "YM2610 #0 Ch1(Lt)");
    EXPECT_STREQ(stream_get_name(4), "YM2610 #0 Ch2(Rt)");
    EXPECT_EQ(stream_get_name(5), nullptr);
    EXPECT_EQ(stream_get_volume(2), 30);
    EXPECT_EQ(stream_get_volume(4), 60);
    EXPECT_EQ(stream_get_pan(4), sound_pan::right);
}

TEST_F(ym2610, timer_a_keeps_its_period_while_its_flag_is_acknowledged) {
    // In register 0x27 bits 0 and 1 run timers A and B, bits 2 and 3 let them set their flags, and
    // bits 4 and 5 reset those flags.
    write(0x27, 0x05);
    for (const int time : {500, 1000, 1500}) {
        run_until(time);
        EXPECT_EQ(flags(), 1u);
        // Resets the flag while the timer keeps running. The next edges fall at 864 and 1296,
        // multiples of 432, so the period does not begin anew here.
        write(0x27, 0x15);
    }
    write(0x27, 0x04);
    run_until(5000);
    EXPECT_THAT(edges, ElementsAre(432, -500, 864, -1000, 1296, -1500));
}

TEST_F(ym2610, timer_b_interrupts_until_the_last_flag_is_reset) {
    write(0x27, 0x0B);  // timer A runs too, but may not set its flag
    run_until(20000);
    EXPECT_EQ(flags(), 2u);
    write(0x27, 0x2B);
    run_until(33000);
    // Timer A may now set its flag as well. The line is already asserted by B, so this adds no
    // edge.
    write(0x27, 0x0F);
    run_until(34000);
    EXPECT_EQ(flags(), 3u);
    // Resets A's flag and stops both timers. B's flag still holds the line until the write at
    // 35000.
    write(0x27, 0x10);
    run_until(35000);
    write(0x27, 0x20);
    EXPECT_THAT(edges, ElementsAre(16128, -20000, 32256, -35000));
}

TEST_F(ym2610, timers_survive_a_machine_reset_but_not_the_chips_or_a_stop) {
    write(0x27, 0x05);
    // The timer goes on and fires at 432. The chip's own reset at 500 then releases the line and
    // stops it.
    sound_reset();
    run_until(500);
    ym2610_reset_chip(0);
    run_until(1000);
    write(0x27, 0x05);
    ASSERT_TRUE(restart());
    run_until(50000);
    EXPECT_THAT(edges, ElementsAre(432, -500));
}

TEST_F(ym2610, without_sound_it_starts_but_runs_no_timer) {
    current_machine.sample_rate = 0;
    ASSERT_TRUE(restart());
    EXPECT_NE(stream_get_name(4), nullptr);
    write(0x27, 0x0F);
    EXPECT_THAT(record(10)[left], IsEmpty());
    EXPECT_THAT(edges, IsEmpty());
}

TEST_F(ym2610, a_key_on_first_sounds_at_its_place_in_the_frame) {
    fm_organ(2);
    record(1);
    run_for(0.5 / 60);
    fm_keys(2, 0b0001);
    const std::vector<int16_t> heard = record(1)[left];
    // Half of the frame had passed before the key, so the first 183 samples must be silent.
    EXPECT_EQ(std::ranges::find_if(heard, [](int sample) { return sample != 0; }) - heard.begin(), 367 / 2);
}

TEST_F(ym2610, a_second_chip_is_independent_and_a_third_is_refused) {
    chip.num = 2;
    ASSERT_TRUE(restart());
    // Each chip takes five streams, so the second has 5 to 9 and its left output is 8.
    EXPECT_STREQ(stream_get_name(8), "YM2610 #1 Ch1(Ct)");
    ym2610_control_port_a_1_write(0, 0x27);
    // No period was loaded into this chip's timer A, which then takes 1024 * 18 microseconds =
    // 18.4 ms and has fired by 20000.
    ym2610_data_port_a_1_write(0, 0x05);
    run_until(20000);
    EXPECT_EQ(ym2610_status_port_a_1_read(0), 1u) << "and it needs no interrupt handler";
    EXPECT_EQ(flags(), 0u);

    EXPECT_FALSE(ym2610_start({.num = 1, .clock = 8'000'000})) << "the running chips must not be replaced";
    chip.num = 3;
    EXPECT_FALSE(restart());
}

TEST_F(ym2610, the_start_fails_when_the_streams_run_out) {
    ym2610_stop();
    // Of the 16 channels the stopped chip's five still count as taken, so seven more leave four,
    // one too few. A full restart frees them again.
    ASSERT_TRUE(sound_channels_reserve(7));
    EXPECT_FALSE(ym2610_start(chip));
    EXPECT_TRUE(restart());
}

TEST_F(ym2610, random_writes_do_no_harm_and_a_reset_silences_them) {
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(1);
    std::ranges::generate(adpcm_a_memory, random);
    std::ranges::generate(adpcm_b_memory, random);
    for (const int rate : {8000, 22050, 96000}) {
        current_machine.sample_rate = rate;
        ASSERT_TRUE(restart());
        int loudest = 0;
        for (int frame = 0; frame < 100; ++frame) {
            // Eight bursts of 2 ms fill most of a frame, so writes land at many places within it.
            for (int burst = 0; burst < 8; ++burst) {
                // Most addresses lie beyond the memory, so the players need help to start.
                play_adpcm_a(burst % 6, random() % 0x100, random() % 0x200);
                if (burst == 0)
                    play_adpcm_b(random() % 0x100, random() % 0x200, random() % 0x10000, frame % 2);
                for (int i = 0; i < 50; ++i)
                    write(random() % 0x200, random() % 0x100);
                run_for(0.002);
            }
            loudest = std::max(loudest, peak_of(record(1)[left]));
        }
        // Shows that the writes really made sound; a chip that stayed silent would pass the rest
        // without being tested.
        EXPECT_GT(loudest, 16000);
        // The reset must silence the SSG, FM and both sample players, so the record is checked for
        // each stream.
        ym2610_reset_chip(0);
        for (const std::vector<int16_t>& output : record(1))
            EXPECT_EQ(peak_of(output), 0);
    }
}

}  // namespace
