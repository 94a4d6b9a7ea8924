// The colours and pens of artwork.
#include <algorithm>
#include <numeric>

#include "core/palette.h"
#include "otherboards/artwork.h"
#include "otherboards/pens.h"
#include "util/bytes.h"
#include "util/log.h"

namespace {

// Saturation and value run from 0 to 1.
struct hsv {
    double hue = 0;  ///< degrees
    double saturation = 0;
    double value = 0;
};

hsv to_hsv(rgb colour) {
    const double r = colour.r / 255.0;
    const double g = colour.g / 255.0;
    const double b = colour.b / 255.0;
    const double most = std::max({r, g, b});
    const double range = most - std::min({r, g, b});
    // A grey has no hue, and going on would divide by zero.
    if (range == 0)
        return {0, 0, most};

    // Starts from the case where blue is strongest; red is tested first and wins ties. For (255,
    // 0, 128) the sector is about -0.5, which the added 360 turns into a hue near 330.
    double sector = 4 + (r - g) / range;
    if (r == most)
        sector = (g - b) / range;
    else if (g == most)
        sector = 2 + (b - r) / range;
    return {60 * sector + (sector < 0 ? 360 : 0), range / most, most};
}

rgb to_rgb(hsv colour) {
    // The whole part picks one of six sectors and the fraction the place within it. A hue of 90 at
    // full saturation and value is sector 1 with fraction 0.5, giving (127, 255, 0).
    const int sector = static_cast<int>(colour.hue / 60);
    const double fraction = colour.hue / 60 - sector;
    const auto level = [&](double loss) {
        return static_cast<uint8_t>(255 * (colour.value * (1 - colour.saturation * loss)));
    };
    const uint8_t full = level(0);
    const uint8_t least = level(1);
    const uint8_t falling = level(fraction);
    const uint8_t rising = level(1 - fraction);
    const rgb sectors[] = {{full, rising, least},  {falling, full, least}, {least, full, rising},
                           {least, falling, full}, {rising, least, full},  {full, least, falling}};
    // The remainder brings a hue of 360 back to the first sector.
    return sectors[sector % 6];
}

/// The darkest shade is the colour's own entry; the others take new ones.
int entries_for(int shades) {
    return std::max(shades - 1, 0);
}

std::vector<int> translucent_areas(const artwork_record& overlay) {
    std::vector<int> areas(overlay.alpha.size());
    for_each_position(bounds_of(*overlay.source), [&](int x, int y) {
        // Translucent colours hold the lowest indices, so an index beyond `alpha` is opaque and is
        // not counted.
        if (const uint8_t index = overlay.source->line[y][x]; index < areas.size())
            ++areas[index];
    });
    return areas;
}

std::vector<int> count_shades(const artwork_record& overlay, int max_colours) {
    const std::vector<int> areas = translucent_areas(overlay);
    const int translucent = static_cast<int>(areas.size());
    // Negative when the overlay alone has more colours than allowed.
    const int free_entries = max_colours - static_cast<int>(overlay.colours.size());
    int least = 3;
    if (free_entries < least * translucent) {
        log_error("Too many colors in overlay. Vector colors may be wrong.\n");
        least = 0;
    }

    std::vector<int> shades(translucent, least);
    // Each translucent colour's darkest shade needs no new entry, so one per colour is added back.
    // With 20 free entries and 2 translucent colours this is 20 + 2 - 6 = 16; areas of 3000 and
    // 1000 then give 250 pixels a shade, and 15 and 7 shades, which take exactly 20 entries.
    const int shared = free_entries + translucent - least * translucent;
    // With negative `free_entries` the loop below could never end, as `taken` is at least 0.
    if (shared <= 0 || free_entries < 0)
        return shades;

    // The quotient is rounded down, which can give away more than there is.
    for (int pixels_per_shade = std::max(std::reduce(areas.begin(), areas.end()) / shared, 1);; ++pixels_per_shade) {
        // A larger `pixels_per_shade` shrinks every share, down to `least` in the end, which fits,
        // so the loop ends.
        int taken = 0;
        for (int index = 0; index < translucent; ++index) {
            shades[index] = least + areas[index] / pixels_per_shade;
            taken += entries_for(shades[index]);
        }
        if (taken <= free_entries)
            return shades;
    }
}

}  // namespace

std::optional<std::vector<int>> overlay_count_shades(const artwork_record& overlay, int max_colours) {
    return unless_out_of_memory([&] { return count_shades(overlay, max_colours); });
}

