/*
 * Draws characters, bitmaps and scaled sprites into 8-bit or 16-bit bitmaps. The gfx and
 * bitmap_copy calls describe the source as a picture and the target area as a placement, turned
 * for the display and clipped. `draw` then selects loops by the depths of target and source, with
 * the transparency mode as a test on one pixel. bitmap_fill and sprite_draw_zoom write straight to
 * the target, the latter from the shared sprite_zoom_info. Only gfx_draw and bitmap_fill report
 * the changed area through osd_dirty_mark.
 */
#include "core/drawing.h"

#include <utility>

#include "core/geometry.h"

namespace {

/// Rows of pixels that are already turned for the display, and how they become pens.
struct picture {
    // Held by reference, so a picture must not outlive its bitmap.
    const osd_bitmap& bitmap;
    int first_row;
    int width;
    int height;
    const uint16_t* pens;  // null when the pixels are pens already

    template <typename Pixel>
    const Pixel* row(int y) const {
        return bitmap.row<Pixel>(first_row + y);
    }
};

/// Where a picture goes, in the coordinates of the bitmap.
struct placement {
    // `whole` may reach beyond the bitmap, `visible` never does. Scaling and flipping are measured
    // on `whole`, so clipping does not shift the picture.
    rectangle whole;
    rectangle visible;
    bool flip_x;
    bool flip_y;

