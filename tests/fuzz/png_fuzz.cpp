// A PNG file, as artwork that is stretched and given its shades. The chunks' CRCs are put right first, since no
// change would get past them otherwise.

#include <array>

#include "fuzz/harness.h"
#include "otherboards/artwork.h"
#include "support/rom_files.h"
#include "util/bytes.h"

namespace {

constexpr std::string_view signature = "\x89PNG\r\n\x1A\n";
constexpr size_t chunk_overhead = 12;  // length, type and CRC

// Copies the signature, then chunk after chunk, with a computed CRC in place of each stored one.
// What is left when a chunk is cut short is copied unchanged, so an input of any length is
// accepted.
byte_vector with_right_crcs(fuzz_input input) {
    byte_vector file;
    const auto copy = [&](size_t count) {
        file.insert(file.end(), input.begin(), input.begin() + count);
        input = input.subspan(count);
    };
    copy(std::min(input.size(), signature.size()));
    // The first test keeps the subtraction from wrapping below 12 bytes. With 20 bytes left, a
    // length of 8 still fits and 9 ends the loop.
    while (input.size() >= chunk_overhead && load_be32(input.data()) <= input.size() - chunk_overhead) {
        const size_t length = load_be32(input.data());
        copy(8 + length);
        // The CRC covers the type and the data but not the length field, hence 4 + length.
        append_be32(file, zlib_crc(std::span(file).last(4 + length)));
        input = input.subspan(4);
    }
    copy(input.size());
    return file;
}

void run(fuzz_input input) {
    shared_board();
    put_file("ARTWORK/sheet.png", with_right_crcs(input));
    std::array<rgb, 256> palette{};
    const artwork_ptr artwork = artwork_load_scaled("sheet.png", 2, 200, 40, 24);
    if (artwork && overlay_make_shades(*artwork, palette, 200))
        overlay_map_pens(*artwork);
}

void append_chunk(byte_vector& file, std::string_view type, const byte_vector& data) {
    append_be32(file, data.size());
    file.insert(file.end(), type.begin(), type.end());
    file.insert(file.end(), data.begin(), data.end());
    // Zero is enough here, since with_right_crcs() writes the CRC before the file is read.
    append_be32(file, 0);
}

/// The rows are stored, not deflated, so that the fuzzer can change them.
byte_vector indexed_picture(uint32_t width, uint32_t height, uint8_t depth) {
    byte_vector header;
    append_be32(header, width);
    append_be32(header, height);
    header.insert(header.end(), {depth, 3, 0, 0, 0});

    // One filter byte, then the pixels' bits rounded up to whole bytes: a width of 6 at depth 8
    // gives 7, and a width of 1 at depth 2 gives 2.
    const size_t pitch = 1 + (width * depth + 7) / 8;
    byte_vector rows = rom_like_bytes(pitch * height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y * pitch] = y % 5;  // each filter in turn
    byte_vector stream = zlib_deflate(rows, 0);
    stream.insert(stream.begin(), {0x78, 0x01});
    append_be32(stream, 0);

    byte_vector file(signature.begin(), signature.end());
    append_chunk(file, "IHDR", header);
    for (const char* remark : {"gAMA", "pHYs", "tEXt", "tIME"})
        append_chunk(file, remark, byte_vector(9, 1));
    // Three bytes for each colour that the depth can index, so 768 at depth 8.
    append_chunk(file, "PLTE", rom_like_bytes(3 << depth));
    append_chunk(file, "tRNS", {0, 128});
    append_chunk(file, "IDAT", stream);
    append_chunk(file, "IEND", {});
    return file;
}

seed_list seeds() {
    return {indexed_picture(6, 6, 8), indexed_picture(1, 300, 2), indexed_picture(8192, 1, 1),
            indexed_picture(1, 1, 4)};
}

}  // namespace

const fuzz_target png_target = {"png", run, seeds};
