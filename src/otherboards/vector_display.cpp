/*
 * Keeps two lists of beam movements, the one being filled and the last one drawn, and redraws only
 * what it must. Clearing after an update turns the current list into the old one. An update
 * compares the two by position, erases the pixels the beam noted last time, then draws the new
 * list and records which pixels each entry produced. The artwork variants differ in what they put
 * behind the vectors, and an overlay also tints them through a separate bitmap.
 */
#include "otherboards/vector_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "otherboards/artwork.h"
#include "otherboards/pens.h"
#include "otherboards/vector_beam.h"
#include "util/log.h"

namespace {

constexpr size_t max_list_entries = 4999;

float vector_gamma = 1;
vector_gamma_table gamma_table;

/// A movement of the beam, or a clip window.
struct vector_point {
    bool is_clip = false;
    int x = 0;
    int y = 0;
    int far_x = 0;  ///< of a window
    int far_y = 0;
    int colour = 0;
    int intensity = 0;

    bool operator==(const vector_point&) const = default;
};

struct list_entry {
    vector_point point;
    bool changed = true;
    size_t first_pixel = 0;  ///< what it drew, among the beam's pixels
    size_t end_pixel = 0;
};

struct vector_display {
    std::unique_ptr<vector_beam> beam;  ///< null before the start
    int flicker = 0;
    std::vector<list_entry> list;
    std::vector<list_entry> old_list;
    bool cleared_since_update = false;
} monitor;

// Kept outside `monitor`, so a shift set before `vector_vh_start` survives the reset there.
int fraction_bits = 16;

// Entries past the limit are dropped and logged; those already in the list stay.
void add_entry(const vector_point& point) {
    if (monitor.list.size() < max_list_entries)
        monitor.list.push_back({point});
    else
        log_error("*** Warning! Vector list overflow!\n");
}

void mark_pixels(const list_entry& entry) {
    const std::span<const vector_pixel> pixels = monitor.beam->pixels();
    // The range was recorded against the beam's pixel list, so it is cut to what that list holds
    // now.
    for (size_t index = entry.first_pixel; index < std::min(entry.end_pixel, pixels.size()); ++index)
        osd_dirty_mark(pixels[index].x, pixels[index].y, pixels[index].x, pixels[index].y);
}

/// A vector is unchanged when it ends where it did, starts where it did and is clipped as it was. The pixels of all
/// the other old vectors are about to go, so they are marked.
void vector_compare_lists() {
    vector_point old_clip;
    vector_point new_clip;
    // The first vector starts wherever the previous frame left the beam, so it always counts as
    // changed.
    bool same_start = false;
    for (size_t index = 0; index < monitor.old_list.size(); ++index) {
        const list_entry& before = monitor.old_list[index];
        if (index >= monitor.list.size()) {
            mark_pixels(before);
            continue;
        }
        list_entry& now = monitor.list[index];
        if (before.point.is_clip)
            old_clip = before.point;
        if (now.point.is_clip)
            new_clip = now.point;

        // For old A B C D E and new A X C D E, the vectors A, X and C are changed: C ends in the
        // same place but starts elsewhere. D and E are unchanged. Entries are paired by index, so
        // one inserted near the front usually makes all later ones differ.
        const bool same = before.point == now.point && old_clip == new_clip;
        if (same && same_start)
            now.changed = false;
        else
            mark_pixels(before);
        // An equal clip window does not move the beam, so it leaves the answer for the next start
        // alone.
        if (!same || !now.point.is_clip)
            same_start = same;
    }
}

/// Gives every pixel of the last frame's vectors the pen that `behind(x, y)` answers.
void repaint_vectors(osd_bitmap& bitmap, auto behind) {
    for (const vector_pixel at : monitor.beam->pixels()) {
        // The pixels may have been noted on a bitmap of another size.
        if (at.x < bitmap.width && at.y < bitmap.height)
            bitmap.line[at.y][at.x] = behind(at.x, at.y);
    }
}

void repaint_all(osd_bitmap& bitmap, auto behind) {
    for_each_position(bounds_of(bitmap), [&](int x, int y) { bitmap.line[y][x] = behind(x, y); });
    osd_dirty_mark(0, 0, bitmap.width - 1, bitmap.height - 1);
}

void redraw(osd_bitmap& bitmap, auto behind) {
    monitor.cleared_since_update = false;
    // Comparing and erasing both read the last frame's pixels, which `begin` forgets, so they must
    // come before it.
    vector_compare_lists();
    repaint_vectors(bitmap, behind);

    vector_beam& beam = *monitor.beam;
    beam.begin(bitmap, fraction_bits);
    for (list_entry& entry : monitor.list) {
        const vector_point& to = entry.point;
        // Unchanged vectors are drawn too, because they were just erased; they are merely not
        // marked dirty.
        entry.first_pixel = beam.pixels().size();
        if (to.is_clip)
            beam.vector_set_clip(to.x, to.y, to.far_x, to.far_y);
        else
            beam.vector_draw_to(to.x, to.y, pen_of_colour(to.colour), gamma_table[to.intensity], entry.changed);
        entry.end_pixel = beam.pixels().size();
    }
}

/// The beams are drawn aside; their brightness then picks a shade of the sheet wherever it lets light through.
void redraw_through(osd_bitmap& bitmap, const artwork_record& overlay, bool full_refresh, auto behind) {
    if (full_refresh)
        repaint_all(bitmap, behind);
    else
        repaint_vectors(bitmap, behind);
    // This replaces the noted pixels. The repaint above therefore removes the old vectors, while
    // the one below visits the new ones.
    vector_vh_update(*overlay.vector_bitmap, full_refresh);
    repaint_vectors(bitmap, [&](int x, int y) -> uint8_t {
        const uint8_t sheet = overlay.source->line[y][x];
        const uint8_t brightness = overlay.brightness[overlay.vector_bitmap->line[y][x]];
        // Sheet values without shades are opaque there, and keep what was painted behind.
        return sheet < overlay.shades.size() ? overlay.shades[sheet][brightness] : bitmap.line[y][x];
    });
}

bool can_show(const osd_bitmap& bitmap, const artwork_record& artwork) {
    // The pictures are read at the bitmap's own positions, so the bounds must match exactly.
    return monitor.beam && bounds_of(*artwork.picture) == bounds_of(bitmap);
}

bool can_tint(const osd_bitmap& bitmap, const artwork_record& overlay) {
    return can_show(bitmap, overlay) && overlay.vector_bitmap && overlay.shades.size() == overlay.alpha.size();
}

auto picture_of(const artwork_record& artwork) {
    return [&artwork](int x, int y) { return artwork.picture->line[y][x]; };
}

}  // namespace

