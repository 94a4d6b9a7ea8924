#include "dos/input.h"

#include <gmock/gmock.h>

#include "support/test_host.h"
#include "support/test_machine.h"

namespace {

using namespace scancode;

/// The keys change while a frame ends.
void hold(const std::set<int>& keys) {
    host.hold(keys);
    input_frame_end();
}

TEST(keyboard, a_held_key_is_reported_once_or_at_the_repeat_rate) {
    const test_machine machine;
    host.hold({enter, down});
    EXPECT_TRUE(osd_key_pressed_once(UI_KEY_SELECT));
    EXPECT_FALSE(osd_key_pressed_once(enter));

    std::vector<int> reported;
    for (int call = 0; call < 50; ++call)
        if (osd_key_pressed_repeat(UI_KEY_DOWN, 8))
            reported.push_back(call);
    EXPECT_THAT(reported, testing::ElementsAre(0, 25, 34, 43));
}

TEST(keyboard, the_highest_held_key_hides_lower_ones_from_any_key) {
    hold({z});
    EXPECT_EQ(key_any_pressed(), z);
    hold({z, q});
    EXPECT_EQ(key_any_pressed(), 0);
    hold({q});
    EXPECT_EQ(key_any_pressed(), q);
}

TEST(keyboard, modifiers_and_the_debug_option_choose_a_keys_function) {
    const auto functions_of = [](const std::set<int>& keys) {
        hold(keys);
        std::vector<int> functions;
        for (int code = UI_KEY_CANCEL; code < 300; ++code)
            if (code != UI_KEY_ANY && osd_key_test(code))
                functions.push_back(code);
        return functions;
    };
    EXPECT_THAT(functions_of({f11, tilde}), testing::ElementsAre(UI_KEY_SLIDERS, UI_KEY_SHOW_FPS));
    EXPECT_THAT(functions_of({f11, right_shift}), testing::ElementsAre(UI_KEY_SHOW_PROFILER));
    options.debug = true;
    EXPECT_THAT(functions_of({f11, right_control, tilde}), testing::ElementsAre(UI_KEY_F11_CONTROL, UI_KEY_DEBUG));
}

TEST(controls, codes_have_their_stored_names) {
    for (const auto& [code, name] : {std::pair{-1, "None"},
                                     {28, "ENTER"},
                                     {57, "SPACE"},
                                     {76, "5 PAD"},
                                     {88, "F12"},
                                     {115, "ENTER PAD"},
                                     {116, "None"}})
        EXPECT_STREQ(osd_key_name(code), name);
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
    for (int code = -1; code < 70; ++code)
        if (osd_joy_test(code))
            active.push_back(code);
    EXPECT_THAT(active, testing::ElementsAre(6, 15, 16, 29, 30));
    EXPECT_EQ(osd_analog_joy_read(1).x, -128);
    EXPECT_EQ(osd_analog_joy_read(2).x, 0);

    osd_joy_calibrate_start();
    ASSERT_NE(osd_joy_calibrate_message(), nullptr);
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

}  // namespace
