/*
 * Tests the ticket dispenser, the mixer controller and the Votrax speech device, each on a machine
 * or sound board of its own. The dispenser is checked against emulated time, the mixer through the
 * streams it renames and copies, and the speech through the samples that reach a test speaker.
 */
#include <gmock/gmock.h>

#include "core/input_ports.h"
#include "dos/audio.h"
#include "dos/fileio.h"
#include "host/clock.h"
#include "otherboards/mixer_controller.h"
#include "otherboards/ticket.h"
#include "otherboards/votrax.h"
#include "sound/streams.h"
#include "support/sound_board.h"
#include "support/temp_directory.h"
#include "support/test_speaker.h"
#include "util/files.h"

namespace {

TEST(ticket_dispenser, gives_a_ticket_every_second_period_while_the_motor_runs) {
    for (const bool active_high : {true, false}) {
        const uint32_t on = active_high ? 0x80 : 0;
        // Only bit 7 matters, so the idle level is the active one with that bit flipped: 0x80 and
        // 0, or 0 and 0x80.
        const uint32_t off = on ^ 0x80;
        test_machine machine;
        machine.start();
        ticket_setup(100, active_high, active_high);

        ticket_motor_w(0, on);
        machine.run_for(0.06);
        // Had this restarted the 100 ms period, the status would change at 0.16 s and still be off
        // at the check at 0.12 s.
        ticket_motor_w(0, on | 1);  // does not restart the period
        EXPECT_EQ(ticket_status_r(0), off);
        machine.run_for(0.06);
        EXPECT_EQ(ticket_status_r(0), on);
        // At 0.32 s the status has changed at 0.1, 0.2 and 0.3 s, going on twice, which makes two
        // tickets.
        machine.run_for(0.2);
        EXPECT_EQ(tickets_dispensed, 2);

        ticket_motor_w(0, off);
        machine.run_for(1);
        EXPECT_EQ(tickets_dispensed, 2);
        EXPECT_EQ(ticket_status_r(0), on);
        // The motor stopped with the status on; starting it again begins with the status off.
        ticket_motor_w(0, on);
        EXPECT_EQ(ticket_status_r(0), off);
    }
}

class mixer_controller : public testing::Test, public sound_board {
protected:
    // Each sample equals its index in the buffer, so a copy can be checked by any one sample.
    // Empty when no channel is free.
    static std::optional<int> add_ramp() {
        return stream_init("Ramp #0", 22050, 16, 0, [](int, std::span<void* const> buffers, int count) {
            for (int i = 0; i < count; ++i)
                static_cast<int16_t*>(buffers[0])[i] = static_cast<int16_t>(i);
        });
    }
};

TEST_F(mixer_controller, copies_a_stream_to_a_second_channel_with_a_gain_of_its_own) {
    const int source = add_ramp().value();
    const int copy = source + 1;
    const mixer_controller_interface config[] = {{"Ramp", {0x0150, 0x0240}}};
    ASSERT_TRUE(taito_controller_start(config));
    EXPECT_STREQ(stream_get_name(source), "Mixer #0 Ch1(Ramp)");
    EXPECT_STREQ(stream_get_name(copy), "Mixer #0 Ch2(Ramp)");
    EXPECT_EQ(stream_get_pan(source), sound_pan::left);

    // A gain of 128 gives the low bytes of the configured levels, 0x50 and 0x20.
    mixer_gain_w_0_2(0, 128);
    mixer_gain_w_1_1(0, 0);  // no such controller
    EXPECT_EQ(stream_get_volume(source), 0x50);
    EXPECT_EQ(stream_get_volume(copy), 0x20);

    record(1);
    const int last = stream_get_buffer_length(copy) - 1;
    EXPECT_EQ(static_cast<const int16_t*>(stream_get_buffer(copy))[last], last);
}

TEST_F(mixer_controller, fails_without_its_source_without_a_free_channel_or_in_too_great_a_number) {
    const mixer_controller_interface config[] = {{"Ramp"}};
    EXPECT_FALSE(taito_controller_start(config));
    EXPECT_FALSE(taito_controller_start(std::vector<mixer_controller_interface>(max_mixer_controllers + 1)));
    // Takes every free channel. The source now exists, so the start can fail only for want of a
    // channel for the copy.
    while (add_ramp()) {
    }
    EXPECT_FALSE(taito_controller_start(config));
}

TEST(votrax, speaks_a_phoneme_at_the_pitch_of_its_intonation_and_skips_what_it_lacks) {
    const temp_directory directory;
    // The header in little endian: 0x2000 bytes of samples at 0x1F40, or 8000, Hz with 8 bits.
    std::vector<uint8_t> file = {'V', 'E', 'X', 'O', 0, 0x20, 0, 0, 0x40, 0x1F, 0, 0, 8, 255, 0, 0};
    for (int i = 0; i < 0x2000; ++i)
        file.push_back(i % 32 < 16 ? 100 : -100);
    ASSERT_TRUE(replace_file("samples/votrax/A1", file));
    fileio_set_paths("roms", "samples");

    const test_machine machine;
    current_machine.sample_rate = 22050;
    audio_options.soundcard = 1;
    ASSERT_TRUE(seal_start() && audio_start());
    ASSERT_EQ(votrax_start(3).size(), 64U);

    // The low six bits choose the phoneme. This is number 6, which has no file, so it is done at
    // once.
    votrax_write(0xC6);
    EXPECT_TRUE(votrax_done_r());
    speaker.left.clear();
    votrax_write(0xC5);
    // Half a second. The 8192 samples last about 0.93 s at 8768 Hz, so the phoneme is still
    // sounding afterwards.
    for (int frame = 0; frame < 30; ++frame) {
        uclock_sleep(uclock_ticks_per_second / 60);
        audio_update(false);
    }
    EXPECT_FALSE(votrax_done_r());
    // The top two bits of 0xC5 are 3, which raises the rate to 8000 + 3 * 256 = 8768 Hz; a wave
    // takes 32 samples, giving 274 Hz.
    EXPECT_NEAR(measure_pitch(speaker.left, 22050), 8768.0 / 32, 2);
    votrax_write(63);
    EXPECT_TRUE(votrax_done_r());

    options.use_samples = false;
    EXPECT_TRUE(votrax_start(3).empty());
    votrax_write(0xC5);
    EXPECT_TRUE(votrax_done_r());
    votrax_stop();
    audio_stop();
}

}  // namespace
