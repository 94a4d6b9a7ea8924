/*
 * Gives the game's colours their pens and applies gamma and brightness. On an 8-bit display the
 * palette is kept here uncorrected; changes only mark pens dirty, and the next upload corrects and
 * sends them. On a 16-bit display the correction goes into the pen values as they are allocated,
 * and cannot be changed afterwards. A reset must come before the allocation, since it empties the
 * palette and marks every pen for sending.
 */
#include "dos/video/pens.h"

#include <allegro.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <numeric>

#include "dos/video/display.h"
#include "host/video_card.h"
#include "ui/text.h"
#include "util/log.h"

namespace {

constexpr size_t pen_count = 256;

struct pen_state {
    std::array<rgb, pen_count> current_palette{};
    std::bitset<pen_count> pen_dirty;
    float gamma = 1;
    int brightness = 100;
    std::array<uint8_t, 256> corrected{};  // each level of a gun after gamma and brightness
} pens;

bool has_palette() {
    return display.mode.depth == 8;
}

// With gamma 2 and brightness 100, level 64 of 255 gives a share of 0.501 and so 127. The tiny
// addition keeps a result such as 254.9999999999 from being cut to 254, and the clamp catches a
// brightness above 100.
uint8_t correct(int level, int full) {
    const double share = std::pow(static_cast<double>(level) / full, 1.0 / pens.gamma);
    return static_cast<uint8_t>(std::clamp(share * pens.brightness * 255 / 100 + 1e-9, 0.0, 255.0));
}

void build_correction() {
    for (int level = 0; level < 256; ++level)
        pens.corrected[level] = correct(level, 255);
}

/// The text's pen is left as it is, so that the slider that turns the picture black can still be seen.
void correction_changed() {
    build_correction();
    const size_t text_pen = ui_font_colortable[1] % pen_count;
    // Read before all the bits are set, so that a change to the text's pen that is still waiting
    // is not lost.
    const bool text_dirty = pens.pen_dirty[text_pen];
    pens.pen_dirty.set().set(text_pen, text_dirty);
}

// Two pairs, plain and inverted. correction_changed() relies on the ink being entry 1.
void set_ui_pens(int background, int ink) {
    const auto paper = static_cast<uint16_t>(background), text = static_cast<uint16_t>(ink);
    ui_font_colortable = {paper, text, text, paper};
}

void allocate_direct_colours(std::span<uint16_t> allocated) {
    std::array<uint8_t, 32> levels{};
    for (int level = 0; level < 32; ++level)
        levels[level] = correct(level, 31);
    // The index is itself the colour, five bits a gun: 0x7C1F is red 31, green 0, blue 31. More
    // than 32768 entries would run past `levels`.
    for (size_t colour = 0; colour < allocated.size(); ++colour)
        allocated[colour] = makecol(levels[colour >> 10], levels[colour >> 5 & 31], levels[colour & 31]);
    // Uncorrected, so the interface keeps full contrast at any gamma.
    set_ui_pens(makecol(0, 0, 0), makecol(255, 255, 255));
}

/// No pen is left for the interface, which borrows the darkest and the brightest. Pen 0, the border, is the darkest.
void allocate_whole_palette(std::span<const rgb> palette, std::span<uint16_t> allocated) {
    const auto light = [](rgb colour) { return colour.r * colour.r + colour.g * colour.g + colour.b * colour.b; };
    const auto darkest = std::ranges::min_element(palette, {}, light) - palette.begin();
    const auto brightest = std::ranges::max_element(palette, {}, light) - palette.begin();
    std::iota(allocated.begin(), allocated.end(), 0);
    // If colour 5 is the darkest, it gets pen 0 and colour 0 gets pen 5. The interface's pens are
    // read after the swap, so they are right even if colour 0 is the brightest.
    std::swap(allocated[0], allocated[darkest]);
    set_ui_pens(allocated[darkest], allocated[brightest]);
}

/// From the top down, which keeps pens 0 and 1 for the interface.
void allocate_part_of_palette(std::span<uint16_t> allocated) {
    // Colour 0 gets pen 255, colour 1 pen 254. With the most that come here, 254 colours, the last
    // gets pen 2.
    for (size_t colour = 0; colour < allocated.size(); ++colour)
        allocated[colour] = pen_count - 1 - colour;
    pens.current_palette[1] = {255, 255, 255};
    set_ui_pens(0, 1);
}

}  // namespace

void pens_reset() {
    pens = {};
    pens.gamma = video_options.gamma;
    pens.pen_dirty.set();
    build_correction();
}

void pens_upload() {
    if (!has_palette() || pens.pen_dirty.none())
        return;
    // The VGA palette takes six bits a gun, so 255 becomes 63.
    const auto gun = [](uint8_t level) { return static_cast<uint8_t>(pens.corrected[level] >> 2); };
    for (size_t pen = 0; pen < pen_count; ++pen)
        if (const rgb colour = pens.current_palette[pen]; pens.pen_dirty[pen])
            card_set_colour(static_cast<int>(pen), {gun(colour.r), gun(colour.g), gun(colour.b)});
    pens.pen_dirty.reset();
}

void osd_palette_alloc(std::span<const rgb> palette, std::span<uint16_t> allocated) {
    if (allocated.size() == direct_colour_count) {
        allocate_direct_colours(allocated);
        return;
    }
    pens.current_palette = {};
    if (allocated.size() >= pen_count - 1)
        allocate_whole_palette(palette, allocated);
    else
        allocate_part_of_palette(allocated);
    // No pen is marked dirty here: pens_reset() has marked them all, and they stay so until the
    // first upload.
    for (size_t colour = 0; colour < allocated.size(); ++colour)
        pens.current_palette[allocated[colour] % pen_count] = palette[colour];
}

void osd_modify_pen(int pen, rgb colour) {
    if (!has_palette())
        log_error("error: osd_modify_pen() doesn't work with %d bit video modes.\n", display.mode.depth);
    else if (std::exchange(pens.current_palette[pen % pen_count], colour) != colour)
        pens.pen_dirty[pen % pen_count] = true;
}

// An 8-bit display answers the colour as the game set it; a 16-bit one takes it from the pen, with
// correction and rounding included.
rgb osd_pen_read(int pen) {
    if (has_palette())
        return pens.current_palette[pen % pen_count];
    return {static_cast<uint8_t>(getr(pen)), static_cast<uint8_t>(getg(pen)), static_cast<uint8_t>(getb(pen))};
}

void osd_gamma_set(float gamma) {
    if (has_palette()) {
        pens.gamma = gamma;
        correction_changed();
    }
}

float osd_gamma_get() {
    return pens.gamma;
}

void osd_brightness_set(int percent) {
    // On a 16-bit display the request is dropped, and osd_brightness_get() goes on answering 100.
    if (has_palette()) {
        pens.brightness = percent;
        correction_changed();
    }
}

int osd_brightness_get() {
    return pens.brightness;
}