    // How far a column or row of the bitmap is from the edge at which the picture begins.
    int steps_across(int x) const { return flip_x ? whole.max_x - x : x - whole.min_x; }
    int steps_down(int y) const { return flip_y ? whole.max_y - y : y - whole.min_y; }
};

rectangle in_bitmap(const osd_bitmap& bitmap, const rectangle& area) {
    return oriented(area, current_machine.orientation, bitmap.width, bitmap.height);
}

// The clip comes in the game's coordinates and is turned before it is cut to the bitmap, so
// nothing outside the bitmap can be selected. The result may be empty.
rectangle clipped(const osd_bitmap& bitmap, const rectangle* clip) {
    const rectangle all = rectangle_at(0, 0, bitmap.width, bitmap.height);
    return clip ? intersection(all, in_bitmap(bitmap, *clip)) : all;
}

bool axes_swapped() {
    return current_machine.orientation & ORIENTATION_SWAP_XY;
}

/// `width` and `height` are as drawn in the bitmap; the rest is as the game sees it.
placement place(const osd_bitmap& target, int x, int y, int width, int height, bool flip_x, bool flip_y,
                const rectangle* clip) {
    // The size comes as drawn, but rectangle_at takes the game's axes, so it is swapped here and
    // in_bitmap swaps it back. The flips go the other way: asked for along the game's axes, used
    // along the bitmap's.
    if (axes_swapped()) {
        std::swap(width, height);
        std::swap(flip_x, flip_y);
    }
    const rectangle whole = in_bitmap(target, rectangle_at(x, y, width, height));
    return {whole, intersection(whole, clipped(target, clip)), flip_x, flip_y};
}

/// Steps through the source in 16.16 fixed point. `plot(destination, source pixel)` decides what a pixel becomes.
template <typename Target, typename Source>
void draw_scaled(osd_bitmap& target, const picture& from, const placement& at, auto plot) {
    // An 8-pixel source drawn 16 wide gives a step of 0x8000, so each pixel is used twice. The
    // divisor is not 0, because `draw` lets nothing through whose visible part is empty.
    const int64_t step_x = (int64_t{from.width} << 16) / at.whole.width();
    const int64_t step_y = (int64_t{from.height} << 16) / at.whole.height();
    // Columns cut off at the left are stepped over. When flipped, the leftmost column lies
    // farthest into the source, so `u` starts high and falls.
    const int64_t first_u = step_x * at.steps_across(at.visible.min_x);

    for (int y = at.visible.min_y; y <= at.visible.max_y; ++y) {
        const Source* source = from.row<Source>(static_cast<int>(step_y * at.steps_down(y) >> 16));
        Target* row = target.row<Target>(y);
        int64_t u = first_u;
        for (int x = at.visible.min_x; x <= at.visible.max_x; ++x, u += at.flip_x ? -step_x : step_x)
            plot(row[x], source[u >> 16]);
    }
}

/// Text and fixed layers draw a thousand tiles a frame just as they are, so that case has a loop of its own.
template <typename Target, typename Source>
void draw_pixels(osd_bitmap& target, const picture& from, const placement& at, auto plot) {
    // flip_y needs no scaling, because steps_down picks the source row for each line in the plain
    // loop as well.
    if (at.flip_x || at.whole.width() != from.width || at.whole.height() != from.height) {
        draw_scaled<Target, Source>(target, from, at, plot);
        return;
    }
    const rectangle area = at.visible;
    const int first_column = at.steps_across(area.min_x);
    for (int y = area.min_y; y <= area.max_y; ++y) {
        const Source* source = from.row<Source>(at.steps_down(y)) + first_column;
        for (Target& out : std::span(target.row<Target>(y) + area.min_x, area.width()))
            plot(out, *source++);
    }
}

template <typename Target, typename Source>
void draw_in_mode(osd_bitmap& target, const picture& from, const placement& at, transparency mode, uint32_t value) {
    const auto draw_where = [&](auto shows) {
        // Which pixels of a character show is no pattern that the processor could guess, so each pixel is written
        // either way, with what it had where the character does not show.
        const auto plot = [shows](Target& out, Source pixel, uint16_t pen) {
            const Target old = out;
            out = shows(pixel, pen, old) ? static_cast<Target>(pen) : old;
        };
        if (const uint16_t* pens = from.pens)
            draw_pixels<Target, Source>(target, from, at,
                                        [&](Target& out, Source pixel) { plot(out, pixel, pens[pixel]); });
        else
            draw_pixels<Target, Source>(target, from, at, [&](Target& out, Source pixel) { plot(out, pixel, pixel); });
    };
    switch (mode) {
        case transparency::none: draw_where([](Source, uint16_t, Target) { return true; }); break;
        case transparency::pixel: draw_where([value](Source pixel, uint16_t, Target) { return pixel != value; }); break;
        // Compares the pen after the lookup, so all pixel values that map to this pen vanish
        // together.
        case transparency::colour: draw_where([value](Source, uint16_t pen, Target) { return pen != value; }); break;
        // The target decides here: pixels land just where it still holds `value`.
        case transparency::through: draw_where([value](Source, uint16_t, Target old) { return old == value; }); break;
        case transparency::pixels:
            // `value` is a mask here, with a bit for each pixel value: 5 hides 0 and 2. The `% 32`
            // keeps the shift in range, so 33 shares bit 1. Without pens nothing is drawn.
            if (from.pens)
                draw_where([value](Source pixel, uint16_t, Target) { return !(value >> pixel % 32 & 1); });
            break;
    }
}

template <typename Target>
void draw_at_depth(osd_bitmap& target, const picture& from, const placement& at, transparency mode, uint32_t value) {
    if (from.bitmap.depth == 8)
        draw_in_mode<Target, uint8_t>(target, from, at, mode, value);
    else
        draw_in_mode<Target, uint16_t>(target, from, at, mode, value);
}

constexpr auto gfx_draw_8bit = draw_at_depth<uint8_t>;
constexpr auto gfx_draw_16bit = draw_at_depth<uint16_t>;

void draw(osd_bitmap& target, const picture& from, const placement& at, transparency mode, uint32_t value) {
    if (!is_empty(at.visible))
        (target.depth == 8 ? gfx_draw_8bit : gfx_draw_16bit)(target, from, at, mode, value);
}

/// A transparent colour is compared as its pen.
uint32_t resolved(transparency mode, uint32_t value) {
    return mode == transparency::colour && value < current_machine.pens.size() ? current_machine.pens[value] : value;
}

picture element_of(const gfx_element& set, uint32_t code, uint32_t colour) {
    // `colour`, like `code` below, wraps around instead of running off the set: with 4 colour
    // codes of 16 pens, colour 5 becomes 1 and its pens start at 16.
    const size_t first_pen = size_t{colour % std::max(set.colour_codes, 1)} * set.colour_granularity;
    // If the table ends before this group of pens does, `pens` stays null and the pixels
    // themselves serve as pens.
    const bool has_pens = first_pen + set.colour_granularity <= set.colortable.size();
    return {*set.pixels, static_cast<int>(code % set.count) * set.height, set.width, set.height,
            has_pens ? &set.colortable[first_pen] : nullptr};
}

picture whole_of(const osd_bitmap& bitmap) {
    return {bitmap, 0, bitmap.width, bitmap.height, nullptr};
}

/// The pixel values that will not show, one bit each.
uint32_t hidden_values(const gfx_element& set, const picture& element, transparency mode, uint32_t value) {
    uint32_t hidden = 0;
    // `value` must be resolved already, since it is compared with pens: with pens 7, 9, 7, 4 and
    // value 7, bits 0 and 2 are set, giving 5.
    for (int pixel = 0; mode == transparency::colour && element.pens && pixel < set.colour_granularity; ++pixel)
        hidden |= uint32_t{element.pens[pixel] == value} << pixel;
    if (mode == transparency::pixel && value < 32)
        hidden = 1U << value;
    return mode == transparency::pixels ? value : hidden;
}

void mark_changed(const rectangle& area) {
    if (!is_empty(area))
        osd_dirty_mark(area.min_x, area.min_y, area.max_x, area.max_y);
}

void draw_zoomed(osd_bitmap& target, const picture& from, bool flip_x, bool flip_y, int x, int y, const rectangle* clip,
                 transparency mode, uint32_t value, int scale_x, int scale_y) {
    if (mode != transparency::pixel && mode != transparency::colour)
        return;
    if (axes_swapped())
        std::swap(scale_x, scale_y);
    // Scales are 16.16 with 0x10000 as full size. Adding 0x7FFF rounds to the nearest pixel,
    // halves down: 8 pixels at 0x9000 are 4.5 and become 4, at 0x18000 they become 12.
    const auto scaled = [](int size, int scale) { return static_cast<int>((int64_t{scale} * size + 0x7FFF) >> 16); };
    const placement at =
        place(target, x, y, scaled(from.width, scale_x), scaled(from.height, scale_y), flip_x, flip_y, clip);
    draw(target, from, at, mode, resolved(mode, value));
}

}  // namespace

