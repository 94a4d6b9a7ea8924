/*
 * Feeds keys, mouse and stick through the host and compares the port words that the game reads,
 * frame by frame. words() drives the frame calls by hand for keys. The analog fixture lets the
 * emulated clock run instead, because its values also change within a frame. The last two tests
 * record a log and play it back, first for a few words and then for a whole game.
 */
#include <gmock/gmock.h>

#include "core/cpu.h"
#include "core/crc32.h"
#include "core/fake_cpu.h"
#include "core/input_ports.h"
#include "dos/input.h"
#include "support/played_game.h"
#include "support/temp_directory.h"
#include "support/test_host.h"
#include "support/test_machine.h"

namespace {

using testing::ElementsAre;
using testing::Pair;
using namespace scancode;

class input_update : public testing::Test {
protected:
    input_update() { host = {}; }

    // Replaces the controls of the running machine; the entries given here form port 0.
    void start(std::vector<input_port_entry> entries) {
        entries.insert(entries.begin(), PORT_START);
        current_machine.input_ports = entries;
        input_ports_restart();
    }

    /// The first port's word in one frame after another. The keys change while the frame before ends.
    static std::vector<int> words(const std::vector<std::set<int>>& keys_of_frames) {
        std::vector<int> found;
        for (const std::set<int>& keys : keys_of_frames) {
            // The order matters: the keys must be down before input_frame_end() samples them, the
            // update turns them into the word, and the word is read before the vertical blank
            // ends.
            host.hold(keys);
            input_frame_end();
            input_ports_update_frame();
            found.push_back(input_port_read(0));
            input_port_vblank_end();
        }
        return found;
    }

    temp_directory directory;
    test_machine machine;
};

TEST_F(input_update, opposite_directions_cancel_and_a_four_way_stick_points_the_newest_way) {
    start({port_bits(1, IPT_UP, 0), port_bits(2, IPT_DOWN, 0), port_bits(4, IPT_RIGHT, 0)});
    EXPECT_THAT(words({{up, down}, {up}, {up, right}}), ElementsAre(0, 1, 5));
    start({port_bits(1, IPT_UP | IPF_FOUR_WAY, 0), port_bits(4, IPT_RIGHT | IPF_FOUR_WAY, 0)});
    // Right is newer in the second frame and wins alone. In the last frame both go down at once,
    // and up wins.
    EXPECT_THAT(words({{up}, {up, right}, {}, {up, right}}), ElementsAre(1, 4, 0, 1));
}

TEST_F(input_update, impulses_toggles_lockouts_and_vertical_blank) {
    start({port_bits(1, IPT_COIN | IPF_IMPULSE | 2 << 8, 0)});
    // The 2 in the type is the length in frames. The coin lasts two frames even if the key is let
    // go after one, and holding the key makes it no longer.
    EXPECT_THAT(words({{digit3}, {}, {}, {digit3}, {digit3}, {digit3}}), ElementsAre(1, 1, 0, 1, 1, 0));
    coin_lockout_write(0, 1);
    EXPECT_THAT(words({{}, {digit3}}), ElementsAre(0, 0));
    // The lockout is not part of the controls, so it has to be lifted by hand.
    coin_lockout_all_write(0, 0);

    start({port_bits(1, IPT_TILT | IPF_TOGGLES, 0)});
    // Each new press flips the bit; holding or releasing the key leaves it alone.
    EXPECT_THAT(words({{t}, {t}, {}, {t}, {}}), ElementsAre(1, 1, 1, 0, 0));

    start({port_bits(0x100, IPT_VBLANK, 0)});
    EXPECT_THAT(words({{}}), ElementsAre(0x100));
    // The bit is only set until words() has ended the vertical blank.
    EXPECT_EQ(input_port_read(0), 0);
}

TEST_F(input_update, a_paddle_stops_at_its_ends_and_a_dial_wraps) {
    const uint32_t step_of_4 = analog_details{.delta = 4}.type();
    // The details entry gives the range, its mask being the lower end and its default the upper,
    // here 0x20 to 0xE0. The second step would reach 0xE2 and stops at 0xE0.
    start({port_bits(0xFF, IPT_PADDLE, 0xDA), port_bits(0x20, step_of_4, 0xE0)});
    EXPECT_THAT(words({{right}, {right}, {right}, {left}}), ElementsAre(0xDE, 0xE0, 0xE0, 0xDC));
    start({port_bits(0xFF, IPT_DIAL | IPF_REVERSED, 4), port_bits(0, step_of_4, 0xFF)});
    // Reversed, right counts down: 4, 0, then -4, which is 0xFC in a byte.
    EXPECT_THAT(words({{right}, {right}}), ElementsAre(0, 0xFC));
}

/// Mouse and stick are sampled at the end of a frame, and reach the game little by little during the next.
class analog_input : public input_update {
protected:
    analog_input() {
        // One stick, standing in the centre.
        host.joysticks = {{}};
        input_options = {.mouse = true, .joystick = true};
        input_start();
        machine.board.cpu[0] = {.cpu_type = CPU_M68000, .clock = 1'000'000};
        machine.start();
    }
    ~analog_input() override { input_stop(); }

