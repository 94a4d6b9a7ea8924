/*
 * Feeds combo files and switch settings to a blank board and reads back the controller bytes that
 * result, frame by frame. A test loads a file, chooses a setting for a button, then lets `played`
 * press that button for one frame and collect bytes until the player's own input returns. A
 * cleared bit means pressed: ff is a controller at rest, fe, fd, fb and f7 are up, down, left and
 * right, and ef, df, bf and 7f are A to D.
 */
#include "drivers/neogeo/combos.h"

#include <gmock/gmock.h>

#include <array>

#include "core/input_ports.h"
#include "core/upcalls.h"
#include "drivers/neogeo/controls.h"
#include "support/test_board.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// A mark that no combo here produces: a port that still holds it was left alone, which is also how
// `played` sees the end.
constexpr uint16_t own_input = 0x1234;
// Settings from 14 on pick combos, so combo_1 + 7 is the eighth.
constexpr int combo_1 = 14;

class Combos : public testing::Test {
protected:
    int load(const std::string& text) {
        replace_text_file("combo/blank.cmb", text);
        return neogeo_combo_file_load();
    }

    void choose(const std::string& name, int value) {
        board.set_switch(name, value);
        neogeo_combo_settings_read();
    }

    /// The controller bytes that follow one frame's press of some entries, until the player has control again.
    static std::string played(std::initializer_list<int> entries = {8}, int player = 0) {
        // Entries 8 to 11 are the first player's Buttons 5 to 8, and the second player's lie
        // twelve higher, so 20 is their Button 5.
        std::array<bool, 24> pressed{};
        for (const int entry : entries)
            pressed[entry] = true;
        // The entries are cleared after the first pass, so the combo has to run on by itself. The
        // loop ends only when the player's port comes back unchanged.
        for (std::string bytes;; pressed = {}) {
            std::array<uint16_t, 2> ports = {own_input, own_input};
            neogeo_combo_update(ports, pressed);
            EXPECT_EQ(ports[1 - player], own_input);
            if (ports[player] == own_input)
                return std::string(trim(bytes));
            bytes += format_text("%02x ", ports[player] & 0xFF);
        }
    }

    temp_directory directory;
    test_board board;
};

TEST_F(Combos, AFileBecomesOneWordAFrame) {
    // A number sets how many frames each following step lasts, and + joins steps by clearing the
    // bits of both: f + A + D is f7 & ef & 7f = 67. Zero, negative numbers and unknown words are
    // passed over, as is the rest of a line after its end. An empty combo, or one that the file
    // lacks, plays a single ff.
    struct {
        std::string text;
        int count;
        const char* first;
    } const cases[] = {
        {"2 d df f A end", 1, "fd fd f5 f5 f7 f7 ef ef"},
        {std::string(utf8_byte_order_mark) + "2 d df f A end", 1, "fd fd f5 f5 f7 f7 ef ef"},
        {"2 f + A + D END\n", 1, "67 67"},
        {"1 qcf qcb dp rdp end", 1, "fd f5 f7 fd f9 fb f7 fd f5 fb fd f9"},
        {"1 hcf n hcb ub u uf end", 1, "fb f9 fd f5 f7 ff f7 f5 fd f9 fb fa fe f6"},
        {"1 B 2 C 0 D -3 u a what end f end\r\n1 b end", 2, "df bf bf 7f 7f fe fe"},
        {"1 f + d + end", 1, "f7 fd"},
        {"1 f 5 + A end", 1, "e7"},
        {"1 end\nf end", 2, "ff"},
        {"", 0, "ff"},
    };
    for (const auto& [text, count, first] : cases) {
        EXPECT_EQ(load(text), count) << text;
        choose("Button 5", combo_1);
        EXPECT_EQ(played(), first) << text;
    }
}

