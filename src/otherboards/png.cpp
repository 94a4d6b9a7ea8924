/*
 * Reads a PNG from the game's artwork into a `png_info` whose image holds the unfiltered rows,
 * still packed at the file's own bit depth. The stages run in a fixed order and the first failure
 * ends the read: signature, chunks up to IEND, inflating, undoing the row filters. The chunk stage
 * joins all IDAT data in one buffer and hands other chunks to a table of readers, which fill the
 * `png_info` or just log. Inflating needs the header fields from that stage and sets
 * `bytes_per_row`, on which the unfiltering relies. Progress as well as errors goes to
 * `log_error`.
 */
#include "otherboards/png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/crc32.h"
#include "core/file_reading.h"
#include "core/inflate.h"
#include "driver.h"
#include "util/bytes.h"
#include "util/log.h"
#include "util/text.h"

namespace {

using byte_span = std::span<const uint8_t>;

constexpr char signature[] = "\x89PNG\r\n\x1A\n";

struct chunk {
    std::string type;
    std::vector<uint8_t> data;
};

/// Logs the reason and answers false.
bool fail(const char* reason) {
    log_error("%s\n", reason);
    return false;
}

template <size_t Size>
bool read_whole(osd_file& file, std::array<uint8_t, Size>& bytes) {
    return osd_file_read(file, bytes) == Size;
}

bool read_signature(osd_file& file) {
    std::array<uint8_t, 8> bytes{};
    if (!read_whole(file, bytes))
        return fail("Unable to read PNG signature (EOF)");
    const std::string found(bytes.begin(), bytes.end());
    if (found != signature)
        log_error("PNG signature mismatch found: %s expected: %s\n", escaped(found).c_str(),
                  escaped(signature).c_str());
    return found == signature;
}

bool read_chunk(osd_file& file, chunk& next) {
    std::array<uint8_t, 4> length{};
    std::array<uint8_t, 4> type{};
    std::array<uint8_t, 4> crc{};
    if (!read_whole(file, length))
        return fail("Unexpected EOF in PNG");
    // The length counts the data alone, without the type and the CRC; a chunk such as IEND may
    // have none.
    if (!read_whole(file, type) || !read_exactly(file, next.data, load_be32(length.data())))
        return fail("Unexpected EOF in PNG file");
    if (!read_whole(file, crc))
        return fail("Unexpected EOF in PNG");

    next.type.assign(type.begin(), type.end());
    // The CRC covers the type and the data but not the length, so the second call carries on from
    // the result of the first.
    const uint32_t computed = crc32_update(crc32_update(0, type), next.data);
    if (computed != load_be32(crc.data())) {
        log_error("CRC check failed while reading PNG chunk %s\n", escaped(next.type).c_str());
        log_error("Found: %08X  Expected: %08X\n", computed, load_be32(crc.data()));
        return false;
    }
    log_error("Reading PNG chunk %s\n", escaped(next.type).c_str());
    return true;
}

// ---- The chunks that describe the image ----

void take_header(png_info& png, byte_span data) {
    // The table of readers has made sure of the 13 bytes used here. A bad type or depth is stored
    // as it comes, and `bits_per_pixel` rejects it later.
    png.width = load_be32(&data[0]);
    png.height = load_be32(&data[4]);
    png.bit_depth = data[8];
    png.colour_type = data[9];
    png.compression_method = data[10];
    png.filter_method = data[11];
    png.interlace_method = data[12];
    log_error("PNG IHDR information:\n");
    log_error("Width: %i, Height: %i\n", static_cast<int>(png.width), static_cast<int>(png.height));
    log_error("Bit depth %i, color type: %i\n", png.bit_depth, png.colour_type);
    log_error("Compression method: %i, filter: %i, interlace: %i\n", png.compression_method, png.filter_method,
              png.interlace_method);
}

void take_palette(png_info& png, byte_span data) {
    png.palette.clear();
    // One or two bytes left over at the end are dropped: 7 bytes give 2 colours.
    for (; data.size() >= 3; data = data.subspan(3))
        png.palette.push_back({data[0], data[1], data[2]});
    log_error("%i palette entries\n", static_cast<int>(png.palette.size()));
}

void take_transparency(png_info& png, byte_span data) {
    png.alpha.assign(data.begin(), data.end());
    log_error("%i transparent palette entries\n", static_cast<int>(data.size()));
}

void take_gamma(png_info& png, byte_span data) {
    // The file stores the gamma times 100000, so 45455 becomes 0.45455.
    png.source_gamma = load_be32(data.data()) / 100'000.0;
    log_error("Source gamma: %f\n", png.source_gamma);
}

void take_resolution(png_info& png, byte_span data) {
    png.x_pixels_per_unit = static_cast<int32_t>(load_be32(&data[0]));
    png.y_pixels_per_unit = static_cast<int32_t>(load_be32(&data[4]));
    png.unit_is_metre = data[8] != 0;
    log_error("Pixel per unit, X axis: %i\n", png.x_pixels_per_unit);
    log_error("Pixel per unit, Y axis: %i\n", png.y_pixels_per_unit);
    log_error(png.unit_is_metre ? "Unit is meter\n" : "Unit is unknown\n");
}

void take_text(png_info& /*png*/, byte_span data) {
    // The keyword ends at a NUL, and the text at the end of the chunk.
    const std::string_view both(reinterpret_cast<const char*>(data.data()), data.size());
    // Without a NUL, `find` answers npos and the whole chunk is the keyword. The second limit
    // below keeps `substr` from throwing on a start past the end: with 5 bytes and no NUL it
    // begins at min(6, 5) = 5, which gives an empty text.
    const size_t keyword_end = std::min(both.find('\0'), both.size());
    log_error("Keyword: %s\n", escaped(both.substr(0, keyword_end)).c_str());
    log_error("Text: %s\n", escaped(both.substr(std::min(keyword_end + 1, both.size()))).c_str());
}

void take_time(png_info& /*png*/, byte_span data) {
    log_error("Image last-modification time: %i/%i/%i (%i:%i:%i) GMT\n", load_be16(data.data()), data[2], data[3],
              data[4], data[5], data[6]);
}

struct chunk_reader {
    std::string_view type;
    size_t least_length;  ///< a shorter chunk is ignored
    void (*take)(png_info& png, byte_span data);
};

// clang-format off
constexpr chunk_reader chunk_readers[] = {
    {"IHDR", 13, take_header},
    {"PLTE", 0,  take_palette},
    {"tRNS", 0,  take_transparency},
    {"gAMA", 4,  take_gamma},
    {"pHYs", 9,  take_resolution},
    {"tEXt", 0,  take_text},
    {"tIME", 7,  take_time},
};
// clang-format on

void take_chunk(png_info& png, const chunk& next) {
    for (const chunk_reader& reader : chunk_readers) {
        // A known chunk that is too short falls through to the message below, just as an unknown
        // one does.
        if (reader.type == next.type && next.data.size() >= reader.least_length) {
            reader.take(png, next.data);
            return;
        }
    }
    log_error("Ignoring unsupported chunk name %s\n", escaped(next.type).c_str());
}

bool png_read_chunks(osd_file& file, png_info& png, std::vector<uint8_t>& zlib_data) {
    for (chunk next; read_chunk(file, next);) {
        if (next.type == "IEND")
            return true;
        // The compressed stream may be split at any byte, so the parts are joined in file order
        // before inflating.
        if (next.type == "IDAT")
            zlib_data.insert(zlib_data.end(), next.data.begin(), next.data.end());
        else
            take_chunk(png, next);
    }
    return false;
}

// ---- The image ----

/// 0 for a combination of colour type and depth that the format does not have.
int bits_per_pixel(const png_info& png) {
    struct colour_format {
        int samples;
        unsigned depths;  ///< ORed together
    };
    constexpr std::array<colour_format, 7> formats = {{
        {1, 1 | 2 | 4 | 8 | 16},  // grey
        {},
        {3, 8 | 16},         // RGB
        {1, 1 | 2 | 4 | 8},  // indexed
        {2, 8 | 16},         // grey and alpha
        {},
        {4, 8 | 16},  // RGB and alpha
    }};
    // Needs a single bit because the depth is used as a mask: a depth of 3 would otherwise pass as
    // 1 | 2 for grey.
    if (png.colour_type >= formats.size() || !std::has_single_bit(png.bit_depth))
        return 0;
    // RGB at depth 8 gives 3 * 8 = 24, while at depth 4 the mask leaves 0. Types 1 and 5 have no
    // samples and give 0 too.
    return formats[png.colour_type].samples * static_cast<int>(formats[png.colour_type].depths & png.bit_depth);
}

/// Each row comes out behind the number of its filter.
bool png_inflate_data(png_info& png, byte_span zlib_data, std::vector<uint8_t>& rows) {
    constexpr size_t zlib_header = 2;
    constexpr size_t zlib_checksum = 4;
    constexpr const char* damaged = "Error inflating compressed PNG data";

    // Rounds up to whole bytes, so 10 pixels of 1 bit take 2. The 64-bit product cannot overflow
    // even for the greatest width.
    png.bytes_per_row = (uint64_t{png.width} * bits_per_pixel(png) + 7) / 8;
    if (png.bytes_per_row == 0 || png.height == 0)
        return fail("Missing or invalid PNG header");
    // Refuses, before memory is taken for the rows, a header that promises more than the data
    // could inflate to. Dividing by the height avoids a product of row size and height that might
    // overflow, and the length test keeps the subtraction below from wrapping.
    if (zlib_data.size() < zlib_header + zlib_checksum ||
        png.bytes_per_row + 1 > zlib_data.size() * max_inflate_ratio / png.height)
        return fail(damaged);
    if (!try_resize(rows, (png.bytes_per_row + 1) * png.height))
        return fail("Out of memory");
    const byte_span stream = zlib_data.subspan(zlib_header, zlib_data.size() - zlib_header - zlib_checksum);
    return inflate_from_memory(stream, rows) || fail(damaged);
}

// The order is that of the filter numbers in the file, and `paeth` must stay last for the range
// test in `png_unfilter`.
enum class row_filter : uint8_t { none, sub, up, average, paeth };

int paeth_predictor(int left, int above, int corner) {
    const int estimate = left + above - corner;
    const auto distance = [estimate](int value) { return std::abs(estimate - value); };
    // Ties go to the left, then above, as the format demands. With left 10, above 20 and corner 12
    // the estimate is 18, the distances are 8, 2 and 6, and the answer is 20.
    if (distance(left) <= distance(above) && distance(left) <= distance(corner))
        return left;
    return distance(above) <= distance(corner) ? above : corner;
}

int predict(row_filter filter, int left, int above, int corner) {
    switch (filter) {
        case row_filter::sub: return left;
        case row_filter::up: return above;
        case row_filter::average: return (left + above) / 2;
        case row_filter::paeth: return paeth_predictor(left, above, corner);
        default: return 0;
    }
}

bool png_unfilter(png_info& png, byte_span rows) {
    const size_t pitch = png.bytes_per_row;
    // The filters look back by whole bytes: 6 for 16-bit RGB, and 1 where several pixels share a
    // byte.
    const size_t pixel = std::max(bits_per_pixel(png) / 8, 1);
    if (!try_resize(png.image, pitch * png.height))
        return fail("Out of memory");

    for (size_t y = 0; y < png.height; ++y, rows = rows.subspan(pitch + 1)) {
        const auto filter = static_cast<row_filter>(rows[0]);
        if (filter > row_filter::paeth) {
            log_error("Unknown filter type %i\n", rows[0]);
            return false;
        }
        for (size_t x = 0, at = y * pitch; x < pitch; ++x, ++at) {
            // The neighbours come from the finished output, so rows and bytes must be done in
            // order; those outside the image count as 0.
            const int left = x >= pixel ? png.image[at - pixel] : 0;
            const int above = y > 0 ? png.image[at - pitch] : 0;
            const int corner = x >= pixel && y > 0 ? png.image[at - pitch - pixel] : 0;
            // The sum wraps at 256: 200 + 100 is stored as 44.
            png.image[at] = rows[x + 1] + predict(filter, left, above, corner);
        }
    }
    return true;
}

}  // namespace

std::optional<png_info> png_read_file(const std::string& name) {
    const osd_file_ptr file = osd_fopen(current_machine.game->name, name, file_type::artwork, file_mode::read);
    if (!file) {
        log_error("Unable to open PNG %s\n", escaped(name).c_str());
        return std::nullopt;
    }
    png_info png;
    std::vector<uint8_t> zlib_data;
    std::vector<uint8_t> rows;
    if (read_signature(*file) && png_read_chunks(*file, png, zlib_data) && png_inflate_data(png, zlib_data, rows) &&
        png_unfilter(png, rows))
        return png;
    return std::nullopt;
}
