// The eagle filter doubles a picture and rounds off its steps.
//
// Each block of 2 x 2 screen pixels lies on the corner where four source pixels meet, and by default shows those
// four. Where three of them agree and include a whole row, that row fills both lines.
#pragma once

/// Filters `Count` corners, each between pixels x and x + 1 of the rows. It has no branches and a fixed length, so
/// that the compiler does many corners at once.
template <int Count, typename Pixel>
void eagle_corners(const Pixel* __restrict top, const Pixel* __restrict bottom, Pixel* __restrict upper,
                   Pixel* __restrict lower) {
    for (int x = 0; x < Count; ++x) {
        const Pixel top_left = top[x], top_right = top[x + 1];
        const Pixel bottom_left = bottom[x], bottom_right = bottom[x + 1];
        const bool a_column_agrees = (top_left == bottom_left) | (top_right == bottom_right);
        const bool bottom_wins = a_column_agrees & (bottom_left == bottom_right);
        const bool top_wins = a_column_agrees & (top_left == top_right);  // when both win, all four are alike

        upper[2 * x] = bottom_wins ? bottom_left : top_left;
        upper[2 * x + 1] = bottom_wins ? bottom_right : top_right;
        lower[2 * x] = top_wins ? top_left : bottom_left;
        lower[2 * x + 1] = top_wins ? top_right : bottom_right;
    }
}

/// Makes two screen lines of 2 x `width` pixels from two neighbouring rows. Left of the picture is pen 0.
template <typename Pixel>
void eagle_filter(const Pixel* top, const Pixel* bottom, int width, Pixel* upper, Pixel* lower) {
    constexpr int batch = 16;
    const Pixel top_edge[] = {0, top[0]}, bottom_edge[] = {0, bottom[0]};
    eagle_corners<1>(top_edge, bottom_edge, upper, lower);

    int x = 1;
    for (; x + batch <= width; x += batch)
        eagle_corners<batch>(top + x - 1, bottom + x - 1, upper + 2 * x, lower + 2 * x);
    for (; x < width; ++x)
        eagle_corners<1>(top + x - 1, bottom + x - 1, upper + 2 * x, lower + 2 * x);
}