void gfx_draw(osd_bitmap& target, const gfx_element& set, uint32_t code, uint32_t colour, bool flip_x, bool flip_y,
              int x, int y, const rectangle* clip, transparency mode, uint32_t value) {
    const picture element = element_of(set, code, colour);
    value = resolved(mode, value);
    // pen_usage tells which pixel values an element contains, one bit each. `through` is left out
    // because what it shows depends on the target, not on the element.
    if (!set.pen_usage.empty() && mode != transparency::through) {
        const uint32_t used = set.pen_usage[code % set.count];
        const uint32_t hidden = used & hidden_values(set, element, mode, value);
        // All that the element contains is transparent, so neither drawing nor marking is needed.
        if (hidden == used)
            return;
        // Nothing transparent occurs, so the test at each pixel can go. With null pens the mode
        // stays, since `pixels` then has to draw nothing.
        if (hidden == 0 && element.pens)
            mode = transparency::none;
    }

    const placement at = place(target, x, y, set.width, set.height, flip_x, flip_y, clip);
    mark_changed(at.visible);
    draw(target, element, at, mode, value);
}

void gfx_draw_zoom(osd_bitmap& target, const gfx_element& set, uint32_t code, uint32_t colour, bool flip_x, bool flip_y,
                   int x, int y, const rectangle* clip, transparency mode, uint32_t value, int scale_x, int scale_y) {
    if (const picture element = element_of(set, code, colour); element.pens)
        draw_zoomed(target, element, flip_x, flip_y, x, y, clip, mode, value, scale_x, scale_y);
}

