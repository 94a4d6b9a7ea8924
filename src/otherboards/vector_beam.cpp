/*
 * Turns beam movements in game coordinates into pixels of an 8-bit bitmap. The constructor
 * precomputes which pen stands for each dimmed or mixed colour, so drawing needs only table
 * lookups. `begin` must come before clipping or drawing, as it sets the bitmap and the scale. Each
 * movement is then scaled, turned to suit the orientation and drawn from the previous end point,
 * and `plot` clips, blends and notes every pixel.
 */
#include "otherboards/vector_beam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "otherboards/pens.h"
#include "util/log.h"

namespace {

constexpr int one = 0x10000;
constexpr size_t max_noted_pixels = 850'000;

using pen_colours = std::array<rgb, 256>;

/// Of the pens within a tolerance, which is doubled until there is one, the one whose errors have the least product.
uint8_t nearest_pen(const pen_colours& pens, int r, int g, int b) {
    // Each error is raised by 1 so that one exact gun does not make the whole product 0. Errors of
    // 0, 0 and 20 give 21 and beat 5, 5 and 5, which give 216. The search ends by tolerance 256,
    // as no raised error can be larger; on a tie the lower pen wins.
    for (int tolerance = 32;; tolerance *= 2) {
        int best = -1;
        int least = 0;
        for (int pen = 0; pen < std::ssize(pens); ++pen) {
            const int red = std::abs(pens[pen].r - r) + 1;
            const int green = std::abs(pens[pen].g - g) + 1;
            const int blue = std::abs(pens[pen].b - b) + 1;
            if (red <= tolerance && green <= tolerance && blue <= tolerance &&
                (best < 0 || red * green * blue < least)) {
                least = red * green * blue;
                best = pen;
            }
        }
        if (best >= 0)
            return best;
    }
}

// Translucent beams add up and stop at 255; otherwise the brighter gun wins.
int blend(int a, int b) {
    return options.translucency ? std::min(a + b, 255) : std::max(a, b);
}

/// Pixels per game unit, such that `to_screen` gives 16.16.
int64_t scale_of(int span, int pixels, int shift) {
    // With a shift of 16, a span of 1024 on 512 pixels gives 2^28 / 1024 * 512 = 2^27. Coordinate
    // 512.0 is 2^25, and 2^52 >> 28 is 2^24, which is pixel 256.0. An empty span gives 0 instead
    // of a division by zero.
    return span > 0 ? (int64_t{1} << (44 - shift)) / span * pixels : 0;
}

int64_t to_screen(int coordinate, int64_t scale) {
    // A program gone astray can send the beam anywhere, and every step on the way there costs time.
    constexpr __int128 far_off = int64_t{16384} * one;
    // The product can exceed 64 bits before the shift, hence the wider type.
    return static_cast<int64_t>(std::clamp(__int128{coordinate} * scale >> 28, -far_off, far_off));
}

}  // namespace

vector_beam::vector_beam(const vector_gamma_table& gamma)
    : gamma(gamma), antialias(options.antialias), width(std::clamp(options.beam, one, 16 * one)) {
    vector_pixel_list.reserve(max_noted_pixels);
    // The index is the slope times 2048. The last entry, for slope 1, is about 1.414, which still
    // fits 4.28 in 32 bits.
    for (size_t slope = 0; slope < secants.size(); ++slope)
        secants[slope] = static_cast<int32_t>(std::lround((1 << 28) / std::cos(std::atan(slope / 2048.0))));

    pen_colours pens;
    for (int pen = 0; pen < 256; ++pen)
        pens[pen] = osd_pen_read(pen);

    for (int pen = 0; pen < 256; ++pen) {
        const rgb own = pens[pen];
        // Four neighbouring intensities share one search, which is costly. A gun of 255 at level
        // 128 becomes 255 * 129 / 256 = 128.
        for (int level = 0; level < 256; level += 4) {
            const auto dim = [level](int gun) { return gun * (level + 1) / 256; };
            const uint8_t nearest = nearest_pen(pens, dim(own.r), dim(own.g), dim(own.b));
            for (int intensity = level; intensity < level + 4; ++intensity)
                dimmed[intensity][pen] = nearest;
        }
        // Mixing is symmetric, so half the pairs are searched and each result is stored twice.
        for (int other = 0; other <= pen; ++other) {
            const rgb crossing = pens[other];
            blended[pen][other] = blended[other][pen] =
                nearest_pen(pens, blend(own.r, crossing.r), blend(own.g, crossing.g), blend(own.b, crossing.b));
        }
    }
}

void vector_beam::begin(osd_bitmap& bitmap, int shift) {
    const rectangle& visible = current_machine.machine->visible_area;
    target = &bitmap;
    window = bounds_of(bitmap);
    // Scales are per game axis, so with swapped axes the game's x is measured against the bitmap's
    // height.
    const rectangle screen = axes_are_swapped() ? transposed(window) : window;
    scale = {scale_of(visible.max_x - visible.min_x, screen.width(), shift),
             scale_of(visible.max_y - visible.min_y, screen.height(), shift)};
    vector_pixel_list.clear();
}

vector_beam::position vector_beam::scaled(int x, int y) const {
    position point = {to_screen(x, scale.x), to_screen(y, scale.y)};
    // The swap comes first because the flips below refer to the bitmap's own axes.
    if (axes_are_swapped())
        std::swap(point.x, point.y);
    if (current_machine.orientation & ORIENTATION_FLIP_X)
        point.x = (target->width - 1) * one - point.x;
    if (current_machine.orientation & ORIENTATION_FLIP_Y)
        point.y = (target->height - 1) * one - point.y;
    return point;
}

