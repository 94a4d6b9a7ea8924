// The board with real software on it: our own cartridge, in the whole program.

#include <gmock/gmock.h>

#include <algorithm>

#include "core/cpu.h"
#include "core/input_ports.h"
#include "core/machine.h"
#include "support/naive_screen.h"
#include "support/played_game.h"
#include "support/rom_files.h"
#include "support/test_board.h"
#include "support/test_machine.h"
#include "support/test_speaker.h"
#include "util/bytes.h"
#include "util/files.h"
#include "util/text.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// The cartridge's status block; see its README.
constexpr uint32_t boot_count = 0x100002;
// The upper byte is the scene, in which 1 is the title, so the tests shift this word right by
// eight before comparing it.
constexpr uint32_t scene_and_credits = 0x100004;
constexpr uint32_t plane_x = 0x100008;
constexpr uint32_t command_and_reply = 0x100012;
constexpr uint32_t raster_count = 0x100014;

// run_to_title stops at exactly this frame count, so pictures taken in separate runs come from the
// same moment of the title.
constexpr int frames_to_title = 150;
constexpr size_t screen_width = 304;

const std::filesystem::path demo_set = VEXO_CARTRIDGE_DIR "/roms/demo";

// Each file is padded with zeros, or cut, to 0x20000 bytes, so the second set of characters starts
// at 0x20000 whatever the length of the first.
byte_vector fix_rom() {
    byte_vector rom;
    for (const char* name : {"sky_s1.rom", "vexo_fix.rom"}) {
        byte_vector characters = read_file(demo_set / name).value();
        characters.resize(0x20000);
        rom.insert(rom.end(), characters.begin(), characters.end());
    }
    return rom;
}

// The target directory must not hold a neogeo.drv yet, because copy_file without options refuses
// to overwrite a file.
void install_as_archive() {
    std::vector<archive_member> members;
    for (const auto& file : std::filesystem::directory_iterator(demo_set))
        members.push_back({file.path().filename(), read_file(file).value()});
    replace_file("roms/demo.zip", zip_archive_of(members));
    std::filesystem::copy_file(VEXO_CARTRIDGE_DIR "/neogeo.drv", "neogeo.drv");
}

// The first entry of that type in the running machine's list counts. The game must be started
// first, and the list must hold the type.
int key_of(uint32_t type) {
    return input_port_keycode(*std::ranges::find(current_machine.input_ports, type, &input_port_entry::type));
}

// A failed ASSERT leaves only this function. A test that must not go on without the title wraps
// the call in ASSERT_NO_FATAL_FAILURE.
void run_to_title(played_game& game) {
    game.pass_startup_screens();
    while (cpu_frame_count() < frames_to_title && !game.has_ended())
        game.run(1);
    ASSERT_FALSE(game.has_ended());
    ASSERT_EQ(work_ram_word(scene_and_credits) >> 8, 1);
}

class Cartridge : public testing::Test {
    temp_directory directory;
};

// The parameter is the function that puts the cartridge on disk; it runs before the game is
// started.
class Stored : public Cartridge, public testing::WithParamInterface<void (*)()> {};

TEST_P(Stored, ItShowsItsTitleSoundsItsToneAndCountsItsBoots) {
    GetParam()();
    {
        // The inner scope ends the game before its backup file is read below.
        played_game game({"demo", "-soundcard", "1"});
        ASSERT_NO_FATAL_FAILURE(run_to_title(game));
        EXPECT_TRUE(test_board::picture() == naive_screen(fix_rom()));

        game.hold({key_of(IPT_BUTTON + 3)}, 60);
        EXPECT_EQ(work_ram_word(command_and_reply), 0x0383);
        // Only the last quarter of a second is measured, 5512 samples at a rate of 22050, which
        // leaves out the start of the tone within the 60 frames held.
        for (const std::span<const int16_t> side : {std::span(speaker.left), std::span(speaker.right)})
            EXPECT_NEAR(measure_pitch(side.last(speaker.rate / 4), speaker.rate), 440, 4);
        EXPECT_EQ(game.quit(), 0);
    }
    const byte_vector backup = read_file(host_path("hi/demo.hi")).value();
    // Checked with ASSERT because the next line takes six bytes without looking at the length.
    ASSERT_EQ(backup.size(), 8192U);
    // After the four letters comes the boot count as a word, high byte first: 0, 1 for the first
    // boot.
    EXPECT_THAT(std::vector(backup.begin(), backup.begin() + 6), testing::ElementsAre('V', 'E', 'X', 'O', 0, 1));
}

