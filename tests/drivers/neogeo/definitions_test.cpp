/*
 * Writes neogeo.drv files, loads a game from them and checks the driver record, its ROM list and
 * the printed messages. Most tests take the one good section below, change a piece of it with
 * `replaced`, and pass the result to `load`, which keeps the console text for the test to inspect.
 * A definition is written into an existing record of the driver list, DUMMY or the master of a
 * clone, so a successful load changes a record that the whole program shares. A refused one has to
 * leave that record as it was.
 */
#include "drivers/neogeo/definitions.h"

#include <gmock/gmock.h>

#include "console.h"
#include "core/roms.h"
#include "drivers/neogeo/backup_ram.h"
#include "support/test_board.h"
#include "util/files.h"
#include "util/text.h"

using testing::EndsWith;

namespace {

// The count 0xE covers the fourteen lines from rom_region to the last ROM_LOAD; SRAMHACK comes
// after them. A line added or removed needs a new count. The tests search for pieces of this text,
// such as "0xE" or " 100\n", so a change here can alter what they replace.
const std::string section = R"([MYGAME] the rest of this line is of no account, however long it may go on
NEW
My Game
1999
Me
raster
0xE
rom_region 200000
  ROM_LOAD_ODD p1.bin 0 40000 0x97cf998b
  ROM_CONTINUE 0 80040000
  ROM_LOAD_EVEN p2.bin 80001 100 2
  ROM_LOAD_WIDE p3.bin 100000 200 3
  ROM_LOAD_WIDE_SWAP p4.bin 180000 300 4
NEO_SFIX_32K s1.bin 5
ROM_REGION_DISPOSE 100
  ROM_LOAD c1.bin 0 80 6
  ROM_RELOAD 80 80
ROM_REGION_OPTIONAL 100
NEO_BIOS_SOUND_64K m1.bin 7
ROM_REGION_OPTIONAL 1000
  ROM_LOAD v1.bin 0 1000 8
SRAMHACK 200)";

// The search goes on behind the inserted text, so a replacement that contains `from`, as "\r\n"
// contains "\n", is not replaced again. `from` must not be empty, or the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::string listing(const RomModule& roms) {
    // Indexed by the entry's kind, so the order must follow that enumeration.
    constexpr const char* kinds[] = {"\nregion", " file", " more", " again"};
    std::string text;
    for (const rom_entry& entry : roms) {
        // Only the top four bits of the flags are shown; the lower ones do not take part in the
        // comparison.
        text += format_text("%s(%s %x %x %x %x)", kinds[static_cast<int>(entry.kind)], entry.name.c_str(), entry.offset,
                            entry.length, entry.flags >> 28, entry.crc);
    }
    return text;
}

class Definitions : public testing::Test {
protected:
    game_driver* load(const std::string& text, const char* name = "mygame") {
        replace_text_file("neogeo.drv", text);
        game_driver* game = nullptr;
        // Replaces the text of the previous load, so a test that loads in a loop sees only the
        // latest messages.
        console = console_of([&] { game = drvdef_load(name); });
        return game;
    }

    temp_directory directory;
    std::string console;
};

class LineEnds : public Definitions, public testing::WithParamInterface<const char*> {};

