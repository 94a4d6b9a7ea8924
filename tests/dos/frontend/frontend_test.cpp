/*
 * Runs the command-line front end against three small games and checks its console output, exit
 * code and rewritten arguments. The fixture builds the drivers, and run() splits a line into
 * words, hands them to frontend_run with the games and a table of switches, and returns what was
 * printed. The verifying and identifying cases put files into the temporary directory between
 * runs. An empty result instead of an exit code is what a line that starts a game or a playback
 * gives.
 */
#include "dos/frontend/frontend.h"

#include <gmock/gmock.h>

#include "core/input_ports.h"
#include "core/roms.h"
#include "dos/fileio.h"
#include "support/rom_files.h"
#include "support/temp_directory.h"
#include "util/bytes.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// The usual test string for checksums: the CRC-32 of these nine digits is the constant below, so a
// file with this content passes for any nine-byte ROM that declares it.
const byte_vector digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
constexpr uint32_t digits_crc = 0xCBF43926;
// The entry with the star names a directory, drums, in which samples are looked for besides the
// game's own. The empty and the repeated name are there because the listings treat them
// differently: -listsamples prints both, -listinfo leaves them out.
constexpr const char* sample_names[] = {"*drums", "a.sam", "", "b.sam", "a.sam"};
// Players and buttons count from 0 here, so the listing has to turn these entries into 2 players
// and 3 buttons.
constexpr input_port_entry controls[] = {PORT_START, port_bits(1, IPT_UP + for_player(1)), port_bits(2, IPT_BUTTON + 2),
                                         port_bits(4, IPT_COIN)};

// Decides how the word after a switch is treated: needed as a value, taken if it fits, or left
// alone. Any name not listed here is unknown and gets reported as ignored.
switch_kind kind_of_switch(std::string_view name) {
    if (name == "rompath" || name == "frameskip" || name == "playback")
        return switch_kind::takes_value;
    if (name == "artwork")
        return switch_kind::flag_or_value;
    return name == "vsync" ? switch_kind::flag : switch_kind::unknown;
}

/// Three games: "alpha" on the system ROMs, its clone "alphaj", and "beta", which stands alone.
class frontend : public testing::Test {
protected:
    frontend() {
        board.cpu[0] = {.cpu_type = CPU_M68000, .clock = 12'000'000};
        board.cpu[1] = {.cpu_type = CPU_Z80, .audio = true, .clock = 6'000'000};
        board.frames_per_second = 60;
        board.total_colors = 4096;
        board.visible_area = {0, 223, 0, 255};

        // The load of 4 bytes and its continuation of 5 describe one file, which is why a.rom is
        // listed and verified as 9 bytes. The clone below uses the same file and adds j.rom, whose
        // checksum of 0 stands for one that is not known.
        alpha = game("alpha", &bios, "The Alpha (set 1)", {ROM_LOAD("a.rom", 0, 4, digits_crc), ROM_CONTINUE(4, 5)});
        alphaj = game("alphaj", &alpha, "Alpha J", {ROM_LOAD("a.rom", 0, 9, digits_crc), ROM_LOAD("j.rom", 0, 1, 0)});
        alpha.roms.push_back(ROM_LOAD("a2.rom", 0, 2, 0));
        beta = game("beta", nullptr, "Beta", {ROM_LOAD("b.rom", 0, 9, digits_crc)});
        beta.sample_names = sample_names;
    }

    // Puts a region in front of the files, so callers list only the loads. The result points to
    // the fixture's board and to the parent, which have to outlive it.
    game_driver game(const char* name, const game_driver* parent, const char* description, RomModule files) {
        files.insert(files.begin(), ROM_REGION(16));
        return {.source_file = "src/drivers/neogeo",
                .parent = parent,
                .name = name,
                .description = description,
                .year = "1990",
                .manufacturer = "Maker",
                .machine = &board,
                .roms = files};
    }

    /// Answers the output.
    std::string run(std::string_view line, std::optional<int> expected_code = 0) {
        // The line is split at single spaces, so a word cannot contain one. The words are kept in
        // a member because frontend_run may rewrite them, and a test can look at them afterwards.
        const std::vector<std::string_view> words = split(line, ' ');
        arguments.assign(words.begin(), words.end());
        game_driver* const games[] = {&alpha, &alphaj, &beta};
        // Tests add files between two runs, which a remembered lookup would miss.
        fileio_clear_cache();
        testing::internal::CaptureStdout();
        const std::optional<int> code = frontend_run(
            arguments, {games, kind_of_switch, [](const game_driver&) { fileio_set_paths("roms", "samples"); }});
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, expected_code) << line;
        return output;
    }

    temp_directory directory;
    machine_driver board;
    game_driver bios = {.name = "neogeo"};
    game_driver alpha, alphaj, beta;
    std::vector<std::string> arguments;
};