INSTANTIATE_TEST_SUITE_P(Cartridge, Stored, testing::Values(install_cartridge, install_as_archive),
                         [](const auto& info) { return info.index == 0 ? "InADirectory" : "InAnArchive"; });

/// Options such as -force16 change the board's record for good, so such a run needs a process of its own.
void in_another_process(auto run) {
    // _Exit runs no destructors of the fixture, so the child cannot remove the temporary directory
    // that the parent still uses. A failed expectation turns the exit code into 1, which is how
    // the parent hears of it.
    const auto run_and_leave = [&] {
        run();
        std::_Exit(testing::Test::HasFailure());
    };
    // The statement runs in the child alone: whatever it changes in memory is lost to the parent,
    // and only files and the exit code come back. The empty pattern accepts any error output.
    ASSERT_EXIT(run_and_leave(), testing::ExitedWithCode(0), "");
}

TEST_F(Cartridge, TheBackupRamSurvivesARun) {
    install_cartridge();
    const auto boot = [](int count) {
        played_game game({"demo"});
        run_to_title(game);
        EXPECT_EQ(work_ram_word(boot_count), count);
    };
    // The first boot leaves the parent's memory untouched, so the 2 expected below can only come
    // through the file that the child left behind.
    in_another_process([&] { boot(1); });
    boot(2);
}

/// The picture that a game started with `arguments` shows once `play` has played it, in a process of its own.
std::vector<rgb> picture_of(const std::vector<std::string>& arguments, auto play) {
    // The picture travels through a file, since the child's memory is gone once it has ended.
    in_another_process([&] {
        played_game game(arguments);
        play(game);
        std::vector<rgb> picture = test_board::picture();
        replace_file("picture", bytes_of(std::span(picture)));
    });
    // The copy below goes by the file's length, so this size must agree with what
    // test_board::picture returns: 304 by 224 pixels.
    std::vector<rgb> picture(screen_width * 224);
    std::ranges::copy(read_file("picture").value(), bytes_of(std::span(picture)).begin());
    // Removed so that a later call cannot take this picture for its own.
    std::filesystem::remove("picture");
    return picture;
}

std::vector<rgb> title_of(const std::vector<std::string>& arguments) {
    return picture_of(arguments, [&](played_game& game) {
        run_to_title(game);
        // The game's name must be the first argument, as it decides which count is expected. This
        // runs in the child, so a wrong count reaches the test as an exit code.
        EXPECT_EQ(work_ram_word(raster_count) >> 8, arguments[0] == "demorast" ? 14 : 0);
    });
}

// Pixels lie line after line, so the index of the first difference divided by the width is its
// line: 54720 / 304 = 180. Equal pictures give their height, 224.
size_t first_different_line(const std::vector<rgb>& plain, const std::vector<rgb>& raster) {
    return (std::ranges::mismatch(plain, raster).in1 - plain.begin()) / screen_width;
}

TEST_F(Cartridge, EveryWayToLoadAndDrawItGivesTheSamePicture) {
    install_cartridge();
    const std::vector<rgb> title = title_of({"demo"});
    EXPECT_TRUE(title_of({"demomgd2"}) == title);
    EXPECT_TRUE(title_of({"demo", "-altloader", "-force16", "-gamma", "1"}) == title);
}

TEST_F(Cartridge, TheRasterEditionDiffersOnlyBelowItsInterrupt) {
    install_cartridge();
    const std::vector<rgb> plain = title_of({"demo"});
    const std::vector<rgb> raster = title_of({"demorast"});
    EXPECT_EQ(first_different_line(plain, raster), 216 - 36U);
}

