// What fails while a game is shown is told on the screen too, with the console's words: a player who presses a key
// and sees nothing happen does not look at the console.

#include <fstream>

#include "drivers/neogeo/console.h"
#include "interface_fixture.h"

namespace {

using namespace scancode;

struct failure {
    std::string name;
    std::vector<std::string> arguments;
    int key;
    std::string text;
};

class FailureMessages : public interface_fixture, public testing::WithParamInterface<failure> {
protected:
    /// A long message takes more than one line.
    static std::string message() {
        std::string text = screen_text();
        std::ranges::replace(text, '\n', ' ');
        return text;
    }
};

TEST_P(FailureMessages, AreShownOverTheGameAsOnTheConsole) {
    std::ofstream("blocker") << "a file where a directory should be\n";
    std::filesystem::create_directory("sta");
    std::ofstream("sta/demo.0") << "too short";

    start_at_title(GetParam().arguments);
    const std::string console = console_of([&] { press(GetParam().key); });
    EXPECT_THAT(console, HasSubstr(GetParam().text + "\n"));
    EXPECT_THAT(message(), HasSubstr(GetParam().text));
    game->run(120);
    EXPECT_EQ(screen_text(), "") << "the message goes after two seconds";
}

INSTANTIATE_TEST_SUITE_P(
    DuringPlay, FailureMessages,
    testing::Values(
        failure{"QuickSave", {"-savepath", "blocker/sta"}, f6, "Unable to write blocker/sta/demo.0: Not a directory"},
        failure{"QuickLoad", {}, f7, "sta/demo.0 is too short to be a quick state."},
        failure{"Snapshot", {"-pcx", "blocker/pcx"}, f12, "Unable to write blocker/pcx/demo.pcx: Not a directory"},
        failure{"BackupRamAtReset", {"-hi", "blocker/hi"}, f3, "Unable to write blocker/hi/demo.hi: Not a directory"}),
    [](const testing::TestParamInfo<failure>& info) { return info.param.name; });

}  // namespace
