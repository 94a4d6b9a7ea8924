// Making artwork from files and from elements.
#include "otherboards/artwork.h"

#include <algorithm>
#include <utility>

#include "core/drawing.h"
#include "otherboards/pens.h"
#include "otherboards/png.h"
#include "util/bytes.h"
#include "util/log.h"

namespace {

// Serves as both the fill around a disc and the transparent colour when the disc is copied, so no
// colour index may reach it; `build_overlay` allows at most 255 tints, whose indices end at 254.
constexpr uint8_t around_disc = 255;

/// No screen comes near this, and a small file can claim a vast picture.
constexpr uint32_t max_picture_side = 8192;

/// Runs a step that logs its own failures. When memory runs out in it, logs `message` and answers failure.
template <typename Step>
auto or_out_of_memory(const char* message, Step step) -> decltype(step()) {
    auto done = unless_out_of_memory(step);
    if (!done)
        log_error("%s", message);
    // A step that ran to its end keeps its own answer, even a failure, without a second message.
    // Only exhausted memory gives the value-initialised result: false for a bool, null for a
    // pointer.
    return done ? std::move(*done) : decltype(step()){};
}

bool colours_fit(size_t found, int allowed) {
    // Compares by value across the signs. With a plain `<=`, an `allowed` of -1 would turn into a
    // huge unsigned number and let everything pass.
    if (std::cmp_less_equal(found, allowed))
        return true;
    log_error("Too many colors in overlay.\n");
    log_error("Colors found: %d  Max Allowed: %d\n", static_cast<int>(found), allowed);
    return false;
}

// ---- From a file ----

bool is_usable(const png_info& png) {
    // `index_at` relies on these checks: a pixel of at most 8 bits can be cut from one byte, its
    // value is a palette index, and the rows lie in order.
    if (png.bit_depth > 8)
        log_error("Unsupported bit depth %i (8 bit max.)\n", png.bit_depth);
    else if (png.colour_type != png_indexed_colour)
        log_error("Unsupported color type %i (has to be 3)\n", png.colour_type);
    else if (png.interlace_method != 0)
        log_error("Interlace unsupported\n");
    else
        return true;
    return false;
}

/// The leftmost pixel of a byte is in its top bits.
uint8_t index_at(const png_info& png, size_t x, size_t y) {
    const size_t bit = x * png.bit_depth;
    // Narrowing to 8 bits drops the pixels to the left, and the shift back drops those to the
    // right. At 2 bits a pixel, x = 5 is bit 10, so byte 1 is shifted by 2: 00110110 becomes
    // 11011000, and the shift right by 6 leaves 3.
    const uint8_t from_top = png.image[y * png.bytes_per_row + bit / 8] << bit % 8;
    return from_top >> (8 - png.bit_depth);
}

/// One byte a pixel, turned for the display.
bitmap_ptr artwork_read_png(const png_info& png) {
    // The clamp only keeps the casts to int in range. A picture that it would alter is refused by
    // `fits`, before any bitmap is made.
    const rectangle whole = rectangle_at(0, 0, static_cast<int>(std::min(png.width, max_picture_side)),
                                         static_cast<int>(std::min(png.height, max_picture_side)));
    const bool fits = std::max(png.width, png.height) <= max_picture_side;
    bitmap_ptr image = fits ? osd_bitmap_create(whole.width(), whole.height(), 8) : nullptr;
    if (!image) {
        log_error("Unable to allocate memory for artwork\n");
        return nullptr;
    }
    for_each_position(whole, [&](int x, int y) {
        // Turns a rectangle of a single pixel, so its minimum corner is the pixel's place on the
        // display.
        const rectangle place = oriented({x, x, y, y}, current_machine.orientation, image->width, image->height);
        image->line[place.min_y][place.min_x] = index_at(png, x, y);
    });
    return image;
}

/// Takes over only the colours that the image uses. False when it uses one that the palette lacks.
bool artwork_compact_pens(artwork_record& artwork, const png_info& png, osd_bitmap& image) {
    // The first pass marks the indices in use, the loop over them packs their colours, and the
    // last pass rewrites the pixels. If the image uses only 1 and 3, they become 0 and 1. The
    // record's `colours` must be empty at the start, since its size supplies the new indices.
    std::array<bool, 256> used{};
    for_each_position(bounds_of(image), [&](int x, int y) { used[image.line[y][x]] = true; });

    std::array<uint8_t, 256> new_index{};
    for (size_t index = 0; index < used.size(); ++index) {
        if (!used[index])
            continue;
        // Colours may already have been added when this fails; the callers then drop the whole
        // record.
        if (index >= png.palette.size()) {
            log_error("Color %i is not in the palette\n", static_cast<int>(index));
            return false;
        }
        // The size before the push is the index of the new colour, so this has to come first.
        new_index[index] = artwork.colours.size();
        artwork.colours.push_back(png.palette[index]);
        // `png.alpha` may be shorter than the palette. As indices are visited in rising order, the
        // colours that have an alpha come first, and `alpha[i]` stays the partner of `colours[i]`.
        if (index < png.alpha.size())
            artwork.alpha.push_back(png.alpha[index]);
    }
    for_each_position(bounds_of(image), [&](int x, int y) { image.line[y][x] = new_index[image.line[y][x]]; });
    if (const size_t unused = png.palette.size() - artwork.colours.size())
        log_error("%i unused pen(s) deleted\n", static_cast<int>(unused));
    return true;
}

/// Answers the image, and leaves its colours in the record.
bitmap_ptr artwork_load_png(artwork_record& artwork, const std::string& name) {
    const std::optional<png_info> png = png_read_file(name);
    bitmap_ptr image = png && is_usable(*png) ? artwork_read_png(*png) : nullptr;
    // A non-null image implies that `png` holds a value, so the order of the tests guards the
    // dereference.
    return image && artwork_compact_pens(artwork, *png, *image) ? std::move(image) : nullptr;
}

void stretch(osd_bitmap& target, const osd_bitmap& image) {
    // The product is formed in 64 bits because a side times `unit_scale` can exceed an int. A
    // target of 640 and an image of 320 give twice `unit_scale`.
    int scale_x = static_cast<int>(int64_t{target.width} * unit_scale / image.width);
    int scale_y = static_cast<int>(int64_t{target.height} * unit_scale / image.height);
    if (axes_are_swapped())
        std::swap(scale_x, scale_y);
    bitmap_copy_zoom(target, image, false, false, 0, 0, nullptr, transparency::pixel, 0, scale_x, scale_y);
}

bool load_picture(artwork_record& artwork, const std::string& name, int max_colours) {
    const bitmap_ptr image = artwork_load_png(artwork, name);
    // The count is taken after unused colours are gone, so a file with a long palette passes if
    // its picture uses few of them.
    if (!image || !colours_fit(artwork.colours.size(), max_colours))
        return false;
    stretch(*artwork.source, *image);
    // Needs `first_pen` and a filled `source`. On a machine with a fixed palette this does
    // nothing, and `picture` waits for `backdrop_map_pens`.
    backdrop_apply_palette(artwork, artwork.colours);
    return true;
}

// ---- From elements ----

using tint = std::pair<rgb, uint8_t>;

/// Each colour and alpha once, the translucent ones first.
std::vector<tint> tints_of(std::span<const artwork_element> elements) {
    std::vector<tint> tints;
    for (const artwork_element& element : elements) {
        if (std::find(tints.begin(), tints.end(), tint(element.colour, element.alpha)) == tints.end())
            tints.emplace_back(element.colour, element.alpha);
    }
    // The partition is stable, so each group keeps the order of first appearance: opaque red,
    // clear blue, opaque green becomes blue, red, green. `build_overlay` depends on the
    // translucent ones leading, to keep `alpha` in step with `colours`.
    std::stable_partition(tints.begin(), tints.end(),
                          [](const tint& each) { return each.second != artwork_element::opaque; });
    return tints;
}

bool paint_element(osd_bitmap& target, const rectangle& area, uint8_t index) {
    // A `max_y` of -1 marks a disc from `artwork_disc`: `min_x` and `min_y` are then its centre
    // and `max_x` its radius.
    if (area.max_y != -1) {
        bitmap_fill(target, index, &area);
        return true;
    }
    const int radius = area.max_x;
    // A disc without extent, perhaps after scaling down, paints nothing and still counts as
    // success; `artwork_make_disc` would answer null for it.
    if (radius <= 0)
        return true;
    const bitmap_ptr disc = artwork_make_disc(radius, index);
    if (disc) {
        bitmap_copy(target, *disc, false, false, area.min_x - radius, area.min_y - radius, nullptr, transparency::pixel,
                    around_disc);
    }
    return disc != nullptr;
}

artwork_ptr build_overlay(const osd_bitmap& screen, std::span<const artwork_element> elements, int first_pen,
                          int max_colours) {
    const std::vector<tint> tints = tints_of(elements);
    if (!colours_fit(tints.size(), std::min<int>(max_colours, around_disc)))
        return nullptr;
    artwork_ptr overlay = artwork_alloc(screen.width, screen.height);
    if (!overlay)
        return nullptr;

    // Must be set before `backdrop_apply_palette`, which changes the game's colours from this
    // number on.
    overlay->first_pen = first_pen;
    for (const auto& [colour, alpha] : tints) {
        overlay->colours.push_back(colour);
        if (alpha != artwork_element::opaque)
            overlay->alpha.push_back(alpha);
    }
    for (const artwork_element& element : elements) {
        // The search always succeeds, because `tints` was gathered from these same elements, and
        // the limit above keeps the index within a byte.
        const auto index = std::find(tints.begin(), tints.end(), tint(element.colour, element.alpha)) - tints.begin();
        if (!paint_element(*overlay->source, element.area, index))
            return nullptr;
    }
    backdrop_apply_palette(*overlay, overlay->colours);
    return overlay;
}

}  // namespace

