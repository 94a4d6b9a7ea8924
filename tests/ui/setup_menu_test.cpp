/*
 * Works the setup menu by keyboard and joystick and checks the result on the screen, in the
 * cartridge's work RAM or in the program's own tables. A second start() begins a new run in the
 * same directory, so a setting that holds after it has outlived the run that made it. Tables that
 * belong to the test process outlive a run as well, which a test of saving has to allow for. The
 * last test compares pictures, not text.
 */
#include "core/input_ports.h"
#include "interface_fixture.h"

namespace {

using namespace scancode;

class SetupMenu : public interface_fixture {
protected:
    /// The switches of player 1 that the cartridge sees closed while a key is down.
    int switches_closed_by(int key) {
        game->hold({key}, 3);
        // Player 1's switches are the high byte of the word: 0x1040 gives 0x10, which is button_a,
        // while the 0x40 in the low byte is what free_play() tests.
        const int switches = work_ram_word(0x100010) >> 8;
        // Lets the key's release reach the cartridge, so that the next call does not start with
        // the switch still closed.
        game->run(3);
        return switches;
    }

    void restart() {
        start();
        game->run(10);
    }

    static bool free_play() { return work_ram_word(0x100010) & 0x40; }

    static constexpr int button_a = 0x10;
};

TEST_F(SetupMenu, ReopensWhereItWasClosed) {
    start();
    press(tab);
    EXPECT_THAT(screen_text(),
                AllOf(HasSubstr("\x1a Dip Switches \x1b"), Not(HasSubstr("Cheat")), Not(HasSubstr("Calibrate"))));
    choose("Keys (this game)");
    // Two Downs go from P1 Up to P1 Left, and Tab closes the menu from inside the list. The next
    // Tab must show that same list and item.
    game->type({down, down, tab});
    EXPECT_EQ(screen_text(), "");
    press(tab);
    EXPECT_THAT(screen_text(), HasSubstr("\x1aP1 Left LEFT\x1b"));

    // From the third item two Ups reach the first, and one more wraps round to the last.
    press(up, 3);
    EXPECT_THAT(screen_text(), AllOf(testing::StartsWith("\x18\n"), HasSubstr("\x1aReturn to Main Menu\x1b")));
    game->type({enter, esc, tab});
    EXPECT_THAT(screen_text(), HasSubstr("\x1a Keys (this game) \x1b"));
    // Two Ups wrap past the top to the last item, where Enter closes the menu. Left this way, it
    // opens next with the cursor where a first opening has it, not where it was.
    game->type({up, up, enter});
    EXPECT_EQ(screen_text(), "");
    press(tab);
    EXPECT_THAT(screen_text(), HasSubstr("\x1a Dip Switches \x1b"));
    // The first Esc closes the menu and the second ends the program.
    press(esc, 2);
    EXPECT_TRUE(game->has_ended());
}

TEST_F(SetupMenu, TheGameRunsOnUnderItAndCanBeReset) {
    start();
    press(tab);
    select("Reset Game");
    game->run(20);
    EXPECT_GT(vertical_blanks(), 30);
    press(enter);
    game->run(5);
    // The count was above 30 before the reset, so a value below 10 shows that the cartridge began
    // again.
    EXPECT_LT(vertical_blanks(), 10);
    EXPECT_THAT(screen_text(), HasSubstr("\x1a Reset Game \x1b"));
}

TEST_F(SetupMenu, FreePlayReachesTheCartridgeAlsoAfterARestart) {
    start();
    open("Dip Switches");
    select("Free Play");
    press(left);
    EXPECT_THAT(screen_text(), HasSubstr("Free Play Off\x10"));
    EXPECT_FALSE(free_play());
    // The second Right finds no further setting and must stay at On; wrapping round would give
    // Off.
    press(right, 2);
    EXPECT_THAT(screen_text(), AllOf(HasSubstr("Free Play \x11"), HasSubstr("On\nFreeze")));
    EXPECT_TRUE(free_play());

    start_at_title();
    EXPECT_TRUE(free_play());
    press(digit1, 2);
    EXPECT_EQ(work_ram_word(0x100004) >> 8, 2) << "in flight without a coin";
}

TEST_F(SetupMenu, AnInvalidSwitchStepsToItsFirstSetting) {
    start();
    const auto is_comm = [](const input_port_entry& entry) { return entry.name == std::string_view("COMM Setting"); };
    // The name is tested first because some entries may have none, and a string_view cannot be
    // made from a null pointer.
    input_port_entry& comm = *std::ranges::find_if(current_machine.input_ports,
                                                   [&](const auto& entry) { return entry.name && is_comm(entry); });
    // No setting of this switch has the value 0x08, so the menu has no place to step from. Left
    // then gives the first setting, 0x38, although the only arrow points right.
    comm.default_value = 0x08;
    open("Dip Switches");
    select("COMM Setting");
    EXPECT_THAT(screen_text(), HasSubstr("INVALID\x10"));
    press(left);
    EXPECT_EQ(comm.default_value, 0x38);
}

TEST_F(SetupMenu, AReboundKeyReachesTheCartridgeAlsoAfterARestart) {
    start();
    open("Keys (this game)");
    choose("P1 Button 1");
    press(m);
    EXPECT_THAT(screen_text(), HasSubstr("P1 Button 1 [M]"));
    EXPECT_EQ(switches_closed_by(m), button_a);

    restart();
    EXPECT_EQ(switches_closed_by(m), button_a);
    // The key that was replaced must do nothing now.
    EXPECT_EQ(switches_closed_by(left_control), 0);

    open("Keys (this game)");
    choose("P1 Button 1");
    press(tab);  // a key of the interface gives the default back
    EXPECT_THAT(screen_text(), HasSubstr("P1 Button 1 LCTRL"));
    EXPECT_EQ(switches_closed_by(left_control), button_a);
}

TEST_F(SetupMenu, ADefaultKeyOutlastsEscAndARestart) {
    start();
    open("Keys (defaults)");
    choose("P1 Button 1");
    // Enter asks for a key once more, and Esc leaves that question with M still assigned.
    game->type({m, enter, esc});
    EXPECT_THAT(screen_text(), HasSubstr("P1 Button 1 M\x1b"));

    // The table of defaults outlives the run, so M would still be there even if nothing had been
    // saved. Putting the old key back makes the saved settings the only source of M, and the run
    // ends first so that it cannot save the old key.
    game.reset();
    std::ranges::find(default_key_table(), "P1 Button 1", &default_key_entry::name)->keycode = left_control;
    restart();
    EXPECT_EQ(switches_closed_by(m), button_a);
}

TEST_F(SetupMenu, AJoystickIsAssignedAndCalibrated) {
    host.joysticks = {{.needs_calibration = true}};
    start({"-joystick", "standard"});
    open("Joystick (this game)");
    press(enter);
    // The value is a bit mask: 4 is bit 2, the third button, shown as Button C. It is let go
    // before the next item asks for input, or it could be taken as the answer there too.
    host.joysticks[0].buttons = 4;
    game->run(2);
    host.joysticks[0].buttons = 0;
    // B assigns any button of the second joystick and N assigns nothing. On P1 Right, Enter and
    // Esc after the A leave the default, which is shown without brackets.
    game->type({down, enter, b, down, enter, n, down, enter, a, enter, esc});
    EXPECT_THAT(screen_text(), testing::StartsWith("P1 Up [Button C]\nP1 Down [J2 Any Button]\nP1 Left [None]\n"
                                                   "\x1aP1 Right Right\x1b\n"));
    press(esc);
    choose("Calibrate Joysticks");
    // Tab closes the menu elsewhere, but here the calibration stays until Enter.
    press(tab, 2);
    EXPECT_EQ(screen_text(), "Centre the stick\n");
    press(enter);
    EXPECT_FALSE(host.joysticks[0].needs_calibration);
    EXPECT_THAT(screen_text(), HasSubstr("Return to Game"));
}

TEST_F(SetupMenu, AnalogSettingsStayInRangeAndAreKept) {
    start();
    open("Analog Controls");
    game->type({right, down, left, down});
    // Eleven Lefts must not take the sensitivity below 1%.
    press(left, 11);

    start();
    open("Analog Controls");
    // Up wraps to the last item, which keeps the cursor's marks out of the lines compared.
    game->type({up});
    EXPECT_THAT(screen_text(), testing::StartsWith("Track X Key/Joy Delta 21\nTrack X Reverse Off\n"
                                                   "Track X Sensitivity 1%\nTrack Y Key/Joy Delta 20\n"));
}

TEST_F(SetupMenu, BookkeepingShowsTheCounters) {
    start();
    // Slots count from 0, so this is Coin B. The others show NA for a count of zero.
    coin_slots[1].count = 12;
    open("Bookkeeping Info");
    EXPECT_EQ(screen_text(),
              "Tickets dispensed: NA\nCoin A: NA\nCoin B: 12\nCoin C: NA\n\x1a Return to Main Menu \x1b\n");
}

/// Whether each dot of the interface's area, row by row, has its ink.
std::vector<bool> ink_in_area(auto pixel_at) {
    std::vector<bool> ink;
    for (int y = 0; y < ui_height(); ++y) {
        for (int x = 0; x < ui_width(); ++x)
            ink.push_back(pixel_at(current_machine.ui_x_min + x, current_machine.ui_y_min + y) ==
                          ui_font_colortable[1]);
    }
    return ink;
}

TEST_F(SetupMenu, TurnsWithTheDisplay) {
    const auto menu_with = [&](std::vector<std::string> arguments, bool swapped, bool flip_x, bool flip_y) {
        start(std::move(arguments));
        game->type({tab, enter});
        const osd_bitmap& screen = *current_machine.screen_bitmap;
        return ink_in_area([&](int x, int y) {
            // Swapping comes before flipping, since the flips use the bitmap's own width and
            // height. With -ror, the interface's dot (10, 20) becomes column 20 of row 10, and in
            // a bitmap 400 wide the flip makes that column 379.
            if (swapped)
                std::swap(x, y);
            return screen.line[flip_y ? screen.height - 1 - y : y][flip_x ? screen.width - 1 - x : x];
        });
    };
    const std::vector<bool> upright = menu_with({}, false, false, false);
    // Without ink in the first picture, four blank screens would pass as equal.
    EXPECT_GT(std::count(upright.begin(), upright.end(), true), 2000);
    EXPECT_TRUE(menu_with({"-ror"}, true, true, false) == upright);
    // Each start from here on also takes back the turn of the one before by the "no" form of its
    // option.
    EXPECT_TRUE(menu_with({"-noror", "-rol"}, true, false, true) == upright);
    EXPECT_TRUE(menu_with({"-norol", "-flipx", "-flipy"}, false, true, true) == upright);
}

}  // namespace
