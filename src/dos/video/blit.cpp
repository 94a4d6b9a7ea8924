#include "dos/video/blit.h"

#include <algorithm>
#include <cstring>

#include "dos/video/eagle.h"
#include "host/video_card.h"
#include "util/byte_lanes.h"
#include "util/log.h"
#include "util/prefetch.h"

namespace {

template <int Depth>
using pixel_of = std::conditional_t<Depth == 16, uint16_t, uint8_t>;

/// Both count from the top left of the shown window.
template <typename Pixel>
const Pixel* source_row(int y) {
    return display.bitmap->row<Pixel>(display.skiplines + y) + display.skipcolumns;
}

template <typename Pixel>
Pixel* screen_line(bool vesa, int y) {
    y += display.gfx_yoffset;
    uint8_t* start = vesa ? card_vesa_line(y) : &card_vga_memory()[static_cast<size_t>(y) * display.mode.gfx_width];
    return reinterpret_cast<Pixel*>(start) + display.gfx_xoffset;
}

/// Sixteen bytes of pixels at a time become thirty-two, each pixel next to its copy.
template <typename Pixel>
void double_pixels(const Pixel* from, Pixel* to, int count) {
    constexpr int batch = sizeof(byte_lanes) / sizeof(Pixel);
    for (; count >= batch; count -= batch, from += batch, to += 2 * batch) {
        byte_lanes pixels;
        std::memcpy(&pixels, from, sizeof pixels);
        const byte_lanes first =
            sizeof(Pixel) == 1 ? interleave_first(pixels, pixels) : interleave_first_pairs(pixels, pixels);
        const byte_lanes last =
            sizeof(Pixel) == 1 ? interleave_last(pixels, pixels) : interleave_last_pairs(pixels, pixels);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + batch, &last, sizeof last);
    }
    for (int x = 0; x < 2 * count; ++x)
        to[x] = from[x / 2];
}

/// The inner loop has a fixed length and reads its own copy, which lets the compiler turn it into a few shuffles.
template <int Wide, typename Pixel>
void repeat_pixels(const Pixel* from, Pixel* to, int count) {
    constexpr int batch = 16;
    for (; count >= batch; count -= batch, from += batch, to += ptrdiff_t{Wide} * batch) {
        Pixel pixels[batch];
        std::memcpy(pixels, from, sizeof pixels);
        for (int x = 0; x < batch; ++x)
            for (int copy = 0; copy < Wide; ++copy)
                to[Wide * x + copy] = pixels[x];
    }
    for (int x = 0; x < Wide * count; ++x)
        to[x] = from[x / Wide];
}

template <int Wide, typename Pixel>
void widen(const Pixel* from, Pixel* to, int count) {
    if constexpr (Wide == 2)
        double_pixels(from, to, count);
    else
        repeat_pixels<Wide>(from, to, count);
}

/// Every frame finds the card's memory cold in the caches, and a line of it is too short a stream for the processor to
/// fetch ahead by itself. So each line is asked for a few lines before it is written.
constexpr int lines_fetched_ahead = 4;

template <blit_style Style>
void copy_area(int left, int top, int width, int height) {
    using Pixel = pixel_of<Style.depth>;
    constexpr int lines = Style.fill == line_fill::dark ? 1 : Style.scale.tall;
    const auto destination = [&](int y, int line) {
        return screen_line<Pixel>(Style.vesa, Style.scale.tall * y + line) + Style.scale.wide * left;
    };
    for (int y = top; y < top + height; ++y) {
        for (int line = 0; line < lines; ++line) {
            if (y + lines_fetched_ahead < top + height)  // a line that this blit writes
                fetch_for_writing(destination(y + lines_fetched_ahead, line), sizeof(Pixel) * Style.scale.wide * width);
            widen<Style.scale.wide>(source_row<Pixel>(y) + left, destination(y, line), width);
        }
    }
}

/// A cell that changed in the frame before counts too: what was drawn there then may have been erased since.
bool is_dirty_at(int x, int y) {
    const int row = y / dirty_cell_size, column = x / dirty_cell_size;
    return display.dirty_grid[row][column] || display.dirty_grid_previous[row][column];
}

/// Neighbouring cells of a band are copied as one run.
template <blit_style Style>
void copy_dirty_cells() {
    const int columns = display.gfx_display_columns;
    for (int y = 0; y < display.gfx_display_lines; y += dirty_cell_size) {
        for (int x = 0; x < columns; x += dirty_cell_size) {
            const int start = x;
            while (x < columns && is_dirty_at(x, y))
                x += dirty_cell_size;
            if (x > start)
                copy_area<Style>(start, y, std::min(x, columns) - start,
                                 std::min(dirty_cell_size, display.gfx_display_lines - y));
        }
    }
}

