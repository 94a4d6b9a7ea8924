/*
 * Runs the whole program on a command line and checks its exit code and what it prints. console_of
 * starts a game, quits it and hands back the captured text, while the fixture puts a cartridge and
 * a temporary directory in place beforehand. Runs within one test see the files that earlier runs
 * wrote, so their order matters.
 */
#include "dos/program.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "driver.h"
#include "support/played_game.h"
#include "support/temp_directory.h"
#include "util/files.h"

namespace {

using testing::HasSubstr;

/// What the program prints until the user closes the window or it gives up.
std::string console_of(const std::vector<std::string>& arguments, int expected_exit_code) {
    testing::internal::CaptureStdout();
    // A wrong exit code does not end the function, so the capture is still closed and the text
    // returned.
    EXPECT_EQ(played_game(arguments).quit(), expected_exit_code) << testing::PrintToString(arguments);
    return testing::internal::GetCapturedStdout();
}

class program : public testing::Test {
protected:
    program() {
        install_cartridge();
        // Whatever reads standard input now meets its end at once, so a prompt cannot hold up the
        // tests.
        EXPECT_TRUE(std::freopen("/dev/null", "r", stdin));
    }

    temp_directory directory;
};

TEST(fuzzy_name, counts_skipped_runs_and_letters_left_over) {
    // Case is ignored and what follows the last matched letter is free, so "metal" costs 0.
    // "mtlsg" skips "e", "a", the space and "lu", which makes 4. "metalxx" skips one run and has
    // two letters left over, 1 + 2 = 3.
    for (const auto& [typed, distance] :
         {std::pair{"", 0}, {"metal", 0}, {"SLUG", 1}, {"mslug", 1}, {"mtlsg", 4}, {"metalxx", 3}})
        EXPECT_EQ(name_fuzzy_distance(typed, "Metal Slug"), distance) << typed;
}

TEST_F(program, finds_the_game_among_the_switches_and_their_values) {
    // 4 and the directory belong to the switches before them and must not be taken for the game.
    // -artwork takes no value, so the word after it is the game.
    EXPECT_THAT(console_of({"-frameskip", "4", "-rompath", (directory.path() / "roms").string(), "demo"}, 0),
                HasSubstr("Game name : demo\n"));
    EXPECT_THAT(console_of({"/noscanlines", "-artwork", "demo"}, 0), HasSubstr("Game name : demo\n"));
    EXPECT_THAT(console_of({"riding hero"}, 1), HasSubstr("fuzzy name compare, running ridhero\n"));
    EXPECT_THAT(console_of({"stress", "-olddrv"}, 1), HasSubstr("fuzzy name compare"));
}

TEST_F(program, an_input_log_names_its_game) {
    console_of({"demorast", "-record", "flight"}, 0);
    // The name fills the start of a 32-byte field: 8 letters and 24 zero bytes.
    EXPECT_EQ(read_text_file("INP/flight.inp").value().substr(0, 32), "demorast" + std::string(24, '\0'));
    EXPECT_THAT(console_of({"-playback", "flight"}, 0), HasSubstr("Playing back previously recorded game demorast"));
}

TEST_F(program, an_input_log_that_does_not_open_is_reported) {
    EXPECT_THAT(console_of({"demo", "-playback", "none"}, 0),
                HasSubstr("Unable to open the input log INP/none.inp for -playback: No such file or directory\n"));
    // Without the log nothing names a game, so the program gives up, whereas with a game on the
    // command line it plays on without the log.
    EXPECT_THAT(console_of({"-playback", "none"}, 1), HasSubstr("No game is named"));
    std::filesystem::create_directories("logs/folder.inp");
    EXPECT_THAT(console_of({"demo", "-inp", "logs", "-playback", "folder"}, 0),
                HasSubstr("Unable to open the input log logs/folder.inp for -playback: Is a directory\n"));
    // The temporary stream is closed at the end of the statement, so a plain file is in place
    // where the run needs a directory.
    std::ofstream("file") << "in the way";
    EXPECT_THAT(console_of({"demo", "-inp", "file", "-record", "log"}, 0),
                HasSubstr("Unable to write file/log.inp: Not a directory\nUnable to open the input log file/log.inp "
                          "for -record\n"));
}

// A game that is played back takes no input of its own, so a log recorded beside it would hold nothing.
TEST_F(program, recording_while_a_log_is_played_is_refused) {
    console_of({"demo", "-record", "flight"}, 0);
    std::ofstream("INP/flight.inp", std::ios::app) << std::string(100'000, 'x');
    const auto before = read_file("INP/flight.inp");
    for (const char* recorded : {"FLIGHT", "other"}) {
        EXPECT_THAT(console_of({"-playback", "flight", "-record", recorded}, 1),
                    HasSubstr("A game cannot be played back and recorded at once: give -playback or -record\n"));
        // The whole file is compared, so a run that emptied the log before refusing would fail
        // here. "FLIGHT" differs from the played log only in case.
        EXPECT_EQ(read_file("INP/flight.inp"), before);
        EXPECT_FALSE(std::filesystem::exists("INP/other.inp"));
    }
}

TEST_F(program, names_the_values_that_it_ignores_before_it_needs_a_window) {
    host.has_display = false;
    EXPECT_THAT(console_of({"demo", "-samplerate", "abc"}, 1),
                HasSubstr("Ignoring -samplerate abc: it is not a whole number, so samplerate stays 22050\n"
                          "Unable to open a window: this test has no display\n"));
    // The host is shared with later tests. The check above does not return on failure, so this is
    // reached either way.
    host.has_display = true;
}

TEST_F(program, says_so_when_the_error_log_cannot_be_created) {
    // A directory under the log's name makes creating the file fail, yet the game must still run
    // and exit with 0.
    std::filesystem::create_directory("error.log");
    EXPECT_THAT(console_of({"demo", "-log"}, 0), HasSubstr("Unable to write error.log: Is a directory\n"));
}

}  // namespace
