// PNG files that are written by libpng, and so share no code with our reader.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "osd.h"

struct picture {
    static constexpr int true_colour = 2;
    static constexpr int indexed = 3;

    int width = 4;
    int height = 4;
    int depth = 8;
    int colour_type = indexed;
    std::vector<rgb> palette{};
    std::vector<uint8_t> alpha{};
    int filter = 0;  ///< 0 to 4, for every row
    /// `x` counts samples, not pixels.
    std::function<int(int x, int y)> sample = [](int, int) { return 0; };
};

/// With an IDAT chunk for every eight bytes.
std::vector<uint8_t> encode_png(const picture& image);