void bitmap_copy(osd_bitmap& target, const osd_bitmap& source, bool flip_x, bool flip_y, int x, int y,
                 const rectangle* clip, transparency mode, uint32_t value) {
    const placement at = place(target, x, y, source.width, source.height, flip_x, flip_y, clip);
    draw(target, whole_of(source), at, mode, resolved(mode, value));
}

void bitmap_copy_zoom(osd_bitmap& target, const osd_bitmap& source, bool flip_x, bool flip_y, int x, int y,
                      const rectangle* clip, transparency mode, uint32_t value, int scale_x, int scale_y) {
    draw_zoomed(target, whole_of(source), flip_x, flip_y, x, y, clip, mode, value, scale_x, scale_y);
}

void bitmap_copy_scroll(osd_bitmap& target, const osd_bitmap& source, std::span<const int> row_scroll,
                        std::span<const int> column_scroll, const rectangle* clip, transparency mode, uint32_t value) {
    // The default clip is in the game's axes while the target's sides are as drawn; a square of
    // the longer side covers both, and bitmap_copy cuts off the excess.
    const int side = std::max(target.width, target.height);
    for_each_scrolled_copy(axes_swapped() ? source.height : source.width, axes_swapped() ? source.width : source.height,
                           row_scroll, column_scroll, clip ? *clip : rectangle_at(0, 0, side, side),
                           [&](int x, int y, const rectangle& band) {
                               bitmap_copy(target, source, false, false, x, y, &band, mode, value);
                           });
}

void bitmap_fill(osd_bitmap& target, uint16_t pen, const rectangle* clip) {
    const rectangle area = clipped(target, clip);
    mark_changed(area);
    // An area can be empty in width alone and still have rows, so the range of `y` is not enough
    // to stop the loop.
    for (int y = area.min_y; y <= area.max_y && !is_empty(area); ++y) {
        if (target.depth == 8)
            std::fill_n(target.row<uint8_t>(y) + area.min_x, area.width(), static_cast<uint8_t>(pen));
        else
            std::fill_n(target.row<uint16_t>(y) + area.min_x, area.width(), pen);
    }
}

void sprite_draw_zoom(osd_bitmap& target) {
    const zoomed_sprite& sprite = sprite_zoom_info;
    if (sprite.width <= 0 || sprite.height <= 0)
        return;
    const int64_t step_x = (int64_t{sprite.source_width} << 16) / sprite.width;
    const int64_t step_y = (int64_t{sprite.source_height} << 16) / sprite.height;

    for (int y = 0; y < sprite.height; ++y) {
        const int64_t row = sprite.flip_y ? sprite.source_height - 1 - (y * step_y >> 16) : y * step_y >> 16;
        for (int x = 0; x < sprite.width; ++x) {
            const int64_t column = sprite.flip_x ? sprite.stride - 1 - (x * step_x >> 16) : x * step_x >> 16;
            const size_t index = row * sprite.stride + column;
            // A negative index turns into a huge size_t and fails this test, so whatever lies
            // outside the sprite's data counts as 0, which is transparent.
            const uint8_t pixel = index < sprite.pixels.size() ? sprite.pixels[index] : 0;
            // These pixels are not turned beforehand, so each is turned and clipped by itself, as
            // a rectangle of one pixel.
            const rectangle dot = rectangle_at(sprite.x + x, sprite.y + y, 1, 1);
            if (const rectangle at = clipped(target, &dot);
                pixel != 0 && pixel < sprite.colortable.size() && !is_empty(at))
                target.line[at.min_y][at.min_x] = sprite.colortable[pixel];
        }
    }
}
