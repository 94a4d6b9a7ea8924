/*
 * Puts keys, joysticks and mouse buttons on a simulated host and checks what the osd_ functions
 * report for them. Simple keyboard cases go through hold, which sets the keys that are down and
 * ends a frame, so that the change is taken in before the test asks. The parameterised cases run a
 * small frame loop, let key taps arrive while a shown frame is paced, and count in the recorded
 * frames how often the game's port and the interface saw them. The host, the options and the
 * current machine are shared state, so a callback set on the host has to be cleared again.
 */
#include "dos/input.h"

#include <gmock/gmock.h>

#include "core/input_ports.h"
#include "host/clock.h"
#include "support/test_display.h"
#include "support/test_host.h"
#include "support/test_machine.h"
#include "util/text.h"

namespace {

using namespace scancode;

/// The keys change while a frame ends.
void hold(const std::set<int>& keys) {
    // The set replaces the one before: holding {q} after {z, q} lets z go.
    host.hold(keys);
    input_frame_end();
}

TEST(keyboard, a_held_key_is_reported_once_or_at_the_repeat_rate) {
    const test_machine machine;
    hold({enter, down});
    EXPECT_TRUE(osd_key_pressed_once(UI_KEY_SELECT));
    // UI_KEY_SELECT answers to Enter, and both codes share one memory of the press, so asking for
    // the function has used it up for the key as well.
    EXPECT_FALSE(osd_key_pressed_once(enter));

    std::vector<int> reported;
    for (int call = 0; call < 50; ++call)
        if (osd_key_pressed_repeat(UI_KEY_DOWN, 8))
            reported.push_back(call);
    // At speed 8 the first repeat comes 3 * 8 + 1 = 25 calls after the press and later ones 8 + 1
    // = 9 calls apart: 25, 34, 43. The next would be call 52, past the end of the loop. Calls are
    // counted, not frames, as no frame ends in between.
    EXPECT_THAT(reported, testing::ElementsAre(0, 25, 34, 43));
}

// Shift goes up and comes down again together with F11 between two frame ends. If F11 were let in
// before the second Shift, F11 alone would show for a moment and the wrong function would answer.
TEST(keyboard, a_key_pressed_after_shift_is_never_seen_without_it) {
    const test_machine machine;
    const auto press_shift_again_and_f11 = [] {
        host.hold({});
        host.hold({right_shift, f11});
    };
    hold({right_shift});
    press_shift_again_and_f11();  // all before the frame ends
    // The first look comes before a frame has ended and the third after two have, so the changes
    // are watched while they arrive. After the third end they must all be in.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(osd_key_test(UI_KEY_SHOW_FPS)) << frame;
        input_frame_end();
    }
    EXPECT_TRUE(osd_key_test(UI_KEY_SHOW_PROFILER));

    // The same while the program waits for a key: it comes with Shift as it stood then.
    bool pressed = false;
    host.on_step = [&] {
        // The exchange lets the keys change at the first step only. Later steps leave them held.
        if (!std::exchange(pressed, true))
            press_shift_again_and_f11();
    };
    EXPECT_EQ(osd_key_read(), f11);
    host.on_step = nullptr;
    // The modifier has to outlast the call, because a caller that got F11 from osd_key_read asks
    // for Shift afterwards.
    EXPECT_TRUE(osd_key_test(UI_KEY_SHOW_PROFILER));
}

TEST(keyboard, the_highest_held_key_hides_lower_ones_from_any_key) {
    hold({z});
    EXPECT_EQ(key_any_pressed(), z);
    hold({z, q});
    // z has been reported and is still the highest scan code down, so the new q gives 0, which
    // stands for no new key. Once z is up, q is reported although it went down a frame earlier.
    EXPECT_EQ(key_any_pressed(), 0);
    hold({q});
    EXPECT_EQ(key_any_pressed(), q);
}

