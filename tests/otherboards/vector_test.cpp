/*
 * Runs small vector programs through the generator and inspects the pixels, the dirty grid and the
 * busy time that result. The fixture stores a program in vector memory, starts the generator and
 * updates the screen; helpers then read the bitmap in game coordinates. Most tests compare
 * consecutive frames, because an update has to erase the beams of the one before. Others feed the
 * beam list directly, or add artwork before the start.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "dos/video/display.h"
#include "otherboards/vector_display.h"
#include "otherboards/vector_machine.h"
#include "util/bytes.h"

namespace {

using testing::HasSubstr;
using word_list = std::vector<uint16_t>;

// Both draw the square from (128, 128) to (384, 384) in a subroutine.
// clang-format off
const word_list digital_square = {
    0xA080, 0x0080,                  // labs 128,128
    0x9000, 0x0000,                  // a dark vector takes the beam there
    0xC006, 0xB000,                  // jsrl 6; halt
    0x9000, 0xF100, 0x9100, 0xF000,  // right, up
    0x9000, 0xF500, 0x9500, 0xF000,  // left, down
    0xD000,                          // rtsl
};
// The low 13 bits of a vector's words are signed: 0x1F00 is -256, which the scale halves to -128,
// taking the beam from the centre at 256 to 128. 0x2200 holds +512, or 256 after scaling. The
// call's operand counts words from the start, so a word inserted before the subroutine must also
// change 0xA007.
const word_list analog_square = {
    0x707F, 0x60F2, 0x8000,          // scal 1/2; stat green, level 15; cntr
    0x1F00, 0x1F00,                  // a dark vector to the corner
    0xA007, 0x2000,                  // jsrl 7; halt
    0x0000, 0x2200, 0x0200, 0x2000,  // right, up
    0x0000, 0x3E00, 0x1E00, 0x2000,  // left, down
    0xC000,                          // rtsl
};
// clang-format on
const word_list digital_nothing = {0xB000};
const word_list analog_nothing = {0x2000};

class vectors : public vector_machine {
protected:
    vectors() {
        // The RAM is shorter than the programs, whose subroutines so lie in the ROM behind it.
        memory = add_region(0x20000).first(0x4000);
        vectorram = memory.first(8);
    }

    // Paints the bitmap with pen 0 so that lit_pixels() starts from a known background.
    void power_on(monitor_kind kind, vecgen_type type) {
        open(kind);
        ASSERT_TRUE(vecgen_start(type));
        for (int y = 0; y < screen().height; ++y)
            std::fill_n(screen().line[y], screen().width, current_machine.pens[0]);
    }

    // Runs one program and draws it. A program may have up to 0x2000 words, which fill the memory
    // exactly; a shorter one leaves the tail of its predecessor behind it.
    void frame(const word_list& program, bool full_refresh = false) {
        for (size_t at = 0; at < program.size(); ++at)
            store(&memory[2 * at], program[at]);
        // No emulated time passes between frames, so the last program may still count as running;
        // the reset ends it before the go.
        vecgen_reset_w(0, 0);
        vecgen_go_w(0, 0);
        // Cleared just before the update, so that is_dirty() tells only of this frame.
        dirty_grid_fill(display.dirty_grid, false);
        vecgen_update_avg(screen(), full_refresh);
    }

    // Scales game coordinates to the bitmap: on one of 400 by 300, (256, 128) is pixel (200, 75).
    // Both must stay below 512, as 512 itself would fall outside.
    static rgb colour_at(int x, int y) {
        return osd_pen_read(screen().line[y * screen().height / 512][x * screen().width / 512]);
    }

    // Counts every pixel that is not black, artwork included.
    static int lit_pixels() {
        int count = 0;
        for (int y = 0; y < screen().height; ++y) {
            for (int x = 0; x < screen().width; ++x)
                count += osd_pen_read(screen().line[y][x]) != rgb{};
        }
        return count;
    }

    // Scales to whole pixels first and divides by the cell size after that, to find the cell of
    // the pixel that colour_at() reads.
    static bool is_dirty(int x, int y) {
        return display
            .dirty_grid[y * screen().height / 512 / dirty_cell_size][x * screen().width / 512 / dirty_cell_size];
    }

    void expect_square_then_nothing(const word_list& square, const word_list& nothing) {
        frame(square);
        for (const auto& [x, y] : {std::pair{256, 128}, {256, 384}, {128, 256}, {384, 256}})
            EXPECT_GT(colour_at(x, y).g, 150) << x << ',' << y;
        // Each side spans half the screen, so the outline has 2 * (width / 2 + height / 2) pixels.
        const int outline = screen().width + screen().height;
        EXPECT_NEAR(lit_pixels(), outline, 8);
        EXPECT_TRUE(is_dirty(384, 256));

        // An unchanged picture must stay lit without marking its cells dirty.
        frame(square);
        EXPECT_NEAR(lit_pixels(), outline, 8);
        EXPECT_FALSE(is_dirty(384, 256));

        frame(nothing);
        EXPECT_EQ(lit_pixels(), 0);
        EXPECT_TRUE(is_dirty(384, 256));
        // The centre was never lit, so erasing the square must not touch it.
        EXPECT_FALSE(is_dirty(256, 256));
    }

    std::span<uint8_t> memory;
};

TEST_F(vectors, a_digital_program_draws_a_square_that_the_next_frame_erases) {
    options.antialias = false;
    power_on(white_monitor, vecgen_type::digital);
    expect_square_then_nothing(digital_square, digital_nothing);
}

TEST_F(vectors, an_analog_program_draws_a_square_that_the_next_frame_erases) {
    power_on(colour_monitor, vecgen_type::analog);
    expect_square_then_nothing(analog_square, analog_nothing);
}

TEST_F(vectors, the_generator_is_busy_for_as_long_as_the_beam_moves) {
    power_on(colour_monitor, vecgen_type::analog);
    frame(analog_nothing);
    EXPECT_TRUE(vecgen_idle());
    frame(analog_square);
    // The square is still being drawn, so this go must leave the count at 1.
    vecgen_go_w(0, 0);
    EXPECT_EQ(vector_updates, 1);
    // In units of 1.5 microseconds: 1 for centring, 128 for the dark vector and 256 for each side,
    // 1153 in all. The checks fall one microsecond before and one after that end.
    run_for((1 + 128 + 4 * 256) * 1.5e-6 - 1e-6);
    EXPECT_FALSE(vecgen_idle());
    run_for(2e-6);
    EXPECT_TRUE(vecgen_idle());
}

TEST_F(vectors, a_program_gone_astray_ends) {
    power_on(white_monitor, vecgen_type::digital);
    log_capture log;
    frame({0xE000});                                  // a jump to itself
    frame({0xC000});                                  // a call of itself
    frame({0xD000});                                  // a return to nowhere
    frame({0xA000, 0xA000, 0x0000, 0x0000, 0xE002});  // endless vectors whose work counts below 0
    EXPECT_THAT(log.text(), HasSubstr("stack overflow"));
    EXPECT_THAT(log.text(), HasSubstr("stack underflow"));
    EXPECT_THAT(log.text(), HasSubstr("Vector list overflow"));
    // The negative work of the last program must not leave the generator busy.
    run_for(1e-6);
    EXPECT_TRUE(vecgen_idle());
}

TEST_F(vectors, random_programs_of_every_type_leave_nothing_behind) {
    options.beam = 0x28000;
    options.flicker = 255;
    current_machine.orientation = ORIENTATION_SWAP_XY | ORIENTATION_FLIP_Y;
    // The fixed seed makes each run use the same programs.
    std::mt19937 random(1);
    power_on(colour_monitor, vecgen_type::digital);
    for (const int type : {1, 3, 5, 6, 7, 8}) {
        ASSERT_TRUE(vecgen_start(static_cast<vecgen_type>(type)));
        for (int round = 0; round < 10; ++round) {
            word_list program(0x2000);
            // Passed by reference, because a copy of the engine would give every round the same
            // program. Each number is cut to its low 16 bits.
            std::generate(program.begin(), program.end(), std::ref(random));
            frame(program);
        }
        // With an empty list the update can only erase, so a pixel left lit was drawn but not
        // remembered correctly.
        vector_clear_list();
        vector_vh_update(screen(), false);
        EXPECT_EQ(lit_pixels(), 0) << type;
    }
}

TEST_F(vectors, beams_are_clipped_blend_where_they_cross_and_widen_with_the_option) {
    constexpr int red = 4;
    constexpr int green = 2;
    options.beam = 3 << 16;
    power_on(colour_monitor, vecgen_type::analog);
    // The first point has no intensity and only moves the beam; the second draws to its place.
    // Coordinates are 16.16 fixed point.
    const auto line = [](int x1, int y1, int x2, int y2, int colour) {
        vector_add_point(x1 << 16, y1 << 16, 0, 0);
        vector_add_point(x2 << 16, y2 << 16, colour, 1000);
    };
    vector_clear_list();
    vector_add_clip(128 << 16, 0, 512 << 16, 512 << 16);
    line(0, 256, 384, 256, red);
    vector_add_clip(5, 0, 5, 9);  // empty, and so the whole screen
    line(256, -500, 256, 1000, green);
    vector_vh_update(screen(), false);

    EXPECT_EQ(colour_at(100, 256), rgb{});
    EXPECT_GT(colour_at(200, 256).r, 240);
    EXPECT_GT(colour_at(256, 0).g, 240);
    EXPECT_GT(std::min(colour_at(256, 256).r, colour_at(256, 256).g), 240);
    // The red beam is visible from 128 to 384, half the width, and the green one over the whole
    // height. Both are four pixels wide, and the tolerance covers the crossing, which is counted
    // twice.
    EXPECT_NEAR(lit_pixels(), 4 * (screen().width / 2 + screen().height), 30);
}

TEST_F(vectors, an_overlay_tints_the_beam_in_front_of_a_backdrop) {
    constexpr rgb wall{0, 0, 128};
    constexpr rgb frame_colour{128, 128, 0};
    put_artwork("bzone_b.png", encode_png({.palette = {wall}}));
    // A red sheet above, a green one below, and an opaque strip on the left.
    const auto sheets = [](int x, int y) { return x < 3 ? 2 : y / 4; };
    // Entries 0 and 1 have an alpha of 0 and let the backdrop through; entry 2 has none and is
    // opaque. A picture pixel covers 64 units, so the strip reaches to 192 and hides the square's
    // left side at 128.
    put_artwork("bzone.png",
                encode_png({8, 8, 2, picture::indexed, {{255, 0, 0}, {0, 255, 0}, frame_colour}, {0, 0}, 0, sheets}));
    power_on(tinted_monitor, vecgen_type::analog_tinted);

    // The full refresh puts the artwork on the screen, which power_on() left in pen 0.
    frame(analog_square, true);
    EXPECT_EQ(colour_at(256, 256), wall);
    EXPECT_EQ(colour_at(128, 256), frame_colour);
    const rgb top = colour_at(256, 128);
    const rgb bottom = colour_at(256, 384);
    EXPECT_TRUE(top.r > 150 && top.g == 0 && bottom.g > 150 && bottom.r == 0);

    frame(analog_nothing);
    EXPECT_EQ(colour_at(256, 128), wall);
}

TEST_F(vectors, a_backdrop_comes_back_where_a_beam_has_been) {
    constexpr rgb wall{40, 0, 0};
    put_artwork("astdelux.png", encode_png({.palette = {wall}}));
    power_on(cyan_monitor, vecgen_type::digital);
    frame(digital_square, true);
    EXPECT_GT(colour_at(256, 128).b, 150);
    frame(digital_nothing);
    EXPECT_EQ(colour_at(256, 128), wall);
}

TEST_F(vectors, absent_artwork_and_an_empty_visible_area_do_no_harm) {
    power_on(tinted_monitor, vecgen_type::analog_tinted);
    frame(analog_square, true);
    EXPECT_GT(colour_at(256, 128).g, 150);
    // With no extent to scale by, the square must shrink to a dot or two instead of failing.
    board.visible_area = {};
    frame(analog_square);
    EXPECT_LE(lit_pixels(), 2);
}

TEST_F(vectors, the_start_fails_on_16_bits_on_an_unknown_type_and_without_memory) {
    // Uses open() alone, as power_on() insists on a successful start.
    open(white_monitor);
    EXPECT_FALSE(vecgen_start(static_cast<vecgen_type>(9)));
    screen().depth = 16;
    EXPECT_FALSE(vecgen_start_dvg());
    // Put back so that the next start can fail only for its lack of memory.
    screen().depth = 8;
    vectorram = {};
    EXPECT_FALSE(vecgen_start_avg<vecgen_type::analog>());
}

}  // namespace
