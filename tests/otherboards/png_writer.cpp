/*
 * Encodes a picture with libpng into a vector in memory, with settings that make a reader work
 * hard: tiny IDAT chunks, a chosen row filter and packed samples. The header chunks are set first,
 * then written, and the rows follow one at a time.
 */
#include "otherboards/png_writer.h"

#include <png.h>

std::vector<uint8_t> encode_png(const picture& image) {
    std::vector<uint8_t> file;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(writer);
    // Captures nothing, as libpng takes a plain function pointer; the vector comes back through
    // the I/O pointer.
    const auto append = [](png_structp self, png_bytep bytes, size_t count) {
        auto& output = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(self));
        output.insert(output.end(), bytes, bytes + count);
    };
    png_set_write_fn(writer, &file, append, [](png_structp) {});
    png_set_compression_buffer_size(writer, 8);
    // Lets a picture use samples beyond its palette without a complaint from libpng.
    png_set_check_for_invalid_index(writer, 0);
    // The filter flags are successive bits, so 0 gives NONE and 4 gives PAETH.
    png_set_filter(writer, 0, PNG_FILTER_NONE << image.filter);
    png_set_IHDR(writer, info, image.width, image.height, image.depth, image.colour_type, 0, 0, 0);
    std::vector<png_color> palette;
    for (const rgb colour : image.palette)
        palette.push_back({colour.r, colour.g, colour.b});
    if (!palette.empty())
        png_set_PLTE(writer, info, palette.data(), static_cast<int>(palette.size()));
    if (!image.alpha.empty())
        png_set_tRNS(writer, info, image.alpha.data(), static_cast<int>(image.alpha.size()), nullptr);
    png_set_gAMA(writer, info, 0.5);
    png_write_info(writer, info);
    // Lets each row hold one sample per byte even at depths below 8. It has to follow
    // png_write_info, which sets the depth of the rows from the header.
    png_set_packing(writer);

    std::vector<uint8_t> row(image.width * png_get_channels(writer, info));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < std::ssize(row); ++x)
            row[x] = image.sample(x, y);
        png_write_row(writer, row.data());
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return file;
}
