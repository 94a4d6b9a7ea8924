/*
 * Runs each blit routine on a small made-up display and compares every pixel of the card's memory
 * with a slow model. The promise type reads from a routine's name what it should do, set_up_for
 * fills the shared display state to suit, and modelled_pixel works out the expected value from the
 * bitmap. Memory is filled with a marker first, so a pixel that should have been left alone is
 * told from one that was drawn.
 */
#include "dos/video/blit.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "host/video_card.h"
#include "support/test_display.h"
#include "support/test_host.h"

namespace {

// Both bytes are equal, so filling by bytes gives this value at 16 bits and 0xEE at 8.
constexpr int untouched = 0xEEEE;
// Cells are 16 pixels square: 76 = 4 * 16 + 12 and 37 = 2 * 16 + 5. At four times wide and three
// tall the picture still fits 320 by 120: 8 + 4 * 76 = 312 and 3 + 3 * 37 = 114.
constexpr int columns = 76, lines = 37;  // whole cells and a rest
constexpr int left = 8, top = 3;

/// What a routine's name promises.
struct promise {
    explicit promise(const std::string& name)
        : vga(name.ends_with("vga")),
          eagle(name.find("eagle") != name.npos),
          dirty(name.find("dirty1") != name.npos),
          depth(name.ends_with("16bpp") ? 16 : 8),
          wide(eagle ? 2 : 1),
          tall(wide) {
        // "_2x_2xs_" gives wide 2, tall 2 and dark lines between. A name without such a part keeps
        // 1 by 1, or 2 by 2 for eagle.
        if (std::smatch scale; std::regex_search(name, scale, std::regex(R"(_(\d)x_(\d)x(s?)_)"))) {
            wide = std::stoi(scale[1]);
            tall = std::stoi(scale[2]);
            scanlines = scale[3] == "s";
        }
    }

