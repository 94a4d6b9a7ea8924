// Every routine against a model that works pixel by pixel, in the game's own coordinates.

#include "core/drawing.h"

#include <gmock/gmock.h>

#include <numeric>
#include <optional>
#include <random>

#include "core/geometry.h"
#include "core/gfx.h"
#include "core/turned_bitmap.h"
#include "support/test_machine.h"

namespace {

/// Five elements of 8 x 4 pixels, a nibble each; the last two are plain.
constexpr gfx_layout layout = {8, 4, 5, 4, {0, 1, 2, 3}, {0, 4, 8, 12, 16, 20, 24, 28}, {0, 32, 64, 96}, 128};
// The sides differ, so that an orientation which swaps the axes also changes the shape of the
// bitmap.
constexpr int target_width = 21;
constexpr int target_height = 14;

/// The arguments that the routines have in common.
struct stroke {
    bool flip_x = false;
    bool flip_y = false;
    int x = 0;
    int y = 0;
    std::optional<rectangle> clip_area;
    transparency mode = transparency::none;
    // Its meaning depends on the mode: a pixel value for pixel, an index into the machine's pens
    // for colour, the pen to draw over for through, and a mask with one bit for each pixel value
    // for pixels.
    uint32_t value = 0;

    // Null means no clipping. The pointer leads into this stroke and is good only as long as the
    // stroke is.
    const rectangle* clip() const { return clip_area ? &*clip_area : nullptr; }
};

/// The parameters are the orientation and the depth.
class drawing : public testing::TestWithParam<std::tuple<unsigned, int>> {
protected:
    drawing() {
        current_machine.orientation = std::get<0>(GetParam());
        // Only the first three elements are random. The fourth is filled with pixel value 3 below,
        // and the fifth stays 0.
        for (size_t i = 0; i < 3 * 16; ++i)
            rom[i] = pick(0, 255);
        std::fill_n(rom.begin() + 4 * 16, 16, 0x33);
        // No pen equals its index, so mixing up the two shows: colour 3 becomes 6 at 8 bits and
        // 0x306 at 16. The multiplication comes before the exclusive or.
        for (int colour = 0; colour < 16; ++colour)
            current_machine.pens.push_back(colour * (depth == 8 ? 1 : 0x101) ^ 5);
        // Pens may repeat within a row, so hiding by pixel value and hiding by pen give different
        // pictures.
        for (uint16_t& pen : colortable)
            pen = current_machine.pens[pick(0, 15)];

        set = gfx_element_create(rom, layout);
        set->colortable = colortable;
        set->colour_codes = 3;
    }

    // Both ends are included, and low may be negative.
    int pick(int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); }

    bitmap_ptr noise(int width, int height, int bits) {
        bitmap_ptr bitmap = osd_bitmap_create(width, height, bits);
        for_each_game_pixel(*bitmap, [&](int, int, auto& pixel) { pixel = current_machine.pens[pick(0, 15)]; });
        return bitmap;
    }

    /// Also starts the target afresh.
    stroke next_stroke() {
        // The model starts from the same noise as the target, so a pixel that should have stayed
        // as it was shows up too.
        target = noise(target_width, target_height, depth);
        expected = upright(*target);
        // The ranges reach past every edge, so strokes are cut off or miss the target altogether.
        // The braces fix the order of the picks from left to right.
        stroke next{pick(0, 1) == 1, pick(0, 1) == 1, pick(-9, target_width), pick(-5, target_height), {}};
        // The clip may hang over the edges of the target, or be empty, as when it runs from 10 to
        // 8.
        if (pick(0, 1))
            next.clip_area = rectangle{pick(-3, 10), pick(8, 25), pick(-3, 7), pick(5, 18)};
        next.mode = static_cast<transparency>(pick(0, 4));
        next.value = next.mode == transparency::pixels    ? pick(0, 0xFFFF)
                     : next.mode == transparency::through ? current_machine.pens[pick(0, 15)]
                                                          : pick(0, 5);
        return next;
    }

