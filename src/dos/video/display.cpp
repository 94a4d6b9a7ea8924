/*
 * Prepares the screen for a game: it sets a mode, creates the bitmap, works out which part of it
 * is shown and where, and picks the matching blit routine. The results live in the shared
 * `display`, which the blits read. Placing and panning the window both go through
 * `move_window_to`, which keeps it inside the visible area. Two records tell the blits what to do:
 * the window's changed cells, and the bitmap's pixels that the interface has drawn over.
 */
#include "dos/video/display.h"

#include <algorithm>
#include <utility>

#include "core/geometry.h"
#include "dos/video/blit.h"
#include "dos/video/frame.h"
#include "host/video_card.h"
#include "ui/text.h"
#include "util/log.h"

namespace {

bool swaps_axes() {
    return current_machine.orientation & ORIENTATION_SWAP_XY;
}

/// Scales a vector game's picture to the room, keeping its shape.
void vector_fit_size(int room_width, int room_height, int& width, int& height) {
    // The picture's size is still unturned here, since `osd_bitmap_create` swaps it later, so the
    // room is turned instead.
    if (swaps_axes())
        std::swap(room_width, room_height);
    const double factor = std::min(static_cast<double>(room_width) / width, static_cast<double>(room_height) / height);
    // Rounded down to a multiple of 4: a picture of 300 by 320 in a room of 640 by 480 grows by
    // 1.5 to 450 by 480, and becomes 448 by 480.
    width = static_cast<int>(width * factor) & ~3;
    height = static_cast<int>(height * factor) & ~3;
}

// In a mode of 640 by 480, an area of 320 by 240 is doubled automatically, while one of 321
// columns keeps the mode's own scale. `yes` doubles even what does not fit.
pixel_scale settle_scale(const display_mode& mode, const rectangle& visible) {
    const bool fits = visible.width() <= mode.gfx_width / 2 && visible.height() <= mode.gfx_height / 2;
    const bool wanted = mode.doubling == tristate::yes || (mode.doubling == tristate::automatic && fits);
    return wanted && mode.vesa && !display.vector_game ? scale_2x2 : mode.scale;
}

/// The first bitmap column or line that is shown, kept where all that is shown lies in the visible area.
int limited_skip(int64_t skip, int first, int visible, int shown) {
    // With first 16, visible 256 and shown 200, the result lies from 16 to 72. `shown` must not
    // exceed `visible`, or the bounds of the clamp would cross.
    return static_cast<int>(std::clamp<int64_t>(skip, first, first + visible - shown));
}

void move_window_to(int64_t column, int64_t line) {
    const rectangle& visible = display.visible;
    display.skipcolumns = limited_skip(column, visible.min_x, visible.width(), display.gfx_display_columns);
    display.skiplines = limited_skip(line, visible.min_y, visible.height(), display.gfx_display_lines);
    ui_set_visible_area(display.skipcolumns, display.skiplines, display.skipcolumns + display.gfx_display_columns - 1,
                        display.skiplines + display.gfx_display_lines - 1);
}

/// Centres the visible area on the screen. Of one that does not fit a part is shown, and panning reaches the rest.
void video_set_visible(const rectangle& area) {
    const display_mode& mode = display.mode;
    // A vector game's area is only turned, not flipped; other games get the full orientation.
    const unsigned turn = current_machine.orientation & (display.vector_game ? ORIENTATION_SWAP_XY : ~0u);
    const rectangle visible = display.visible = oriented(area, turn, display.bitmap->width, display.bitmap->height);
    const pixel_scale scale = display.scale = settle_scale(mode, visible);

    // Rounded down to a multiple of 8, so a margin of 20 becomes 16. A negative value means that
    // the area is too wide: at scale 1, 400 columns in a mode of 320 give -40, hence no offset and
    // 40 columns skipped.
    const int left = (mode.gfx_width - scale.wide * visible.width()) / 2 & ~7;
    const int top = (mode.gfx_height - scale.tall * visible.height()) / 2;
    display.gfx_xoffset = std::max(left, 0);
    display.gfx_yoffset = std::max(top, 0);
    display.gfx_display_columns = std::min(visible.width(), mode.gfx_width / scale.wide);
    display.gfx_display_lines = std::min(visible.height(), mode.gfx_height / scale.tall);
    // Added in 64 bits, so that a huge skip option is clamped and does not overflow first.
    move_window_to(int64_t{video_options.skipcolumns} + visible.min_x - std::min(left, 0),
                   int64_t{video_options.skiplines} + visible.min_y - std::min(top, 0));

    log_error(
        "gfx_width = %d gfx_height = %d\nxmin %d ymin %d xmax %d ymax %d\nskiplines %d skipcolumns %d\n"
        "gfx_display_lines %d gfx_display_columns %d\n",
        mode.gfx_width, mode.gfx_height, visible.min_x, visible.min_y, visible.max_x, visible.max_y, display.skiplines,
        display.skipcolumns, display.gfx_display_lines, display.gfx_display_columns);
}

}  // namespace