bool interface_marks_fit() {
    const interface_marks& marks = display.interface;
    return marks.width == display.bitmap->width && marks.rows.size() == static_cast<size_t>(display.bitmap->height);
}

/// Calls `visit(x, count, drawn)` for each run of line `y` of the shown window that the interface has drawn over, and
/// for each between them that it has not.
template <typename Visit>
void for_each_interface_run(int y, Visit visit) {
    const interface_marks& marks = display.interface;
    const uint8_t* const line =
        &marks.pixels[static_cast<size_t>(display.skiplines + y) * marks.width + display.skipcolumns];
    const uint8_t* const end = line + display.gfx_display_columns;
    for (const uint8_t* run = line; run != end;) {
        const uint8_t* const run_end = std::find(run, end, !*run);
        visit(static_cast<int>(run - line), static_cast<int>(run_end - run), *run != 0);
        run = run_end;
    }
}

/// The interface's text does not survive a dark line under every row, so under what it has drawn the lines are
/// written as they would be without scanlines. Where it had drawn at the last blit and has not since, they go dark.
template <blit_style Style>
void fill_lines_under_interface() {
    using Pixel = pixel_of<Style.depth>;
    interface_marks& marks = display.interface;
    if (!interface_marks_fit())
        return;
    for (int y = 0; y < display.gfx_display_lines; ++y) {
        const bool drawn = marks.rows[display.skiplines + y];
        if (!drawn && !marks.lines_filled[y])
            continue;
        marks.lines_filled[y] = drawn;
        const Pixel* from = source_row<Pixel>(y);
        for (int line = 1; line < Style.scale.tall; ++line) {
            Pixel* to = screen_line<Pixel>(Style.vesa, Style.scale.tall * y + line);
            for_each_interface_run(y, [&](int x, int count, bool under) {
                if (under)
                    widen<Style.scale.wide>(from + x, to + Style.scale.wide * x, count);
                else
                    std::fill_n(to + Style.scale.wide * x, Style.scale.wide * count, Pixel{0});
            });
        }
    }
}

/// A tweaked mode's dark lines lie between those of the card's memory, where no blit can write, so the card is asked
/// to light them under what the interface has drawn. It darkens them again by itself.
void light_lines_under_interface() {
    if (!interface_marks_fit())
        return;
    const uint8_t* const memory = card_vga_memory().data();
    for (int y = 0; y < display.gfx_display_lines; ++y) {
        if (!display.interface.rows[display.skiplines + y])
            continue;
        const size_t line = static_cast<size_t>(screen_line<uint8_t>(false, y) - memory);
        for_each_interface_run(y, [line](int x, int count, bool drawn) {
            if (drawn)
                card_vga_light_between(line + x, count);
        });
    }
}

template <typename Pixel>
void filter_window() {
    for (int y = 0; y + 1 < display.gfx_display_lines; ++y)
        eagle_filter(source_row<Pixel>(y), source_row<Pixel>(y + 1), display.gfx_display_columns,
                     screen_line<Pixel>(true, 2 * y), screen_line<Pixel>(true, 2 * y + 1));
}

template <blit_style Style>
void blit() {
    if constexpr (Style.fill == line_fill::filtered)
        filter_window<pixel_of<Style.depth>>();
    else if constexpr (Style.dirty)
        copy_dirty_cells<Style>();
    else
        copy_area<Style>(0, 0, display.gfx_display_columns, display.gfx_display_lines);
    if constexpr (Style.fill == line_fill::dark)
        fill_lines_under_interface<Style>();
    else if constexpr (!Style.vesa)
        light_lines_under_interface();
}

constexpr bool cells = true, whole = false;
constexpr bool vesa = true, vga = false;

template <bool Dirty, bool Vesa, int Depth, int Wide, int Tall, line_fill Fill = line_fill::repeated>
constexpr blit_routine routine(const char* name) {
    constexpr blit_style style{Dirty, Vesa, Depth, {Wide, Tall}, Fill};
    return {name, style, blit<style>};
}

using enum line_fill;