TEST_F(Combos, TheStoreHoldsEightCombosAndCutsWhatIsTooLong) {
    // Nine combos are offered and the ninth is dropped; the eighth plays A, ef, and the sixth up,
    // fe.
    EXPECT_EQ(load("1 u end\nu end\nu end\nu end\nu end\nu end\n3 + B end\n1 A end\nB end\n"), 8);
    choose("Button 8", combo_1 + 7);
    EXPECT_EQ(played({11}), "ef");
    choose("Button 8", combo_1 + 5);
    EXPECT_EQ(played({11}), "fe");

    EXPECT_EQ(load("99999999999 hcf end\n1 A end"), 2);
    choose("Button 5", combo_1);
    // The huge count is cut to 2048 frames. The second combo is still counted, but has only one
    // frame at rest to play.
    EXPECT_EQ(split(played(), ' ').size(), 2048U);
    choose("Button 5", combo_1 + 1);
    EXPECT_EQ(played(), "ff");
}

TEST_F(Combos, PlayersFaceEachOtherUnlessTheyPullTheOtherWay) {
    load("1 f db end");
    choose("Button 5", combo_1);
    // Forward is right for the first player and left for the second. Holding the opposite
    // direction, entry 2 or 15, mirrors the whole combo: f7 f9 becomes fb f5.
    EXPECT_EQ(played({8}), "f7 f9");
    EXPECT_EQ(played({8, 2}), "fb f5");
    EXPECT_EQ(played({20}, 1), "fb f5");
    EXPECT_EQ(played({20, 15}, 1), "f7 f9");
    EXPECT_EQ(played({9}), "");
}

TEST_F(Combos, ExtraButtonsTakeTheMasksOfTheirSettings) {
    // Settings 18 to 31 are not listed and so are expected to give an empty mask.
    constexpr uint16_t masks[32] = {0x30, 0xC0, 0x50, 0xA0, 0x90, 0x60,  0x70,  0xF0,  0xE0,
                                    0x05, 0x09, 0x0A, 0x06, 0x00, 0x100, 0x200, 0x400, 0x800};
    for (int setting = 0; setting < 32; ++setting) {
        choose("Button 7", setting);
        EXPECT_EQ(current_machine.input_ports[11].mask, masks[setting]);
        EXPECT_EQ(current_machine.input_ports[24].mask, masks[setting]);
    }
}

TEST_F(Combos, AutofireLetsGoOnceInTwoDelays) {
    const auto held_for = [](int frames) {
        std::string seen;
        while (frames-- > 0) {
            // The second player holds both A and B, but only B has autofire: A must stay pressed
            // in each frame, and the idle first player must not change.
            std::array<uint16_t, 2> ports = {0xFF, 0xFF & ~pad::a & ~pad::b};
            neogeo_autofire_update(ports);
            EXPECT_EQ(ports[0], 0xFF);
            EXPECT_FALSE(ports[1] & pad::a);
            seen += ports[1] & pad::b ? '.' : 'B';
        }
        return seen;
    };
    choose("Autofire B", 1);
    EXPECT_EQ(held_for(4), "B.B.");
    choose("Autofire delay", 3);
    // A delay of 3 repeats every six frames, five pressed and one released. Eighteen frames hold
    // this pattern of thirteen wherever in the cycle they start, since the first release comes
    // within six.
    EXPECT_THAT(held_for(18), testing::HasSubstr(".BBBBB.BBBBB."));
}

TEST(ComboSettings, OutlastTheRunThoughTheyChangeTheMasks) {
    // Declared outside the block, so the saved settings outlive the first board.
    const temp_directory directory;
    {
        const test_board board;
        board.set_switch("Button 5", 9);
        neogeo_combo_settings_read();
        current_machine.input_ports[9].keycode = scancode::q;
        input_port_save_settings();
    }
    test_board board;
    board.power_on();
    EXPECT_EQ(current_machine.input_ports[9].mask, pad::up | pad::left);
    EXPECT_EQ(current_machine.input_ports[9].keycode, scancode::q);
}

}  // namespace
