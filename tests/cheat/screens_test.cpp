// The cheat screens, worked with keys over the running cartridge.

#include <sys/stat.h>

#include "cheat/active.h"
#include "cheat/database.h"
#include "cheat/search.h"
#include "support/test_speaker.h"
#include "ui/interface_fixture.h"
#include "util/files.h"

namespace {

using namespace scancode;
using testing::StartsWith;

constexpr uint32_t lives_address = 0x100006;
constexpr uint32_t spare_address = 0x108000;

// The 68000 stores the high byte of a word first, so the byte at the even address is the upper
// half.
int lives() {
    return work_ram_word(lives_address) >> 8;
}

class CheatScreens : public interface_fixture {
protected:
    // The database has to be on disk before the start, which is when the cheats are read.
    void start_with(const std::string& database) {
        ASSERT_TRUE(replace_text_file("CHEAT.DAT", database));
        start({"-cheat"});
    }

    void open_list(const std::string& database) {
        start_with(database);
        type({home, enter});
    }

    /// Leaves time after each key for the lines that show progress, which take no key.
    void type(std::initializer_list<int> keys) {
        for (const int key : keys) {
            press(key);
            game->run(2);
        }
    }

    /// Chooses the item of a cheat menu that begins with `item`.
    void pick(const std::string& item) {
        // The chosen item stands in brackets, so the search is for "[" and the item's first words.
        // The limit ends the loop when no such item turns up.
        for (int tries = 0; screen_text().find("[" + item) == std::string::npos; ++tries) {
            ASSERT_LT(tries, 10) << "No item " << item << " in\n" << screen_text();
            press(down);
        }
        type({enter});
    }

    // Callers count on three lives once this is done.
    void begin_flight() {
        game->run(120);
        type({digit3, digit1});
        game->run(10);
    }

