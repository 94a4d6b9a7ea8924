/*
 * Checks the cheat database and the help text by way of real files: each test writes a file, has
 * it read, and compares the entries or lines that come out. Saving is checked both as text and by
 * loading the result again.
 */
#include "cheat/database.h"

#include "cheat_machine.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using testing::ElementsAre;
using testing::Field;

class CheatDatabase : public cheat_machine {
protected:
    static void write(const std::string& name, const std::string& text) { ASSERT_TRUE(replace_text_file(name, text)); }

    static void load(const std::string& text) {
        write("CHEAT.DAT", text);
        cheat_load_all();
    }

    // Matches by name alone, for entries whose other fields are all alike.
    static auto named(const std::string& name) { return Field(&cheat_entry::name, name); }
};

TEST_F(CheatDatabase, ReadsTheGamesLinesWithEitherLineEndAndBehindAnEditorsMark) {
    // Four of the twelve lines below survive. Type 62 takes its data field, 09, as the maximum;
    // the watch drops its 55; the comment keeps only a name, cut from 200 characters to 39.
    const std::vector<cheat_entry> expected = {
        {.address = 0x1A, .data = 0x63, .name = "Plain"},
        {.cpu = 1, .address = 0xF800, .type = 62, .maximum = 9, .name = "Choice", .more = "More"},
        {.address = 0x20, .type = CHEAT_WATCH, .name = "%n%s"},
        {.type = CHEAT_COMMENT, .name = std::string(39, 'x')},
    };
    // The game's name is compared with regard to case, a line with too few fields or a bad number
    // is dropped whole, and the empty field in "1::f800" is skipped.
    const std::string lines[] = {"game:0:1A:63:000:Plain",
                                 "game2:0:1:1:0:Other game",
                                 "GAME:0:1:1:0:Other case",
                                 ";game:0:1:1:0:Comment",
                                 "game:0:1:1:0",
                                 "game:x:1:1:0:Bad CPU",
                                 "game:0:zz:1:0:Bad address",
                                 "game:0:1:?:0:Bad data",
                                 "game:0:1:1:x:Bad type",
                                 "game:1::f800:09:062:Choice:More",
                                 "game:0:20:55:998:%n%s",
                                 "game:0:20:55:999:" + std::string(200, 'x')};
    for (const std::string_view start : {std::string_view(), utf8_byte_order_mark}) {
        for (const char* line_end : {"\n", "\r\n"}) {
            std::string text(start);
            for (const std::string& line : lines)
                text += line + line_end;
            load(text);
            EXPECT_EQ(cheat_loaded_list, expected) << text.substr(0, 30);
        }
    }
}

TEST_F(CheatDatabase, SavesInTheFormatThatItReads) {
    // The file ends inside a line, so saving has to end that line before it appends, or the first
    // cheat would become part of the comment.
    load("; no final newline");
    // Names that hold the separator, empty names, an absent CPU and the longest names that loading
    // keeps all have to come back unchanged.
    const std::vector<cheat_entry> cheats = {
        {.address = 0x1A, .data = 3, .name = "Lives"},
        {.cpu = 1, .address = 0x1A, .type = 60, .maximum = 9, .name = "Stage", .more = "More"},
        {.name = "Time: 9:59", .more = ":"},
        {.name = "", .more = "Nameless"},
        {.name = ""},
        {.cpu = 9, .address = 0xFFFFFFFF, .data = 0x1234, .name = std::string(39, 'n'), .more = std::string(39, 'm')},
    };
    EXPECT_EQ(cheat_save(cheats), cheats.size());
    EXPECT_THAT(read_text_file("CHEAT.DAT").value(),
                testing::StartsWith("; no final newline\ngame:0:00001A:03:000:Lives\ngame:1:001A:09:060:Stage:More\n"));
    cheat_load_all();
    EXPECT_EQ(cheat_loaded_list, cheats);
}

TEST_F(CheatDatabase, ReadsEveryFileAndSavesToTheFirstUnderItsWholeName) {
    const std::string first = std::string(150, 'a') + ".dat";
    write(first, "game:0:1:1:0:One\n");
    write("b.dat", "game:0:1:1:0:Lives 2UP\ngame:0:1:1:0:Two\n");
    // The empty name and the absent file are passed over, and B.DAT finds b.dat.
    options.cheatfile = first + ";;absent.dat;B.DAT";
    cheat_load_all();
    EXPECT_EQ(cheat_save({&cheat_loaded_list[2], 1}), 1);

    // Solo mode drops "Lives 2UP". "Two" comes twice, from the copy saved behind "One" and from
    // its own file.
    cheat_sologame = true;
    cheat_load_all();
    EXPECT_THAT(cheat_loaded_list, ElementsAre(named("One"), named("Two"), named("Two")));
}

TEST_F(CheatDatabase, HelpSkipsCommentsAndFoldsLongLines) {
    write("CHEAT.HLP", "; hidden\r\n%s\r\n\r\n" + std::string(30, 'a') + "\n" + std::string(30, 'b') + "rest");
    // Lines fold after 30 characters; one of exactly 30 leaves no empty piece behind it, while a
    // blank line is kept.
    EXPECT_THAT(cheat_help_load("CHEAT.HLP"),
                ElementsAre("%s", "", std::string(30, 'a'), std::string(30, 'b'), "rest"));
    write("CHEAT.HLP", std::string(utf8_byte_order_mark) + "; hidden\nshown");
    EXPECT_THAT(cheat_help_load("CHEAT.HLP"), ElementsAre("shown"));
    write("CHEAT.HLP", std::string(2000, '\n'));
    EXPECT_EQ(cheat_help_load("CHEAT.HLP").size(), 999);
}

}  // namespace
