/*
 * Works the Neo Geo picture out of video RAM, palette and ROM regions, pixel by pixel. Sprites go
 * band by band into a buffer of colour numbers, the fix layer is laid over them, and the result
 * becomes 5-bit colours. A sprite passes through `read_sprite`, `choose_columns` and
 * `draw_column`, which share `chain`. A chained sprite takes its place and size from the one
 * before it, so sprites must be visited in ascending order.
 */
#include "support/naive_screen.h"

#include <algorithm>
#include <array>

#include "drivers/neogeo/game_setup.h"
#include "drivers/neogeo/interrupts.h"
#include "drivers/neogeo/video_memory.h"

namespace {

class naive_renderer {
public:
    /// The colour number of every pixel of the 320 x 224 screen.
    std::vector<int> colours = std::vector<int>(320 * 224, 4095);

    // Both lines are inclusive. The chain starts afresh for a band, so nothing carries over from
    // the last sprite of the band before.
    void draw_sprites(int first_line, int last_line) {
        clip_top = first_line;
        clip_bottom = last_line;
        chain = {};
        for (int sprite = 0; sprite < 384; ++sprite) {
            read_sprite(sprite);
            if (chain.height == 0)
                continue;
            // This comes before the test of x, because a sprite off the right edge still has to
            // pass its width and column sum on to the next in its chain.
            choose_columns();
            if (chain.x <= 311)
                draw_column(sprite);
        }
    }

    void draw_fix_layer(std::span<const uint8_t> rom) {
        // The bytes of a fix tile lie in pairs of pixel columns, the right half first. Pixel 5
        // takes pair 2, at offset 0, and being odd the high half of the byte.
        constexpr int column_pairs[] = {16, 24, 0, 8};
        for (int y = 0; y < 224; ++y) {
            for (int x = 0; x < 320; ++x) {
                // The map runs down the columns, 32 words to a column, and its first two rows are
                // skipped: x 8, y 0 reads word 0x7022.
                const int word = neogeo_vram[0x7000 + 32 * (x / 8) + y / 8 + 2];
                const int byte = rom[0x20000 * neogeo_fix_set + 32 * (word & 0xFFF) + column_pairs[x % 8 / 2] + y % 8];
                plot(x, y, word >> 12, x % 2 ? byte >> 4 : byte & 15);
            }
        }
    }

private:
    // Pen 0 is transparent and leaves what was drawn before. Only x is checked here, so callers
    // must keep y within 0 to 223.
    void plot(int x, int y, int palette, int pen) {
        if (pen != 0 && x >= 0 && x < 320)
            colours.at(320 * y + x) = 16 * palette + pen;
    }

    bool is_endless() const { return chain.mode == 2 || (chain.mode == 1 && chain.zoom == 255); }

    void read_sprite(int sprite) {
        int zooms = neogeo_vram[0x8000 + sprite];
        if (neogeo_game_id == game_id::gururin && (zooms == 0 || zooms == 0x147F))
            zooms = 0x0FFF;
        const int y_word = neogeo_vram[0x8200 + sprite];
        // The shrink is read for chained sprites too, whereas the zoom below comes from the head
        // of the chain.
        chain.shrink = zooms >> 8 & 15;
        chain.x = y_word & 0x40 ? chain.x + chain.width : neogeo_vram[0x8400 + sprite] >> 7;
        // Positions are 9 bits wide and wrap, so 500 means -12.
        chain.x -= chain.x > 495 ? 512 : 0;
        // A chained sprite keeps the height, zoom, mode and y of its head, and also the running
        // column sum.
        if (y_word & 0x40)
            return;

        chain.zoom = zooms & 255;
        chain.height = y_word & 63;
        // Mode 0 is a column of fewer than 32 tiles, 1 one of exactly 32, and 2 a larger height.
        chain.mode = chain.height > 32 ? 2 : chain.height == 32;
        chain.y = 496 - (y_word >> 7);
        chain.y -= chain.y > 256 ? 512 : 0;
        // The pattern repeats after 2 * (zoom + 1) lines. At zoom 127, a y of -100 moves to 156.
        while (is_endless() && chain.y < -16)
            chain.y += 2 * chain.zoom + 2;
        // Shrunk tiles are shorter, so more of them fill the same lines, rounded up: height 8 at
        // zoom 127 gives 16 tiles.
        if (chain.height != 33 && chain.zoom != 255 && chain.height != 0)
            chain.height = (chain.height * 4096 / (chain.zoom + 1) + 15) / 16;
        chain.height = std::min(chain.height, 32);
        chain.column_sum = 0;
    }

    // Spreads the dropped columns evenly over the chain through the sum. With shrink 7 and a sum
    // of 0, columns 0, 1, 3, 5 and so on to 15 stay, nine in all. The sum ends at 16, so the next
    // sprite keeps eight. Shrink 15 keeps all 16.
    void choose_columns() {
        columns.clear();
        for (int column = 0; column < 16; ++column) {
            if (chain.shrink != 15 && (chain.column_sum -= chain.shrink + 1) > 0)
                continue;
            chain.column_sum += chain.shrink != 15 ? 16 : 0;
            columns.push_back(column);
        }
        chain.width = static_cast<int>(columns.size());
    }