    // Costs one life within 90 frames, unless a cheat holds the count.
    void crash() {
        game->hold({down}, 55);
        game->run(35);
    }
};

TEST_F(CheatScreens, ASearchForTheLivesBecomesACheatThatTheNextRunFinds) {
    start({"-cheat"});
    begin_flight();
    ASSERT_EQ(lives(), 3);
    press(home);
    pick("Start A New");
    type({enter, enter, up, up, up, enter});  // lives, CPU 0, three
    EXPECT_THAT(screen_text(), HasSubstr("Search Initialized."));
    type({space, esc});

    crash();
    ASSERT_EQ(lives(), 2);
    // The wrong value throws out the address that is sought, which gives Restore something to
    // bring back.
    type({scancode::end, scancode::end, enter});  // 255, by mistake
    EXPECT_THAT(screen_text(), Not(HasSubstr("100006")));
    type({esc, home});
    pick("Restore");
    EXPECT_THAT(screen_text(), HasSubstr("Restoration Successful"));
    press(space);
    pick("Start A New");
    // Cancelling must leave the first search and its matches as they were, because Continue goes
    // on with them.
    type({down, enter, enter, up, esc});  // a timer search on the other CPU, cancelled
    pick("Continue");
    type({home, up, up, enter});
    // The match is listed with 03, the count when the search began, although the byte holds 2 by
    // now.
    pick("100006 = 03");
    type({f2, f1});
    EXPECT_THAT(screen_text(), HasSubstr("100006 (0) = 03 Added to List"));

    press(esc);
    pick("Load");
    type({enter, f1});
    EXPECT_THAT(screen_text(), HasSubstr("Cheat Saved to File CHEAT.DAT"));
    type({esc, esc});
    // The crash would take another life, but the cheat just switched on writes 3 back.
    crash();
    EXPECT_EQ(lives(), 3);
    EXPECT_EQ(screen_text(), "03\n") << "the watch";
    press(del);
    EXPECT_EQ(screen_text(), "");

    // A fresh run has only the saved file to go by, so the entry found here has been through the
    // disk.
    start({"-cheat"});
    type({home, enter, f12});
    EXPECT_THAT(screen_text(), AllOf(HasSubstr("(1 Total)"), HasSubstr("100006 (0) = 03 [Type 0]")));
}

TEST_F(CheatScreens, TheCartridgesCheatsWorkAndKeepBackupRamFromBeingSaved) {
    const std::filesystem::path cartridge = VEXO_CARTRIDGE_DIR;
    copy_file(cartridge / "CHEAT.HLP", "CHEAT.HLP");
    start_with(read_text_file(cartridge / "CHEAT.DAT").value());
    begin_flight();
    type({home, enter, down, enter, scancode::end, enter, esc});
    pick("General Help");
    EXPECT_THAT(screen_text(), HasSubstr("Keys in the game:"));
    type({esc, esc});
    EXPECT_EQ(lives(), 9);
    EXPECT_EQ(game->quit(), 0);
    EXPECT_FALSE(exists(host_path("HI/demo.hi")));

    // The same database is loaded again, but no cheat is switched on, and now the file is written:
    // it is using a cheat that prevents it, not the -cheat option.
    start({"-cheat"});
    begin_flight();
    EXPECT_EQ(game->quit(), 0);
    EXPECT_TRUE(exists(host_path("HI/demo.hi")));
}

TEST_F(CheatScreens, TheToggleKeyRestsTheCheatsAndItsMessageCostsNoFrame) {
    open_list("demo:0:108000:55:000:Spare\n");
    type({enter, esc, esc});
    game->run(30);
    EXPECT_EQ(work_ram_word(spare_address) >> 8, 0x55);
    press(f5);
    // Cleared only after F5, as an active cheat would put 0x55 back. That it is still 0 at the end
    // shows the cheat at rest.
    work_ram_word(spare_address) = 0;
    const int before = vertical_blanks();
    game->run(20);
    // One vertical blank for each frame run: showing the message must not hold up the game.
    EXPECT_EQ(vertical_blanks() - before, 20);
    EXPECT_EQ(screen_text(), "Cheats Off\n");
    game->run(10);
    EXPECT_EQ(screen_text(), "");
    EXPECT_EQ(work_ram_word(spare_address), 0);
}

TEST_F(CheatScreens, LeavingTheMenuDoesNotUnmuteAPausedGame) {
    const auto loudness = [this] {
        // The first 20 frames let sound from before the change run out, so that only the last ten
        // are measured.
        game->run(20);
        speaker.left.clear();
        game->run(10);
        // A paused game still has to send samples, silent ones; without this check an empty buffer
        // could pass for silence.
        EXPECT_FALSE(speaker.left.empty());
        return peak_of(speaker.left);
    };
    start_at_title({"-cheat", "-soundcard", "1"});
    press(p);
    open("Cheat");
    EXPECT_THAT(screen_text(), HasSubstr("Active Cheats: 0"));
    press(esc);
    EXPECT_EQ(loudness(), 0);
    type({tab, p});
    // Shows that the game is audible here at all, without which the zero above would prove little.
    EXPECT_GT(loudness(), 500);
}

TEST_F(CheatScreens, ALongTextSurvivesTheEditorAndACancelKeepsIt) {
    const std::string long_name(39, 'x');
    open_list("demo:0:10FFFF:09:060:" + long_name + "\n");
    // The name already has the greatest length, so typing in insert mode meets a full field; the
    // final Esc must bring the old text back.
    type({f3, enter, a, home, insert, a, enter, enter, del, b, esc});
    EXPECT_EQ(cheat_loaded_list[0].name, long_name);

    // With "ac" typed and the cursor moved back one, insert mode puts the colon between the
    // letters, giving "a:c".
    type({enter, del, a, c, left, insert});
    game->hold({left_shift}, 2);
    press_with(left_shift, colon);
    type({enter, down, down, digit6, down, right, down, left, right, right, esc});
    // Only the last digit of the address has moved, from F round to 0, without a carry into the
    // digits before it.
    EXPECT_EQ(cheat_loaded_list[0], (cheat_entry{.address = 0x10FFF0, .type = 61, .maximum = 10, .name = "a:c"}));
}

TEST_F(CheatScreens, AChoiceStartsInsideItsRangeAndCountsAsItsTypeSays) {
    open_list("demo:0:108000:05:062:From one\ndemo:0:108001:50:064:BCD\n");
    // The bytes are 0xC8 at 108000 and 0x08 at 108001. The first lies far above its maximum of 5,
    // so the choice starts at 5; its lowest value is 1.
    work_ram_word(spare_address) = 0xC808;
    press(enter);
    EXPECT_THAT(screen_text(), HasSubstr("\n005\n"));
    type({home, down});
    EXPECT_THAT(screen_text(), HasSubstr("\n001\n"));
    press(esc);
    EXPECT_TRUE(cheat_active_list().empty());

    type({down, enter, up});
    EXPECT_THAT(screen_text(), HasSubstr("\n10\n"));
    press(enter);
    ASSERT_EQ(cheat_active_list().size(), 1);
    // Type 64 shows one more than it stores, and in decimal digits: 08 counts as 9, up makes it
    // 10, and 09 is what goes into the cheat.
    EXPECT_EQ(cheat_active_list()[0].entry.data, 0x09);
}

TEST_F(CheatScreens, ACancelledLoadKeepsBothListsAndAFailedSaveSaysSo) {
    open_list("demo:0:108000:55:000:Spare\n");
    // Leaving the file name with Esc must not clear anything, even though the name has been
    // changed.
    type({enter, f5, del, x, esc});
    EXPECT_EQ(cheat_loaded_list.size(), 1);
    EXPECT_EQ(cheat_active_list().size(), 1);

    // CHEAT.DAT is a file and not a directory, so nothing can be created at CHEAT.DAT/x and the
    // save has to fail.
    type({f9, slash, x, enter, space, f1});
    EXPECT_THAT(screen_text(), HasSubstr("Cheat NOT Saved to File CHEAT.DAT/x"));
    press(f6);
    EXPECT_THAT(screen_text(), HasSubstr("0 Cheats Saved"));
    // This load is confirmed, so it empties both lists although the named file yields no cheats.
    type({f5, enter, space});
    EXPECT_THAT(screen_text(), HasSubstr("No Cheats Available!"));
    EXPECT_TRUE(cheat_active_list().empty());
}

TEST_F(CheatScreens, TheirFunctionKeysDoNotReachTheDisplay) {
    open_list("");
    for (const int key : {f11, f9, esc, f10, esc, esc, esc}) {
        // Each key stays down for several frames, which gives the display time to see it if the
        // cheat screen lets it through.
        game->hold({key}, 5);
        game->run(2);
    }
    const int before = vertical_blanks();
    game->run(24);
    // Equal counts show that no display key has changed the pace, and the empty screen that none
    // has put up text.
    EXPECT_EQ(vertical_blanks() - before, 24);
    EXPECT_EQ(screen_text(), "");
}

TEST_F(CheatScreens, TheWatchEditorSetsAddressesAndMakesCheats) {
    start({"-cheat"});
    work_ram_word(spare_address) = 0x12AB;
    press(home);
    pick("Memory Watch");
    // The g is no hexadecimal digit and is ignored, so the address becomes 108000, whose byte is
    // the upper half of the word, 12.
    type({f3, del, digit1, digit0, g, digit8, digit0, digit0, digit0, enter, down, enter, right});
    EXPECT_THAT(screen_text(), StartsWith("12"));
    type({down, enter, digit0, f6});  // beyond the Z80's bus, so the third is unused
    EXPECT_THAT(screen_text(), AllOf(HasSubstr("FFFF (1)"), HasSubstr("2 Added")));
    // The second watch is on the odd address, the lower half of the word, AB.
    EXPECT_EQ(cheat_loaded_list.at(1), (cheat_entry{.address = 0x108001, .data = 0xAB, .name = "108001 (0) = AB"}));
}

TEST_F(CheatScreens, TheSpeedSetsWhatIsSearchedAndTheGameGoesOn) {
    start_at_title({"-cheat"});
    const auto bytes_searched = [](search_speed speed, int cpu) {
        // The areas belong to one CPU, so they are built anew before the search that goes through
        // them.
        cheat_areas_build(cpu);
        cheat_search_scope.speed = speed;
        // Without a value to compare, each byte searched starts as a match, and the match count
        // tells how many there were.
        cheat_search.start(cheat_search_scope, search_kind::energy, std::nullopt);
        return cheat_search.match_count;
    };
    // The second CPU has 0x800 bytes of RAM but nothing that counts as a bank, so the fastest
    // search finds nothing to do there.
    EXPECT_EQ(bytes_searched(search_speed::one_bank, 1), 0);
    EXPECT_EQ(bytes_searched(search_speed::ram_and_banks, 1), 0x800);
    EXPECT_EQ(bytes_searched(search_speed::all_memory, 1), 0x10000);
    EXPECT_GT(bytes_searched(search_speed::all_memory, 0), 0x110000);
    EXPECT_EQ(bytes_searched(search_speed::one_bank, 0), 0x10000);

    type({scancode::end, f1});
    pick("Change Search Speed");
    pick("Select Memory Areas");
    type({enter, f12});
    EXPECT_THAT(screen_text(), AllOf(HasSubstr("(30 Total)"), HasSubstr("000000 -> 0FFFFF : ROM")));
    press(esc);
    pick("Slow But Sure");
    type({enter, enter});
    // Just the chosen area is searched: 000000 to 0FFFFF is 0x100000 bytes, or 1048576.
    EXPECT_THAT(screen_text(), HasSubstr("(Matches Found: 1048576)"));
    press(space);
    const int before = vertical_blanks();
    game->run(10);
    EXPECT_EQ(vertical_blanks() - before, 10);
}

TEST_F(CheatScreens, AHostileDatabaseHarmsNothing) {
    // The numbers lie at the ends of what an int or 32 bits can hold, and the names hold printf
    // directives and control bytes, which must be shown and never interpreted.
    std::string database =
        "demo:9:FFFFFFFF:FFFFFFFF:000:%n%n%s%s:%n\n"
        "demo:0:FFFFFFFF:FFFFFFFF:060:\x01\x7f\xff\t\n"
        "demo:-2147483648:0:0:-2147483648:Lowest\n"
        "demo:2147483647:0:0:2147483647:Highest\n"
        "demo:1:FFFFFFFF:0:998:Watch\n"
        "demo:0:0:0:062:Empty range\n";
    // With the six lines above this makes 306 entries, of which the list keeps 200.
    for (int i = 0; i < 300; ++i)
        database += "demo:1:FFFFFFFF:1:020:Filler\n";
    open_list(database);
    EXPECT_THAT(screen_text(), AllOf(HasSubstr("(200 Total)"), HasSubstr("%n%n%s%s")));

    type({pad_plus, f12, f2, enter, down, f2, enter, scancode::end, up, enter, down, down, down, enter, down});
    press(enter);
    // Type 62 counts from 1, so a maximum of 0 leaves no value to choose, and the screen has to
    // say so instead of offering one.
    EXPECT_THAT(screen_text(), HasSubstr("SV : Mini = 1 - Maxi = 0"));
    type({space, home});
    for (int cheat = 0; cheat < 4; ++cheat)
        type({f3, down, down, digit1, left, down, home, right, down, home, scancode::end, left, esc, down});
    press(insert);
    EXPECT_THAT(screen_text(), HasSubstr("(Cheat List Is Full.)"));
    press(f8);
    game->hold({left_shift}, 2);
    press_with(left_shift, f7);
    EXPECT_THAT(screen_text(), HasSubstr("(Limit Of Active Cheats)"));
    type({esc, esc});
    game->run(10);
    // Quits from deep inside, with the list and one of its editors still open.
    type({home, enter, f3, enter});
    EXPECT_EQ(game->quit(), 0) << "closing the window unwinds every screen";
}

TEST_F(CheatScreens, AFailedSaveIsToldOverTheGameWithTheConsolesWords) {
    open_list("demo:0:108000:55:000:Spare\n");
    type({f9, slash, x, enter, space, f1});
    ASSERT_THAT(screen_text(), HasSubstr("Cheat NOT Saved to File CHEAT.DAT/x"));
    type({esc, esc});
    std::string message = screen_text();
    // The message is broken into lines to fit the screen; joining them lets the text be found
    // wherever the breaks fall.
    std::ranges::replace(message, '\n', ' ');
    EXPECT_THAT(message, HasSubstr("Unable to write CHEAT.DAT/x: Not a directory"));
}

// A file that cannot be read is not replaced, and the console and the screen say why.
TEST_F(CheatScreens, ASaveRefusedToAFileThatCannotBeReadSaysWhy) {
    open_list("demo:0:108000:55:000:Spare\n");
    // The list is loaded from a plain file first, and only then does its name become a link to a
    // FIFO, so that the save is what meets it. Opening a FIFO normally waits for someone at the
    // other end, so a save that simply opened it could hang.
    std::filesystem::remove("CHEAT.DAT");
    mkfifo("pipe", 0600);
    std::filesystem::create_symlink("pipe", "CHEAT.DAT");
    testing::internal::CaptureStdout();
    type({f1});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to write CHEAT.DAT: Not a regular file\n");
    ASSERT_THAT(screen_text(), HasSubstr("Cheat NOT Saved to File CHEAT.DAT"));
    type({esc, esc});
    std::string message = screen_text();
    std::ranges::replace(message, '\n', ' ');
    EXPECT_THAT(message, HasSubstr("Unable to write CHEAT.DAT: Not a regular file"));
    // The refusal must also leave the link's target as it was, not put a regular file in its
    // place.
    EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
}

}  // namespace