TEST(keyboard, modifiers_and_the_debug_option_choose_a_keys_function) {
    const auto functions_of = [](const std::set<int>& keys) {
        hold(keys);
        std::vector<int> functions;
        // Codes are tried in rising order, so the expected lists are sorted by code and not by the
        // order of the keys held.
        for (int code = UI_KEY_CANCEL; code < 300; ++code)
            if (code != UI_KEY_ANY && osd_key_test(code))
                functions.push_back(code);
        return functions;
    };
    EXPECT_THAT(functions_of({f11, tilde}), testing::ElementsAre(UI_KEY_SLIDERS, UI_KEY_SHOW_FPS));
    EXPECT_THAT(functions_of({f11, right_shift}), testing::ElementsAre(UI_KEY_SHOW_PROFILER));
    options.debug = true;
    // With the debug option on, tilde answers to UI_KEY_DEBUG and no longer to UI_KEY_SLIDERS, and
    // Control takes F11 away from UI_KEY_SHOW_FPS just as Shift does.
    EXPECT_THAT(functions_of({f11, right_control, tilde}), testing::ElementsAre(UI_KEY_F11_CONTROL, UI_KEY_DEBUG));
}

TEST(controls, codes_have_their_stored_names) {
    // The first element spells out its type and thereby fixes it for the whole list. Codes without
    // a key, such as -1 and 116, must still give a name and not a null pointer.
    for (const auto& [code, name] : {std::pair{-1, "None"},
                                     {28, "ENTER"},
                                     {57, "SPACE"},
                                     {76, "5 PAD"},
                                     {88, "F12"},
                                     {115, "ENTER PAD"},
                                     {116, "None"}})
        EXPECT_STREQ(osd_key_name(code), name);
    // Four joysticks of fifteen codes fill 1 to 60, so 16 = 15 + 1 is the second one's first code
    // and 60 the fourth's last. Below the range the name is "None", above it "Unknown".
    for (const auto& [code, name] :
         {std::pair{0, "None"}, {14, "Button J"}, {16, "J2 Left"}, {60, "J4 Any Button"}, {61, "Unknown"}})
        EXPECT_STREQ(osd_joy_name(code), name);
}

TEST(joysticks, each_has_fifteen_codes_and_the_mouse_shares_the_firsts_buttons) {
    host.joysticks = {{}, {.position = {-128, 5}, .left = true, .buttons = 1 << 9, .needs_calibration = true}};
    host.mouse_buttons = 2;
    input_options = {.mouse = true, .joystick = true};
    input_start();

    std::vector<int> active;
    // The loop starts below the first code and runs past the last, 60, where nothing may be
    // active.
    for (int code = -1; code < 70; ++code)
        if (osd_joy_test(code))
            active.push_back(code);
    // Buttons start at the fifth code of a joystick. Mouse bit 1 is the first one's second button,
    // 5 + 1 = 6, and sets its any-button code 15. The second joystick adds 15 to each code: left
    // is 16, button bit 9 is 15 + 5 + 9 = 29, and any button is 30.
    EXPECT_THAT(active, testing::ElementsAre(6, 15, 16, 29, 30));
    EXPECT_EQ(osd_analog_joy_read(1).x, -128);
    // Two joysticks are attached, so index 2 has none behind it and reads as centred.
    EXPECT_EQ(osd_analog_joy_read(2).x, 0);

    osd_joy_calibrate_start();
    ASSERT_NE(osd_joy_calibrate_message(), nullptr);
    // One joystick asks for calibration and one step settles it, so the message must then be null,
    // which tells the caller to stop.
    osd_joy_calibrate_step();
    EXPECT_EQ(osd_joy_calibrate_message(), nullptr);
}

TEST(joysticks, a_missing_one_is_reported_and_dropped) {
    input_options.joystick = true;
    testing::internal::CaptureStdout();
    input_start();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Joystick not found.\n");
    EXPECT_FALSE(osd_joy_present());
}

/// What one frame saw, as the program runs it: the board reads its port at the vertical blank, the interface looks
/// at its keys, the machine runs for a millisecond, and the frame is shown and paced, or skipped.
struct frame_seen {
    bool coin = false;
    bool reset = false;     // the interface's edge test
    bool snapshot = false;  // the interface's repeat test, as it takes snapshots
};

/// By frame-skip level, and whether the retrace paces.
class presses_in_one_sleep : public testing::TestWithParam<std::tuple<int, bool>> {
protected:
    presses_in_one_sleep() {
        const auto [level, vsync] = GetParam();
        std::vector<std::string> arguments = {"-fs", std::to_string(level), "-320x240"};
        if (vsync)
            arguments.emplace_back("-vsync");
        EXPECT_TRUE(screen.open(arguments));
        current_machine.input_ports = {PORT_START, port_bits(1, IPT_COIN)};
        input_ports_restart();
        input_start();
        // Taps wait for a sleep inside the update of a shown frame. The millisecond that stands
        // for the machine's run sleeps too, but with pacing off. The whole number is delivered in
        // one sleep, so no frame ends between one tap and the next.
        host.on_sleep = [this] {
            if (!pacing)
                return;
            for (; taps_due > 0; --taps_due) {
                host.tap(digit3);
                host.tap(f3);
            }
        };
    }

