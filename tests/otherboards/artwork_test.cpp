/*
 * Checks the artwork code from the PNG file to the pixels on the screen. Pictures are encoded or
 * put together chunk by chunk, written with put_artwork and loaded again, so that colours, pens,
 * alpha and log messages can be compared with what went in. Overlays are built from elements,
 * given shades in a palette and painted, and allocations are refused one after another to see that
 * each failure is reported. The last test covers the generic video memory and its dirty marks.
 */
#include "otherboards/artwork.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "otherboards/failing_allocator.h"
#include "otherboards/generic_video.h"
#include "otherboards/png.h"
#include "otherboards/vector_machine.h"
#include "support/rom_files.h"
#include "util/bytes.h"

namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr rgb red{255, 0, 0};
constexpr rgb green{0, 255, 0};
constexpr rgb blue{0, 0, 255};

// The unsigned product wraps and its top 8 bits are kept, so the result is 0 to 255 and depends on
// x and y alone. Tests call it again for the expected value instead of storing the picture.
int noise(int x, int y) {
    return static_cast<int>((x * 7919U + y * 104729U) * (x + y + 3) * 2654435761U >> 24);
}

using png_reader = vector_machine;
using artwork = vector_machine;

TEST_F(png_reader, every_filter_and_depth_gives_the_colours_that_were_written) {
    for (const int depth : {1, 2, 4, 8}) {
        for (int filter = 0; filter <= 4; ++filter) {
            // A width of 67 leaves the last byte of a row partly used at the small depths: at 1
            // bit a row takes 9 bytes, and 5 bits of the last are padding.
            picture image = {.width = 67, .height = 41, .depth = depth, .filter = filter};
            // Red holds the index itself, so a pixel's index can be read back from its colour even
            // if the loader numbers the pens anew.
            for (int index = 0; index < 1 << depth; ++index)
                image.palette.push_back({static_cast<uint8_t>(index), 1, 2});
            // The shift keeps samples inside the palette: at depth 2 the noise is shifted by 6,
            // which leaves 0 to 3.
            image.sample = [depth](int x, int y) { return noise(x, y) >> (8 - depth); };
            put_artwork("a.png", encode_png(image));

            // The size asked for is that of the picture, so pixels can be compared one for one
            // without scaling.
            const artwork_ptr loaded = artwork_load_scaled("a.png", 0, 256, 67, 41);
            ASSERT_TRUE(loaded) << depth << ' ' << filter;
            for (int y = 0; y < 41; ++y) {
                for (int x = 0; x < 67; ++x)
                    ASSERT_EQ(loaded->colours.at(loaded->source->line[y][x]).r, image.sample(x, y)) << filter;
            }
        }
    }
}

TEST_F(png_reader, filters_reach_back_a_whole_pixel_but_true_colour_is_no_artwork) {
    // Filter 4 predicts from the byte one pixel to the left, which in true colour is three bytes
    // back. A row has 5 * 3 = 15 bytes, and three rows make the 45 that are checked below.
    put_artwork("a.png", encode_png({5, 3, 8, picture::true_colour, {}, {}, 4, noise}));
    const std::optional<png_info> png = png_read_file("a.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->source_gamma, 0.5);
    ASSERT_EQ(png->image.size(), 45U);
    for (int at = 0; at < 45; ++at)
        EXPECT_EQ(png->image[at], noise(at % 15, at / 15));

    log_capture log;
    // The same file that the reader has just accepted is turned down here, because artwork needs a
    // palette.
    EXPECT_FALSE(artwork_load_scaled("a.png", 0, 256, 5, 3));
    EXPECT_THAT(log.text(), HasSubstr("Unsupported color type 2 (has to be 3)\n"));
}

using chunk_list = std::vector<std::pair<std::string, byte_vector>>;

byte_vector png_of(const chunk_list& chunks) {
    byte_vector file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const auto& [type, data] : chunks) {
        byte_vector body(type.begin(), type.end());
        body.insert(body.end(), data.begin(), data.end());
        // The length counts the data alone, while the checksum covers the type and the data. Both
        // are right for whatever contents a test passes, so a refusal must come from the contents.
        append_be32(file, data.size());
        file.insert(file.end(), body.begin(), body.end());
        append_be32(file, zlib_crc(body));
    }
    return file;
}

chunk_list::value_type header(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t colour_type = 3) {
    byte_vector data;
    append_be32(data, width);
    append_be32(data, height);
    // After depth and colour type come the compression, filter and interlace methods, which are
    // all 0 here.
    data.insert(data.end(), {depth, colour_type, 0, 0, 0});
    return {"IHDR", data};
}