    // The model's one place for clipping and transparency: pixel is the value in the source, pen
    // is what would be written.
    void plot(const stroke& how, int x, int y, uint32_t pixel, uint32_t pen) {
        if (!contains(rectangle_at(0, 0, target_width, target_height), x, y) ||
            (how.clip() && !contains(*how.clip(), x, y)))
            return;
        // The mode through looks at the target instead of the source and hides everything that
        // does not lie on the given pen. In the mode pixels a value of 5 hides pixel values 0 and
        // 2.
        const bool hidden = (how.mode == transparency::pixel && pixel == how.value) ||
                            (how.mode == transparency::colour && pen == current_machine.pens[how.value]) ||
                            (how.mode == transparency::through && expected[y][x] != static_cast<int>(how.value)) ||
                            (how.mode == transparency::pixels && how.value >> pixel & 1);
        if (!hidden)
            expected[y][x] = static_cast<int>(pen);
    }

    /// `source(u, v)` answers a pixel's value and pen. Each becomes a block of `wide` x `tall`.
    void model(const stroke& how, int width, int height, auto source, int wide = 1, int tall = 1) {
        // A size of 0 gives a loop without rounds, so the divisions below never see a 0.
        for (int v = 0; v < height * tall; ++v) {
            for (int u = 0; u < width * wide; ++u) {
                // Flipping mirrors the source and not the position. In an element 8 wide at double
                // width, u = 5 is source column 2, or column 7 - 2 = 5 when flipped.
                const auto [pixel, pen] =
                    source(how.flip_x ? width - 1 - u / wide : u / wide, how.flip_y ? height - 1 - v / tall : v / tall);
                plot(how, how.x + u, how.y + v, pixel, pen);
            }
        }
    }

    auto element(int code, int colour) const {
        return [this, code, colour](int u, int v) {
            // Sixteen bytes an element and four a row, with the left pixel of each pair in the
            // high nibble. Codes wrap around: code 11 is element 1, and colour 7 is row 1 of the
            // table.
            const int pixel = rom[code % 5 * 16 + v * 4 + u / 2] >> (u % 2 ? 0 : 4) & 15;
            return std::pair(pixel, colortable[colour % 3 * 16 + pixel]);
        };
    }

    // A copied bitmap has no colour table, so its pens serve as pixel values too. The picture is
    // taken when this is called, not when the model reads it.
    static auto pens_of(const osd_bitmap& bitmap) {
        return [pens = upright(bitmap)](int u, int v) { return std::pair(pens[v][u], pens[v][u]); };
    }

    // In the other modes the zoom routines are expected to leave the target alone.
    static bool zooms(const stroke& how) { return how.mode == transparency::pixel || how.mode == transparency::colour; }

    test_machine machine;
    const int depth = std::get<1>(GetParam());
    // The fixed seed gives the same strokes on each run, so a round named in a failure can be
    // repeated.
    std::mt19937 random{1};
    std::array<uint8_t, 5 * 16> rom{};
    std::array<uint16_t, 3 * 16> colortable{};
    gfx_element_ptr set;
    bitmap_ptr target;
    upright_picture expected;
};

TEST_P(drawing, elements_copies_and_fills) {
    for (int round = 0; round < 500; ++round) {
        const stroke how = next_stroke();
        // Codes and colours go beyond the 5 elements and 3 rows, to cover the wrapping.
        const int code = pick(0, 11);
        const int colour = pick(0, 7);
        gfx_draw(*target, *set, code, colour, how.flip_x, how.flip_y, how.x, how.y, how.clip(), how.mode, how.value);
        model(how, 8, 4, element(code, colour));
        ASSERT_EQ(upright(*target), expected) << "gfx_draw, round " << round;

        const bitmap_ptr source = noise(11, 6, depth);
        bitmap_copy(*target, *source, how.flip_x, how.flip_y, how.x, how.y, how.clip(), how.mode, how.value);
        // A copy draws nothing in this mode, so the picture from gfx_draw must still be there.
        // Drawing goes on over the earlier results throughout the round.
        if (how.mode != transparency::pixels)
            model(how, 11, 6, pens_of(*source));
        ASSERT_EQ(upright(*target), expected) << "bitmap_copy, round " << round;

        // An 8-bit target takes only the low byte of the pen.
        const uint16_t pen = depth == 8 ? 0x34 : 0x1234;
        bitmap_fill(*target, 0x1234, how.clip());
        model({.clip_area = how.clip_area}, target_width, target_height, [pen](int, int) { return std::pair(0, pen); });
        ASSERT_EQ(upright(*target), expected) << "bitmap_fill, round " << round;
    }
}

