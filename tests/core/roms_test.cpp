/*
 * Runs readroms and samples_load on small file sets written for each case, and checks the bytes
 * and messages that result. A case adds sets with add_set, then passes a list of entries to load,
 * which stores it in the machine, runs readroms and keeps the printed text in console and errors.
 * The loaded bytes are read from the global current_machine. Loose files and zip archives have to
 * give the same results.
 */
#include "core/roms.h"

#include <gmock/gmock.h>

#include "core/samples.h"
#include "dos/fileio.h"
#include "support/rom_files.h"
#include "support/temp_directory.h"
#include "support/test_machine.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

const byte_vector contents = {0x12, 0x34, 0x56, 0x78};
const uint32_t crc = zlib_crc(contents);

/// Every case runs with the sets in directories, and again with them in archives.
class roms : public testing::TestWithParam<bool> {
protected:
    // The members are built before this body runs, so the temporary directory and the machine
    // exist when the set is written. The file is stored as A.ROM while the lists ask for a.rom, so
    // lookup has to ignore case in both forms.
    roms() {
        options = {};
        fileio_set_paths("roms", "roms");
        // With input at its end, a prompt for return gets end of file at once instead of blocking
        // the run.
        EXPECT_TRUE(std::freopen("/dev/null", "r", stdin));
        add_set("test", {{"A.ROM", contents}});
    }

    static void add_set(const std::string& set, const std::vector<archive_member>& files) {
        // The cache is emptied before the files change, so a later lookup cannot answer from what
        // an earlier one found.
        fileio_clear_cache();
        if (GetParam())
            replace_file("roms/" + set + ".zip", zip_archive_of(files));
        for (size_t i = 0; !GetParam() && i < files.size(); ++i)
            replace_file("roms/" + set + "/" + files[i].name, files[i].bytes);
    }

    // Replaces the text kept from the previous call. Both captures have to be ended before the
    // next call, since GoogleTest allows one capture of a stream at a time.
    bool load(RomModule list) {
        machine.game.roms = std::move(list);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool loaded = readroms();
        console = testing::internal::GetCapturedStdout();
        errors = testing::internal::GetCapturedStderr();
        return loaded;
    }

    temp_directory directory;
    test_machine machine;
    std::string console;
    std::string errors;
};

INSTANTIATE_TEST_SUITE_P(from, roms, testing::Bool(), [](auto zipped) { return zipped.param ? "zip" : "directory"; });

TEST_P(roms, lays_a_file_out_as_its_entries_say) {
    // The low half of each file byte is used: 12 34 56 78 gives 02 04 06 08 from offset 0. The
    // alternate entry puts the same halves in the high half from offset 1, so byte 1 becomes 04 |
    // 20 = 24 and byte 4 becomes 80.
    const rom_entry low_nibbles = {rom_kind::file, "a.rom", 0, 4, ROM_FLAG_NIBBLE, crc};
    const rom_entry high_nibbles = {rom_kind::file, "a.rom", 1, 4, ROM_FLAG_NIBBLE | ROM_FLAG_ALTERNATE, crc};
    // clang-format off
    const std::pair<RomModule, byte_vector> cases[] = {
        {{ROM_LOAD("a.rom", 4, 4, crc)},                     {0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}},
        {{ROM_LOAD_WIDE("a.rom", 0, 4, crc)},                {0x34, 0x12, 0x78, 0x56, 0, 0, 0, 0}},
        {{ROM_LOAD_WIDE_SWAP("a.rom", 0, 4, crc)},           {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}},
        {{ROM_LOAD_EVEN("a.rom", 0, 4, crc)},                {0, 0x12, 0, 0x34, 0, 0x56, 0, 0x78}},
        {{ROM_LOAD_ODD("a.rom", 0, 4, crc)},                 {0x12, 0, 0x34, 0, 0x56, 0, 0x78, 0}},
        {{ROM_LOAD("a.rom", 6, 2, crc), ROM_CONTINUE(0, 2)}, {0x56, 0x78, 0, 0, 0, 0, 0x12, 0x34}},
        {{ROM_LOAD("a.rom", 0, 4, crc), ROM_RELOAD(5, 3)},   {0x12, 0x34, 0x56, 0x78, 0, 0x12, 0x34, 0x56}},
        {{low_nibbles, high_nibbles},                        {0x02, 0x24, 0x46, 0x68, 0x80, 0, 0, 0}},
    };
    // clang-format on
    for (auto [list, expected] : cases) {
        // The rows above leave out the region, which has to come first in a list; its 8 bytes
        // match the length of each expected result.
        list.insert(list.begin(), ROM_REGION(8));
        EXPECT_TRUE(load(list));
        EXPECT_EQ(current_machine.regions[0], expected);
        // No warning means that length and CRC matched the file. The two parts of 2 bytes joined
        // by ROM_CONTINUE add up to 4, while the 3 bytes of ROM_RELOAD are not added.
        EXPECT_THAT(console, Not(HasSubstr("WARNING")));
    }
}

