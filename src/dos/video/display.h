// The open display: which mode it has, and which part of the screen bitmap is shown where.
//
//   mode_choice   picks a mode and a scale for the game      modes, tweaked_modes   set it
//   display       opens, closes and pans                     bitmaps, pens          what is drawn in and with
//   frame         skips and paces                            blit, eagle            copy to the video card
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dos/video/settings.h"
#include "driver.h"

/// How many pixels and lines of the screen one pixel of the game takes.
struct pixel_scale {
    int wide = 1;
    int tall = 1;

    bool operator==(const pixel_scale&) const = default;
};

inline constexpr pixel_scale scale_1x2{1, 2}, scale_2x2{2, 2}, scale_3x2{3, 2}, scale_4x3{4, 3};

struct display_mode {
    int gfx_width = 0;
    int gfx_height = 0;
    int depth = 8;
    bool vesa = false;  ///< or else a tweaked VGA mode
    vesa_driver driver = vesa_driver::vesa2l;
    bool auto_resolution = false;  ///< the size is our choice, so another will do
    bool scanlines = false;
    tristate doubling = tristate::no;  ///< automatic: when the picture fits
    pixel_scale scale{};               ///< when it is not doubled
};

/// A flag for every 16 x 16 pixels of the shown window.
inline constexpr int dirty_cell_size = 16;
using dirty_cells = std::array<std::array<bool, 256>, 256>;

/// What the interface has drawn over the game's picture, by pixel of the screen bitmap, since the game last drew it.
struct interface_marks {
    int width = 0;
    std::vector<uint8_t> pixels;        ///< row by row, 1 where it drew
    std::vector<uint8_t> rows;          ///< 1 where a row holds any
    std::vector<uint8_t> lines_filled;  ///< by row of the shown window: 1 where the last blit filled its dark line
};

struct display_state {
    display_mode mode;
    bool mode_is_set = false;
    int video_fps = 0;  ///< the refresh rate when the retrace paces, else the game's
    bitmap_ptr bitmap;
    bool vector_game = false;
    pixel_scale scale;

    rectangle visible;            ///< of the bitmap: what the game would show
    int gfx_display_columns = 0;  ///< how much of that the mode has room for
    int gfx_display_lines = 0;
    int skipcolumns = 0;  ///< where in the bitmap that much begins
    int skiplines = 0;
    int gfx_xoffset = 0;  ///< and where on the screen
    int gfx_yoffset = 0;

    bool dirty_mode = false;  ///< the game tells what it changes, and only that is copied
    dirty_cells dirty_grid{};
    dirty_cells dirty_grid_previous{};

    interface_marks interface;
};

inline display_state display;

/// For the running machine, by the settings.
display_mode video_pick_mode();

/// Sets `display.mode`, which it may change for one that the card has. A failure is reported.
[[nodiscard]] bool video_mode_set();
[[nodiscard]] bool tweaked_mode_set();

struct tweaked_size {
    int width = 0;
    int height = 0;
    bool scanlines = false;
};
/// The first tweaked mode that holds a picture; of width 0 when there is none.
tweaked_size tweaked_mode_for(int width, int height);

/// Moves the shown window, as far as the visible area allows.
void video_pan(int columns, int lines);

void osd_clear_screen();
void dirty_grid_fill(dirty_cells& grid, bool value);