artwork_ptr artwork_alloc(int width, int height) {
    // The sizes come as those of the finished bitmaps; the swap puts them back into the order
    // before the axes are exchanged.
    if (axes_are_swapped())
        std::swap(width, height);
    const bool has_beams = current_machine.machine->video_attributes & VIDEO_VECTOR;
    const auto make = [&]() -> artwork_ptr {
        auto artwork = std::make_unique<artwork_record>();
        artwork->source = osd_bitmap_create(width, height, 8);
        artwork->picture = osd_bitmap_create(width, height, 8);
        if (has_beams)
            artwork->vector_bitmap = osd_bitmap_create(width, height, 8);
        // All or nothing: when one bitmap is missing, the record goes out of scope and frees the
        // others.
        if (artwork->source && artwork->picture && (artwork->vector_bitmap || !has_beams))
            return artwork;
        return nullptr;
    };
    std::optional<artwork_ptr> artwork = unless_out_of_memory(make);
    // Memory can run out in two ways: an empty optional when the record could not be made, and a
    // null inside it when a bitmap could not.
    if (!artwork || !*artwork) {
        log_error("Not enough memory for artwork!\n");
        return nullptr;
    }
    return std::move(*artwork);
}

artwork_ptr artwork_load(const std::string& name, int first_pen, int max_colours) {
    const osd_bitmap* screen = current_machine.screen_bitmap;
    return screen ? artwork_load_scaled(name, first_pen, max_colours, screen->width, screen->height) : nullptr;
}

