/*
 * Checks that the colours of a machine reach the display through its pens, whether a colour has a
 * pen to itself, shares one or has to borrow one. A test opens a machine with a chosen number of
 * colours, changes some, marks in the shared state table which of them the frame uses, and
 * recalculates the pens before it reads the display back. The last tests write to palette RAM and
 * check how its bits turn into guns.
 */
#include "core/palette.h"

#include <gmock/gmock.h>

#include <random>

#include "core/palette_ram.h"
#include "core/shown_machine.h"
#include "dos/video/settings.h"

// Google Test finds this through the namespace of the type, so it stays outside the unnamed one.
// The plus prints a gun as a number, not as a character.
void PrintTo(rgb colour, std::ostream* stream) {
    *stream << +colour.r << '/' << +colour.g << '/' << +colour.b;
}

namespace {

using enum colour_state;
using testing::HasSubstr;

class palette : public testing::Test {
protected:
    void open(int colours, unsigned attributes = VIDEO_MODIFIES_PALETTE, int depth = 8) {
        video_options = {};
        video_options.depth = depth;
        machine.board.total_colors = machine.board.colortable_length = colours;
        machine.board.video_attributes = attributes;
        machine.open();
    }

    static int pen(int colour) { return current_machine.remapped_colortable[colour]; }
    static rgb shown(int colour) { return osd_pen_read(pen(colour)); }

    /// No two are alike in the top six bits of their guns.
    static rgb distinct(int number) {
        // Number 300 gives 128/160/80. Blue starts at 16, so none of the numbers used here is
        // black.
        return {static_cast<uint8_t>(number % 8 * 32), static_cast<uint8_t>(number / 8 % 8 * 32),
                static_cast<uint8_t>(number / 64 * 16 + 16)};
    }

    /// A frame that uses the first `count` colours. True when it must be drawn afresh.
    static bool frame_with(int count) {
        // The states have to be complete before the pens are recalculated; a result that is not
        // empty means that the frame needs drawing again.
        std::ranges::fill(palette_colour_state, unused);
        std::fill_n(palette_colour_state.begin(), count, used);
        return !palette_recalc_pens().empty();
    }

