/*
 * Checks the text that the interface finds for a game in history.dat and vexoinfo.dat. Tests write
 * these files into a temporary directory and compare the reflowed result, where nullopt means that
 * there is no text.
 */
#include "ui/datafile.h"

#include <gmock/gmock.h>

#include "drivers/neogeo/definitions.h"
#include "support/temp_directory.h"
#include "util/files.h"

namespace {

class Datafile : public testing::Test {
protected:
    // Replaces history.dat at every call but leaves vexoinfo.dat as it was, so a test can write
    // that one once and vary the other.
    static std::optional<std::string> text_of(std::string_view game, std::string_view history) {
        EXPECT_TRUE(replace_text_file("history.dat", history));
        return datafile_load_driver_text(*driver_list()[driver_index_by_name(game).value()]);
    }

    temp_directory directory;
};

// One line end joins words with a space, and an empty line leaves one newline. The same holds for
// LF, CR LF and CR alone.
TEST_F(Datafile, ReflowsTheTextOfAnEntry) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"$info=maglord\n$bio\nOne\ntwo , three,four\n\nFive\n\n\n$end\nSix", "One two, three, four \nFive \n\n"},
        {"$info=maglord\r\n$bio\r\nOne\r\ntwo\r\n\r\nThree\r\n\r\n$end\r\n", "One two \nThree \n"},
        {"$info=maglord\r$bio\rOne\rtwo\r\rThree\r\r$end\r", "One two \nThree \n"},
        {"$INFO = unknown, MagLord\n$BIO costs $5", "costs $5 "},
        {"$info=maglord $bio , caf\xe9 %s", ", caf\xe9 %s "},
        {"\xEF\xBB\xBF$info=maglord\n$bio\nBehind an editor's mark", "Behind an editor's mark "},
        {"$info=maglord\n$bio\na\x1b]0;x\x07 b\tc", "a ]0;x b c "},
        {"$info=maglord\n\n$info=mslug\n$bio\nAnother game's", std::nullopt},
        {"$info=unknown maglord\n$bio\nNot in the list", std::nullopt},
        {"$info=maglord", std::nullopt},
        {"$info=", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [file, text] : cases)
        EXPECT_EQ(text_of("maglord", file), text) << file;
}

TEST_F(Datafile, ACloneTakesItsParentsTextFromEachFileThatHasNoneForIt) {
    const std::string history = "$info=maglord,maglordh\n$bio\nParent\n\n$end\n";
    EXPECT_EQ(text_of("maglordh", history), "Parent \n");
    // The clone's own entry wins, although an earlier one lists it beside its parent.
    EXPECT_EQ(text_of("maglordh", history + "$info=maglordh\n$bio\nClone"), "Clone ");

    ASSERT_TRUE(replace_text_file("vexoinfo.dat", "$info=maglordh\n$vexo\nNotes"));
    EXPECT_EQ(text_of("maglordh", history), "Parent \nNotes ");
    EXPECT_EQ(text_of("maglordh", ""), "Notes ");
    // It does not work the other way: the parent gets no notes from its clone.
    EXPECT_EQ(text_of("maglord", history), "Parent \n");
}

TEST_F(Datafile, ATextIsCutAtTheLastWordThatFits) {
    std::string words;
    for (int count = 0; count < 2000; ++count)
        words += "123456789 ";
    ASSERT_TRUE(replace_text_file("vexoinfo.dat", "$info=mslug $vexo " + words));
    // The 20,000 characters are cut at 8190, which is 819 whole words of ten, and nothing of the
    // second file is added.
    EXPECT_EQ(text_of("mslug", "$info=mslug $bio " + words), words.substr(0, 8190));
    // A single word is cut to 255 characters, and the text goes on after it. The words of
    // vexoinfo.dat may follow, so just the start is compared.
    EXPECT_THAT(text_of("mslug", "$info=mslug $bio " + std::string(20'000, 'x') + " end").value(),
                testing::StartsWith(std::string(255, 'x') + " end "));
}

}  // namespace
