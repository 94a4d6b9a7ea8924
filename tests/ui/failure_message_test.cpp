// What fails while a game is shown is told on the screen too, with the console's words: a player who presses a key
// and sees nothing happen does not look at the console.

#include <fstream>

#include "drivers/neogeo/console.h"
#include "interface_fixture.h"

namespace {

using namespace scancode;

const std::string long_folder = "saves_for_the_player_who_keeps_every_game_in_a_folder_of_its_own";

struct failure {
    std::string name;
    std::vector<std::string> arguments;
    int key;
    std::string text;

    friend void PrintTo(const failure& shown, std::ostream* out) { *out << shown.text; }
};

class FailureMessages : public interface_fixture, public testing::WithParamInterface<failure> {
protected:
    /// A long message takes more than one line, broken at a space or, in a long name, inside it.
    static std::string without_spaces(std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    }
};

TEST_P(FailureMessages, AreShownOverTheGameAsOnTheConsole) {
    std::filesystem::create_directories(long_folder);
    for (const std::string& folder : {std::string("."), long_folder})
        std::ofstream(folder + "/blocker") << "a file where a directory should be\n";
    std::filesystem::create_directory("sta");
    std::ofstream("sta/demo.0") << "too short";
    std::filesystem::create_directories("folder/demo.0");

    start_at_title(GetParam().arguments);
    const std::string console = console_of([&] { press(GetParam().key); });
    EXPECT_THAT(console, HasSubstr(GetParam().text + "\n"));
    const std::string shown = screen_text();
    EXPECT_EQ(without_spaces(shown), without_spaces(GetParam().text)) << "all of it, and only once: " << shown;
    game->run(120);
    EXPECT_EQ(screen_text(), "") << "the message goes after two seconds";
}

INSTANTIATE_TEST_SUITE_P(
    DuringPlay, FailureMessages,
    testing::Values(
        failure{"QuickSave", {"-savepath", "blocker/sta"}, f6, "Unable to write blocker/sta/demo.0: Not a directory"},
        failure{"QuickSaveIntoALongPath",
                {"-savepath", long_folder + "/blocker/sta"},
                f6,
                "Unable to write " + long_folder + "/blocker/sta/demo.0: Not a directory"},
        failure{"QuickLoad", {}, f7, "sta/demo.0 is too short to be a quick state."},
        failure{"QuickLoadOfAnEmptySlot",
                {"-savepath", "empty"},
                f7,
                "Unable to read empty/demo.0: No such file or directory"},
        failure{"QuickLoadOfAFolder", {"-savepath", "folder"}, f7, "Unable to read folder/demo.0: Is a directory"},
        failure{"Snapshot", {"-pcx", "blocker/pcx"}, f12, "Unable to write blocker/pcx/demo.pcx: Not a directory"},
        failure{"BackupRamAtReset", {"-hi", "blocker/hi"}, f3, "Unable to write blocker/hi/demo.hi: Not a directory"}),
    [](const testing::TestParamInfo<failure>& info) { return info.param.name; });

}  // namespace