/// Scales of 1, 2 and 4 give the same picture from whichever end it is drawn. A size of 0 draws nothing.
TEST_P(drawing, zoomed_elements_copies_and_sprites) {
    for (int round = 0; round < 500; ++round) {
        stroke how = next_stroke();
        // Gives 0, 1, 2 or 4.
        const int wide = (1 << pick(0, 3)) / 2;
        const int tall = (1 << pick(0, 3)) / 2;
        // In place of 0 the horizontal scale is 0x100, at which 8 pixels shrink to 1/32 of a
        // pixel. That has to draw nothing as well.
        const int scale_x = std::max(wide * unit_scale, 0x100);
        const int scale_y = tall * unit_scale;
        gfx_draw_zoom(*target, *set, round, round, how.flip_x, how.flip_y, how.x, how.y, how.clip(), how.mode,
                      how.value, scale_x, scale_y);
        if (zooms(how))
            model(how, 8, 4, element(round, round), wide, tall);
        ASSERT_EQ(upright(*target), expected) << "gfx_draw_zoom, round " << round;

        // The source has 8 bits even when the target has 16.
        const bitmap_ptr source = noise(5, 3, 8);
        bitmap_copy_zoom(*target, *source, how.flip_x, how.flip_y, how.x, how.y, how.clip(), how.mode, how.value,
                         scale_x, scale_y);
        if (zooms(how))
            model(how, 5, 3, pens_of(*source), wide, tall);
        ASSERT_EQ(upright(*target), expected) << "bitmap_copy_zoom, round " << round;

        // Sprites are only compared on 8-bit targets.
        if (depth != 8)
            continue;
        static constexpr uint8_t block[] = {1, 0, 2, 3, 4, 0};
        // The last two values are the size on the target in pixels, not a scale.
        sprite_zoom_info = {how.flip_x, how.flip_y, colortable, 3, 2, block, 3, how.x, how.y, 3 * wide, 2 * tall};
        sprite_draw_zoom(*target);
        // The sprite routine takes neither clip nor mode. It always hides pixel value 0, so the
        // model's stroke is changed to say the same.
        how.clip_area.reset();
        how.mode = transparency::pixel;
        how.value = 0;
        model(
            how, 3, 2, [&](int u, int v) { return std::pair(block[v * 3 + u], colortable[block[v * 3 + u]]); }, wide,
            tall);
        ASSERT_EQ(upright(*target), expected) << "sprite_draw_zoom, round " << round;
    }
    // The structure is global and would otherwise carry the last sprite over into later tests.
    sprite_zoom_info = {};
}

