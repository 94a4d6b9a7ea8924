// The eagle filter doubles a picture and rounds off its steps.
//
// Each block of 2 x 2 screen pixels lies on the corner where four source pixels meet, and by default shows those
// four. Where three of them agree and include a whole row, that row fills both lines.
#pragma once

/// Makes two screen lines of 2 x `width` pixels from two neighbouring rows.
template <typename Pixel>
void eagle_filter(const Pixel* top, const Pixel* bottom, int width, Pixel* upper, Pixel* lower) {
    Pixel top_left = 0;
    Pixel bottom_left = 0;
    for (int x = 0; x < width; ++x) {
        const Pixel top_right = top[x];
        const Pixel bottom_right = bottom[x];
        const bool a_column_agrees = top_left == bottom_left || top_right == bottom_right;
        const bool bottom_wins = a_column_agrees && bottom_left == bottom_right;
        const bool top_wins = a_column_agrees && top_left == top_right && !bottom_wins;

        *upper++ = bottom_wins ? bottom_left : top_left;
        *upper++ = bottom_wins ? bottom_right : top_right;
        *lower++ = top_wins ? top_left : bottom_left;
        *lower++ = top_wins ? top_right : bottom_right;
        top_left = top_right;
        bottom_left = bottom_right;
    }
}