// The bytes are the image data before compression, with a filter byte in front of each row: {0, 0}
// is one row of filter 0 with a single pixel of index 0. The buffer of 64 must hold the compressed
// result, which is ample for the two bytes that callers pass.
chunk_list::value_type rows(const byte_vector& bytes) {
    byte_vector data(64);
    uLongf length = data.size();
    compress(data.data(), &length, bytes.data(), bytes.size());
    data.resize(length);
    return {"IDAT", data};
}

// The cases vary a picture of one pixel and one colour. With header(2, 1) a row needs three bytes
// but the stream gives two, so inflating fails. A null reason marks the one file that must load:
// its optional chunks are empty or too short, and that does not count against it.
TEST_F(png_reader, a_file_with_sound_checksums_and_unsound_contents_is_refused_with_the_reason) {
    const chunk_list::value_type palette = {"PLTE", {1, 2, 3}};
    const chunk_list::value_type pixel = rows({0, 0});
    // clang-format off
    const std::pair<chunk_list, const char*> cases[] = {
        {{palette, pixel},                                "invalid PNG header"},
        {{{"IHDR", {0, 0, 0, 1}}, palette, pixel},        "invalid PNG header"},
        {{header(0, 1), palette, pixel},                  "invalid PNG header"},
        {{header(1, 0), palette, pixel},                  "invalid PNG header"},
        {{header(1, 1, 3), palette, pixel},               "invalid PNG header"},
        {{header(1, 1, 16), palette, pixel},              "invalid PNG header"},
        {{header(1, 1, 8, 7), palette, pixel},            "invalid PNG header"},
        {{header(~0U, ~0U, 16, 6), palette, pixel},       "Error inflating"},
        {{header(2, 1), palette, pixel},                  "Error inflating"},
        {{header(1, 1), palette, {"IDAT", {0x78}}},       "Error inflating"},
        {{header(1, 1), palette, rows({5, 0})},           "Unknown filter type 5"},
        {{header(1, 1), pixel},                           "Color 0 is not in the palette"},
        {{header(1, 1), palette, rows({0, 1})},           "Color 1 is not in the palette"},
        {{header(1, 1), palette, {"tEXt", {}}, {"tIME", {1}}, {"pHYs", {1}}, {"gAMA", {}}, pixel}, nullptr},
    };
    // clang-format on
    for (auto [chunks, reason] : cases) {
        // Added here so that the table need not repeat it; the loop variable is a copy and may be
        // changed.
        chunks.push_back({"IEND", {}});
        put_artwork("a.png", png_of(chunks));
        log_capture log;
        EXPECT_EQ(artwork_load_scaled("a.png", 0, 256, 8, 8) == nullptr, reason != nullptr) << log.text();
        // The file that loads has no reason to look for, so its log must name the last chunk
        // instead.
        EXPECT_THAT(log.text(), HasSubstr(reason ? reason : "IEND"));
    }
}

TEST_F(png_reader, a_file_that_is_cut_or_changed_anywhere_is_refused) {
    const byte_vector sound = encode_png({.palette = {red}});
    for (size_t at = 0; at < sound.size(); ++at) {
        byte_vector changed = sound;
        changed[at] ^= 0x80;
        // The second file holds the first `at` bytes: it is empty at 0 and lacks just the last
        // byte at the end of the loop. The whole file is not among them, as that one is sound.
        for (const byte_vector& file : {changed, byte_vector(sound.begin(), sound.begin() + at)}) {
            put_artwork("a.png", file);
            EXPECT_FALSE(png_read_file("a.png")) << at;
        }
    }
}

TEST_F(artwork, unused_colours_do_not_count_and_the_picture_is_turned_and_stretched) {
    const auto corner = [](int x, int y) { return x == 0 && y == 0 ? 3 : 1; };
    // Of the four colours the picture uses index 1, red with alpha 20, and index 3, blue, which
    // has no alpha entry and is opaque. They become pens 0 and 1.
    put_artwork("a.png", encode_png({4, 2, 2, picture::indexed, {{}, red, green, blue}, {10, 20}, 0, corner}));
    // Two colours are in use, so room for one pen is not enough.
    EXPECT_FALSE(artwork_load_scaled("a.png", 0, 1, 8, 8));

    // Swapping the axes makes the 4 by 2 picture 2 wide and 4 high, and the flip takes its blue
    // corner to the right. Stretched to 8 by 8, each pixel covers 4 columns and 2 rows, hence x >=
    // 4 and y < 2.
    current_machine.orientation = ORIENTATION_SWAP_XY | ORIENTATION_FLIP_X;
    const artwork_ptr loaded = artwork_load_scaled("a.png", 0, 2, 8, 8);
    ASSERT_TRUE(loaded);
    EXPECT_THAT(loaded->colours, ElementsAre(red, blue));
    EXPECT_THAT(loaded->alpha, ElementsAre(20));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(loaded->source->line[y][x], x >= 4 && y < 2) << x << ',' << y;
    }

    options.use_artwork = false;
    EXPECT_FALSE(artwork_load_scaled("a.png", 0, 2, 8, 8));
}

