/*
 * Plays sound through the audio code into a test speaker and checks what arrives there: pitch,
 * level, breaks and the pace of the frames. A frame of a sine is submitted, 3 ms are let pass as
 * if spent on emulation, and audio_update() then waits, or returns false when it does not set the
 * pace. The speaker, the options and the machine's sample rate are globals that audio_start()
 * reads and partly changes, so a test sets them up before each start. The last test replaces the
 * sine with an emulated sound chip.
 */
#include "dos/audio.h"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "host/clock.h"
#include "host/pcm.h"
#include "osd.h"
#include "support/sound_board.h"
#include "support/temp_directory.h"
#include "support/test_speaker.h"

namespace {

using testing::HasSubstr;

double seconds_now() {
    return static_cast<double>(uclock()) / uclock_ticks_per_second;
}

void pass_time(double seconds) {
    uclock_sleep(static_cast<int64_t>(seconds * uclock_ticks_per_second));
}

class audio : public testing::Test, public test_machine {
protected:
    // The globals keep what the test before left in them, so they are all set again here. The
    // sample rate matters most, as audio_start() replaces it with the rate it settles on, or with
    // 0 for no sound.
    audio() {
        speaker = {};
        audio_options = {.soundcard = 1};
        board.sound_attributes = SOUND_STEREO;
        current_machine.sample_rate = 22050;
        EXPECT_TRUE(seal_start());
    }
    // Also runs when an ASSERT has ended the test early, so the next one never finds the device
    // open.
    ~audio() override { audio_stop(); }

    /// One frame of a 440 Hz sine on voice 0, which took 3 ms to emulate.
    bool play_frame(bool throttle = true) {
        frame.resize(current_machine.sample_rate / 60);
        // The rate that fits a whole number of samples per frame: 22050 / 60 gives 367 samples,
        // which are submitted as 22020 Hz. With the sound off the frame is empty and the loop
        // below does not run.
        const int rate = static_cast<int>(frame.size()) * 60;
        for (int16_t& sample : frame)
            sample = static_cast<int16_t>(amplitude * std::sin(phase += 2 * std::numbers::pi * 440 / rate));
        osd_stream_submit16(0, frame, rate, volume, pan);
        pass_time(0.003);
        return audio_update(throttle);
    }

    /// Lets the latest change reach the speaker, then records.
    void listen(int frames) {
        // Six frames, a tenth of a second, are played first and thrown away, because sound queued
        // earlier is still on its way out.
        for (int i = -6; i < frames; ++i) {
            if (i == 0)
                speaker.left = speaker.right = {};
            play_frame();
        }
    }

    /// A sine has none: each sample follows from the two before it.
    static int count_clicks() {
        // For a sine, s[i] = 2 cos(w) * s[i-1] - s[i-2], where w is the angle per sample. It needs
        // the speed at which the speaker really plays; at 22050 Hz the factor is about 1.984.
        const double turn = 2 * std::cos(2 * std::numbers::pi * 440 / (speaker.rate * speaker.speed));
        const std::vector<int16_t>& s = speaker.left;
        int clicks = 0;
        // Rounding to whole samples leaves an error of a few units, far below 50, while a gap or a
        // repeated stretch in a loud sine exceeds it.
        for (size_t i = 2; i < s.size(); ++i)
            clicks += std::abs(s[i] - turn * s[i - 1] + s[i - 2]) > 50;
        return clicks;
    }

    std::string start_and_tell(bool expected) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(audio_start(), expected);
        return testing::internal::GetCapturedStdout();
    }

    static constexpr int amplitude = 16000;
    std::vector<int16_t> frame;
    double phase = 0;
    int volume = 100;
    sound_pan pan = sound_pan::centre;
};

// `rate` is what the machine asks for, and `speed` is the true rate of the device divided by its
// nominal one.
struct device_kind {
    const char* name;
    int rate;
    double speed;
    int gulp;
    bool swallows;
};

class audio_devices : public audio, public testing::WithParamInterface<device_kind> {};