    log_capture log;
    shown_machine machine;
};

TEST_F(palette, few_colours_have_a_pen_each_which_follows_them_at_once) {
    machine.add_region(4)[2] = 99;
    machine.game.colour_prom = 0;
    machine.board.palette_init_hook = [](std::span<rgb> colours, std::span<uint16_t> table,
                                         std::span<const uint8_t> prom) {
        colours[0].g = prom[2];
        // Entry 7 now leads to colour 0 and so shows the green taken from byte 2 of region 0.
        table[7] = 0;
    };
    open(16);
    EXPECT_EQ(shown(7), (rgb{0, 99, 0}));
    EXPECT_EQ(shown(13), (rgb{255, 0, 255}));

    palette_change_color(13, {1, 2, 3});
    palette_change_color(16, {1, 2, 3});
    EXPECT_EQ(shown(13), (rgb{1, 2, 3}));
    EXPECT_EQ(shown(5), (rgb{255, 0, 255}));
    EXPECT_THAT(log.text(), HasSubstr("called with color 16, but only 16 allocated.\n"));
}

TEST_F(palette, a_large_static_palette_shares_the_pens_of_equal_colours) {
    std::vector<rgb> colours(600);
    machine.game.palette = colours;
    // The log is not emptied between turns, so the one case that runs out of pens has to come
    // last.
    for (const int different : {200, 256, 300}) {
        for (int i = 0; i < 600; ++i)
            colours[i] = distinct(i % different);
        open(600, 0);
        palette_change_color(0, {1, 2, 3});
        // With 300 different colours the 256 pens run out, and numbers from 256 up show as number
        // 255, the last to get one.
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ(shown(i), distinct(std::min(i % different, 255))) << i;
        EXPECT_EQ(log.text().find("ran out of free pens") != std::string::npos, different > 256);
        display_close();
    }
}

TEST_F(palette, with_fixed_display_colours_a_change_moves_the_colour_to_another_pen) {
    for (const int depth : {8, 16}) {
        open(300, VIDEO_MODIFIES_PALETTE | VIDEO_NEEDS_16BIT, depth);
        ASSERT_EQ(current_machine.screen_bitmap->depth, depth);
        palette_transparent_color = 299;
        palette_change_color(299, {0, 0, 255});
        EXPECT_FALSE(frame_with(2));

        palette_change_color(2, {255, 255, 0});
        EXPECT_FALSE(frame_with(3));
        palette_change_color(1, {0, 255, 255});
        // Colour 0 now takes the pen of the transparent colour and colour 1 one for its new value,
        // so both are reported; colour 2 stays.
        palette_colour_state[0] = transparent;
        const std::span<const uint8_t> moved = palette_recalc_pens();
        EXPECT_TRUE(moved.size() == 300 && moved[0] && moved[1] && !moved[2]);
        EXPECT_EQ(shown(0), (rgb{0, 0, 255}));
        EXPECT_EQ(shown(1), (rgb{0, 255, 255}));
        EXPECT_EQ(shown(2), (rgb{255, 255, 0}));
        display_close();
    }
}

TEST_F(palette, a_colour_with_a_pen_of_its_own_changes_at_the_next_frame_without_a_redraw) {
    open(1024);
    palette_change_color(0, {10, 20, 30});
    EXPECT_FALSE(frame_with(2));
    palette_change_color(0, {40, 50, 60});
    palette_change_color(1, {1, 1, 1});
    palette_change_color(1, {255, 0, 0});  // as it was
    EXPECT_EQ(shown(0), (rgb{10, 20, 30}));
    EXPECT_FALSE(frame_with(2));
    EXPECT_EQ(shown(0), (rgb{40, 50, 60}));
    EXPECT_EQ(shown(1), (rgb{255, 0, 0}));

    palette_transparent_color = 1023;
    palette_change_color(1023, {7, 8, 9});
    // Turning transparent means another pen, that of colour 1023, so this time a redraw is needed.
    palette_colour_state[1] = transparent;
    EXPECT_FALSE(palette_recalc_pens().empty());
    EXPECT_EQ(shown(1), (rgb{7, 8, 9}));
}

TEST_F(palette, colours_that_share_a_pen_change_it_together_or_part) {
    open(1024);
    for (int i = 0; i < 300; ++i)
        palette_change_color(i, distinct(i / 2));
    frame_with(300);
    ASSERT_EQ(pen(0), pen(1));

    // Both change to the same value, so their common pen can be recoloured; when colour 1 changes
    // alone below, it needs another pen and a redraw.
    palette_change_color(0, {1, 2, 3});
    palette_change_color(1, {1, 2, 3});
    EXPECT_FALSE(frame_with(300));
    EXPECT_EQ(shown(1), (rgb{1, 2, 3}));

    palette_change_color(1, {4, 5, 6});
    EXPECT_TRUE(frame_with(300));
    EXPECT_EQ(shown(0), (rgb{1, 2, 3}));
    EXPECT_EQ(shown(1), (rgb{4, 5, 6}));
}

TEST_F(palette, colours_beyond_the_pens_borrow_a_near_one_until_there_is_room) {
    open(1024);
    // The last eight differ by 4 in red from colours 0 to 7: colour 253 is 36/0/16 beside the
    // 32/0/16 of colour 1.
    for (int i = 0; i < 260; ++i)
        palette_change_color(i, i < 252 ? distinct(i) : rgb{static_cast<uint8_t>((i - 252) * 32 + 4), 0, 16});
    EXPECT_TRUE(frame_with(260));
    EXPECT_THAT(log.text(), HasSubstr("left out 8 colors.\n"));
    for (int i = 0; i < 260; ++i)
        EXPECT_EQ(shown(i), distinct(i % 252)) << i;

    // The pens of colours that go are given back before those that come are served.
    std::fill_n(palette_colour_state.begin() + 100, 8, unused);
    palette_recalc_pens();
    for (int i = 252; i < 260; ++i)
        EXPECT_EQ(shown(i), (rgb{static_cast<uint8_t>((i - 252) * 32 + 4), 0, 16})) << i;
}

TEST_F(palette, a_colour_is_used_while_some_tile_counts_it) {
    open(1024);
    // Bit n of the mask stands for colour first + n, and the steps build on one another: colour 2
    // is counted twice, so it stays used after one removal.
    struct step {
        void (*change)(size_t, uint32_t);
        size_t first;
        uint32_t mask;
        std::vector<int> marked;
    };
    // clang-format off
    const step steps[] = {
        {palette_add_usage,    0,    0b101, {0, 2}},
        {palette_add_usage,    2,    0b1,   {0, 2}},
        {palette_remove_usage, 0,    0b100, {0, 2}},
        {palette_remove_usage, 0,    0b101, {}},
        {palette_add_usage,    1022, 0b111, {1022, 1023}},  // the last entry is past the colour table
        {palette_remove_usage, 1023, 0b1,   {1022}},
    };
    // clang-format on
    for (const step& each : steps) {
        each.change(each.first, each.mask);
        // The marking has to overwrite this value in the whole table, for unused colours too.
        std::ranges::fill(palette_colour_state, transparent);
        palette_mark_used_from_counts();
        std::vector<int> marked;
        for (int colour = 0; colour < 1024; ++colour) {
            ASSERT_NE(palette_colour_state[colour], transparent);
            if (palette_colour_state[colour] == used)
                marked.push_back(colour);
        }
        EXPECT_EQ(marked, each.marked) << each.first << '/' << each.mask;
    }
}

TEST_F(palette, whatever_the_program_does_used_colours_show_right_and_moved_pens_are_reported) {
    constexpr int count = 1024;
    open(count);
    std::mt19937 random(1);
    std::vector<rgb> wanted(count);
    for (int i = 0; i < count; ++i)
        palette_change_color(i, wanted[i] = distinct(i % 200));
    frame_with(0);

    std::vector<int> pens_before(count, -1);
    int served = 0;
    for (int frame = 0; frame < 300; ++frame) {
        for (int changes = frame % 7 * 20; changes > 0; --changes) {
            const size_t colour = random() % count;
            palette_change_color(static_cast<int>(colour),
                                 wanted[colour] = random() % 9 ? distinct(random() % 200) : rgb{});
            palette_colour_state[random() % count] = static_cast<colour_state>(random() % 3);
        }
        const size_t logged = log.text().size();
        const std::span<const uint8_t> moved = palette_recalc_pens();
        // The search starts at the old end of the log, so just this frame's message counts.
        // Colours left out borrow a near pen and cannot be held to their exact value.
        const bool all_served = log.text().find("left out", logged) == std::string::npos;
        for (int i = 0; i < count; ++i) {
            const bool is_drawn = palette_colour_state[i] != unused;
            if (palette_colour_state[i] == used && all_served) {
                ASSERT_EQ(shown(i), wanted[i]) << "frame " << frame << ", colour " << i;
            }
            if (is_drawn && pens_before[i] >= 0 && pens_before[i] != pen(i)) {
                ASSERT_TRUE(!moved.empty() && (moved[i] || !all_served)) << "frame " << frame << ", colour " << i;
            }
            // With -1 the next frame makes no comparison, because the colour was not drawn or its
            // pen may be borrowed.
            pens_before[i] = is_drawn && all_served ? pen(i) : -1;
        }
        served += all_served;
    }
    // These two keep the test from passing without reaching its cases: more than 200 of the 300
    // frames served in full, and at least one compression.
    EXPECT_GT(served, 200);
    EXPECT_THAT(log.text(), HasSubstr("Compressed the palette"));
}

/// The handlers of a board's palette RAM.
class palette_ram : public palette {
protected:
    palette_ram() {
        // With 16 colours each has its own pen, so a write shows without a recalculation.
        open(16);
        paletteram = low;
        paletteram_2 = high;
    }
    // The globals refer to the arrays below, which end with the fixture.
    ~palette_ram() override { paletteram = paletteram_2 = {}; }

