/*
 * Presses the keys that work during play and checks what they do to the picture, the sound and the
 * game. Tests read messages back from the screen as text, judge sound by the peak of the recorded
 * samples, and use the count of vertical blanks to tell whether the game moved.
 */
#include "core/upcalls.h"
#include "interface_fixture.h"
#include "sound/streams.h"
#include "support/test_speaker.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using namespace scancode;

class InterfaceKeys : public interface_fixture {
protected:
    void start_with_sound() { start_at_title({"-soundcard", "1"}); }

    /// The peak of what is played while a key is held, once the sound from before has drained.
    int loudness(int key = none) {
        // Replaces the whole set of held keys, so a key held before goes up unless it is this one.
        // The pause test passes P for that reason: a release and a new press would end the pause.
        host.hold({key});
        game->run(20);
        speaker.left.clear();
        game->run(10);
        host.hold({});
        EXPECT_FALSE(speaker.left.empty());
        return peak_of(speaker.left);
    }

    // Sums the green of every eighth dot on every second line. The result has no unit and serves
    // to compare pictures of one size.
    static double light() {
        double sum = 0;
        for (int y = 0; y < host.picture->height; y += 2) {
            for (int x = 0; x < host.picture->width; x += 8)
                sum += host.pixel(x, y).g;
        }
        return sum;
    }

    static constexpr int tone_key = left_shift;  // button D
};

using Sliders = InterfaceKeys;

TEST_F(InterfaceKeys, PauseFreezesDimsAndMutesUntilPIsPressedAgain) {
    start_with_sound();
    const double full_light = light();
    host.hold({p});  // and still down while the sound is measured: one press
    game->run(3);
    const int frozen_at = vertical_blanks();
    EXPECT_EQ(loudness(p), 0);
    EXPECT_LT(light(), full_light * 0.8);

    game->type({tilde, left});
    EXPECT_EQ(screen_text(), "Volume -1dB\n");
    EXPECT_EQ(loudness(), 0) << "the slider must not unmute";
    press(tab);
    EXPECT_THAT(screen_text(), AllOf(HasSubstr("Dip Switches"), Not(HasSubstr("Volume"))));
    press(esc);
    EXPECT_EQ(screen_text(), "");
    // Neither the slider nor the menu may let the game run on under the pause.
    EXPECT_EQ(vertical_blanks(), frozen_at);

    press(p);
    EXPECT_GT(loudness(), 500);
    EXPECT_GT(vertical_blanks(), frozen_at);
    EXPECT_NEAR(light(), full_light, full_light * 0.05);
    // With no menu open, Esc ends the game even while it is paused; above, it merely closed the
    // menu.
    game->type({p, esc});
    EXPECT_TRUE(game->has_ended());
}

TEST_F(InterfaceKeys, F6AndF7SaveAndLoadTheSlotThatShiftChooses) {
    start_at_title();
    press_with(right_shift, f6);
    EXPECT_THAT(screen_text(), HasSubstr("Save Slot 0"));
    press(f6);
    const int first_x = plane_x();

    // Moves the plane so that the two slots hold different positions.
    game->hold({right}, 10);
    EXPECT_EQ(screen_text(), "");
    // Shift with F7 goes one slot up, and with F6 one down, as far as slot 0.
    press_with(right_shift, f7);
    EXPECT_THAT(screen_text(), HasSubstr("Save Slot 1"));
    press(f6);
    const int second_x = plane_x();
    // With equal positions the checks below would pass whichever slot was loaded.
    ASSERT_NE(second_x, first_x);
    EXPECT_TRUE(exists(host_path("sta/demo.0")) && exists(host_path("sta/demo.1")));

    // Takes the plane away from the saved place, so that only the load can bring it back.
    game->hold({right}, 10);
    press(f7);
    EXPECT_EQ(plane_x(), second_x);
    press_with(right_shift, f6);
    press(f7);
    EXPECT_EQ(plane_x(), first_x);
}

TEST_F(InterfaceKeys, AMessageStaysForTwoSecondsOfPlay) {
    start();
    press(p);
    // The percent sign and the s after it must appear as they are, not be taken for a format.
    ui_message_show("100%s safe");
    // Longer than the 120 frames of two seconds, so a message that aged during the pause would be
    // gone by now.
    game->run(130);
    press(p);
    game->run(110);
    EXPECT_EQ(screen_text(), "100%s safe\n");
    game->run(10);
    EXPECT_EQ(screen_text(), "");
}