    ~presses_in_one_sleep() override {
        // The callback holds a pointer to this fixture, and the host lives on after it.
        host.on_sleep = nullptr;
        input_stop();
    }

    /// Three cycles of frames. The coin key and F3 are tapped `taps` times each in the first sleep that paces one.
    std::vector<frame_seen> frames(int taps = 0) {
        taps_due = taps;
        std::vector<frame_seen> seen;
        for (int frame = 0; frame < 36; ++frame) {
            input_ports_update_frame();
            // The port bit is clear while the coin switch is closed, hence the inversion. A braced
            // list is evaluated from left to right, so the port is read before the interface looks
            // at its keys.
            seen.push_back({!(input_port_read(0) & 1), osd_key_pressed_once(UI_KEY_RESET),
                            osd_key_pressed_repeat(UI_KEY_SNAPSHOT, 1)});
            input_port_vblank_end();
            uclock_sleep(millisecond);
            // This is asked before the update, since the sleep that it has to allow happens inside
            // that call.
            pacing = !osd_frame_is_skipped();
            osd_frame_update();
            pacing = false;
        }
        EXPECT_EQ(taps_due, 0) << "the program never slept";
        return seen;
    }

    static constexpr int64_t millisecond = uclock_ticks_per_second / 1000;
    test_display screen;
    int taps_due = 0;
    bool pacing = false;  // in a frame that is shown
};

/// The frames in which a flag rose.
std::vector<int> rises(const std::vector<frame_seen>& frames, bool frame_seen::*flag) {
    std::vector<int> found;
    // A flag that is already up in the first frame counts as a rise.
    for (int frame = 0; frame < std::ssize(frames); ++frame)
        if (frames[frame].*flag && (frame == 0 || !(frames[frame - 1].*flag)))
            found.push_back(frame);
    return found;
}

TEST_P(presses_in_one_sleep, each_reach_the_game_and_the_interface_as_a_press_of_its_own) {
    // The rounds share one fixture, so a press left over from one would be counted in the next.
    for (int taps = 1; taps <= 6; ++taps) {
        SCOPED_TRACE(format_text("%d taps", taps));
        const std::vector<frame_seen> seen = frames(taps);
        EXPECT_EQ(rises(seen, &frame_seen::coin).size(), taps);
        // The edge test is true for one frame per press, so frames are counted directly. Two
        // presses in neighbouring frames would look like a single rise.
        EXPECT_EQ(std::ranges::count(seen, true, &frame_seen::reset), taps);
        EXPECT_FALSE(seen.back().coin);
    }
}

TEST_P(presses_in_one_sleep, a_held_key_stays_one_press_and_repeats_at_its_rate) {
    host.hold({digit3, f12});
    const std::vector<frame_seen> seen = frames();
    host.hold({});
    const std::vector<int> pressed = rises(seen, &frame_seen::coin);
    ASSERT_EQ(pressed.size(), 1);
    // From the press to the last frame the coin must never drop out.
    EXPECT_EQ(std::ranges::count(seen, true, &frame_seen::coin), std::ssize(seen) - pressed[0]);

    // After its first repeat, F12 takes a snapshot every other frame.
    std::vector<int> snapshots;
    for (int frame = pressed[0]; frame < std::ssize(seen); ++frame)
        if (seen[frame].snapshot)
            snapshots.push_back(frame - pressed[0]);
    // At speed 1 the first repeat comes after 3 * 1 + 1 = 4 frames and later ones every 1 + 1 = 2.
    // For 34 to be reached within 36 frames, the press must show by the second frame.
    EXPECT_THAT(snapshots, testing::ElementsAre(0, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34));
}

INSTANTIATE_TEST_SUITE_P(Pacing, presses_in_one_sleep, testing::Combine(testing::Range(0, 12), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores, so the 12 * 2 = 24 variants read like Level0Timer or
                             // Level11Vsync.
                             return format_text("Level%d%s", std::get<0>(info.param),
                                                std::get<1>(info.param) ? "Vsync" : "Timer");
                         });

}  // namespace