// An ODD or EVEN load has the lowest bit of its address flipped: 0 becomes 1, and 80001 becomes
// 80000. The names of the board's own ROMs in the expected list come from the NEO_ keywords, not
// from files that the section names.
TEST_P(LineEnds, ASectionFillsTheTemplate) {
    // Looked up before loading, because afterwards the record answers to the name mygame.
    const game_driver* dummy = driver_list()[driver_index_by_name("DUMMY").value()];
    // The section before it must be skipped, and each line end of the file takes the form under
    // test.
    const game_driver* game = load(replaced("[other]\nwords\n" + section, "\n", GetParam()));
    ASSERT_EQ(game, dummy);
    EXPECT_EQ(console,
              "desc=My Game\nyear=1999\nmanufacturer=Me\nSRAM : 200\nDriver type : raster\nNumber of items : 14\n");
    EXPECT_EQ(game->name + '|' + game->description + '|' + game->year + '|' + game->manufacturer,
              "mygame|My Game|1999|Me");
    EXPECT_EQ(game->machine, &neogeo_raster_machine_driver);

    // The sprite regions have lost the flags that would take them from under the board.
    EXPECT_EQ(listing(game->roms),
              "\nregion( 0 200000 0 0) file(p1.bin 1 40000 8 97cf998b) more( 0 40000 8 0) file(p2.bin 80000 100 8 2)"
              " file(p3.bin 100000 200 4 3) file(p4.bin 180000 300 6 4)"
              "\nregion( 0 40000 8 0) file(s1.bin 0 8000 0 5) file(ng-sfix.rom 20000 20000 0 354029fc)"
              "\nregion( 0 100 0 0) file(c1.bin 0 80 0 6) again( 80 80 0 0)"
              "\nregion( 0 100 0 0)"
              "\nregion( 0 20000 0 0) file(neo-geo.rom 0 20000 6 9036d879)"
              "\nregion( 0 40000 0 0) file(ng-sm1.rom 0 20000 0 97cf998b) file(m1.bin 0 10000 0 7)"
              "\nregion( 0 1000 4 0) file(v1.bin 0 1000 0 8)");

    const test_board board(blank_cartridge{.name = "kof98"}.record());
    // The number after SRAMHACK is read as hexadecimal. It is kept after the load and reaches the
    // board that starts next, though that one is called kof98.
    EXPECT_EQ(neogeo_sram_filter_offset, 0x200U);
}

INSTANTIATE_TEST_SUITE_P(Definitions, LineEnds, testing::Values("\n", "\r\n"));

TEST_F(Definitions, ACloneWithoutItemsPatchesItsMastersList) {
    const game_driver* master = driver_list()[driver_index_by_name("kof98").value()];
    // Longer than the 50 characters of a description that are kept.
    const std::string long_line(70, 'x');
    ASSERT_EQ(
        load("[mine]\nclone KOF98\n" + long_line + "\n1998\nSNK\nNEW\n0\nKOF98_P1.ROM abcd\n-1\nSRAMHACK -1\n", "mine"),
        master);
    EXPECT_THAT(console, testing::StartsWith("Clone of KOF98.\n"));
    EXPECT_EQ(master->name, "mine");
    EXPECT_EQ(master->description, long_line.substr(0, 50));
    EXPECT_EQ(master->year, "1998");
    // NEW stands in the place of the driver type here, and selects the 16-bit machine.
    EXPECT_EQ(master->machine, &neogeo_16bit_machine_driver);
    // Entry 0 is the region, so entry 1 is the master's first file. With an item count of 0 the
    // master's list stays, and the pairs of name and checksum up to -1 patch it.
    EXPECT_EQ(master->roms[1].crc, 0xABCDU);
    EXPECT_EQ(drvdef_sram_hack(), std::nullopt);
}

TEST_F(Definitions, AGamesNameCannotLeadItsFilesOutOfTheirDirectories) {
    // Both kinds of slash are tried, as either may separate directories.
    for (const char* name : {"a/../../b", "a\\..\\..\\b"}) {
        EXPECT_EQ(load(replaced(section, "MYGAME", name), name), nullptr);
        EXPECT_THAT(console, EndsWith("a game's name cannot contain a directory.\n"));
    }
}

