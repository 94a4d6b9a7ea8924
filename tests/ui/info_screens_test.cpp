/*
 * Drives the program from its first start-up screen by typing keys and comparing the text that
 * each leaves on the screen. A launch() ends the run before it but keeps the fixture's directory,
 * so a second launch in a test shows what the first run left behind. A first run goes through
 * agreement, credits, warnings if the driver's flags call for them, and information, in that
 * order. The history tests write the text file that the program reads when the screen is entered.
 */
#include <utility>

#include "core/timer.h"
#include "drivers/neogeo/definitions.h"
#include "interface_fixture.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using namespace scancode;

// The record is a reference into the driver list, so flags that a test sets before launch() take
// part in the start-up, and in later launches of that test too.
class StartUpScreens : public interface_fixture {
protected:
    /// The record that "neogeo.drv" fills for the cartridge.
    game_driver& record = *driver_list()[driver_index_by_name("dummy").value()];
};

class HistoryScreen : public interface_fixture {};

TEST_F(StartUpScreens, AFirstRunTakesOkAndTwoKeysAndTheNextOnlyOne) {
    launch();
    // K before O, Space and Enter do not pass the agreement. The second O does no harm: the K that
    // follows it is accepted.
    game->type({k, space, enter, o, o});
    EXPECT_THAT(screen_text(), HasSubstr("If you agree, type OK."));
    press(k);
    EXPECT_THAT(screen_text(), HasSubstr("contributed to this driver:\nThe VEXO developers\nPress any key"));
    press(space);
    const std::string information = screen_text();
    EXPECT_EQ(information,
              "Skylark\n2026 The VEXO developers\nCPU:\n68000 12.000000 MHz\nZ80 6.000000 MHz (sound)\n"
              "Sound (stereo):\n1xYM-2610 8.000000 MHz\nScreen resolution:\n304 x 224 (H) 60 Hz\n"
              "pixel aspect ratio 56:57\n4096 colors (dynamic)\nVEXO Build 9\nPress any key\n");
    EXPECT_EQ(timer_now(), 0);
    press(space, 2);
    EXPECT_GT(timer_now(), 0);
    press(esc);
    ASSERT_TRUE(game->has_ended());

    launch();
    EXPECT_EQ(screen_text(), information);
    press(space, 2);
    EXPECT_GT(timer_now(), 0);
}

TEST_F(StartUpScreens, RefusingTheAgreementLeavesNoSettingsFile) {
    launch();
    game->type({o, esc});
    EXPECT_TRUE(game->has_ended());
    EXPECT_FALSE(exists(host_path("cfg/demo.cfg")));

    launch();
    EXPECT_THAT(screen_text(), HasSubstr("If you agree"));
    // Left then Right is accepted like O then K.
    game->type({left, right, space, space, space, esc});
    EXPECT_TRUE(exists(host_path("cfg/demo.cfg")));
}

TEST_F(StartUpScreens, KnownProblemsAreToldOnEveryRun) {
    record.flags = GAME_HAS_NO_SOUND | GAME_COLOURS_IMPERFECT;
    const std::string warnings =
        "There are known problems with this game:\nThe colors aren't 100% accurate.\nThe game lacks sound.\n"
        "Type OK to continue\n";
    launch();
    // O and K pass the agreement and the first space the credits. The second space falls on the
    // warnings, which stay, because they want O and K as well.
    game->type({o, k, space, space});
    EXPECT_EQ(screen_text(), warnings);
    game->type({o, k, space, space});
    EXPECT_GT(timer_now(), 0);

    launch();
    EXPECT_EQ(screen_text(), warnings);
    press(esc);
    EXPECT_TRUE(game->has_ended());
}

TEST_F(StartUpScreens, ALongListOfWorkingClonesLeavesRoomForThePrompt) {
    record.flags = GAME_NOT_WORKING;
    launch();
    game->type({o, k, space});
    EXPECT_THAT(screen_text(), AllOf(testing::StartsWith("THIS GAME DOESN'T WORK PROPERLY\nThere are clones"),
                                     HasSubstr("\nridhero\nbstars\n"), testing::EndsWith("Type OK to continue\n")));
}

TEST_F(HistoryScreen, ScrollsToBothEndsAndIsReadAfreshWhenEntered) {
    start();
    open("Game History");
    EXPECT_THAT(screen_text(), HasSubstr("History not available"));

    std::string file = "$info=demo\n$bio\n";
    for (int line = 1; line <= 14; ++line)
        file += format_text("Line %d.\n\n", line);
    ASSERT_TRUE(replace_text_file("history.dat", file + "$end\n"));
    // The first Enter returns to the menu and the second enters the history again, which must now
    // find the file written while the program ran.
    press(enter, 2);
    const std::string top = screen_text();
    EXPECT_THAT(top, AllOf(testing::StartsWith("Line 1.\n"), testing::EndsWith("Line 9.\n\x19\n")));
    press(down);
    EXPECT_THAT(screen_text(), AllOf(testing::StartsWith("\x18\nLine 3.\n"), testing::EndsWith("Line 10.\n\x19\n")));
    press(down, 10);
    EXPECT_THAT(screen_text(), testing::EndsWith("Line 14.\n\x1a Return to Main Menu \x1b\n"));
    // Six Ups undo eleven Downs only because Downs at the end of the text are not counted.
    press(up, 6);
    EXPECT_EQ(screen_text(), top);
}

TEST_F(HistoryScreen, ShowsAnyTextAsItStands) {
    const std::string long_word(60, 'W');
    // The percent signs would be taken as conversions if the text served as a format. The bytes
    // 0xC1 and 0xE2 lose their top bit and become 0x41 and 0x62, "Ab".
    ASSERT_TRUE(replace_text_file("HISTORY.DAT", "$info=demo\r\n$bio\r\n, 100%s %n \xc1\xe2\r\n\r\n" + long_word +
                                                     " and the words that follow it are still wrapped at the edge"));
    start();
    open("Game History");
    // A word too long for a line is cut at 47 characters. Its other 13 and the 33 up to "are" make
    // 46, and " still" would make 52, so the line breaks there.
    EXPECT_THAT(screen_text(), HasSubstr(", 100%s %n Ab\n" + long_word.substr(0, 47) + "\n" + long_word.substr(47) +
                                         " and the words that follow it are\nstill wrapped at the edge\n"));
}

}  // namespace
