// Artwork in the picture of a raster board.
#include <utility>

#include "otherboards/artwork.h"
#include "otherboards/pens.h"

namespace {

/// Where something that is already turned for the display lies, and how much of it shows.
struct placement {
    rectangle whole;
    rectangle shown;
};

placement place(const osd_bitmap& target, int x, int y, int width, int height, const rectangle* clip) {
    const auto turned = [&](const rectangle& area) {
        return oriented(area, current_machine.orientation, target.width, target.height);
    };
    // The sizes passed in are those of graphics already turned, while `rectangle_at` builds an
    // area in the game's coordinates, so they are swapped back before the area is turned.
    if (axes_are_swapped())
        std::swap(width, height);
    const rectangle whole = turned(rectangle_at(x, y, width, height));
    const rectangle inside = intersection(whole, bounds_of(target));
    const rectangle shown = clip ? intersection(inside, turned(*clip)) : inside;
    // Marks the area dirty on behalf of the callers, which then draw nothing outside `shown`.
    if (!is_empty(shown))
        osd_dirty_mark(shown.min_x, shown.min_y, shown.max_x, shown.max_y);
    return {whole, shown};
}

}  // namespace

void backdrop_copy_behind(osd_bitmap& target, const osd_bitmap& backdrop, int x, int y, const rectangle* clip) {
    const placement area = place(target, x, y, backdrop.width, backdrop.height, clip);
    for_each_position(area.shown, [&](int column, int row) {
        if (uint8_t& pixel = target.line[row][column]; artwork_black_table[pixel])
            pixel = backdrop.line[row - area.whole.min_y][column - area.whole.min_x];
    });
}

void element_draw_over_backdrop(osd_bitmap& target, const gfx_element& set, uint32_t code, uint32_t colour, bool flip_x,
                                bool flip_y, int x, int y, const rectangle* clip, const osd_bitmap& backdrop) {
    // Avoids a remainder by zero below.
    if (set.count == 0)
        return;
    // The flips are given in the game's directions, but the pixels are read in those of the
    // display.
    if (axes_are_swapped())
        std::swap(flip_x, flip_y);
    // Tiles lie one below another, and codes wrap: with 64 tiles of height 8, code 66 is tile 2
    // and starts at row 16.
    const size_t first_row = code % set.count * set.height;
    const size_t first_entry = colour % std::max(set.colour_codes, 1) * set.colour_granularity;

    const placement area = place(target, x, y, set.width, set.height, clip);
    // The backdrop is read at the target's own coordinates, so the area must lie inside both
    // bitmaps.
    for_each_position(intersection(area.shown, bounds_of(backdrop)), [&](int column, int row) {
        const int across = flip_x ? area.whole.max_x - column : column - area.whole.min_x;
        const int down = flip_y ? area.whole.max_y - row : row - area.whole.min_y;
        const uint8_t value = set.pixels->line[first_row + down][across];
        // A value beyond the colour table is itself used as the pen.
        const uint8_t pen = first_entry + value < set.colortable.size() ? set.colortable[first_entry + value] : value;
        target.line[row][column] = artwork_black_table[pen] ? backdrop.line[row][column] : pen;
    });
}

void overlay_paint_picture(osd_bitmap& target, const artwork_record& overlay) {
    // Only the pen of colour 0 counts as unlit; a pixel of any other pen is replaced, even if that
    // pen is black.
    const uint8_t background = pen_of_colour(0);
    for_each_position(intersection(bounds_of(target), bounds_of(*overlay.picture)), [&](int x, int y) {
        if (target.line[y][x] != background)
            target.line[y][x] = overlay.picture->line[y][x];
    });
}
