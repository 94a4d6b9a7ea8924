// A reader of PNG files, for the artwork of the running game. It reports only to the error log.
//
// The image comes out unfiltered but still packed. Interlaced images are not put in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "osd.h"

inline constexpr uint8_t png_indexed_colour = 3;

struct png_info {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bit_depth = 0;
    uint8_t colour_type = 0;
    uint8_t compression_method = 0;
    uint8_t filter_method = 0;
    uint8_t interlace_method = 0;

    int32_t x_pixels_per_unit = 0;
    int32_t y_pixels_per_unit = 0;
    bool unit_is_metre = false;
    double source_gamma = 0;

    std::vector<rgb> palette;
    std::vector<uint8_t> alpha;  ///< of the first entries of the palette

    size_t bytes_per_row = 0;
    std::vector<uint8_t> image;
};

std::optional<png_info> png_read_file(const std::string& name);