    std::array<uint8_t, 8> low{};
    std::array<uint8_t, 8> high{};
};

TEST_F(palette_ram, each_layout_gives_its_guns) {
    // The three bits of a gun weigh 0x21, 0x47 and 0x97, together 0xFF; a gun of two bits has the
    // last two weights, so full blue is 0xDE. With both intensity bits set, a gun of 0 stays 0x00
    // in IIBBGGRR but becomes 0x33 in BBGGRRII.
    struct example {
        write_handler write;
        uint32_t data;
        rgb colour;
    };
    // clang-format off
    const example bytes[] = {
        {paletteram_BBGGGRRR_w, 0xFF,         {0xFF, 0xFF, 0xDE}},
        {paletteram_BBGGGRRR_w, 0b01'100'001, {0x21, 0x97, 0x47}},
        {paletteram_RRRGGGBB_w, 0b010'011'10, {0x47, 0x68, 0x97}},
        {paletteram_IIBBGGRR_w, 0b11'10'00'01, {0x77, 0x00, 0xBB}},
        {paletteram_BBGGRRII_w, 0b10'00'01'11, {0x77, 0x33, 0xBB}},
    };
    // Four bits are doubled, 3 to 0x33; five bits repeat their top ones below, 0x10 to 0x84.
    // Intensity scales the guns: at 1 it turns 5 into 15 and 15 into 45, at 15 it turns 1 into 17.
    const example words[] = {
        {paletteram_xxxxBBBBGGGGRRRR_word_w, 0xF123, {0x33, 0x22, 0x11}},
        {paletteram_xxxxRRRRGGGGBBBB_word_w, 0xF123, {0x11, 0x22, 0x33}},
        {paletteram_RRRRGGGGBBBBxxxx_word_w, 0x123F, {0x11, 0x22, 0x33}},
        {paletteram_BBBBGGGGRRRRxxxx_word_w, 0x123F, {0x33, 0x22, 0x11}},
        {paletteram_xBBBBBGGGGGRRRRR_word_w, 0xFE01, {0x08, 0x84, 0xFF}},
        {paletteram_xRRRRRGGGGGBBBBB_word_w, 0xFE01, {0xFF, 0x84, 0x08}},
        {paletteram_IIIIRRRRGGGGBBBB_word_w, 0x0FFF, {0, 0, 0}},
        {paletteram_IIIIRRRRGGGGBBBB_word_w, 0x15F0, {15, 45, 0}},
        {paletteram_RRRRGGGGBBBBIIII_word_w, 0xF10F, {255, 17, 0}},
    };
    // clang-format on
    for (const example& each : bytes) {
        each.write(6, each.data);
        EXPECT_EQ(shown(6), each.colour) << std::hex << each.data;
    }
    for (const example& each : words) {
        // A word takes two bytes, so offset 6 is colour 3 here, but colour 6 above.
        each.write(6, each.data);
        EXPECT_EQ(shown(3), each.colour) << std::hex << each.data;
    }
}

TEST_F(palette_ram, a_write_to_either_half_makes_the_whole_colour) {
    // With the low byte first, offsets 2 and 3 make 0x0123; with the high byte first, 0x23 and
    // 0x45 make 0x2345.
    paletteram_xxxxBBBBGGGGRRRR_le_w(3, 0x01);
    paletteram_xxxxBBBBGGGGRRRR_le_w(2, 0x23);
    EXPECT_EQ(shown(1), (rgb{0x33, 0x22, 0x11}));
    paletteram_xxxxBBBBRRRRGGGG_be_w(3, 0x45);
    EXPECT_EQ(shown(1), (rgb{0x44, 0x55, 0x33}));
    // The mask 0x00FF in the upper half keeps the low byte, so 0x06 joins the 0x23 at offset 2 to
    // make 0x0623.
    paletteram_xxxxRRRRGGGGBBBB_word_w(2, 0x00FF'0600);
    EXPECT_EQ(shown(1), (rgb{0x66, 0x22, 0x33}));
    EXPECT_EQ(paletteram_word_r(2), 0x0623);

    // Here the two bytes of a colour lie at one offset in two arrays, so 0x07 and 0x89 make 0x0789
    // for colour 5.
    paletteram_xxxxRRRRBBBBGGGG_hi_w(5, 0x07);
    paletteram_xxxxRRRRBBBBGGGG_lo_w(5, 0x89);
    EXPECT_EQ(shown(5), (rgb{0x77, 0x99, 0x88}));
    EXPECT_EQ(paletteram_r(5), 0x89);
    EXPECT_EQ(paletteram_2_r(5), 0x07);

    paletteram_xxxxRRRRGGGGBBBB_word_w(8, 0xFFFF);  // past the RAM
    EXPECT_EQ(paletteram_word_r(8), 0);
}

}  // namespace