    /// Samples the devices, and reads the port just after the middle of the frame and just before its end.
    std::pair<int, int> frame() {
        // Puts the clock at the start of a frame, so that the two steps below end at 0.50001 and
        // 0.99991 of it.
        cpu_reset_machine();
        input_port_vblank_end();
        machine.run_for(0.50001 / 60);
        const int middle = input_port_read(0);
        machine.run_for(0.4999 / 60);
        return {middle, input_port_read(0)};
    }

    std::pair<int, int> after_motion(int x, int y) {
        host.mouse_motion = {x, y};
        return frame();
    }

    /// Once the stick has stood there for a whole frame.
    int with_stick_at(int x) {
        // The y axis gets the opposite value, so that tests of either axis can use this.
        host.joysticks[0].position = {x, -x};
        frame();
        return frame().first;
    }

    fake_cpu<CPU_M68000> cpu{4};
};

TEST_F(analog_input, mouse_motion_is_spread_over_the_frame_scaled_and_clipped) {
    start({port_bits(0xFF, IPT_TRACK_X, 0), port_bits(0, analog_details{}.type(), 0xFF)});
    // Half of the 40 has arrived by the middle. Just before the end it is 39.99, cut to 39, and
    // the next frame shows the full 40.
    EXPECT_THAT(after_motion(40, 7), Pair(20, 39));
    EXPECT_THAT(after_motion(0, 0), Pair(40, 40));
    // From 40 down by 50 is -10, or 0xF6, and by 99 is -59, or 0xC5.
    EXPECT_THAT(after_motion(-100, 0), Pair(0xF6, 0xC5));

    start({port_bits(0xFF, IPT_TRACK_Y | IPF_REVERSED, 0x80),
           port_bits(0, analog_details{.sensitivity = 50, .clip = 15}.type(), 0xFF)});
    // At 50 per cent a motion of 40 counts as 20, and reversing makes the upward motion add.
    EXPECT_THAT(after_motion(7, -40), Pair(0x80 + 10, 0x80 + 19));
    // Clipping leaves about 30 of the 200 that this motion would be worth, on top of the 20 from
    // before.
    EXPECT_THAT(after_motion(0, -400), Pair(0x80 + 34, 0x80 + 49));
}

TEST_F(analog_input, a_stick_spans_its_range_on_a_curve_and_keys_let_it_return) {
    start({port_bits(0xFF, IPT_STICK_X, 0x80), port_bits(0x20, analog_details{}.type(), 0xC0)});
    EXPECT_EQ(with_stick_at(128), 0xC0);
    // Each side of the centre is scaled by itself: half of the 0x60 steps down to 0x20 is 0x30,
    // while the other side has only 0x40 steps.
    EXPECT_EQ(with_stick_at(-64), 0x50);
    EXPECT_EQ(with_stick_at(-128), 0x20);

    // A range that runs through 0, and half the sensitivity: half the way gives a quarter.
    start({port_bits(0xFF, IPT_STICK_Y, 0), port_bits(0xC0, analog_details{.sensitivity = 50}.type(), 0x40)});
    EXPECT_EQ(with_stick_at(-64), 0x10);
    EXPECT_EQ(with_stick_at(128), 0xC0);

    // Centred again, so that only the keys move the value.
    host.joysticks[0].position = {};
    start({port_bits(0xFF, IPT_STICK_X | IPF_CENTRES, 0x80), port_bits(0, analog_details{.delta = 2}.type(), 0xFF)});
    // The key moves it by 2, and without the key it returns by 1 a frame until it reaches the
    // centre.
    EXPECT_THAT(words({{right}, {}, {}, {}}), ElementsAre(0x82, 0x81, 0x80, 0x80));
}

TEST_F(input_update, a_log_plays_back_what_was_recorded_and_then_gives_way_to_the_keys) {
    const std::vector<input_port_entry> controls = {port_bits(0x100, IPT_TILT, 0), port_bits(0xFF, IPT_DIAL, 0),
                                                    port_bits(0, analog_details{.delta = 3}.type(), 0xFF)};
    osd_file_ptr log = osd_fopen("log", "", file_type::input_log, file_mode::write);
    options.record = log.get();
    start(controls);
    EXPECT_THAT(words({{t}, {right}, {t, right}}), ElementsAre(0x100, 3, 0x106));
    // The option is a bare pointer to the log and must go before the log is closed. Closing comes
    // before the size is read, so that all of the data is in the file.
    options.record = nullptr;
    log = nullptr;
    EXPECT_EQ(std::filesystem::file_size("INP/log.inp"), 3 * 2 * (20 + 1));

    log = osd_fopen("log", "", file_type::input_log, file_mode::read);
    options.playback = log.get();
    start(controls);
    // The keys of the first three frames differ from the recorded ones and are ignored. The fourth
    // frame has no record, so t counts. The dial then reads 0, not the 6 that was played back.
    EXPECT_THAT(words({{}, {t}, {}, {t}}), ElementsAre(0x100, 3, 0x106, 0x100));
    options.playback = nullptr;
}

struct played_frames {
    std::vector<uint32_t> hashes;             ///< of the work RAM in every frame, and of some pictures
    std::vector<std::pair<int, int>> planes;  ///< where each flight ended
};

/// Two flights with a reset between them; the keys of the controls are pressed only when `steering`.
played_frames two_flights(const std::vector<std::string>& arguments, bool steering) {
    played_game game(arguments);
    game.pass_startup_screens();
    while (cpu_frame_count() < 10)
        game.run(1);

    played_frames frames;
    const auto hold = [&](const std::set<int>& keys, int count) {
        for (; count > 0; --count) {
            // The log does not stand in for F3, so that key is pressed in the playback run as
            // well.
            host.hold(steering || keys.contains(f3) ? keys : std::set<int>());
            game.run(1);
            frames.hashes.push_back(
                crc32_update(0, {reinterpret_cast<const uint8_t*>(&work_ram_word(0x100000)), 0x10000}));
        }
        frames.hashes.push_back(picture_hash());
    };
    for (const int direction : {up, right}) {
        hold({}, 120);
        hold({digit3}, 3);
        hold({digit1}, 3);
        hold({direction}, 20);
        frames.planes.emplace_back(work_ram_word(0x100008), work_ram_word(0x10000A));
        hold({f3}, 2);
        // A low frame count shows that F3 did reset the machine.
        EXPECT_LT(cpu_frame_count(), 3);
    }
    return frames;
}

TEST(input_log, plays_the_same_game_back_across_a_reset) {
    const temp_directory directory;
    install_cartridge();
    ASSERT_TRUE(std::freopen("/dev/null", "r", stdin));  // playback waits for Return
    const played_frames recorded = two_flights({"demo", "-record", "flight"}, true);
    EXPECT_EQ(two_flights({"-playback", "flight"}, false).hashes, recorded.hashes);
    // The plane starts at (72, 100), and each flight moves it along one axis. This shows that the
    // keys did steer, as two games without any input would also have equal hashes.
    EXPECT_THAT(recorded.planes, ElementsAre(Pair(72, testing::Lt(100)), Pair(testing::Gt(72), 100)));
}

}  // namespace