void vector_beam::vector_set_clip(int x1, int y1, int x2, int y2) {
    // Opened before the check, so a rejected window leaves the whole bitmap open.
    window = bounds_of(*target);
    if (x1 >= x2 || y1 >= y2) {
        log_error("Error in clipping parameters.\n");
        return;
    }
    const position a = scaled(x1, y1);
    const position b = scaled(x2, y2);
    const auto pixel = [](int64_t value) { return static_cast<int>(value >> 16); };
    // A flip can exchange the corners, so they are sorted again.
    window = intersection(window, {pixel(std::min(a.x, b.x)), pixel(std::max(a.x, b.x)) - 1,  //
                                   pixel(std::min(a.y, b.y)), pixel(std::max(a.y, b.y)) - 1});
}

void vector_beam::plot(int64_t x, int64_t y, uint8_t pen) {
    // This test must precede the narrowing to 16 bits, or a position far off the screen would wrap
    // back onto it.
    if (x < window.min_x || x > window.max_x || y < window.min_y || y > window.max_y)
        return;
    const vector_pixel at = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    uint8_t& pixel = target->line[at.y][at.x];
    pixel = blended[pixel][pen];
    // The limit equals the reserved capacity, so the list never reallocates while drawing. Pixels
    // past it are drawn without being noted.
    if (vector_pixel_list.size() < max_noted_pixels)
        vector_pixel_list.push_back(at);
    if (marking)
        osd_dirty_mark(at.x, at.y, at.x, at.y);
}

/// Each column gets a band as thick as the beam, whose two end pixels are dimmed by how little of them it covers.
template <bool Steep>
void vector_beam::draw_smooth(position from, position to, uint8_t pen) {
    const auto put = [this](int64_t x, int64_t y, uint8_t shade) { Steep ? plot(y, x, shade) : plot(x, y, shade); };
    const int step = to.x < from.x ? -1 : 1;
    // Shifting the run by 12 and the rise by 4 leaves a 16.16 slope: 8.0 across is 128, 4.0 down
    // is 262144, and 262144 * 16 / 128 = 32768, or 0.5. A run below 1/16 pixel would divide by
    // zero, so it gets slope 1.
    const int64_t run = std::abs(to.x - from.x) >> 12;
    const int64_t slope = run == 0 ? one : std::clamp<int64_t>((to.y - from.y) * 16 / run, -one, one);
    const int64_t thickness = int64_t{width} * secants[std::abs(slope) >> 5] >> 28;

    int64_t top = width == one ? from.y : from.y - thickness / 2;
    for (int64_t x = from.x >> 16;; x += step, top += slope) {
        // `rest` is what the band still covers below its first pixel. With a top fraction of 0.25
        // and thickness 2.0 it is 1.25: the first pixel gets coverage 0xBF, one pixel is full and
        // the last gets 0x40.
        const int64_t rest = (top & 0xFFFF) + thickness - one;
        int64_t y = top >> 16;
        put(x, y++, dimmed[gamma[~top >> 8 & 0xFF]][pen]);
        for (int64_t full = rest >> 16; full > 0; --full)
            put(x, y++, pen);
        put(x, y, dimmed[gamma[rest >> 8 & 0xFF]][pen]);
        if (x == to.x >> 16)
            return;
    }
}

/// Bresenham's line, between positions in whole pixels.
template <bool Steep>
void vector_beam::draw_plain(position from, position to, uint8_t pen) {
    const position length = {std::abs(to.x - from.x), std::abs(to.y - from.y)};
    const position step = {to.x < from.x ? -1 : 1, to.y < from.y ? -1 : 1};
    // The error stays valid only while `length.y` is at most `length.x`, which the caller ensures
    // by choosing the major axis. A line of no length plots one pixel.
    for (int64_t error = length.x / 2;; from.x += step.x) {
        Steep ? plot(from.y, from.x, pen) : plot(from.x, from.y, pen);
        if (from.x == to.x)
            return;
        error -= length.y;
        if (error < 0) {
            from.y += step.y;
            error += length.x;
        }
    }
}

void vector_beam::vector_draw_to(int x, int y, uint8_t pen, uint8_t intensity, bool mark_dirty) {
    // The beam is kept in whole pixels for plain lines and in 16.16 for smooth ones. Smooth beams
    // one pixel wide have their ends rounded, so level lines do not smear over two rows.
    position to = scaled(x, y);
    if (!antialias)
        to = {to.x >> 16, to.y >> 16};
    else if (width == one)
        to = {(to.x + one / 2) & -one, (to.y + one / 2) & -one};

    // The beam moves even when nothing is lit, since the next line starts here.
    const position from = std::exchange(beam, to);
    if (intensity == 0)
        return;
    marking = mark_dirty;
    const uint8_t lit = dimmed[intensity][pen];
    if (std::abs(to.y - from.y) <= std::abs(to.x - from.x))
        antialias ? draw_smooth<false>(from, to, lit) : draw_plain<false>(from, to, lit);
    else if (antialias)
        draw_smooth<true>({from.y, from.x}, {to.y, to.x}, lit);
    else
        draw_plain<true>({from.y, from.x}, {to.y, to.x}, lit);
}