// clang-format off
constexpr device_kind device_kinds[] = {
    {"exact",      22050, 1,      64,   false},
    {"fast",       22050, 1.004,  64,   false},
    {"slow",       44100, 0.996,  256,  false},
    {"coarse",     48000, 1.0002, 1024, false},
    {"swallowing", 8000,  1,      64,   true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(kinds, audio_devices, testing::ValuesIn(device_kinds),
                         [](const auto& kind) { return kind.param.name; });

TEST_P(audio_devices, pace_even_frames_with_unbroken_sound_at_the_right_pitch) {
    current_machine.sample_rate = GetParam().rate;
    speaker.speed = GetParam().speed;
    speaker.gulp = GetParam().gulp;
    speaker.swallows = GetParam().swallows;
    ASSERT_TRUE(audio_start());
    const double true_rate = speaker.rate * speaker.speed;
    // Starting measures the device and hands the result to the machine. The fast one, at 22050 *
    // 1.004, has to end up near 22138.
    EXPECT_NEAR(current_machine.sample_rate / true_rate, 1, 0.003);

    listen(1);
    constexpr int frames = 1200;
    const double start = seconds_now();
    const int writes_before = speaker.writes;
    for (int i = 0; i < frames; ++i) {
        const double before = seconds_now();
        ASSERT_TRUE(play_frame());
        // Checked frame by frame, since waits that alternate between short and long would still
        // average 60 Hz.
        ASSERT_NEAR(seconds_now() - before, 1.0 / 60, 0.001) << i;
    }
    EXPECT_NEAR(frames / (seconds_now() - start), 60, 0.2);
    EXPECT_LE(speaker.writes - writes_before, frames * 21 / 20) << "each write wakes a sound server";
    // 1.3 Hz is 0.3 percent of 440, the same error that the measured rate is allowed above.
    EXPECT_NEAR(measure_pitch(std::span(speaker.left).last(20000), true_rate), 440, 1.3);
    EXPECT_EQ(speaker.underruns, 0);
    EXPECT_EQ(count_clicks(), 0);
}

TEST_F(audio, a_short_hold_up_is_not_heard_and_a_long_one_repeats_nothing) {
    ASSERT_TRUE(audio_start());
    listen(5);
    for (const auto& [seconds, underruns] : {std::pair{0.04, 0}, {2.0, 1}}) {
        pass_time(seconds);
        for (int i = 0; i < 60; ++i)
            EXPECT_TRUE(play_frame());
        // The count runs on over both hold-ups: none after 40 ms, one after 2 seconds. The sine
        // has to go on where it stopped, so even the break leaves no click.
        EXPECT_EQ(speaker.underruns, underruns);
        EXPECT_EQ(count_clicks(), 0);
    }
}

TEST_F(audio, a_break_in_the_sound_lengthens_the_lead_for_a_while_and_up_to_twice) {
    ASSERT_TRUE(audio_start());
    pass_time(0.5);
    listen(5);
    // Returns only the breaks caused by this hold-up. The 30 frames after it give the sound half a
    // second to recover and the lead time to settle.
    const auto underruns_after_hold_up = [this](double seconds) {
        const int before = speaker.underruns;
        pass_time(seconds);
        for (int i = 0; i < 30; ++i)
            play_frame();
        return speaker.underruns - before;
    };
    const auto queued_ms = [] { return 1000.0 * pcm_queued() / speaker.rate; };

    // The break in the silence before the first sound was not heard, so the same hold-up breaks the sound once.
    constexpr double hold_up = 0.06;
    EXPECT_EQ(underruns_after_hold_up(hold_up), 1);
    EXPECT_EQ(underruns_after_hold_up(hold_up), 0);

    // No lead covers half a second, so each of these breaks the sound and asks for a longer lead.
    // It still stops at 100 ms, twice the usual 50.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(underruns_after_hold_up(0.5), 1);
    EXPECT_NEAR(queued_ms(), 100, 6);

    // A minute without a break brings the lead back to 50 ms. The recording covers that minute, so
    // shortening the lead must not be audible either.
    listen(60 * 60);
    EXPECT_NEAR(queued_ms(), 50, 6);
    EXPECT_EQ(count_clicks(), 0);
    // With the usual lead back, 60 ms are too long once more.
    EXPECT_EQ(underruns_after_hold_up(hold_up), 1);
}

TEST_F(audio, without_throttle_or_streams_nothing_waits) {
    ASSERT_TRUE(audio_start());
    const double start = seconds_now();
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(play_frame(false));
        // The frame has already been used up, so there is no stream to wait for, throttle or not.
        EXPECT_FALSE(audio_update(true));
    }
    // Just the 100 times 3 ms spent in play_frame().
    EXPECT_NEAR(seconds_now() - start, 0.3, 0.001);
}

TEST_F(audio, a_device_that_hangs_is_waited_for_once_and_taken_back_when_it_plays) {
    ASSERT_TRUE(audio_start());
    listen(5);
    speaker.speed = 0;
    const double start = seconds_now();
    // Every tenth frame is unthrottled, which must not make the next throttled one wait for the
    // dead device again.
    for (int i = 0; i < 100; ++i)
        play_frame(i % 10 != 0);
    EXPECT_FALSE(play_frame()) << "the timer must pace";
    // 0.3 seconds are the emulation itself, which leaves 0.6 for all waiting together. A wait in
    // each of the 90 throttled frames would soon exceed that.
    EXPECT_LT(seconds_now() - start, 0.3 + 0.6);

    speaker.speed = 1;
    listen(30);
    // The second call drops the recording of the first, so the restart itself is not searched for
    // clicks.
    listen(30);
    EXPECT_TRUE(play_frame());
    EXPECT_EQ(count_clicks(), 0);
}

TEST_F(audio, volume_pan_and_master_level_scale_each_side) {
    // `left` and `right` are the expected peaks as parts of the amplitude. Full volume in the
    // centre gives each side half. An attenuation of -20 dB is a factor of 0.1, which in whole
    // 256ths is 25, so the peak is 16000 * 0.5 * 25 / 256, about 781.
    struct row {
        int volume;
        sound_pan pan;
        int attenuation;
        double left;
        double right;
    };
    // clang-format off
    constexpr row rows[] = {
        {100, sound_pan::centre, 0,         0.5,             0.5},
        {100, sound_pan::left,   0,         0.5,             0},
        {60,  sound_pan::right,  0,         0,               19.0 / 64},
        {101, sound_pan::centre, 0,         2.5 / 64,        2.5 / 64},
        {255, sound_pan::centre, 5,         8.0 / 64,        8.0 / 64},
        {100, sound_pan::left,   -6,        0.25,            0},
        {100, sound_pan::left,   -20,       0.5 * 25 / 256,  0},
        {100, sound_pan::centre, INT32_MIN, 0,               0},
    };
    // clang-format on
    ASSERT_TRUE(audio_start());
    for (const row& setting : rows) {
        volume = setting.volume;
        pan = setting.pan;
        osd_master_volume_set(setting.attenuation);
        // Every row starts from silence, so its peaks cannot be left over from the row before.
        osd_sound_enable(false);
        listen(1);
        EXPECT_EQ(peak_of(speaker.left) + peak_of(speaker.right), 0);
        osd_sound_enable(true);
        listen(10);
        EXPECT_NEAR(peak_of(speaker.left), amplitude * setting.left, 10);
        EXPECT_NEAR(peak_of(speaker.right), amplitude * setting.right, 10);
        EXPECT_EQ(osd_master_volume_get(), setting.attenuation);
    }
}

TEST_F(audio, mono_holds_both_sides) {
    audio_options = {.soundcard = 1, .stereo = false, .attenuation = -6};
    ASSERT_TRUE(audio_start());
    EXPECT_EQ(speaker.channels, 1);
    pan = sound_pan::right;
    listen(10);
    // Half for the right side, half again for mixing it with the empty left one, and half again
    // for -6 dB: 16000 / 8 = 2000.
    EXPECT_NEAR(peak_of(speaker.left), amplitude / 8.0, 10);
}

TEST_F(audio, samples_play_once_or_loop_and_can_be_changed_and_stopped) {
    ASSERT_TRUE(audio_start());
    std::vector<int8_t> square(800);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = i % 20 < 10 ? 100 : -100;

    // Silences the sine but keeps the frames coming, so that audio_update() still sets the pace.
    volume = 0;
    osd_play_sample8(5, square, 4000, 100, false);
    // 800 samples at 4000 Hz last 12 frames. Nine have been played after this call, so the voice
    // is still busy; the seven of the next call take it past the end.
    listen(3);
    EXPECT_FALSE(osd_voice_stopped(5));
    EXPECT_NEAR(measure_pitch(speaker.left, 22050), 200, 1);
    EXPECT_EQ(peak_of(speaker.left), 100 * 256 / 2);
    listen(1);
    EXPECT_TRUE(osd_voice_stopped(5));

    osd_play_sample8(5, square, 4000, 100, true);
    // A -1 leaves that setting as it is, so the two calls together give 8000 Hz at volume 50.
    osd_voice_adjust(5, 8000, -1);
    osd_voice_adjust(5, -1, 50);
    osd_voice_stop(5);
    listen(1);
    EXPECT_EQ(peak_of(speaker.left), 0);
    osd_voice_restart(5);
    // The sample now lasts a tenth of a second, so only a loop can fill these 30 frames.
    listen(30);
    EXPECT_NEAR(measure_pitch(speaker.left, 22050), 400, 1);
    EXPECT_EQ(peak_of(speaker.left), 100 * 256 / 4);

    // None of these may be left playing: an empty sample has nothing to loop, the highest rate is
    // through its 800 samples at once, and voice 16 is not taken at all.
    osd_play_sample8(5, {}, 8000, 100, true);
    osd_play_sample8(6, square, INT32_MAX, INT32_MAX, false);
    osd_play_sample8(16, square, 8000, 100, true);
    listen(1);
    EXPECT_TRUE(osd_voice_stopped(5) && osd_voice_stopped(6) && osd_voice_stopped(16));
}

TEST_F(audio, device_0_and_a_device_that_never_plays_turn_the_sound_off) {
    speaker.speed = 0;
    EXPECT_THAT(start_and_tell(true), HasSubstr("does not play"));
    EXPECT_EQ(current_machine.sample_rate, 0);
    EXPECT_EQ(speaker.rate, 0);

    // The failed start has left 0 here, which would hide whether soundcard_none turns the sound
    // off by itself.
    current_machine.sample_rate = 22050;
    audio_options.soundcard = soundcard_none;
    EXPECT_EQ(start_and_tell(true), "");
    EXPECT_EQ(current_machine.sample_rate, 0);
    EXPECT_FALSE(play_frame());
}

TEST_F(audio, unusable_devices_and_rates_get_a_message) {
    speaker.present = false;
    EXPECT_EQ(start_and_tell(false), "audio initialization failed\n");
    speaker.present = true;
    audio_options.soundcard = 7;
    EXPECT_THAT(start_and_tell(false), HasSubstr("No such audio device"));

    audio_options.soundcard = 1;
    // Rates outside 8000 to 96000 are moved to the nearer end and named in the message, and the
    // start still succeeds.
    for (const auto& [asked, granted] : {std::pair{0, 8000}, {-5, 8000}, {INT32_MAX, 96000}}) {
        current_machine.sample_rate = asked;
        EXPECT_THAT(start_and_tell(true), HasSubstr("using " + std::to_string(granted)));
        EXPECT_NEAR(current_machine.sample_rate, granted, granted / 500.0);
        audio_stop();
    }
}

TEST_F(audio, an_absurd_measurement_is_not_believed) {
    speaker.speed = 0.5;
    ASSERT_TRUE(audio_start());
    // Half speed would be measured as 11025 Hz. That is too far from the nominal rate to be true,
    // so the nominal rate stays.
    EXPECT_EQ(current_machine.sample_rate, 22050);
}

TEST_F(audio, the_stop_silences_an_opl_chip_only_when_it_was_written) {
    for (const bool written : {true, false}) {
        ASSERT_TRUE(audio_start());
        if (written)
            opl_write_data(1);
        // Made after the start and the write, so that only the lines logged by the stop are
        // counted. The pass with a write comes first, so the second also shows that the write has
        // been forgotten.
        log_capture log;
        audio_stop();
        EXPECT_EQ(std::ranges::count(log.text(), '\n'), written ? 2 * (22 + 54) : 0);
    }
}

TEST_F(audio, the_menu_takes_one_key) {
    const temp_directory directory;
    const std::filesystem::path keys = directory.path() / "keys";
    // One key for each of the first two starts: x names no device, 1 names the default output. The
    // third start finds the input at its end.
    std::ofstream(keys) << "x1";
    ASSERT_TRUE(std::freopen(keys.c_str(), "r", stdin));

    audio_options.soundcard = soundcard_ask;
    EXPECT_THAT(start_and_tell(false), HasSubstr("No such audio device"));
    audio_options.soundcard = soundcard_ask;
    EXPECT_EQ(start_and_tell(true), "\nSelect the audio device:\n   0. Silence\n   1. Default sound output\n\n");
    EXPECT_EQ(speaker.rate, 22050);
    audio_stop();
    audio_options.soundcard = soundcard_ask;
    EXPECT_THAT(start_and_tell(false), HasSubstr("-soundcard")) << "the input has ended";
}

TEST(audio_chain, the_chip_is_heard_on_its_side_of_the_speaker) {
    sound_board machine(22050, 8);
    speaker = {};
    audio_options = {.soundcard = 1};
    // The && keeps the order and stops at the first step that fails.
    ASSERT_TRUE(seal_start() && audio_start() && machine.restart());
    const auto listen = [&machine] {
        // Like the fixture's listen(), but the frames come from the emulated board.
        for (int frame = -6; frame < 30; ++frame) {
            if (frame == 0)
                speaker.left = speaker.right = {};
            machine.record(1);
            EXPECT_TRUE(audio_update(true));
        }
    };

    machine.fm_organ(2);
    machine.write_channel(2, 0xB4, sound_board::to_right);
    machine.fm_keys(2, 0b0001);
    listen();
    EXPECT_EQ(peak_of(speaker.left), 0);
    EXPECT_NEAR(measure_pitch(speaker.right, 22050), 440, 1.5);

    machine.write_pair(0, 1, 142);
    machine.write(7, 0x3E);
    machine.write(8, 15);
    listen();
    // The FM note goes on sounding on the right, so the left side alone has to carry the second
    // tone, an octave higher.
    EXPECT_NEAR(measure_pitch(speaker.left, 22050), 880, 3);
    EXPECT_EQ(peak_of(speaker.left), 0x7F00 * 19 / 64 / 2);
    // Stopped by hand, as no fixture does it for this test.
    audio_stop();
}

}  // namespace