    /// Answers the number of lines. Entry n is how far the source moves on before line n.
    int choose_rows(int& sum) {
        advance = {};
        int rows = 0;
        for (int row = 0; row < 16; ++row) {
            if ((sum -= chain.zoom + 1) <= 0) {
                sum += 256;
                ++rows;
            }
            // Dropped rows count towards the next kept line. At zoom 127 from a sum of 0, the
            // lines show rows 0, 1, 3, 5 and so on. With 16 kept rows this reaches entry 16, hence
            // the 17 entries.
            ++advance[rows];
        }
        return rows;
    }

    void draw_column(int sprite) {
        int y = chain.y;
        int row_sum = 0;
        for (int tile = 0; tile < chain.height; ++tile) {
            // Endless columns step back one period once below the screen. A shrunk column of 32
            // tiles does so at its middle, which puts the second half above the first.
            if (is_endless() ? y > 223 : chain.mode == 1 && tile == 16)
                y -= 2 * chain.zoom + 2;
            else if (chain.mode == 0 && y > 256)
                y -= 512;
            const int rows = choose_rows(row_sum);
            const int attributes = neogeo_vram[64 * sprite + 2 * tile + 1];
            // Palette 0 hides a tile, though y still moves on. At x -8 a sprite ends at pixel 7,
            // left of the visible area.
            if (attributes >> 8 != 0 && chain.x > -8)
                draw_tile(number_of(neogeo_vram[64 * sprite + 2 * tile], attributes), attributes, y, rows);
            y += rows;
        }
    }

    static size_t number_of(size_t number, int attributes) {
        const size_t count = current_machine.regions[2].size() / 64;
        // Attribute bits 4 to 6 add 0x10000, 0x20000 and 0x40000, but just when the ROM has more
        // tiles than that.
        for (int bit = 0; bit < 3; ++bit) {
            if (attributes & 0x10 << bit && count > 0x10000U << bit)
                number += 0x10000 << bit;
        }
        // Animation replaces the low bits of the number: 0x105 with a counter of 6 becomes 0x103.
        // Bit 3 takes precedence over bit 2.
        if (attributes & 8)
            number = number / 8 * 8 + (number + neogeo_anim_counter) % 8;
        else if (attributes & 4)
            number = number / 4 * 4 + (number + neogeo_anim_counter) % 4;
        return number % count;
    }

    void draw_tile(size_t number, int attributes, int top, int rows) {
        const size_t half = current_machine.regions[2].size() / 128;
        // A region holds half of the tiles, the lower numbers in region 2 and the upper in region
        // 3.
        const std::vector<uint8_t>& region = current_machine.regions[2 + number / half];
        // A line shows the same row of the tile wherever the clip begins.
        int row = 0;
        for (int line = 0; line < rows; ++line) {
            row += advance.at(line);
            const int y = top + line;
            if (y < clip_top || y > clip_bottom)
                continue;
            for (int n = 0; n < chain.width; ++n) {
                const int x = attributes & 1 ? 15 - columns[n] : columns[n];
                // A byte holds pixels x and x + 8 of a row: pixel 10 is the high half of byte 2.
                const int byte = region.at(128 * (number % half) + 8 * (attributes & 2 ? 15 - row : row) + x % 8);
                plot(chain.x + n, y, attributes >> 8, x < 8 ? byte & 15 : byte >> 4);
            }
        }
    }

    struct sprite_state {
        int x = 0, y = 0, width = 15, height = 0, shrink = 0, zoom = 1, mode = 0, column_sum = 0;
    } chain;
    std::vector<int> columns;
    std::array<int, 17> advance{};
    int clip_top = 0;
    int clip_bottom = 0;
};

}  // namespace

std::vector<rgb> naive_screen(std::span<const uint8_t> fix_rom, const std::vector<int>& last_lines) {
    naive_renderer renderer;
    for (int first = 0; const int last : last_lines) {
        renderer.draw_sprites(first, last);
        first = last + 1;
    }
    renderer.draw_fix_layer(fix_rom);

    std::vector<rgb> pixels;
    for (int y = 0; y < 224; ++y) {
        for (int x = 8; x < 312; ++x) {
            // A colour has four bits in its own nibble and its lowest bit in bits 14 to 12: 0x4F00
            // is red 31, green 0, blue 0.
            const int word = neogeo_palette()[renderer.colours[320 * y + x]];
            pixels.push_back({uint8_t((word >> 7 & 0x1E) | (word >> 14 & 1)),
                              uint8_t((word >> 3 & 0x1E) | (word >> 13 & 1)),
                              uint8_t((word << 1 & 0x1E) | (word >> 12 & 1))});
        }
    }
    return pixels;
}