// The order matters: the mode decides the size of a vector picture and the depth of the bitmap,
// and the blit routine depends on the scale that `video_set_visible` settles.
osd_bitmap* osd_display_create(int width, int height, unsigned video_attributes) {
    log_error("width %d, height %d\n", width, height);
    frame_pacing_start();
    display.mode_is_set = false;
    display.vector_game = video_attributes & VIDEO_VECTOR;
    display.dirty_mode = video_attributes & (VIDEO_VECTOR | VIDEO_SUPPORTS_DIRTY);
    display.mode = video_pick_mode();

    if (display.vector_game) {
        const int shrink = video_options.double_size == tristate::no ? 2 : 1;
        vector_fit_size(display.mode.gfx_width / shrink, display.mode.gfx_height / shrink, width, height);
    }
    if (!video_mode_set())
        return nullptr;
    display.bitmap = osd_bitmap_create(width, height, display.mode.depth);
    if (!display.bitmap)
        return nullptr;
    display.interface = {};

    video_set_visible(display.vector_game ? rectangle_at(0, 0, width, height) : current_machine.machine->visible_area);
    const blit_routine& routine = blit_routine_for_display();
    update_screen = routine.run;
    log_error("%s\n", routine.name);
    return display.bitmap.get();
}

void osd_display_close() {
    // The exchange makes a second close skip the text mode and the report.
    if (std::exchange(display.mode_is_set, false)) {
        card_set_text_mode();
        frame_pacing_report();
    }
    display.bitmap.reset();
    // The blit routines read the bitmap that was just freed, so none may stay selected.
    update_screen = update_screen_unset;
}

void video_pan(int columns, int lines) {
    move_window_to(display.skipcolumns + columns, display.skiplines + lines);
    // After a move each cell shows other pixels, even where the bitmap itself has not changed.
    dirty_grid_fill(display.dirty_grid, true);
}

void osd_clear_screen() {
    std::ranges::fill(display.mode.vesa ? card_vesa_frame().bytes : card_vga_memory(), 0);
    // The card has lost its picture, so unchanged cells must be copied again too.
    dirty_grid_fill(display.dirty_grid, true);
}

void dirty_grid_fill(dirty_cells& grid, bool value) {
    if (display.dirty_mode)
        for (auto& row : grid)
            row.fill(value);
}

void osd_dirty_mark(int x1, int y1, int x2, int y2) {
    if (!display.dirty_mode)
        return;
    const rectangle shown =
        rectangle_at(display.skipcolumns, display.skiplines, display.gfx_display_columns, display.gfx_display_lines);
    // The rectangle takes both x values before the y values, unlike this function's parameters.
    const rectangle area = intersection({x1, x2, y1, y2}, shown);
    if (is_empty(area))
        return;
    // Cells count from the window's corner, not the bitmap's, and a cell touched at a single pixel
    // is marked whole.
    for (int y = (area.min_y - shown.min_y) / dirty_cell_size; y <= (area.max_y - shown.min_y) / dirty_cell_size; ++y)
        for (int x = (area.min_x - shown.min_x) / dirty_cell_size; x <= (area.max_x - shown.min_x) / dirty_cell_size;
             ++x)
            display.dirty_grid[y][x] = true;
}

void osd_interface_mark(int x1, int y1, int x2, int y2) {
    if (!display.bitmap)
        return;
    const osd_bitmap& bitmap = *display.bitmap;
    const rectangle area = intersection({x1, x2, y1, y2}, rectangle_at(0, 0, bitmap.width, bitmap.height));
    if (is_empty(area))
        return;
    interface_marks& marks = display.interface;
    // The first mark, or one after a change of size, starts a fresh record; until the sizes agree,
    // the blits ignore the marks.
    if (marks.width != bitmap.width || marks.rows.size() != static_cast<size_t>(bitmap.height)) {
        marks.width = bitmap.width;
        marks.pixels.assign(static_cast<size_t>(bitmap.width) * bitmap.height, 0);
        marks.rows.assign(bitmap.height, 0);
        marks.lines_filled.assign(bitmap.height, 0);
    }
    for (int y = area.min_y; y <= area.max_y; ++y) {
        std::fill_n(&marks.pixels[static_cast<size_t>(y) * marks.width + area.min_x], area.width(), 1);
        marks.rows[y] = 1;
    }
}

// Wipes only rows that hold marks. `lines_filled` stays as it is, because the next blit needs it
// to find the lines that must go dark again.
void osd_interface_forget() {
    interface_marks& marks = display.interface;
    for (size_t y = 0; y < marks.rows.size(); ++y)
        if (std::exchange(marks.rows[y], 0))
            std::fill_n(&marks.pixels[y * marks.width], marks.width, 0);
}