TEST_F(frontend, patterns_cover_eight_characters) {
    for (const char* pattern : {"", "*", "KOF*", "k?f98", "kof98*"})
        EXPECT_TRUE(frontend_name_match(pattern, "kof98")) << pattern;
    for (const char* pattern : {"kof", "k?f", "kof97*", "kof988"})
        EXPECT_FALSE(frontend_name_match(pattern, "kof98")) << pattern;
    // Only the first eight characters are compared, so the difference in the ninth does not count.
    EXPECT_TRUE(frontend_name_match("12345678x", "12345678y"));
}

TEST_F(frontend, helps_unless_there_is_a_job_or_a_game) {
    // Switches alone do not name a game, -verifyroms without a set is no job, and a request for
    // help wins over both a game and a listing.
    for (const char* line : {"", "-vsync", "-frameskip 4", "-verifyroms", "alpha -?", "-list /HELP"})
        EXPECT_THAT(run(line), EndsWith("/docs/manual.md for the complete list of options.\n")) << line;
    for (const char* line : {"alpha", "-frameskip 4 alpha", "-playback log"})
        EXPECT_EQ(run(line, std::nullopt), "");
}

TEST_F(frontend, a_slash_becomes_a_dash_only_before_a_switch) {
    // /rompath takes the next word as its value, so the path keeps its slash. /vsync is a known
    // switch and is converted even behind /frameskip, which is then left without a value. /x is
    // unknown and stays as typed.
    run("/vsync /rompath /roms/neo /frameskip /vsync /x", std::nullopt);
    EXPECT_THAT(arguments, testing::ElementsAre("-vsync", "-rompath", "/roms/neo", "-frameskip", "-vsync", "/x"));
}

TEST_F(frontend, names_a_switch_that_it_ignores_and_reads_the_next_one_as_usual) {
    const std::string listing = run("-list");
    // The plain listing serves as the reference: the ignored switch may add its message in front
    // but must not swallow -list. In the next line -4 does belong to -frameskip, as a number
    // behind a dash is a value.
    EXPECT_EQ(run("-frameskip -list"), "Ignoring -frameskip: it needs a value\n" + listing);
    EXPECT_EQ(run("-list -frameskip -4 -noclone"), "Ignoring -noclone: there is no such switch\n" + listing);
    EXPECT_EQ(run("-frameskip -rompath roms -listroms beta"),
              "Ignoring -frameskip: it needs a value\n" + run("-listroms beta"));
    EXPECT_EQ(run("alpha /frameskip", std::nullopt), "Ignoring -frameskip: it needs a value\n");
}

TEST_F(frontend, names_a_word_that_no_switch_takes) {
    // The first free word is the game; a later one that no switch takes is reported and otherwise
    // ignored.
    EXPECT_EQ(run("alpha -vsync no", std::nullopt), "Ignoring no: no switch takes it, and alpha was named before it\n");
    EXPECT_EQ(run("-listroms beta alpha"),
              "Ignoring alpha: no switch takes it, and beta was named before it\n" + run("-listroms beta"));
    // A flag that may name a directory takes the word after it, which names the game too when no other word does.
    EXPECT_EQ(run("-artwork art alpha", std::nullopt), "");
    EXPECT_EQ(run("alpha -artwork art", std::nullopt), "");
    EXPECT_EQ(run("-listroms -artwork beta"), run("-listroms beta"));
}