TEST_P(roms, refuses_a_faulty_list) {
    // 5 + 4 ends one byte past the region. 0xFFFFFFFE + 4 wraps to 2 in 32 bits, so a check on the
    // wrapped sum would let it through. ROM_LOAD_EVEN writes its fourth byte at 1 + 2 * 3 = 7,
    // which needs a region of 8 bytes.
    const std::pair<RomModule, std::string> cases[] = {
        {{ROM_LOAD("a.rom", 0, 4, crc)}, "expecting ROM_REGION"},
        {{ROM_REGION(8), ROM_CONTINUE(0, 4)}, "ROM_CONTINUE not preceded by ROM_LOAD"},
        {{ROM_REGION(8), ROM_RELOAD(0, 4)}, "ROM_RELOAD not preceded by ROM_LOAD"},
        {{ROM_REGION(8), ROM_LOAD("a.rom", 5, 4, crc)}, "a.rom out of memory region space"},
        {{ROM_REGION(8), ROM_LOAD("a.rom", 0xFFFFFFFE, 4, crc)}, "a.rom out of memory region space"},
        {{ROM_REGION(7), ROM_LOAD_EVEN("a.rom", 0, 4, crc)}, "a.rom out of memory region space"},
        {RomModule(11, ROM_REGION(8)), "more than 10 regions"},
    };
    for (const auto& [list, fault] : cases) {
        EXPECT_FALSE(load(list));
        EXPECT_THAT(console, HasSubstr("Error in RomModule definition: " + fault + "\n"));
        EXPECT_THAT(current_machine.regions[0], IsEmpty());
    }
}

TEST_P(roms, warns_of_wrong_files_and_goes_on_when_the_input_has_ended) {
    RomModule list = {ROM_REGION(8), ROM_LOAD("a.rom", 0, 8, 0xABCD)};
    // A CRC of 0 marks a file with no good dump. The hundred lines reported for these come to 3300
    // characters, which have to be printed whole.
    list.insert(list.end(), 100, ROM_LOAD("a.rom", 0, 4, 0));
    std::string expected = "a.rom        WRONG LENGTH (expected: 00000008 found: 00000004)\n" +
                           format_text("a.rom        WRONG CRC (expected: 0000abcd found: %08x)\n", crc);
    for (int i = 0; i < 100; ++i)
        expected += "a.rom        NO GOOD DUMP EXISTS\n";

    EXPECT_TRUE(load(list));
    EXPECT_THAT(console, EndsWith(expected + "WARNING: the game might not run correctly.\nPress return to continue\n"));
}