    // Members are initialised in this order, whatever the constructor's list says: eagle must stay
    // before wide, and wide before tall.
    bool vga, eagle, dirty, scanlines = false;
    int depth, wide, tall;
};

int source(int x, int y) {
    // Only the eagle model asks for column -1. It counts as 0 there, although the bitmap has
    // skipped pixels to the left.
    if (x < 0)
        return 0;
    x += display.skipcolumns;
    y += display.skiplines;
    return display.bitmap->depth == 16 ? display.bitmap->row<uint16_t>(y)[x] : display.bitmap->line[y][x];
}

// Each source pixel p becomes a 2 by 2 block with l and p above, and m and q, from the line below,
// beneath them. If three of the four agree, the block takes one of its rows twice. With m = q = p
// = 1 and l = 0 it is 1 throughout.
int eagle_pixel(int x, int y) {
    const int l = source(x / 2 - 1, y / 2), p = source(x / 2, y / 2);
    const int m = source(x / 2 - 1, y / 2 + 1), q = source(x / 2, y / 2 + 1);
    bool lower = y % 2;
    if (m == q && (q == p || m == l))
        lower = true;
    else if (l == p && (l == m || p == q))
        lower = false;
    return lower ? (x % 2 ? q : m) : (x % 2 ? p : l);
}

/// `x` and `y` count from the picture's corner on the screen.
int modelled_pixel(const promise& routine, int x, int y) {
    const int column = x / routine.wide, line = y / routine.tall;
    // The signs are tested before the quotients can be trusted, because -1 / 2 is 0. Eagle needs
    // the line below, so it leaves out the last one and draws 36 of the 37.
    if (x < 0 || y < 0 || column >= columns || line >= lines - routine.eagle || (routine.scanlines && y % routine.tall))
        return untouched;
    // A cell is copied if it is marked for this frame or was for the one before.
    if (routine.dirty && !display.dirty_grid[line / 16][column / 16] &&
        !display.dirty_grid_previous[line / 16][column / 16])
        return untouched;
    return routine.eagle ? eagle_pixel(x, y) : source(column, line);
}

void set_up_for(const promise& routine) {
    std::mt19937 random(1);
    display.bitmap = osd_bitmap_create(100, 60, routine.depth);
    // Two values make equal neighbours common, which eagle's choices depend on. Bytes below 200
    // can never be mistaken for the marker 0xEE, or 238.
    for (uint8_t& byte : display.bitmap->pixels)
        byte = random() % (routine.eagle ? 2 : 200);
    display.mode.gfx_width = 320;
    display.gfx_display_columns = columns;
    display.gfx_display_lines = lines;
    display.gfx_xoffset = left;
    display.gfx_yoffset = top;
    display.skipcolumns = 5;
    display.skiplines = 9;

    display.dirty_mode = true;
    display.dirty_grid = display.dirty_grid_previous = {};
    osd_dirty_mark(5 + 15, 9, 5 + 16, 9 + 16);
    std::swap(display.dirty_grid, display.dirty_grid_previous);
    osd_dirty_mark(5 + 70, 9 + 33, 500, 500);
}

TEST(blit, every_routine_does_what_its_name_says) {
    const test_display screen;
    ASSERT_EQ(blit_routines().size(), 32u);
    for (const blit_routine& entry : blit_routines()) {
        const promise routine(entry.name);
        set_up_for(routine);
        ASSERT_TRUE(card_set_vesa_mode(320, 120, routine.depth));
        const std::span<uint8_t> memory = routine.vga ? card_vga_memory() : card_vesa_frame().bytes;
        std::ranges::fill(memory, untouched & 0xFF);
        card_scan_out();  // the window has it all, and looks again only at the lines written next
        entry.run();
        if (!routine.vga) {  // the VGA's picture is enlarged into the window's frame whole
            card_scan_out();
            const size_t pitch = memory.size() / 120;
            for (size_t line = 0; line < 120; ++line) {
                const bool written = std::ranges::any_of(memory.subspan(line * pitch, pitch),
                                                         [](uint8_t byte) { return byte != (untouched & 0xFF); });
                // This works one way only: a changed line must have been noticed, but an unchanged
                // one may be looked at too.
                ASSERT_TRUE(!written || host.lines_written.at(line)) << entry.name << " line " << line;
            }
        }

        for (int i = 0; i < 320 * 120; ++i) {
            const int expected = modelled_pixel(routine, i % 320 - left, i / 320 - top);
            const int found = routine.depth == 16 ? reinterpret_cast<uint16_t*>(memory.data())[i] : memory[i];
            ASSERT_EQ(found, expected & ((1 << routine.depth) - 1))
                << entry.name << " at " << i % 320 << ", " << i / 320;
        }
    }
}

TEST(blit, the_lines_between_are_filled_under_the_interface_until_the_game_draws_again) {
    const test_display screen;
    const rectangle drawn = {10, 30, 4, 6};  // of the shown window
    for (const blit_routine& entry : blit_routines()) {
        const promise routine(entry.name);
        if (!routine.scanlines)
            continue;
        set_up_for(routine);
        ASSERT_TRUE(card_set_vesa_mode(320, 120, routine.depth));
        const std::span<uint8_t> memory = card_vesa_frame().bytes;
        std::ranges::fill(memory, untouched & 0xFF);
        osd_interface_mark(5 + drawn.min_x, 9 + drawn.min_y, 5 + drawn.max_x, 9 + drawn.max_y);

        // A line between those of a row that the interface has drawn in is as the row's own line where it drew, and
        // dark beside it. Once the game has drawn again, it is dark all along.
        for (const bool forgotten : {false, true}) {
            // Memory is not refilled for the second pass, so the routine itself has to darken what
            // it lit in the first.
            entry.run();
            for (int i = 0; i < 320 * 120; ++i) {
                const int x = i % 320 - left, y = i / 320 - top;
                const int column = x / routine.wide, line = y / routine.tall;
                int expected = modelled_pixel(routine, x, y);
                // At two lines per row, row 4 has its own line at y = 8 and the one between at y =
                // 9. Lines between outside rows 4 to 6 stay untouched.
                if (x >= 0 && y >= 0 && column < columns && y % routine.tall && line >= drawn.min_y &&
                    line <= drawn.max_y) {
                    const bool under = !forgotten && column >= drawn.min_x && column <= drawn.max_x;
                    expected = under ? source(column, line) : 0;
                }
                const int found = routine.depth == 16 ? reinterpret_cast<uint16_t*>(memory.data())[i] : memory[i];
                ASSERT_EQ(found, expected & ((1 << routine.depth) - 1))
                    << entry.name << (forgotten ? " after the game drew" : "") << " at " << i % 320 << ", " << i / 320;
            }
            osd_interface_forget();
        }
    }
}

TEST(blit, a_change_marks_the_cells_that_it_touches_even_in_the_largest_mode) {
    test_display screen;
    screen.set_screen(1024, 768, VIDEO_SUPPORTS_DIRTY);
    ASSERT_TRUE(screen.open());
    // A frame goes by first, so that marks made by opening the screen are gone from the grid.
    osd_frame_update();
    osd_dirty_mark(1007, 760, 5000, 5000);
    // This lies wholly left of the screen. Dividing -1 by 16 gives 0 in C++, so without clipping
    // first it would mark column 0.
    osd_dirty_mark(-20, -20, -1, 100);

    std::vector<std::pair<int, int>> marked;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (display.dirty_grid[y][x])
                marked.emplace_back(x, y);
    // 1024 by 768 has 64 by 48 cells. 1007 / 16 = 62 and 760 / 16 = 47, and the far corner is cut
    // back to the last cell, (63, 47).
    EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{62, 47}, {63, 47}}));
}

}  // namespace