TEST_P(drawing, scrolled_copies_wrap_around_in_bands) {
    constexpr int width = 32;
    constexpr int height = 16;
    const bitmap_ptr source = noise(width, height, depth);
    const upright_picture pens = upright(*source);
    for (int round = 0; round < 300; ++round) {
        stroke how = next_stroke();
        how.mode = round % 2 ? transparency::none : transparency::colour;
        // The value may have been picked as a mask or a pen, but here it must be an index into the
        // 16 pens.
        how.value %= 16;
        // Gives 0, 1, 2 or 4 bands, which divide both sides evenly.
        std::vector<int> rows((1 << pick(0, 3)) / 2);
        std::vector<int> columns((1 << pick(0, 3)) / 2);
        // A shift of -32 is one turn across and two turns down, so it comes out as none. The
        // others go up to 70 either way and may wrap more than once.
        for (std::vector<int>* bands : {&rows, &columns})
            std::ranges::generate(*bands, [&] { return pick(0, 1) ? -32 : pick(-70, 70); });

        bitmap_copy_scroll(*target, *source, rows, columns, how.clip(), how.mode, how.value);
        // With two or more bands in both directions nothing is drawn.
        for (int v = 0; v < height && (rows.size() < 2 || columns.size() < 2); ++v) {
            for (int u = 0; u < width; ++u) {
                const int x = u + (rows.empty() ? 0 : rows[v * rows.size() / height]);
                const int y = v + (columns.empty() ? 0 : columns[u * columns.size() / width]);
                plot(how, modulo(x, width), modulo(y, height), pens[v][u], pens[v][u]);
            }
        }
        ASSERT_EQ(upright(*target), expected) << "round " << round;
    }
}

// Eight orientations at two depths make sixteen runs of each test.
INSTANTIATE_TEST_SUITE_P(turned, drawing, testing::Combine(testing::Range(0U, 8U), testing::Values(8, 16)));

TEST(zoom, rounds_the_size_and_steps_through_the_source_from_the_left) {
    const test_machine machine;
    const bitmap_ptr source = osd_bitmap_create(4, 1, 8);
    // The source holds 1, 2, 3, 4, so a 0 in the result is a pixel that was not drawn.
    std::iota(source->line[0], source->line[0] + 4, 1);
    const auto zoomed = [&](int scale, bool flip) {
        const bitmap_ptr target = osd_bitmap_create(7, 1, 8);
        bitmap_copy_zoom(*target, *source, flip, false, 0, 0, nullptr, transparency::pixel, 0, scale, unit_scale);
        return upright(*target)[0];
    };
    // 4 pixels at 1.5 make 6. The step, 0x40000 / 6, is rounded down to 0xAAAA, so the fourth
    // pixel reads at 0x1FFFE, just short of source pixel 2, and repeats the value 2.
    EXPECT_EQ(zoomed(0x18000, false), std::vector({1, 1, 2, 2, 3, 4, 0}));
    EXPECT_EQ(zoomed(0x18000, true), std::vector({4, 3, 2, 2, 1, 1, 0}));
    // 4 * 0x6001 is a little over 1.5 pixels and becomes 2, which read source pixels 0 and 2.
    EXPECT_EQ(zoomed(0x6001, false), std::vector({1, 3, 0, 0, 0, 0, 0}));
    // Exactly half a pixel is rounded down to nothing.
    EXPECT_EQ(zoomed(0x2000, false), std::vector(7, 0));
    EXPECT_EQ(zoomed(-unit_scale, false), std::vector(7, 0));
}

TEST(graphics_set, notes_the_values_in_use_and_must_fit_its_source) {
    const test_machine machine;
    std::vector<uint8_t> rom(5 * 16);
    rom[16] = 0x8F;
    const gfx_element_ptr set = gfx_element_create(rom, layout);
    ASSERT_TRUE(set);
    // Bit n is set when pixel value n occurs. The byte 0x8F in element 1 adds bits 8 and 15 to bit
    // 0 of the blank rest.
    EXPECT_THAT(set->pen_usage, testing::ElementsAre(1, 0x8101, 1, 1, 1));
    rom[16] = 0x22;
    gfx_decode_element(*set, 1, rom, layout);
    // Decoding again starts the mask afresh: bits 0 and 2 remain, and 8 and 15 are gone.
    EXPECT_EQ(set->pen_usage[1], 5);

    gfx_layout backwards = layout;
    // A negative step would place the later elements before the start of the source.
    backwards.increment = -128;
    EXPECT_FALSE(gfx_element_create(rom, backwards));
    // The five elements need all 80 bytes, so one byte less is refused.
    rom.pop_back();
    EXPECT_FALSE(gfx_element_create(rom, layout));
}

}  // namespace
