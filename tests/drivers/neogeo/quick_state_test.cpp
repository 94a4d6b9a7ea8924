/*
 * Saves and loads quick states of a blank board, and checks both the layout of the file and the
 * machine that comes back. The slot number and the save path are global and together name the
 * file, as in sta/blank.0, so a test sets them before each save or load that depends on them.
 * Tests that damage a state take an image from saved_image, or make up their own, and write it
 * over the file before loading.
 */
#include "drivers/neogeo/quick_state.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "console.h"
#include "core/cpu.h"
#include "core/cpu_queries.h"
#include "cpu/m68000/m68000.h"
#include "cpu/z80/z80.h"
#include "drivers/neogeo/video_memory.h"
#include "support/test_board.h"
#include "util/bytes.h"
#include "util/files.h"

using testing::HasSubstr;

namespace {

class QuickState : public testing::Test {
protected:
    QuickState() { options.samplerate = 22050; }

    static std::vector<uint8_t> saved_image() {
        neogeo_quick_slot = 0;
        neogeo_quick_save();
        return read_file("sta/blank.0").value();
    }

    temp_directory directory;
};

TEST_F(QuickState, EveryFieldHasItsPlaceInTheFile) {
    // The backslash must come out as a directory separator on the host.
    options.savepath = "deep\\down";
    test_board board;
    board.power_on();
    cpu_set_reg(main_cpu, M68000_SR, 0x2315);
    cpu_set_reg(sound_cpu, Z80_HL, 0xBEEF);
    board.write(0x100002, 0x0102);
    board.write(0x610BFE, 0x0304);
    board.write(0x400000, 0x0506);
    // Switches the palette bank, so the second write to 0x400000 lands in the other bank, 8192
    // bytes further on in the file: 134,336 + 8192 = 142,528.
    board.write(0x3A000E, 0);
    board.write(0x400000, 0x0708);
    cpu_poke(sound_cpu, 0xFFFF, 0x09);
    neogeo_quick_slot = 999;
    neogeo_quick_save();

    const std::vector<uint8_t> image = read_file("deep/down/blank.999").value();
    ASSERT_EQ(image.size(), 152'772U);
    // The last word reads as 0x0900 because it is loaded low byte first and the Z80's byte 0xFFFF
    // ends the file.
    const std::pair<size_t, uint16_t> words[] = {{12, 0x2315},      {112, 0xBEEF},     {194, 0x0102},
                                                 {134'334, 0x0304}, {134'336, 0x0506}, {142'528, 0x0708},
                                                 {150'720, 1},      {152'770, 0x0900}};
    for (const auto& [offset, word] : words)
        EXPECT_EQ(load_le16(&image[offset]), word) << offset;

    // A machine that has forgotten all of it takes it back.
    cpu_reset_machine();
    neogeo_video_alloc();
    cpu_set_reg(sound_cpu, Z80_HL, 0);
    cpu_poke(sound_cpu, 0xFFFF, 0);
    neogeo_quick_load();
    neogeo_quick_save();
    // Saving again and comparing whole files also covers the fields not picked out above.
    EXPECT_TRUE(read_file("deep/down/blank.999") == image);
}

TEST_F(QuickState, AnInterruptThatALoadRaisesUsesTheZ80sOwnStack) {
    test_board board;
    board.power_on();
    cpu_set_reg(sound_cpu, Z80_PC, 0x1234);
    cpu_set_reg(sound_cpu, Z80_SP, 0xFFFE);
    std::vector<uint8_t> image = saved_image();
    // The Z80's registers start at byte 92, four bytes each, and are numbered from 1. This one
    // raises the interrupt during the load.
    image[92 + 4 * (Z80_NMI_STATE - 1)] = 1;
    replace_file("sta/blank.0", image);
    neogeo_quick_load();
    // The interrupt pushes the program counter just below 0xFFFE, high byte at 0xFFFD, so the
    // loaded stack pointer must already be in force.
    EXPECT_EQ(cpu_peek(sound_cpu, 0xFFFD) << 8 | cpu_peek(sound_cpu, 0xFFFC), 0x1234);
}

TEST_F(QuickState, AShortOrMissingFileChangesNothing) {
    test_board board;
    board.power_on();
    const std::vector<uint8_t> before = saved_image();
    neogeo_quick_slot = 1;
    EXPECT_EQ(console_of(neogeo_quick_load), "Unable to read sta/blank.1: No such file or directory\n");
    // One byte short, and filled with 0x55 so that a load that took over a part would show in the
    // comparison.
    replace_file("sta/blank.1", std::vector<uint8_t>(before.size() - 1, 0x55));
    EXPECT_THAT(console_of(neogeo_quick_load), HasSubstr("too short"));
    EXPECT_TRUE(saved_image() == before);

    // The path now names a file, so nothing can be created beneath it.
    options.savepath = "sta/blank.1";
    EXPECT_THAT(console_of(neogeo_quick_save), HasSubstr("Unable to write"));
}

TEST_F(QuickState, AFileOfNoiseCannotHarmTheHost) {
    test_board board;
    board.power_on();
    std::mt19937 random;
    std::vector<uint8_t> image(152'772);
    for (int round = 0; round < 4; ++round) {
        // Passed by reference, as a copied generator would give the same noise in each round.
        std::ranges::generate(image, std::ref(random));
        replace_file("sta/blank.0", image);
        neogeo_quick_load();
        // Work RAM starts at byte 192 of the image; finding it on the board shows that the noise
        // was really loaded before the frames run on it.
        EXPECT_EQ(board.read(0x100000), load_le16(&image[192]));
        board.run_frames(2);
    }
}

}  // namespace