TEST_F(frontend, lists) {
    // In the -list row the pattern picks two of the three games. -listdupcrc leaves out the a.rom
    // that alpha shares with its own clone and reports only the unrelated beta. -listfull drops
    // the "(set 1)" when clones are left out. -wrongorientation gets its size from the visible
    // area, 0 to 223 by 0 to 255, hence 224x256.
    const std::pair<const char*, const char*> cases[] = {
        {"/LIST -verifyroms -frameskip 4 al*",
         "\nVEXO currently supports the following games:\n\nalpha     alphaj    \n\n"
         "Total ROM sets displayed:    2 - Total ROM sets supported:    3\n"},
        {"-list -listfull al*", "Name:     Description:\nalpha     \"Alpha, The (set 1)\"\nalphaj    \"Alpha J\"\n"},
        {"-listfull -noclones", "Name:     Description:\nalpha     \"Alpha, The\"\nbeta      \"Beta\"\n"},
        {"-listgames the*", "1990 Maker                                Alpha, The (set 1)\n"},
        {"-listclones alpha", "Name:    Clone of:\nalpha    neogeo  \nalphaj   alpha   \n"},
        {"-listsamdir", "Name:     Samples dir:\nbeta      drums\n"},
        {"-listsamples BETA", "*drums\na.sam\n\nb.sam\na.sam\n"},
        {"-listcrc",
         "cbf43926 a.rom        The Alpha (set 1)\n00000000 a2.rom       The Alpha (set 1)\n"
         "cbf43926 a.rom        Alpha J\n00000000 j.rom        Alpha J\ncbf43926 b.rom        Beta\n"},
        {"-listdupcrc",
         "cbf43926 a.rom        alpha    <-> b.rom        beta    \n"
         "cbf43926 a.rom        alphaj   <-> b.rom        beta    \n"},
        {"-wrongorientation", "beta 224x256\n"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(run(line), expected) << line;

    EXPECT_THAT(run("-listdetails beta"),
                EndsWith("-\nbeta     neogeo     68000    [Z80   ] " + std::string(2 * 9 + 4 * 12, ' ') + "Beta\n"));
    EXPECT_THAT(run("-listroms beta"), EndsWith("Checksum\nb.rom               9 bytes  cbf43926\n"));
    // This listing wants one exact name, so a pattern is an unsupported game with exit code 1.
    EXPECT_EQ(run("-listroms bet*", 1), "Game \"bet*\" not supported!\n");
}

TEST_F(frontend, describes_games_for_other_programs) {
    // Each field is set to something that needs care in the output: a year with a question mark is
    // left out, and quotes, line feeds and backslashes in the credits are escaped.
    alphaj.year = "199?";
    alphaj.credits = "A \"B\"\n\\";
    alphaj.flags = GAME_NOT_WORKING | GAME_COLOURS_IMPERFECT;
    // The swapped axes turn the visible 224x256 into x 256 and y 224.
    alphaj.orientation = ORIENTATION_SWAP_XY;
    // In the file name %s becomes the game's name while %n stays as it is. The size comes out as 5
    // because the reload starts over on the same file: 2 + 3 bytes, not 4 + 2 + 3.
    alphaj.roms = {ROM_REGION(9), ROM_LOAD("%s%n.rom", 0, 4, 1), ROM_RELOAD(0, 2), ROM_CONTINUE(0, 3)};
    alphaj.sample_names = sample_names;
    alphaj.input_ports = controls;

    const std::string listing = run("-listinfo");
    EXPECT_THAT(listing, StartsWith("game (\n\tname alpha\n\tdescription \"The Alpha (set 1)\"\n\tyear 1990\n"
                                    "\tmanufacturer \"Maker\"\n\tromof neogeo\n"));
    EXPECT_THAT(listing, HasSubstr(R"(game (
	name alphaj
	description "Alpha J"
	manufacturer "Maker"
	cloneof alpha
	romof alpha
	rom ( name alphaj%n.rom size 5 crc 00000001 )
	sampleof drums
	sample a.sam
	sample b.sam
	chip ( type cpu name 68000 clock 12000000 )
	chip ( type audio name Z80 clock 6000000 )
	video ( screen raster x 256 y 224 colors 4096 freq 60 )
	input ( players 2 control joy8way buttons 3 coins 1 )
	driver ( status preliminary color imperfect hiscore preliminary colordeep 8 credits "A \"B\"\n\\" )
)

)"));
    EXPECT_THAT(listing, EndsWith("\tsample hihat.sam\n)\n\n"));
}

TEST_F(frontend, verifies_rom_sets) {
    EXPECT_EQ(run("-verifyroms *", 1), "Game \"*\" not supported!\n");
    EXPECT_EQ(run("-verifyroms beta", 1), "romset beta not found\n\nGame \"beta\" not found!\n");

    // The member has another name, but its checksum matches, and that is enough for the set to be
    // OK.
    replace_file("roms/beta.zip", zip_archive_of({{"renamed", digits}}));
    EXPECT_EQ(run("-verifyroms *"), "1 romsets found, 1 were OK.\n");
    // The loose file is found before the archive. Its length of 9 is right, so the complaint is
    // about the checksum, and the exit code is 2 for a set that is found but incorrect.
    replace_file("roms/beta/b.rom", byte_vector(9));
    EXPECT_EQ(run("-verifyroms beta", 2),
              format_text("beta    : b.rom              9 bytes cbf43926 INCORRECT CHECKSUM: %08x\n"
                          "romset beta incorrect\n\n1 romsets found, 0 were OK.\n",
                          zlib_crc(byte_vector(9))));

    // The pattern also covers alphaj, but with no file of its own present the clone is not
    // reported at all, and one set is counted.
    replace_file("roms/alpha/a.rom", byte_vector(3));
    EXPECT_EQ(run("-verifyroms al*", 2),
              "alpha   : a.rom              9 bytes cbf43926 INCORRECT LENGTH:        3\n"
              "alpha   : a2.rom             2 bytes 00000000 NOT FOUND\n"
              "romset alpha incorrect\n\n1 romsets found, 0 were OK.\n");
}

TEST_F(frontend, a_clone_is_found_once_a_file_of_its_own_is_even_without_a_known_crc) {
    // The clone now shares a2.rom with its parent as well. Everything but j.rom is thus in
    // alpha.zip, yet the clone does not count as found until j.rom itself appears.
    alphaj.roms.push_back(alpha.roms.back());
    replace_file("roms/alpha.zip", zip_archive_of({{"a.rom", digits}, {"a2.rom", {1, 2}}}));
    EXPECT_EQ(run("-verifyroms alphaj", 1), "Game \"alphaj\" not found!\n");
    replace_file("roms/alphaj/j.rom", byte_vector(1));
    EXPECT_THAT(run("-verifyroms alphaj", 2), StartsWith("alphaj  : j.rom              1 bytes NO GOOD DUMP EXISTS\n"));
}

TEST_F(frontend, verifies_sample_sets) {
    EXPECT_EQ(run("-verifysamples alpha", 1), "Game \"alpha\" not supported!\n");
    EXPECT_EQ(run("-verifysamples beta", 1), "sampleset beta not found\n\nGame \"beta\" not found!\n");
    // The shared directory supplies a.sam; b.sam is later found in a directory named after the
    // game, so both places are searched.
    replace_file("samples/drums/a.sam", digits);
    EXPECT_EQ(run("-verifysamples beta", 2),
              "beta    : b.sam NOT FOUND\nsampleset beta incorrect\n\n1 samplesets found, 0 were OK.\n");
    replace_file("samples/beta/b.sam", digits);
    EXPECT_EQ(run("-verifysamples beta"), "1 samplesets found, 1 were OK.\n");
}

TEST_F(frontend, identifies_the_files_and_archives_of_one_directory) {
    // Four bytes whose CRC-32 is 0. They must not match j.rom or a2.rom, where 0 only means that
    // no checksum is known.
    const byte_vector crc_is_0 = {0x9D, 0x0A, 0xD9, 0x6D};
    ASSERT_EQ(zlib_crc(crc_is_0), 0);
    replace_file("unknown/a.ZIP", zip_archive_of({{"dir/", {}, false}, {"dir/member", digits}}));
    replace_file("unknown/b", crc_is_0);
    // Both files would match if they were read, but hidden files and subdirectories are skipped.
    for (const char* passed_over : {"unknown/.hidden", "unknown/sub/file"})
        replace_file(passed_over, digits);

    EXPECT_EQ(run("-romident " + (directory.path() / "unknown").string()),
              "member       = a.rom         The Alpha (set 1)\n"
              "             = a.rom         Alpha J\n"
              "             = b.rom         Beta\n"
              "b            NO MATCH\n");
    EXPECT_EQ(run("-romident absent", 1), "absent: No such file or directory\n");
}

TEST_F(frontend, a_damaged_archive_is_not_identified_in_silence) {
    byte_vector cut_short = zip_archive_of({{"a.rom", digits}, {"b.rom", digits}});
    // The end record of a zip file without a comment takes the last 22 bytes, and its field at
    // offset 16, six bytes from the end, gives the start of the directory. The first header there
    // is 46 bytes plus the five of "a.rom", which leads to the second.
    const size_t second_header = load_le32(&cut_short[cut_short.size() - 6]) + 46 + 5;
    // Offsets 28 and 29 hold the length of the name, now 65,535.
    cut_short[second_header + 28] = cut_short[second_header + 29] = 0xFF;  // its name runs past the directory
    replace_file("noise.zip", rom_like_bytes(4096));
    replace_file("cut_short.zip", cut_short);

    const std::string corrupt = "The zipfile seems to be corrupt, please check it\n";
    // Both archives end with code 1. In the damaged directory the first entry is still readable,
    // so its matches are printed before the error.
    EXPECT_EQ(run("-romident noise.zip", 1), "Error in zipfile noise.zip\n" + corrupt);
    EXPECT_EQ(run("-romident cut_short.zip", 1),
              "a.rom        = a.rom         The Alpha (set 1)\n"
              "             = a.rom         Alpha J\n"
              "             = b.rom         Beta\n"
              "Error in zipfile cut_short.zip\n" +
                  corrupt);
}

}  // namespace
