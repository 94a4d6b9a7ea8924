/*
 * Draws the interface's text, boxes and bars into the game's own screen bitmap. Callers use
 * coordinates relative to the visible area, and `ui_set_visible_area` sets the offsets that the
 * drawing routines add. Boxes and bars are built from clipped fills, text from single glyphs. Each
 * fill and text run also reports its area to the display.
 */
#include "ui/text.h"

#include <algorithm>

#include "core/drawing.h"
#include "core/geometry.h"

namespace {

enum ui_pen { black, white };

/// Tells the display where the interface has drawn, from an area in the interface's coordinates.
void note_drawn(const rectangle& area) {
    const osd_bitmap& screen = *current_machine.screen_bitmap;
    const rectangle drawn = oriented(area, current_machine.ui_orientation, screen.width, screen.height);
    osd_interface_mark(drawn.min_x, drawn.min_y, drawn.max_x, drawn.max_y);
}

void fill(int x, int y, int width, int height, ui_pen pen) {
    const int left = current_machine.ui_x_min;
    const int top = current_machine.ui_y_min;
    // Bounds are inclusive, hence the -1: x 10 and width 5 cover columns 10 to 14. Clipping
    // happens before the offset is added.
    const rectangle area = {left + std::max(x, 0), left + std::min(x + width, ui_width()) - 1, top + std::max(y, 0),
                            top + std::min(y + height, ui_height()) - 1};
    const ui_orientation_scope upright;
    bitmap_fill(*current_machine.screen_bitmap, ui_font_colortable[pen], &area);
    note_drawn(area);
}

// Limits position and size separately; what still sticks out at the right or bottom is cut by
// `fill`.
void clamp_to_area(int& x, int& y, int& width, int& height) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, ui_width());
    height = std::min(height, ui_height());
}

void draw_wrapped(const ui_text_item& item) {
    const std::string_view text = item.text;
    int x = item.x;
    int y = item.y;
    for (size_t i = 0; i < text.size(); ++i) {
        // At a space, this is the space plus the following word. Without another break the length
        // is huge, and `substr` stops at the end of the text.
        const std::string_view space_and_word = text.substr(i, text.find_first_of(" \n", i + 1) - i);
        // A space breaks the line when the next word would not fit, and is then not drawn. At the
        // start of a line it never breaks, so an overlong word cannot cause repeated empty lines.
        if (text[i] == '\n' || (text[i] == ' ' && x != item.x && x + ui_text_width(space_and_word) > ui_width())) {
            x = item.x;
            y += ui_cell_height() + 1;
        } else {
            ui_text(text.substr(i, 1), x, y, item.highlighted);
            x += ui_cell_width();
        }
    }
}

}  // namespace

void ui_set_visible_area(int min_x, int min_y, int max_x, int max_y) {
    int width = current_machine.machine->screen_width;
    int height = current_machine.machine->screen_height;
    if (current_machine.orientation & ORIENTATION_SWAP_XY)
        std::swap(width, height);

    rectangle area = {min_x, max_x, min_y, max_y};
    const unsigned orientation = current_machine.ui_orientation;
    // The flips come before the swap because they work on unswapped axes. With width 256, columns
    // 0 to 239 flip to 16 to 255.
    if (orientation & ORIENTATION_FLIP_X)
        area = {width - 1 - max_x, width - 1 - min_x, area.min_y, area.max_y};
    if (orientation & ORIENTATION_FLIP_Y)
        area = {area.min_x, area.max_x, height - 1 - max_y, height - 1 - min_y};
    if (orientation & ORIENTATION_SWAP_XY)
        area = {area.min_y, area.max_y, area.min_x, area.max_x};

    current_machine.ui_x_min = area.min_x;
    current_machine.ui_y_min = area.min_y;
    current_machine.ui_width = area.width();
    current_machine.ui_height = area.height();
}

void ui_text(std::string_view text, int x, int y, bool highlighted) {
    const ui_orientation_scope upright;
    x += current_machine.ui_x_min;
    y += current_machine.ui_y_min;
    // Must precede the loop, which advances `x`.
    note_drawn(rectangle_at(x, y, ui_text_width(text), ui_cell_height()));
    // The unsigned type keeps character codes above 127 from becoming negative glyph numbers.
    for (const uint8_t code : text) {
        gfx_draw(*current_machine.screen_bitmap, *current_machine.ui_font, code, highlighted, false, false, x, y,
                 nullptr, transparency::none, 0);
        x += ui_cell_width();
    }
}

void ui_text_centred(std::string_view text, int y) {
    ui_text(text, ui_centred_x(text), y);
}

void ui_text_display(std::span<const ui_text_item> items) {
    const osd_bitmap& screen = *current_machine.screen_bitmap;
    osd_dirty_mark(0, 0, screen.width - 1, screen.height - 1);
    std::ranges::for_each(items, draw_wrapped);
}

void ui_draw_box(int x, int y, int width, int height) {
    clamp_to_area(x, y, width, height);
    fill(x, y, width, height, white);
    // The black fill is one pixel smaller on each side, which leaves a white frame.
    fill(x + 1, y + 1, width - 2, height - 2, black);
}

void ui_draw_bar(int x, int y, int width, int height, int percent) {
    clamp_to_area(x, y, width, height);
    const int mark_height = height / 8;
    // Marks the left end, middle and right end: at x 0 and width 100, two-pixel marks at 0, 49 and
    // 98.
    for (const int mark : {x, x + width / 2 - 1, x + width - 2}) {
        fill(mark, y, 2, mark_height, white);
        fill(mark, y + height - mark_height, 2, mark_height, white);
    }
    // The bar runs between the upper and lower marks: with height 16 they are 2 high, leaving 12.
    fill(x, y + mark_height, width * std::clamp(percent, 0, 100) / 100, height - 2 * mark_height, white);
}

void ui_clear_screen() {
    osd_bitmap_clear(*current_machine.screen_bitmap);
}