artwork_ptr artwork_load_scaled(const std::string& name, int first_pen, int max_colours, int width, int height) {
    // With the option off the answer is null and nothing is logged.
    artwork_ptr artwork = options.use_artwork ? artwork_alloc(width, height) : nullptr;
    if (!artwork)
        return nullptr;
    artwork->first_pen = first_pen;
    const auto load = [&] { return load_picture(*artwork, name, max_colours); };
    return or_out_of_memory("Not enough memory for artwork!\n", load) ? std::move(artwork) : nullptr;
}

artwork_ptr artwork_build_overlay(std::span<const artwork_element> elements, int first_pen, int max_colours) {
    const osd_bitmap* screen = current_machine.screen_bitmap;
    // The lambda dereferences `screen` only when it runs, and it runs only if there is a screen.
    const auto build = [&] { return build_overlay(*screen, elements, first_pen, max_colours); };
    return screen ? or_out_of_memory("Not enough memory for overlay!\n", build) : nullptr;
}

void artwork_elements_fit(std::span<artwork_element> elements, int width, int height) {
    // The first element sets the scale, so it has to be a rectangle; if it is a disc, whose
    // `max_y` is negative, all elements stay as they are.
    if (elements.empty() || elements[0].area.max_x < 0 || elements[0].area.max_y < 0)
        return;
    if (axes_are_swapped())
        std::swap(width, height);
    // Both factors are fixed before the loop, which changes the first element too. A first element
    // 100 wide on a width of 200 gives a factor of two, so 50 becomes 100.
    const int64_t scale_x = int64_t{width} * unit_scale / (elements[0].area.max_x + 1);
    const int64_t scale_y = int64_t{height} * unit_scale / (elements[0].area.max_y + 1);
    const auto scaled = [](int value, int64_t scale) { return static_cast<int>(value * scale >> 16); };
    for (artwork_element& element : elements) {
        rectangle& area = element.area;
        // A negative `max_y` is kept, as it marks a disc. The radius lies in `max_x` and so
        // follows the horizontal scale alone.
        area = {scaled(area.min_x, scale_x), scaled(area.max_x, scale_x), scaled(area.min_y, scale_y),
                area.max_y < 0 ? area.max_y : scaled(area.max_y, scale_y)};
    }
}

bitmap_ptr artwork_make_disc(int radius, uint8_t pen) {
    constexpr int max_radius = 1 << 29;  // the side must fit an int, and no bitmap so large could be made
    bitmap_ptr disc = radius > 0 && radius <= max_radius ? osd_bitmap_create(2 * radius, 2 * radius, 8) : nullptr;
    if (!disc) {
        log_error("Not enough memory for artwork!\n");
        return nullptr;
    }
    for (int y = 0; y < disc->height; ++y)
        std::fill_n(disc->line[y], disc->width, around_disc);

    // The midpoint algorithm walks one octant; each of its points gives two pairs of rows around the centre.
    const auto fill_rows = [&](int distance, int half_width) {
        // The centre lies between rows `radius - 1` and `radius`, hence the -1 in the lower row.
        // Distances run from 0 to `radius`, which keeps both rows inside the bitmap.
        std::fill_n(disc->line[radius - distance] + radius - half_width, 2 * half_width, pen);
        std::fill_n(disc->line[radius + distance - 1] + radius - half_width, 2 * half_width, pen);
    };
    // For a radius of 2 the outer rows get 2 pixels and the inner rows 4, a square of 4 without
    // its corners. Rows may be filled more than once, which is harmless since a fill only adds
    // pixels of `pen`.
    for (int x = 0, y = radius, error = 1 - radius; x < y; ++x) {
        if (error < 0)
            error += 2 * x + 3;
        else
            error += 2 * (x - y--) + 5;
        fill_rows(y, x + 1);
        fill_rows(x + 1, y);
    }
    return disc;
}