TEST_F(Cartridge, TheTitleGrowsAlikeAcrossTheBandsOfTheRasterEdition) {
    install_cartridge();
    const auto watch_title_grow = [](played_game& game) {
        game.pass_startup_screens();
        // Waits for the scene instead of a fixed frame, because run_to_title would go on to frame
        // 150 and could miss the growth.
        while (work_ram_word(scene_and_credits) >> 8 != 1 && !game.has_ended())
            game.run(1);
        game.run(20);  // half its full size, across the bands that end at lines 36 and 52
    };
    const std::vector<rgb> plain = picture_of({"demo"}, watch_title_grow);
    const std::vector<rgb> raster = picture_of({"demorast"}, watch_title_grow);
    EXPECT_EQ(first_different_line(plain, raster), 216 - 36U);
}

TEST_F(Cartridge, AClearedScreenLosesNoBandOfTheRasterEdition) {
    install_cartridge();
    played_game game({"demorast"});
    ASSERT_NO_FATAL_FAILURE(run_to_title(game));
    // Read before the clear is requested, as the colour that the same spot must still have one
    // frame later.
    const rgb sky = host.pixel(320, 60);
    screen_clear_request = true;
    game.run(1);
    // Without this the test would also pass if the pixel had been blank before and after.
    EXPECT_NE(sky, rgb{});
    EXPECT_EQ(host.pixel(320, 60), sky);
}

TEST_F(Cartridge, F1TurnsTheDrawingInBandsOff) {
    install_cartridge();
    played_game game({"demorast"});
    ASSERT_NO_FATAL_FAILURE(run_to_title(game));
    game.type({scancode::f1});
    // Capturing starts after the key was typed, so the text holds only what the next frame logs:
    // the interrupt still comes, but no band is drawn for it.
    log_capture log;
    game.run(1);
    EXPECT_THAT(log.text(), testing::AllOf(HasSubstr("IRQ2 at line 40"), Not(HasSubstr("refresh"))));
}

TEST_F(Cartridge, AQuickStateGoesOnAlikeInANewProcess) {
    install_cartridge();
    // One hash a line for 30 frames with up held, so a state that drifts apart only later is
    // caught too.
    const auto following_frames = [](played_game& game) {
        std::string hashes;
        for (int frame = 0; frame < 30; ++frame) {
            game.hold({key_of(IPT_UP)}, 1);
            hashes += format_text("%08x\n", picture_hash());
        }
        return hashes;
    };
    in_another_process([&] {
        played_game game({"demo", "-soundcard", "1"});
        run_to_title(game);
        // Steers the plane away from its starting place at 160, so that the position after loading
        // proves that the state was taken over.
        game.hold({key_of(IPT_LEFT)}, 20);
        game.run(2);
        game.hold({scancode::f6}, 1);
        // Goes on from the moment of saving; the second process must produce the same list after
        // loading.
        replace_text_file("frames", following_frames(game));
    });

    played_game game({"demo", "-soundcard", "1"});
    ASSERT_NO_FATAL_FAILURE(run_to_title(game));
    game.hold({scancode::f7}, 1);
    // The plane moves two pixels a frame: 160 - 2 * 20 = 120.
    EXPECT_EQ(work_ram_word(plane_x), 160 - 2 * 20);
    EXPECT_EQ(following_frames(game), read_text_file("frames"));
}

TEST_F(Cartridge, AComboSteersUntilAQuickLoadStopsIt) {
    install_cartridge();
    replace_text_file("combo/demo.cmb", "10 f end");
    played_game game({"demo"});
    ASSERT_NO_FATAL_FAILURE(run_to_title(game));
    // Setting 14 gives Button 5 the first combo of the file, ten frames of forward.
    test_board::set_switch("Button 5", 14);
    // The state is saved before the combo starts, so it holds the plane at 160.
    game.type({scancode::f6, key_of(IPT_BUTTON + 4)});
    game.run(10);
    EXPECT_EQ(work_ram_word(plane_x), 160 + 2 * 10);

    // Loading puts the plane back to 160 just after the combo has started again. A combo that went
    // on regardless would carry it towards 180 in the ten frames that follow.
    game.type({key_of(IPT_BUTTON + 4), scancode::f7});
    game.run(10);
    EXPECT_LE(work_ram_word(plane_x), 160 + 2);  // the frame's ports were built before the load
}

}  // namespace
