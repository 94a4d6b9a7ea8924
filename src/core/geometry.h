// Rectangles, and the way from the game's own coordinates to those of a bitmap that is turned for the display.
#pragma once

#include <algorithm>
#include <span>

#include "driver.h"

constexpr rectangle rectangle_at(int x, int y, int width, int height) {
    return {x, x + width - 1, y, y + height - 1};
}

constexpr bool is_empty(const rectangle& area) {
    return area.min_x > area.max_x || area.min_y > area.max_y;
}

constexpr rectangle intersection(const rectangle& a, const rectangle& b) {
    return {std::max(a.min_x, b.min_x), std::min(a.max_x, b.max_x), std::max(a.min_y, b.min_y),
            std::min(a.max_y, b.max_y)};
}

constexpr rectangle transposed(const rectangle& area) {
    return {area.min_y, area.max_y, area.min_x, area.max_x};
}

/// Where an area lies in a bitmap of `width` x `height`: the axes are exchanged first, then mirrored.
constexpr rectangle oriented(rectangle area, unsigned orientation, int width, int height) {
    if (orientation & ORIENTATION_SWAP_XY)
        area = transposed(area);
    if (orientation & ORIENTATION_FLIP_X)
        area = {width - 1 - area.max_x, width - 1 - area.min_x, area.min_y, area.max_y};
    if (orientation & ORIENTATION_FLIP_Y)
        area = {area.min_x, area.max_x, height - 1 - area.max_y, height - 1 - area.min_y};
    return area;
}

/// Calls `place(x, y, clip)` for every copy of a wrapping layer that it takes to fill `clip`. Rows of the layer
/// scroll sideways in bands and columns up and down; only one of the two can have more than one band.
void for_each_scrolled_copy(int width, int height, std::span<const int> row_scroll, std::span<const int> column_scroll,
                            const rectangle& clip, auto place) {
    const bool by_columns = column_scroll.size() > 1 || row_scroll.empty();
    const std::span<const int> bands = by_columns ? column_scroll : row_scroll;
    const std::span<const int> cross = by_columns ? row_scroll : column_scroll;
    if (bands.empty())
        place(0, 0, clip);
    if (bands.empty() || cross.size() > 1)
        return;

    // From here on the bands are taken as rows.
    const int length = by_columns ? height : width;
    const int breadth = by_columns ? width : height;
    const auto wrapped = [](int scroll, int size) { return scroll < 0 ? size + scroll % size : scroll % size; };
    const int band_size = breadth / static_cast<int>(bands.size());
    const int shift = cross.empty() ? 0 : wrapped(cross[0], breadth);

    for (auto first = bands.begin(), last = first; first != bands.end(); first = last) {
        last = std::find_if(first, bands.end(), [first](int scroll) { return scroll != *first; });
        for (int y = shift; y >= (cross.empty() ? shift : shift - breadth); y -= breadth) {
            const int top = y + band_size * static_cast<int>(first - bands.begin());
            rectangle band = by_columns ? transposed(clip) : clip;
            band =
                intersection(band, {band.min_x, band.max_x, top, top + band_size * static_cast<int>(last - first) - 1});
            for (const int x : {wrapped(*first, length), wrapped(*first, length) - length})
                by_columns ? place(y, x, transposed(band)) : place(x, y, band);
        }
    }
}