bool vector_vh_start() {
    vector_vh_stop();
    // The beam's tables are indexed by 8-bit pens.
    if (!current_machine.screen_bitmap || current_machine.screen_bitmap->depth != 8) {
        log_error("Error: the vector display needs 8-bit pens\n");
        return false;
    }
    // Fills the table even if no gamma was ever set; until then it holds only zeros, which would
    // make every vector dark.
    vector_set_gamma(vector_gamma);
    monitor.beam = std::make_unique<vector_beam>(gamma_table);
    monitor.flicker = std::clamp(options.flicker, 0, 255);
    // Both lists get their full capacity now, and swapping them keeps it, so filling them
    // allocates nothing.
    monitor.list.reserve(max_list_entries);
    monitor.old_list.reserve(max_list_entries);
    return true;
}

void vector_vh_stop() {
    monitor = {};
}

void vector_set_gamma(float gamma) {
    vector_gamma = gamma;
    // Gamma 2 lifts intensity 64 to 127, while 0 and 255 stay. The beam refers to this same table,
    // so a change also affects its edge shading without a restart.
    for (size_t i = 0; i < gamma_table.size(); ++i)
        gamma_table[i] = static_cast<uint8_t>(std::fmin(255 * std::pow(i / 255.0, 1.0 / gamma), 255));
}

float vector_get_gamma() {
    return vector_gamma;
}

void vector_set_shift(int shift) {
    // The limit keeps the beam's `44 - shift` positive.
    fraction_bits = std::clamp(shift, 0, 31);
}

// A second clear without an update in between empties only the unfinished list, so the old one
// still matches the pixels on the bitmap.
void vector_clear_list() {
    // A list that has never been drawn is of no use for the comparison.
    if (!std::exchange(monitor.cleared_since_update, true))
        monitor.list.swap(monitor.old_list);
    monitor.list.clear();
}

void vector_add_point(int x, int y, int colour, int intensity) {
    intensity = std::clamp(intensity, 0, 255);
    // The random factor runs from -127 to 128. Intensity 200 at flicker 255 thus varies from 101
    // to 299, which is cut to 255. A vector whose intensity changes this way also counts as
    // changed in the comparison.
    if (monitor.flicker != 0 && intensity > 0)
        intensity = std::min(intensity + ((128 - (std::rand() & 255)) * intensity * monitor.flicker >> 16), 255);
    add_entry({.x = x, .y = y, .colour = colour, .intensity = intensity});
}

void vector_add_clip(int x1, int y1, int x2, int y2) {
    add_entry({.is_clip = true, .x = x1, .y = y1, .far_x = x2, .far_y = y2});
}

void vector_vh_update(osd_bitmap& bitmap, bool /*full_refresh*/) {
    if (monitor.beam)
        redraw(bitmap, [background = pen_of_colour(0)](int, int) { return background; });
}

void vector_vh_update_backdrop(osd_bitmap& bitmap, const artwork_record& backdrop, bool full_refresh) {
    if (!can_show(bitmap, backdrop)) {
        vector_vh_update(bitmap, full_refresh);
        return;
    }
    // A full refresh lays down the whole picture; otherwise only the pixels under old vectors are
    // restored from it.
    if (full_refresh)
        repaint_all(bitmap, picture_of(backdrop));
    redraw(bitmap, picture_of(backdrop));
}

void vector_vh_update_overlay(osd_bitmap& bitmap, const artwork_record& overlay, bool full_refresh) {
    if (can_tint(bitmap, overlay))
        redraw_through(bitmap, overlay, full_refresh, picture_of(overlay));
    else
        vector_vh_update(bitmap, full_refresh);
}

void vector_vh_update_artwork(osd_bitmap& bitmap, const artwork_record& overlay, const artwork_record& backdrop,
                              bool full_refresh) {
    // Each missing piece falls back to a simpler update: no usable overlay leaves the backdrop,
    // and no usable backdrop leaves the overlay.
    if (!can_tint(bitmap, overlay)) {
        vector_vh_update_backdrop(bitmap, backdrop, full_refresh);
    } else if (!can_show(bitmap, backdrop)) {
        vector_vh_update_overlay(bitmap, overlay, full_refresh);
    } else {
        redraw_through(bitmap, overlay, full_refresh, [&](int x, int y) {
            // The backdrop shows through the sheet's translucent entries; elsewhere the overlay's
            // own picture covers it.
            const bool translucent = overlay.source->line[y][x] < overlay.alpha.size();
            return (translucent ? backdrop : overlay).picture->line[y][x];
        });
    }
}
