/*
 * Spreads bit-plane graphics out into a bitmap of one byte per pixel, already turned for the
 * running machine. Creation first checks that the layout stays inside the source, then allocates
 * one strip with the elements stacked one below another and runs the single-element decoder over
 * each. That decoder does no range check of its own, so a later call for one element needs a
 * number, source and layout within the same bounds.
 */
#include "core/gfx.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int max_usage_values = 32;

bool fits(std::span<const uint8_t> source, const gfx_layout& layout) {
    if (layout.count == 0 || layout.width == 0 || layout.height == 0 || layout.planes == 0 ||
        layout.width > layout.x_offsets.size() || layout.height > layout.y_offsets.size() ||
        layout.planes > layout.plane_offsets.size() || layout.count > INT_MAX / 64)
        return false;

    const auto planes = std::ranges::minmax(std::span(layout.plane_offsets).first(layout.planes));
    const auto columns = std::ranges::minmax(std::span(layout.x_offsets).first(layout.width));
    const auto rows = std::ranges::minmax(std::span(layout.y_offsets).first(layout.height));
    // A negative span moves the first bit, a positive one the last. With 256 one-plane 8x8
    // elements, 64 bits apart and packed row after row, the last bit is 255 * 64 + 7 + 56 = 16383,
    // in byte 2047, so 2048 bytes are enough.
    const int64_t last_element = int64_t{layout.count - 1} * layout.increment;
    const int64_t first_bit = std::min<int64_t>(last_element, 0) + planes.min + columns.min + rows.min;
    const int64_t last_bit = std::max<int64_t>(last_element, 0) + planes.max + columns.max + rows.max;
    return first_bit >= 0 && last_bit / 8 < std::ssize(source);
}

}  // namespace

gfx_element_ptr gfx_element_create(std::span<const uint8_t> source, const gfx_layout& layout) {
    if (!fits(source, layout))
        return nullptr;
    const bool swapped = current_machine.orientation & ORIENTATION_SWAP_XY;
    const int count = static_cast<int>(layout.count);

    gfx_element_ptr set(new gfx_element);
    set->width = swapped ? layout.height : layout.width;
    set->height = swapped ? layout.width : layout.height;
    // The platform exchanges the two sizes again, so the bitmap is one element wide either way.
    set->pixels = swapped ? osd_bitmap_create(layout.width * count, layout.height, 8)
                          : osd_bitmap_create(layout.width, layout.height * count, 8);
    if (!set->pixels)
        return nullptr;
    set->count = layout.count;
    set->colour_granularity = 1 << layout.planes;
    // Up to five planes give each pixel value its own mask bit. Larger sets leave the vector
    // empty, which the decoder tests.
    if (set->colour_granularity <= max_usage_values)
        set->pen_usage.resize(layout.count);

    for (uint32_t number = 0; number < layout.count; ++number)
        gfx_decode_element(*set, number, source, layout);
    return set;
}

void gfx_decode_element(gfx_element& set, uint32_t number, std::span<const uint8_t> source, const gfx_layout& layout) {
    const unsigned orientation = current_machine.orientation;
    // With the axes exchanged, a row of the result walks down a column of the source. Flips act on
    // the result's axes, after the exchange.
    const auto& across = orientation & ORIENTATION_SWAP_XY ? layout.y_offsets : layout.x_offsets;
    const auto& down = orientation & ORIENTATION_SWAP_XY ? layout.x_offsets : layout.y_offsets;

    uint32_t usage = 0;
    for (int y = 0; y < set.height; ++y) {
        uint8_t* row = set.pixels->line[number * set.height + y];
        const int64_t row_bit =
            int64_t{number} * layout.increment + down[orientation & ORIENTATION_FLIP_Y ? set.height - 1 - y : y];
        for (int x = 0; x < set.width; ++x) {
            const int64_t pixel_bit = row_bit + across[orientation & ORIENTATION_FLIP_X ? set.width - 1 - x : x];
            unsigned value = 0;
            // Bits count from the top of each byte, and the first plane gives the value's highest
            // bit. Bit 10 is in byte 1, shifted down by 5.
            for (const uint32_t plane : std::span(layout.plane_offsets).first(layout.planes))
                value = value << 1 | (source[(pixel_bit + plane) >> 3] >> (~(pixel_bit + plane) & 7) & 1);
            row[x] = value;
            usage |= 1U << value % max_usage_values;
        }
    }
    if (!set.pen_usage.empty())
        set.pen_usage[number] = usage;
}

void gfx_element_free(gfx_element* set) {
    delete set;
}