bool overlay_make_shades(artwork_record& overlay, std::span<rgb> palette, int max_colours) {
    // Also limits the colours to the room in `palette` after `first_pen`, so that no write goes
    // past its end.
    max_colours = std::min(max_colours, static_cast<int>(palette.size()) - overlay.first_pen);
    if (overlay.first_pen < 0 || max_colours < std::ssize(overlay.colours))
        return false;
    const std::optional<std::vector<int>> shade_counts = overlay_count_shades(overlay, max_colours);
    // Everything that can run out of memory is done before the first write to `palette`.
    if (!shade_counts || !try_resize(overlay.shades, shade_counts->size())) {
        log_error("Not enough memory for Talpha.\n");
        return false;
    }
    const std::vector<int>& counts = *shade_counts;
    // Copies the opaque colours for good; the translucent ones are replaced below by their unlit
    // shade.
    std::copy(overlay.colours.begin(), overlay.colours.end(), palette.begin() + overlay.first_pen);

    size_t next_entry = overlay.first_pen + overlay.colours.size();
    for (size_t index = 0; index < counts.size(); ++index) {
        const int count = counts[index];
        // Reads `next_entry` by reference, so it must not be used for this colour once that has
        // moved on.
        const auto entry_of = [&](int shade) {
            return shade == 0 ? overlay.first_pen + index : next_entry + shade - 1;
        };

        hsv unlit = to_hsv(overlay.colours[index]);
        unlit.value = unlit.value * overlay.alpha[index] / 255;
        palette[entry_of(0)] = to_rgb(unlit);
        for (int shade = 1; shade < count; ++shade) {
            // Even steps from the unlit value up to 1: with 3 shades, shade 1 is halfway and shade
            // 2 is full. The divisor cannot be 0, since the loop needs a count of at least 2.
            const double value = unlit.value + (1 - unlit.value) * shade / (count - 1);
            palette[entry_of(shade)] = to_rgb({unlit.hue, unlit.saturation, value});
        }
        // Spreads 256 levels over the shades: with 3 of them, 0 to 85 give shade 0, 86 to 170
        // shade 1, and the rest shade 2. A count of 0 sends every level to the colour's own entry.
        for (int brightness = 0; brightness < 256; ++brightness)
            overlay.shades[index][brightness] = entry_of(brightness * count / 256);
        next_entry += entries_for(count);
    }
    return true;
}

void backdrop_map_pens(artwork_record& artwork) {
    // Reads `source` and writes only `picture`, so it can be repeated whenever the pens change.
    for_each_position(bounds_of(*artwork.source), [&](int x, int y) {
        artwork.picture->line[y][x] = pen_of_colour(artwork.first_pen + artwork.source->line[y][x]);
    });
}

void overlay_map_pens(artwork_record& overlay) {
    backdrop_map_pens(overlay);
    // Replaces colours by pens in place. A second run without a new `overlay_make_shades` would
    // take pens for colours.
    for (auto& row : overlay.shades)
        std::transform(row.begin(), row.end(), row.begin(), pen_of_colour);
    for (int pen = 0; pen < std::ssize(overlay.brightness); ++pen) {
        const rgb colour = osd_pen_read(pen);
        // The weights add up to 1000, so white gives 255 and the result fits a byte.
        overlay.brightness[pen] = (222 * colour.r + 707 * colour.g + 71 * colour.b) / 1000;
    }
    if (osd_bitmap* beams = overlay.vector_bitmap.get())
        for_each_position(bounds_of(*beams), [&](int x, int y) { beams->line[y][x] = pen_of_colour(0); });
}

void backdrop_apply_palette(artwork_record& artwork, std::span<const rgb> colours) {
    if (!(current_machine.machine->video_attributes & VIDEO_MODIFIES_PALETTE))
        return;
    for (size_t index = 0; index < std::min(colours.size(), artwork.colours.size()); ++index)
        palette_change_color(artwork.first_pen + static_cast<int>(index), colours[index]);
    // Must come between the colour changes and the mapping, which looks up the pens.
    palette_recalc_pens();
    backdrop_map_pens(artwork);
}

bool artwork_black_table_update() {
    // Keeps a copy of the whole table, so that only a real difference is reported.
    const auto before = artwork_black_table;
    for (int pen = 0; pen < std::ssize(artwork_black_table); ++pen)
        artwork_black_table[pen] = osd_pen_read(pen) == rgb{};
    return artwork_black_table != before;
}
