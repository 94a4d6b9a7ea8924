#include "sound/streams.h"

#include <gmock/gmock.h>

#include <climits>

#include "core/upcalls.h"
#include "sound/latches.h"
#include "sound/sound.h"
#include "support/test_machine.h"

namespace {

using testing::ElementsAre;

// The sample count of each render, in order.
std::vector<int> renders;

/// Fills each member with the parameter, plus 100 for each render so far, plus its place in the group.
void fill(int param, std::span<void* const> buffers, int count) {
    // The log grows after the fill, so the first render adds 0. With parameter 7, member 2 gets 9
    // in the first render and 109 in the second.
    for (size_t member = 0; member < buffers.size(); ++member)
        std::fill_n(static_cast<int16_t*>(buffers[member]), count, param + 100 * renders.size() + member);
    renders.push_back(count);
}

class streams : public testing::Test, public test_machine {
protected:
    streams() {
        renders.clear();
        current_machine.sample_rate = 22050;
        // The sample rate is set before the start, since the buffer sizes follow from it.
        start();
        EXPECT_TRUE(sound_start());
    }
    ~streams() override { sound_stop(); }

    static const int16_t* samples(int channel) { return static_cast<const int16_t*>(stream_get_buffer(channel)); }
};

TEST_F(streams, a_group_renders_what_is_due_and_the_rest_at_the_end_of_the_frame) {
    const std::string names[] = {"a", "b", "c"};
    ASSERT_EQ(stream_init_multi(names, 22050, 16, 7, fill), 0);
    // 22050 / 60 is 367.5, cut to 367 samples a frame. The stream therefore really runs at 367 *
    // 60 = 22020 Hz.
    EXPECT_EQ(stream_get_buffer_length(2), 367);
    EXPECT_EQ(stream_get_sample_rate(2), 22020);

    run_for(100.5 / 22020);
    stream_update(0, 0);
    // Nothing new is due, so this must not add an entry to the log.
    stream_update(0, 0);
    run_for(2.0 / 22020);
    // Two more samples are due, but they cover 91 microseconds, less than the 100 asked for. They
    // are left to the end of the frame, which renders 367 - 100 = 267.
    stream_update(0, 100);
    sound_update();
    EXPECT_THAT(renders, ElementsAre(100, 267));
    // The two samples on either side of the border between the renders.
    EXPECT_THAT(std::span(samples(2) + 99, 2), ElementsAre(9, 109));

    run_for(1);  // a frame that overruns gets no more than its buffer holds
    stream_update(0, 0);
    // The buffer was filled by the update before, so the end of the frame renders nothing more.
    sound_update();
    EXPECT_THAT(renders, ElementsAre(100, 267, 367));
}

TEST_F(streams, there_are_sixteen_with_names_of_bounded_length) {
    EXPECT_EQ(stream_get_name(15), nullptr);
    for (int channel = 0; channel < 16; ++channel)
        ASSERT_EQ(stream_init(std::string(100, 'n'), 22050, 16, 0, fill), channel);
    EXPECT_EQ(stream_init("one too many", 22050, 16, 0, fill), std::nullopt);
    EXPECT_EQ(stream_get_name(15), std::string(39, 'n'));
    EXPECT_EQ(stream_get_name(16), nullptr);
    EXPECT_EQ(stream_get_buffer(-1), nullptr);

    // A volume above 100 is not clamped to 100 but comes back as a smaller number.
    for (const auto& [volume, stored] : {std::pair{100, 100}, {150, 14}, {255, 25}}) {
        stream_set_volume(3, volume);
        EXPECT_EQ(stream_get_volume(3), stored);
    }
}

TEST_F(streams, the_filter_smooths_across_frames_and_takes_any_values) {
    ASSERT_EQ(stream_init("filtered", 6000, 16, 10000, fill), 0);
    // 2000 ohms in parallel with 1500 + 500 make 1000. With 240449 pF and 6000 samples a second
    // the factor is exp(-1 / 1.4427) = 0.5.
    stream_set_rc_filter(0, 2000, 1500, 500, 240'449);  // halves the distance with every sample
    sound_update();
    EXPECT_NEAR(samples(0)[0], 5000, 1);
    EXPECT_NEAR(samples(0)[1], 7500, 1);
    sound_update();
    // The first frame of 100 samples settles at 10000. The second render holds 10100, so its first
    // sample lies halfway between them.
    EXPECT_NEAR(samples(0)[0], 10050, 1);

    std::array<int16_t, 3> swings = {-32768, 32767, -32768};
    // With no resistance and no capacitance the samples pass unchanged, and the same goes for a
    // rate of 0 below.
    stream_set_rc_filter(0, 0, 0, 0, 1000);
    EXPECT_EQ(stream_apply_rc_filter(0, swings, 6000), -32768);
    stream_set_rc_filter(0, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(stream_apply_rc_filter(0, swings, 0), -32768);
    // The largest values make the filter too slow to move, so it answers with the 10100 kept from
    // the last frame. The calls in between must leave that memory alone.
    EXPECT_NEAR(stream_apply_rc_filter(0, swings, 6000), 10100, 3);
}

TEST_F(streams, the_machines_hooks_run_and_an_unknown_chip_fails_the_start) {
    static std::string calls;
    // Ends the fixture's own start, so that the hooks see a complete cycle of their own.
    sound_stop();
    board.sound_start_hook = [] {
        calls = "start";
        return true;
    };
    board.sound_update_hook = [] { calls += " update"; };
    board.sound_stop_hook = [] { calls += " stop"; };
    ASSERT_TRUE(sound_start());
    sound_update();
    sound_stop();
    EXPECT_EQ(calls, "start update stop");

    board.sound_start_hook = [] { return false; };
    EXPECT_FALSE(sound_start());
    board.sound_start_hook = nullptr;
    board.sound[0].type = static_cast<sound_type>(5);
    EXPECT_FALSE(sound_start());
    EXPECT_STREQ(sound_name(board.sound[0]), "");
    EXPECT_EQ(sound_num(board.sound[0]), 0);
}

TEST(latches, a_write_lands_with_the_timers_and_warns_when_it_replaces_an_unread_value) {
    test_machine machine;
    machine.start();
    log_capture log;

    // Marks the latch as read, so the first write brings no warning. Latch 3 is not read first and
    // does warn.
    soundlatch_read(0);
    soundlatch_write(0, 0x12);
    // The write waits for the timers, so the old value is still there.
    EXPECT_EQ(soundlatch_read(0), 0u);
    // Repeats the value that is still unread, which is not logged; the change to 0x34 is.
    soundlatch_write(0, 0x12);
    soundlatch_write(0, 0x34);
    soundlatch3_write(0, 0x56);
    machine.run_for(1e-6);
    EXPECT_EQ(soundlatch_read(0), 0x34u);
    EXPECT_EQ(soundlatch2_read(0), 0u);
    EXPECT_EQ(soundlatch3_read(0), 0x56u);

    soundlatch_set_cleared_value(0xFF);
    soundlatch_clear(0, 0);
    soundlatch4_clear(0, 0);
    soundlatch_write(0, 0x78);
    machine.run_for(1e-6);
    EXPECT_EQ(soundlatch4_read(0), 0xFFu);
    EXPECT_EQ(log.text(),
              "Warning: sound latch written before being read. Previous: 12, new: 34\n"
              "Warning: sound latch 3 written before being read. Previous: 00, new: 56\n");
}

}  // namespace