TEST_P(roms, a_missing_or_short_file_fails_with_the_list_of_what_is_needed) {
    // The list of needed files gives 5 bytes for b.rom, the 2 of ROM_LOAD plus the 3 of
    // ROM_CONTINUE.
    EXPECT_FALSE(load({ROM_REGION(8), ROM_LOAD("b.rom", 0, 2, 0xABCD), ROM_CONTINUE(2, 3)}));
    EXPECT_EQ(errors, "Unable to open ROM b.rom\n");
    EXPECT_THAT(console, HasSubstr("Press return to continue\n"
                                   "This is the list of the ROMs required for driver \"test\".\n"
                                   "Name              Size       Checksum\n"
                                   "b.rom               5 bytes  0000abcd\n"));

    options.no_prompts = true;
    // A file that is too short for an interleaved load is an error, unlike the plain ROM_LOAD
    // above, which only warns of the wrong length.
    EXPECT_FALSE(load({ROM_REGION(16), ROM_LOAD_ODD("a.rom", 0, 8, crc)}));
    EXPECT_THAT(console, AllOf(HasSubstr("Unable to read ROM a.rom\n"), Not(HasSubstr("Press return"))));
}

TEST_P(roms, searches_parents_and_then_by_crc_but_never_for_crc_0) {
    const game_driver grandparent = {.name = "bios"};
    const game_driver parent = {.parent = &grandparent, .name = "parent"};
    machine.game.parent = &parent;
    // The CRC of no bytes is 0, so the empty member would match a search for 00000000. The last
    // load below has to fail in spite of it.
    add_set("bios", {{"b.rom", {1}}, {"00000000", {}}});
    add_set("parent", {{format_text("%08x", zlib_crc(byte_vector{2})), {2}}});

    EXPECT_TRUE(load({ROM_REGION(2), ROM_LOAD("b.rom", 0, 1, 0), ROM_LOAD("c.rom", 1, 1, zlib_crc(byte_vector{2}))}));
    EXPECT_EQ(current_machine.regions[0], (byte_vector{1, 2}));
    EXPECT_FALSE(load({ROM_REGION(2), ROM_LOAD("c.rom", 0, 1, 0)}));
}

TEST_P(roms, a_skipped_region_keeps_its_number_and_nosfix_stays_in_its_region) {
    options.nosfix = true;
    const rom_entry file = ROM_LOAD("a.rom", 0, 4, crc);
    // Region 0 is skipped, so its absent file does no harm, yet the next region is still number 1.
    // The option leaves region 1 as zeros, and the same file entry still loads in region 2.
    EXPECT_TRUE(load({ROM_REGION_OPTIONAL(4), ROM_LOAD("absent", 0, 4, 1), ROM_REGION(4), file, ROM_REGION(4), file}));
    EXPECT_THAT(current_machine.regions[0], IsEmpty());
    EXPECT_EQ(current_machine.regions[1], byte_vector(4));
    EXPECT_EQ(current_machine.regions[2], contents);
}

TEST_P(roms, samples_come_from_the_shared_set_too_and_unusable_ones_stay_empty) {
    const byte_vector good = {'V', 'E', 'X', 'O', 2, 0, 0, 0, 0x40, 0x1F, 0, 0, 8, 90, 0, 0, 5, 6};
    byte_vector overlong = good;
    // This is the high byte of the little-endian length, which grows from 2 to 0xFF000002 while
    // the file still holds 2 bytes of sound.
    overlong[7] = 0xFF;
    add_set("shared", {{"good.sam", good}, {"overlong.sam", overlong}});

    // The name with the star gives the shared set and takes no slot, so six names make five
    // samples. A name that yields nothing keeps its empty slot, so the later samples keep their
    // numbers.
    const char* names[] = {"*shared", "good.sam", "", "overlong.sam", "a.rom", "absent.sam"};
    const sample_set samples = samples_load(names, "test");
    ASSERT_EQ(samples.size(), 5);
    EXPECT_THAT(samples[0], testing::FieldsAre(8000, 8, 90, byte_vector{5, 6}));
    for (size_t i = 1; i < samples.size(); ++i)
        EXPECT_THAT(samples[i].data, IsEmpty()) << i;
}

}  // namespace