TEST_F(InterfaceKeys, AMessageTallerThanTheScreenFillsItFromTheTop) {
    start();
    std::string text;
    for (int word = 0; text.size() < 4000; ++word)
        text += format_text("word%d ", word);
    ui_message_show(text);
    game->run(1);
    const std::string shown = screen_text();
    EXPECT_THAT(shown, testing::StartsWith("word0 word1 "));
    EXPECT_EQ(std::ranges::count(shown, '\n'), ui_height() / ui_cell_height() - 2);
}

TEST_F(InterfaceKeys, AMessageTallerThanTheScreenShortensItsLongestNameInTheMiddle) {
    start();
    std::string path = "saves";
    while (path.size() < 1400)
        path += format_text("/folder%zu", path.size());
    const std::string text = "Unable to write " + path + "/demo.0: Not a directory";
    ui_message_show(text);
    game->run(1);
    std::string shown = screen_text();
    EXPECT_LE(std::ranges::count(shown, '\n'), ui_height() / ui_cell_height() - 2);
    // The lines are broken at the spaces.
    const auto without_spaces = [](std::string lines) {
        std::erase_if(lines, [](char c) { return c == ' ' || c == '\n'; });
        return lines;
    };
    shown = without_spaces(shown);
    const size_t dots = shown.find("...");
    ASSERT_NE(dots, std::string::npos) << shown;
    // What stands before the dots must begin the message and what follows must end it, so the cut
    // is one piece from the middle.
    EXPECT_THAT(without_spaces(text), testing::StartsWith(shown.substr(0, dots)));
    EXPECT_THAT(without_spaces(text), testing::EndsWith(shown.substr(dots + 3)));
    EXPECT_THAT(shown, testing::StartsWith("Unabletowritesaves/folder5/"));
    EXPECT_THAT(shown, testing::EndsWith("/demo.0:Notadirectory"));
}

TEST_F(Sliders, SixDecibelsHalveTheSound) {
    start_with_sound();
    const int full = loudness(tone_key);
    // Near silence, half the peak would prove nothing.
    ASSERT_GT(full, 1000);
    // The volume is at its top of 0 dB already, so the key to the right shows the slider and
    // changes nothing.
    game->type({tilde, right});
    EXPECT_EQ(screen_text(), "Volume 0dB\n");
    // Six steps of 1 dB: 10 to the power of -6/20 is 0.501.
    press(left, 6);
    EXPECT_NEAR(loudness(tone_key), full / 2.0, full / 20.0);
}

TEST_F(Sliders, BrightnessAndGammaChangeThePicture) {
    start_at_title();
    game->type({tilde, up, up, right});
    EXPECT_EQ(screen_text(), "Brightness 100%\n");
    const double full_light = light();
    press(left, 10);
    EXPECT_EQ(screen_text(), "Brightness 50%\n");
    const double half_light = light();
    EXPECT_LT(half_light, full_light * 0.7);

    press(down);
    press(left, 15);
    EXPECT_EQ(screen_text(), "Gamma 0.50\n");
    // Compared with the half light, because the brightness is still at 50%.
    EXPECT_LT(light(), half_light * 0.7);
    game->type({tilde, tilde});
    EXPECT_EQ(screen_text(), "Gamma 0.50\n") << "they reopen at the last one";
}

TEST_F(Sliders, ChannelsMoveAloneTogetherOrInProportion) {
    const auto volumes = [] { return std::pair{stream_get_volume(0), stream_get_volume(4)}; };
    start({"-soundcard", "1"});
    game->type({tilde, down});
    stream_set_volume(0, 30);
    press_with(right_shift, right);
    EXPECT_EQ(volumes(), std::pair(35, 35));
    press_with(right_control, left);
    EXPECT_EQ(volumes(), std::pair(34, 35));
    press(left, 7);
    // Seven steps of five would take 34 to -1, and the volume stops at 0.
    EXPECT_EQ(volumes(), std::pair(0, 35));

    press(right, 2);
    for (int step = 0; step < 4; ++step)
        press_with(alt_gr, right);
    // The ratio of 10 to 35 is kept: 25 goes with 87.5, cut to 87, while 30 would need 105.
    // Cutting at each step would give 52, 69 and 86, so the fractions must not be lost on the way.
    EXPECT_EQ(volumes(), std::pair(25, 87)) << "a fourth step would take the others above 100";
    for (int step = 0; step < 3; ++step)
        press_with(alt_gr, left);
    EXPECT_EQ(volumes(), std::pair(10, 35));
}

}  // namespace
