#include "drivers/neogeo/sprite_tiles.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "drivers/neogeo/video_memory.h"
#include "util/bytes.h"
#include "util/log.h"

namespace {

// The two sprite regions, taken as one, are a few equal streams, each with a piece of every tile. A piece has the
// rows of the tile's right half first and then those of its left half, a byte for each plane, with bit 0 leftmost.

/// As on a cartridge: two streams, each with two planes that alternate row by row.
struct standard_layout {
    static constexpr size_t streams = 2;

    /// The four planes of one of the 32 half rows. The tile's pieces lie `stride` apart.
    static uint32_t planes(const uint8_t* tile, size_t stride, size_t half_row) {
        return load_le16(tile + 2 * half_row) | uint32_t{load_le16(tile + stride + 2 * half_row)} << 16;
    }
};

/// A stream for each plane.
struct mgd2_layout {
    static constexpr size_t streams = 4;

    static uint32_t planes(const uint8_t* tile, size_t stride, size_t half_row) {
        const uint8_t* row = tile + half_row;
        return row[0] | row[stride] << 8 | row[2 * stride] << 16 | uint32_t{row[3 * stride]} << 24;
    }
};

/// Tiles are moved and converted in batches: large enough for whole cache lines, small enough to stay cached.
constexpr size_t largest_batch = 64;
using batch_buffer = std::array<uint8_t, largest_batch * tile_bytes>;

/// Brings each batch's stretches of all streams together where its tiles will be. That transposes a matrix of
/// stretches, which is done in place by following the cycles of the permutation.
void gather_batches(size_t streams, size_t batch) {
    const size_t batches = neogeo_tile_count / batch;
    const size_t length = batch * tile_bytes / streams;
    const auto stretch = [&](size_t index) {
        return neogeo_tile_data(index / streams * batch) + index % streams * length;
    };

    batch_buffer first_of_cycle;
    std::vector<bool> filled(batches * streams);
    for (size_t start = 0; start < filled.size(); ++start) {
        if (filled[start])
            continue;
        std::copy_n(stretch(start), length, first_of_cycle.begin());
        for (size_t place = start; !filled[place];) {
            const size_t source = place % streams * batches + place / streams;
            std::copy_n(source == start ? first_of_cycle.data() : stretch(source), length, stretch(place));
            filled[std::exchange(place, source)] = true;
        }
    }
}

/// Bit k of byte j becomes bit j of byte k: eight bytes of planes become eight bytes of pixels.
constexpr uint64_t transposed(uint64_t bits) {
    const auto exchange = [&](uint64_t mask, int distance) {
        const uint64_t differing = (bits ^ bits >> distance) & mask;
        bits ^= differing | differing << distance;
    };
    exchange(0x00AA00AA00AA00AA, 7);
    exchange(0x0000CCCC0000CCCC, 14);
    exchange(0x00000000F0F0F0F0, 28);
    return bits;
}

constexpr auto pens_of_byte = [] {
    std::array<uint16_t, 256> pens{};
    for (int byte = 0; byte < 256; ++byte)
        pens[byte] = 1 << (byte & 0x0F) | 1 << (byte >> 4);
    return pens;
}();

/// Whether one of the sixteen pixels of a row is pen 0. Subtracting 1 from every nibble borrows first from the
/// lowest nibble that is 0, and sets its top bit where it was clear; a nibble above 0 sets none that was clear.
constexpr bool has_transparent_pixel(uint64_t row) {
    return ((row - 0x1111111111111111) & ~row & 0x8888888888888888) != 0;
}

tile_rows rows_of(const uint8_t* tile) {
    tile_rows rows;
    for (size_t y = 0; y < tile_size; ++y) {
        const auto pixels = load<uint64_t>(tile + y * tile_row_bytes);
        rows.shown |= (pixels != 0) << y;
        rows.solid |= !has_transparent_pixel(pixels) << y;
    }
    return rows;
}

/// Answers the tile's pen usage.
template <typename Layout>
uint32_t convert_tile(const uint8_t* source, size_t stride, uint8_t* tile) {
    for (size_t y = 0; y < tile_size; ++y) {
        const uint64_t right = Layout::planes(source, stride, y);
        const uint64_t left = Layout::planes(source, stride, tile_size + y);
        store(tile + y * tile_row_bytes, transposed(left | right << 32));
    }
    uint32_t pens = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < tile_bytes; ++i)
        pens |= pens_of_byte[tile[i]];
    return pens;
}

template <typename Layout>
void convert_tiles(size_t batch, std::span<uint32_t> pen_usage) {
    constexpr size_t piece = tile_bytes / Layout::streams;
    batch_buffer source;
    for (size_t first = 0; first < neogeo_tile_count; first += batch) {
        uint8_t* tiles = neogeo_tile_data(first);
        std::copy_n(tiles, batch * tile_bytes, source.begin());
        for (size_t i = 0; i < batch; ++i) {
            pen_usage[first + i] = convert_tile<Layout>(&source[i * piece], batch * piece, tiles + i * tile_bytes);
            neogeo_tile_rows[first + i] = rows_of(tiles + i * tile_bytes);
        }
    }
}

void count_tiles() {
    neogeo_tile_count = 2 * current_machine.regions[REGION_SPRITES_LOW].size() / tile_bytes;
    neogeo_tile_bit16 = neogeo_tile_count > 0x10000;
    neogeo_tile_bit17 = neogeo_tile_count > 0x20000;
    neogeo_tile_bit18 = neogeo_tile_count > 0x40000;
    if (neogeo_tile_bit16)
        log_error("Using high tile code\n");
    if (neogeo_tile_bit17)
        log_error("Using very high tile code\n");
    if (neogeo_tile_bit18)
        log_error("Using very very high tile code!\n");
}

template <typename Layout>
bool start_video() {
    const bool gathered = std::exchange(neogeo_tiles_gathered, false);
    count_tiles();
    std::vector<uint32_t>& pen_usage = current_machine.gfx[GFX_SPRITES]->pen_usage;
    if (!try_resize(pen_usage, neogeo_tile_count) || !try_resize(neogeo_tile_rows, neogeo_tile_count))
        return false;

    // No batch straddles the two regions.
    const size_t batch = gathered ? 1 : std::gcd(neogeo_tile_count / 2, largest_batch);
    if (!gathered)
        gather_batches(Layout::streams, batch);
    convert_tiles<Layout>(batch, pen_usage);
    log_error("Calculated pen usage for %d tiles\n", static_cast<int>(neogeo_tile_count));
    neogeo_video_alloc();
    return true;
}

}  // namespace

bool neogeo_vh_start() {
    return start_video<standard_layout>();
}

bool neogeo_mgd2_vh_start() {
    return start_video<mgd2_layout>();
}