TEST_F(artwork, an_overlay_of_elements_has_its_translucent_colours_first) {
    open(white_monitor);
    // The sheet and the disc are both red but differ in alpha, so they need two pens.
    artwork_element elements[] = {{{0, 99, 0, 99}, red}, {artwork_disc(50, 50, 10), red, 128}};
    EXPECT_FALSE(artwork_build_overlay(elements, 8, 1));
    artwork_elements_fit(elements, 200, 200);
    const artwork_ptr overlay = artwork_build_overlay(elements, 8, 2);
    ASSERT_TRUE(overlay);
    // Alpha is listed for the translucent colours alone. The disc is thus pen 0 and the opaque
    // sheet pen 1, though the sheet comes first among the elements.
    EXPECT_THAT(overlay->alpha, ElementsAre(128));

    int disc_area = 0;
    for (int y = 0; y < 198; ++y)
        disc_area += static_cast<int>(std::count(overlay->source->line[y], overlay->source->line[y] + 198, 0));
    // Fitting to 200 doubles the radius from 10 to 20, for an area of about 1257 pixels; the
    // margin allows for the jagged edge. The disc's centre moves to 100, so its leftmost column is
    // 80.
    EXPECT_NEAR(disc_area, 3.1416 * 20 * 20, 50);
    EXPECT_EQ(overlay->source->line[100][80], 0);
    EXPECT_EQ(overlay->source->line[100][79], 1);
}

TEST_F(artwork, shades_run_from_the_unlit_sheet_to_its_full_colour_and_stay_within_the_limit) {
    const artwork_ptr overlay = artwork_alloc(5, 4);
    overlay->first_pen = 8;
    overlay->colours = {{200, 100, 0}, green, blue};
    // There are two alpha values for three colours: the first two are translucent and blue is
    // opaque.
    overlay->alpha = {51, 0};
    overlay->source->line[0][0] = 1;

    constexpr rgb untouched{1, 2, 3};
    for (int limit = 0; limit < 40; ++limit) {
        std::vector<rgb> palette(64, untouched);
        // Each of the three colours needs at least one palette entry, so a smaller limit must
        // fail.
        ASSERT_EQ(overlay_make_shades(*overlay, palette, limit), limit >= 3);
        // Entries from 8 + limit on must be left alone: with a limit of 10 these are entries 18 to
        // 63, which is 46.
        EXPECT_EQ(std::count(palette.begin() + 8 + limit, palette.end(), untouched), 56 - limit) << limit;
        if (limit < 9)
            continue;
        EXPECT_EQ(overlay->shades[0][0], 8);
        // Unlit, the sheet shows its colour weakened by its alpha: 200 * 51 / 255 = 40.
        EXPECT_NEAR(palette[8].r, 40, 1);
        // At full light the colour is scaled until its largest part is 255: 200 becomes 255, and
        // 100 becomes 127.5, cut to 127.
        EXPECT_EQ(palette[overlay->shades[0][255]], (rgb{255, 127, 0}));
        EXPECT_EQ(palette[overlay->shades[1][255]], green);
    }
}

TEST_F(artwork, memory_that_runs_out_anywhere_fails_the_artwork_with_a_message) {
    open(white_monitor);
    const auto three_colours = [](int x, int y) { return noise(x, y) % 3; };
    put_artwork("a.png", encode_png({8, 4, 8, picture::indexed, {red, green, blue}, {100}, 0, three_colours}));
    const artwork_element elements[] = {{{0, 399, 0, 299}, blue}, {artwork_disc(50, 50, 10), red, 128}};
    // Built before any refusal is set, since the case for shades needs a sound overlay.
    const artwork_ptr overlay = artwork_build_overlay(elements, 8, 200);
    ASSERT_TRUE(overlay);
    std::vector<rgb> palette(256);

    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"a picture", [] { return artwork_load_scaled("a.png", 8, 200, 40, 30) != nullptr; }},
        {"an overlay", [&] { return artwork_build_overlay(elements, 8, 200) != nullptr; }},
        {"its shades", [&] { return overlay_make_shades(*overlay, palette, 200); }},
        {"a disc", [] { return artwork_make_disc(20, 1) != nullptr; }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Each round refuses the allocation after the one refused before. The first round that
        // ends without a refusal has passed them all, so the loop stops by itself and needs no
        // count of allocations.
        for (long allowed = 0;; ++allowed) {
            log_capture log;
            // Set after the log is ready and lifted by allocation_was_refused right after the
            // call, so that the test's own allocations are not hit.
            refuse_allocation_after(allowed);
            const bool made = make();
            if (!allocation_was_refused()) {
                EXPECT_TRUE(made) << log.text();
                // Shows that at least one allocation was refused, and the loop did not end at
                // once.
                EXPECT_GT(allowed, 0);
                break;
            }
            // The reader cannot tell a chunk that it has no room for from one that the file cuts short.
            EXPECT_FALSE(made) << "allocation " << allowed;
            EXPECT_THAT(log.text(), ContainsRegex("memory|Unexpected EOF in PNG file")) << "allocation " << allowed;
        }
    }
}