// clang-format off
constexpr blit_routine routines[] = {
    routine<cells, vga,   8, 1, 1>          ("blitscreen_dirty1_vga"),
    routine<cells, vesa,  8, 1, 1>          ("blitscreen_dirty1_vesa_1x_1x_8bpp"),
    routine<cells, vesa,  8, 1, 2>          ("blitscreen_dirty1_vesa_1x_2x_8bpp"),
    routine<cells, vesa,  8, 1, 2, dark>    ("blitscreen_dirty1_vesa_1x_2xs_8bpp"),
    routine<cells, vesa,  8, 2, 2>          ("blitscreen_dirty1_vesa_2x_2x_8bpp"),
    routine<cells, vesa,  8, 2, 2, dark>    ("blitscreen_dirty1_vesa_2x_2xs_8bpp"),
    routine<cells, vesa,  8, 3, 2>          ("blitscreen_dirty1_vesa_3x_2x_8bpp"),
    routine<cells, vesa,  8, 3, 2, dark>    ("blitscreen_dirty1_vesa_3x_2xs_8bpp"),
    routine<cells, vesa,  8, 4, 3>          ("blitscreen_dirty1_vesa_4x_3x_8bpp"),
    routine<cells, vesa,  8, 4, 3, dark>    ("blitscreen_dirty1_vesa_4x_3xs_8bpp"),
    routine<cells, vesa, 16, 1, 1>          ("blitscreen_dirty1_vesa_1x_1x_16bpp"),
    routine<cells, vesa, 16, 1, 2>          ("blitscreen_dirty1_vesa_1x_2x_16bpp"),
    routine<cells, vesa, 16, 1, 2, dark>    ("blitscreen_dirty1_vesa_1x_2xs_16bpp"),
    routine<cells, vesa, 16, 2, 2>          ("blitscreen_dirty1_vesa_2x_2x_16bpp"),
    routine<cells, vesa, 16, 2, 2, dark>    ("blitscreen_dirty1_vesa_2x_2xs_16bpp"),
    routine<whole, vga,   8, 1, 1>          ("blitscreen_dirty0_vga"),
    routine<whole, vesa,  8, 1, 1>          ("blitscreen_dirty0_vesa_1x_1x_8bpp"),
    routine<whole, vesa,  8, 1, 2>          ("blitscreen_dirty0_vesa_1x_2x_8bpp"),
    routine<whole, vesa,  8, 1, 2, dark>    ("blitscreen_dirty0_vesa_1x_2xs_8bpp"),
    routine<whole, vesa,  8, 2, 2>          ("blitscreen_dirty0_vesa_2x_2x_8bpp"),
    routine<whole, vesa,  8, 2, 2, dark>    ("blitscreen_dirty0_vesa_2x_2xs_8bpp"),
    routine<whole, vesa,  8, 3, 2>          ("blitscreen_dirty0_vesa_3x_2x_8bpp"),
    routine<whole, vesa,  8, 3, 2, dark>    ("blitscreen_dirty0_vesa_3x_2xs_8bpp"),
    routine<whole, vesa,  8, 4, 3>          ("blitscreen_dirty0_vesa_4x_3x_8bpp"),
    routine<whole, vesa,  8, 4, 3, dark>    ("blitscreen_dirty0_vesa_4x_3xs_8bpp"),
    routine<whole, vesa, 16, 1, 1>          ("blitscreen_dirty0_vesa_1x_1x_16bpp"),
    routine<whole, vesa, 16, 1, 2>          ("blitscreen_dirty0_vesa_1x_2x_16bpp"),
    routine<whole, vesa, 16, 1, 2, dark>    ("blitscreen_dirty0_vesa_1x_2xs_16bpp"),
    routine<whole, vesa, 16, 2, 2>          ("blitscreen_dirty0_vesa_2x_2x_16bpp"),
    routine<whole, vesa, 16, 2, 2, dark>    ("blitscreen_dirty0_vesa_2x_2xs_16bpp"),
    routine<whole, vesa,  8, 2, 2, filtered>("blitscreen_eagle_8bpp"),
    routine<whole, vesa, 16, 2, 2, filtered>("blitscreen_eagle_16bpp"),
};
// clang-format on

blit_style style_of_display() {
    const display_mode& mode = display.mode;
    blit_style style{display.dirty_mode, mode.vesa, mode.depth, mode.vesa ? display.scale : pixel_scale{}};
    if (mode.scanlines && style.scale.tall > 1)
        style.fill = video_options.eagle && style.scale == scale_2x2 && !style.dirty ? filtered : dark;
    return style;
}

}  // namespace

std::span<const blit_routine> blit_routines() {
    return routines;
}

const blit_routine& blit_routine_for_display() {
    return *std::ranges::find(routines, style_of_display(), &blit_routine::style);
}

void update_screen_unset() {
    log_error("video.c: update_screen called before initialization!\n");
}
