/*
 * Checks the lookup of ROM files in folders and archives along a search path, and the saving of
 * settings, scores and other files into a directory for each type. The cases set the search path
 * and the global directories, open files through osd_fopen, and compare sizes, contents and the
 * resulting tree. Saved files take effect when their handle is released, so the tests look at the
 * disk only after that.
 */
#include "dos/fileio.h"

#include <gmock/gmock.h>

#include "core/machine.h"
#include "support/rom_files.h"
#include "support/temp_directory.h"
#include "util/bytes.h"
#include "util/files.h"

namespace {

namespace fs = std::filesystem;

class fileio : public testing::Test {
protected:
    // The directories, the cheat flag and the lookup cache are global, so each test puts them back
    // before it sets its own.
    fileio() {
        directories = {};
        cheat_was_used = false;
        fileio_clear_cache();
    }

    // The handle closes at the end of the if statement, which completes the save. A refused open
    // gives a null handle and nothing is written.
    static void save(const char* game, file_type type, std::string_view text) {
        if (const osd_file_ptr file = osd_fopen(game, "", type, file_mode::write))
            osd_file_write(*file, bytes_of(text));
    }

    temp_directory directory;
};

TEST_F(fileio, every_form_of_a_set_loads_and_verifies_in_the_order_of_the_path) {
    // The sizes tell which copy was found. The loose "A" of 1 byte beats the 9 bytes in the
    // archive beside it, and the archive's "b" of 2 beats the one in the later folder. "c" and "d"
    // lie in plain folders that are merely named like archives. Case does not matter.
    replace_file("One/Game/A", byte_vector(1));
    replace_file("One/GAME.ZIP", zip_archive_of({{"a", byte_vector(9)}, {"b", byte_vector(2)}}));
    replace_file("two/game.zip/b", byte_vector(9));
    replace_file("two/game.zip/c", byte_vector(3));
    replace_file("two/game.zif/d", byte_vector(4));
    fileio_set_paths("none;;one;two", "");

    for (const auto& [name, size] : {std::pair{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}) {
        const osd_file_ptr file = osd_fopen("game", name, file_type::rom, file_mode::read);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(osd_file_size(*file), size);
        EXPECT_EQ(osd_file_crc(*file), zlib_crc(byte_vector(size)));
        EXPECT_THAT(osd_fchecksum("game", name, 0).value(), testing::FieldsAre(size, osd_file_crc(*file)));
    }
    EXPECT_FALSE(osd_fopen("game", "a", file_type::rom, file_mode::write));
    // The third argument resumes after an earlier answer: 2, then 3, then 0 when no further place
    // has the set.
    EXPECT_EQ(osd_path_find("game", file_type::rom), 2);
    EXPECT_EQ(osd_path_find("game", file_type::rom, 2), 3);
    EXPECT_EQ(osd_path_find("game", file_type::rom, 3), 0);
    EXPECT_EQ(osd_path_find("game", file_type::config), 0);
}

TEST_F(fileio, reads_and_seeks_stay_inside_a_file_in_memory) {
    replace_file("game/a", byte_vector{1, 2, 3, 4});
    fileio_set_paths(".", "");
    const osd_file_ptr file = osd_fopen("game", "a", file_type::rom, file_mode::read);
    byte_vector bytes(4);
    // Two bytes are left from here, 3 and 4. They arrive swapped as 4 and 3, and the rest of the
    // buffer stays untouched.
    osd_file_seek(*file, -2, seek_origin::end);
    EXPECT_EQ(osd_file_read_byteswap(*file, bytes), 2);
    EXPECT_EQ(bytes, (byte_vector{4, 3, 0, 0}));
    // At the end, past it and before the start there is nothing to read.
    for (const long offset : {4, 5, -1}) {
        osd_file_seek(*file, offset, seek_origin::start);
        EXPECT_EQ(osd_file_read(*file, bytes), 0) << offset;
    }
    EXPECT_EQ(osd_file_write(*file, bytes), 0);
}

TEST_F(fileio, a_saved_file_keeps_its_old_contents_until_it_is_closed) {
    save("game", file_type::hiscore, "old");
    osd_file_ptr file = osd_fopen("game", "", file_type::hiscore, file_mode::write);
    osd_file_write_byteswap(*file, bytes_of("abcd"));
    EXPECT_EQ(read_text_file("HI/game.hi"), "old");
    file = nullptr;
    EXPECT_EQ(read_text_file("HI/game.hi"), "badc");
}

TEST_F(fileio, a_failed_write_is_reported_but_the_refusal_after_a_cheat_is_silent) {
    // A plain file in the place of the directory makes the save fail, whoever runs the test.
    replace_text_file("CFG", "a file where the directory should be");
    cheat_was_used = true;
    testing::internal::CaptureStdout();
    save("game", file_type::hiscore, "x");
    save("game", file_type::config, "x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to write CFG/game.cfg: Not a directory\n");
    EXPECT_FALSE(fs::exists("HI"));
}

TEST_F(fileio, romdir_renames_neither_input_logs_nor_the_default_keys) {
    directories.romdir = "other";
    save("game", file_type::config, "settings");
    save("default", file_type::config, "keys");
    save("log", file_type::input_log, "frames");
    EXPECT_EQ(read_text_file("CFG/other.cfg"), "settings");
    EXPECT_EQ(read_text_file("CFG/default.cfg"), "keys");
    EXPECT_EQ(read_text_file("INP/log.inp"), "frames");
}

TEST_F(fileio, romdir_finds_the_set_where_it_points_but_names_a_saved_file_by_its_last_part) {
    // The set lies in no folder of the path directly, so it is found only through romdir:
    // "../sets/game" by way of roms, the other two forms by way of the current directory.
    replace_file("sets/game/a.rom", bytes_of("rom"));
    fs::create_directory("roms");
    fileio_set_paths(".;roms", "");
    for (const char* romdir : {"../sets/game", "sets\\game", "sets/game/"}) {
        directories.romdir = romdir;
        fileio_clear_cache();
        EXPECT_TRUE(osd_fopen("other", "a.rom", file_type::rom, file_mode::read)) << romdir;
        save("other", file_type::hiscore, "scores");
        save("other", file_type::config, "settings");
        save("other", file_type::state, "state");

        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator("."))
            if (entry.is_regular_file())
                files.push_back(entry.path().lexically_relative(".").string());
        // Directory iteration has no fixed order.
        std::ranges::sort(files);
        EXPECT_THAT(files, testing::ElementsAre("CFG/game.cfg", "HI/game.hi", "STA/game.sta", "sets/game/a.rom"))
            << romdir;
        // Without this the next form would pass on the files that this one saved.
        fs::remove_all("HI"), fs::remove_all("CFG"), fs::remove_all("STA");
    }
    // It is a path below each ROM folder, so the set's own absolute path leads nowhere.
    directories.romdir = fs::absolute("sets/game").string();
    fileio_clear_cache();
    EXPECT_FALSE(osd_fopen("other", "a.rom", file_type::rom, file_mode::read));
}

}  // namespace