TEST_F(artwork, a_backdrop_shows_where_a_raster_picture_is_black) {
    open(white_monitor);
    EXPECT_TRUE(artwork_black_table_update());
    // Nothing has changed since the call before, so there is no update to report.
    EXPECT_FALSE(artwork_black_table_update());
    const uint8_t black = current_machine.pens[0];
    const uint8_t lit = current_machine.pens[7];
    const uint8_t behind = current_machine.pens[4];
    const auto filled = [](uint8_t pen) {
        bitmap_ptr bitmap = osd_bitmap_create(4, 1, 8);
        std::fill_n(bitmap->line[0], 4, pen);
        return bitmap;
    };
    const bitmap_ptr target = filled(black);
    const auto shown = [&] { return std::vector(target->line[0], target->line[0] + 4); };

    const uint16_t colours[] = {black, lit};
    const gfx_element tile = {2, 1, osd_bitmap_create(2, 1, 8), 1, 2, colours, 1, {}};
    tile.pixels->line[0][0] = 1;
    element_draw_over_backdrop(*target, tile, 5, 5, true, false, 0, 0, nullptr, *filled(behind));
    // The tile's pixels are lit and black but come out the other way round. The black one lets the
    // backdrop through at column 0, and columns 2 and 3 lie outside the tile.
    EXPECT_THAT(shown(), ElementsAre(behind, lit, black, black));

    current_machine.orientation = ORIENTATION_FLIP_X;
    const rectangle clip = {1, 9, 0, 0};
    backdrop_copy_behind(*target, *filled(behind), -1, 0, &clip);
    EXPECT_THAT(shown(), ElementsAre(behind, lit, behind, black));

    artwork_record overlay;
    overlay.picture = filled(lit);
    overlay_paint_picture(*target, overlay);
    // The overlay colours what is not black: the backdrop's pixels take its pen and column 3 stays
    // as it was.
    EXPECT_THAT(shown(), ElementsAre(lit, lit, lit, black));
}

using generic_video = vector_machine;

TEST_F(generic_video, marks_only_bytes_that_change_and_stays_inside_its_memory) {
    open(white_monitor);
    std::array<uint8_t, 4> video{};
    std::array<uint8_t, 8> colour{};
    // There is no video memory yet, so the start must fail.
    EXPECT_FALSE(generic_vh_start());
    videoram = video;
    colorram = colour;
    generic_videoram_w(3, 9);  // before the start there is nothing to mark
    ASSERT_TRUE(generic_vh_start());
    EXPECT_THAT(generic_dirty, ElementsAre(1, 1, 1, 1));

    // The start marks everything; the marks are cleared so that those of the writes below stand
    // out.
    std::fill(generic_dirty.begin(), generic_dirty.end(), 0);
    generic_videoram_w(0, 5);
    // The write before the start stored 9 here already, so nothing changes and no mark is set.
    generic_videoram_w(3, 9);
    // One past the four bytes of video memory: the write must be dropped.
    generic_videoram_w(4, 9);
    generic_colorram_w(2, 1);
    // Colour memory has eight bytes but there are four marks, so this byte is stored and none is
    // marked.
    generic_colorram_w(7, 6);
    EXPECT_THAT(generic_dirty, ElementsAre(1, 0, 1, 0));
    EXPECT_EQ(generic_colorram_r(7), 6U);
    EXPECT_EQ(generic_ram3_r(0), 0U);

    generic_bitmap->line[1][2] = 77;
    // Without a full refresh the pixel is not copied to the screen, as the next call does.
    generic_video_refresh_bitmap(screen(), false);
    EXPECT_NE(screen().line[1][2], 77);
    generic_video_refresh_bitmap(screen(), true);
    EXPECT_EQ(screen().line[1][2], 77);
    generic_video_stop();
}

}  // namespace