TEST_F(Definitions, FaultsAreNamedAndLeaveTheRecordAlone) {
    // Each case breaks one thing. A count of 11 is decimal and stops after the fourth region, so
    // region 4 is missing, while a huge count runs on into SRAMHACK and takes it for an item.
    // After a count of 0 come patches to the template's own list. The last case makes both sprite
    // regions 0x140 bytes: equal, but 320 is no multiple of 128.
    struct {
        const char *from, *to, *message;
    } const cases[] = {
        {"NEW", "CLONE nosuch", "Clone error : Master driver nosuch does not exist.\n"},
        {"ROM_RELOAD", "ROM_AGAIN", "\nUnrecognized keyword : ROM_AGAIN\n"},
        {"v1.bin", "a/../../v1.bin", "a/../../v1.bin lies outside the game's ROM set.\n"},
        {"0xE", "0 p9.bin 1", "Cannot find rom p9.bin to patch CRC.\n"},
        {"0xE", "0 neo-geo.rom 1 -1", "region 2 is missing; the board needs regions 0 to 5.\n"},
        {"0xE", "99999999999", "\nUnrecognized keyword : SRAMHACK\n"},
        {"0xE", "11", "region 4 is missing; the board needs regions 0 to 5.\n"},
        {"200000", "2g", "2g is not a hexadecimal number.\n"},
        {"NEO_SFIX_32K s1.bin 5", "ROM_REGION 3ffff", "region 1 needs at least 0x40000 bytes.\n"},
        {"NEO_BIOS_SOUND_64K m1.bin 7", "ROM_REGION 1ffff", "region 4 needs at least 0x20000 bytes.\n"},
        {"NEO_BIOS_SOUND_64K m1.bin 7", "ROM_REGION 20000", "region 5 needs at least 0x40000 bytes.\n"},
        {"DISPOSE 100", "DISPOSE 0", "region 2 needs at least 0x80 bytes.\n"},
        {"DISPOSE 100", "DISPOSE 200", "the same size, a multiple of 128 bytes.\n"},
        {" 100\n", " 140\n", "the same size, a multiple of 128 bytes.\n"},
    };
    for (const auto& [from, to, message] : cases) {
        EXPECT_EQ(load(replaced(section, from, to)), nullptr) << to;
        // The message must be the last thing printed, so nothing may follow the first fault.
        EXPECT_THAT(console, EndsWith(message));
    }
    // The record still has its old name after all these loads, and no SRAM offset was left behind.
    EXPECT_TRUE(driver_index_by_name("dummy"));
    EXPECT_EQ(drvdef_sram_hack(), std::nullopt);
}

TEST_F(Definitions, TheFileMayNotEndInsideTheSection) {
    for (size_t length = section.find(' '); length < section.rfind("SRAMHACK"); ++length) {
        // Cuts only at the ends of words, because half a word could be read as another word or
        // number and give a different message.
        if (!ascii_is_space(section[length]))
            continue;
        // The last cut comes right after the final item, so even a file with all its items is
        // refused when nothing follows them.
        EXPECT_EQ(load(section.substr(0, length)), nullptr) << length;
        EXPECT_THAT(console, EndsWith("Definition error : the file ends inside the section.\n")) << length;
    }
}

TEST_F(Definitions, TheFirstSectionIsFoundBehindAnEditorsMark) {
    EXPECT_NE(load(std::string(utf8_byte_order_mark) + section), nullptr);
    EXPECT_THAT(console, testing::StartsWith("desc=My Game\n"));
}

// A terminal would act on them.
TEST_F(Definitions, ControlCharactersAreQuotedAsEscapes) {
    const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
        {"desc=My\\x1b[2JGame\n", {"My Game", "My\x1b[2JGame"}},
        {"Unrecognized keyword : rom\\x07region\n", {"rom_region", "rom\x07region"}},
        {"Definition error : 4\\x01 is not a hexadecimal number.\n", {"40000 0x97", "4\x01 0x97"}},
    };
    for (const auto& [quoted, change] : cases) {
        // The result is not checked, since only the quoting matters here.
        load(replaced(section, change.first, change.second));
        EXPECT_THAT(console, testing::HasSubstr(quoted)) << quoted;
    }
}

TEST_F(Definitions, OnlyAMissingFileIsRemarkedUpon) {
    // Must come before the first `load`, which creates the file. Once the file exists, a name that
    // it lacks is passed over in silence.
    EXPECT_EQ(console_of([] { EXPECT_EQ(drvdef_load("mygame"), nullptr); }), "No additional games found.\n");
    EXPECT_EQ(load(section, "another"), nullptr);
    EXPECT_EQ(console, "");
}

}  // namespace
