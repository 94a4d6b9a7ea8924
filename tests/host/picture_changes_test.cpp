/*
 * Checks take_changes, which compares a new picture with a copy of what is shown, brings the copy
 * up to date and lists the rectangles that changed, and join_near_areas, which merges such
 * rectangles. A small struct holds both pictures, the marks for written rows and a digest for each
 * row. Its state carries over from one take to the next, so the order of edits and takes within a
 * test matters.
 */
#include "host/picture_changes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct pictures {
    pictures(int width, int height, int depth)
        : now{width, height, depth}, was{width, height, depth}, written(height, 1), digests(height) {
        now.bytes.resize(now.pitch() * height);
        was.bytes = now.bytes;
        // The pointers lead into was.bytes, so they are taken after the bytes have their final
        // size; a copy of the struct would still point at the rows of the first.
        for (int y = 0; y < height; ++y)
            rows.push_back(was.line(y));
    }

    std::vector<window_area> take() {
        std::vector<window_area> changed{{1, 2, 3, 4}};  // what a frame before left
        take_changes(now, written, {rows, digests}, changed);
        return changed;
    }

    frame_buffer now, was;
    std::vector<uint8_t> written;
    std::vector<uint8_t*> rows;
    std::vector<uint64_t> digests;
};

TEST(PictureChanges, GivesEachRunOfChangedRowsOneRectangleFromItsFirstChangeToItsLast) {
    pictures picture(64, 16, 8);
    EXPECT_EQ(picture.take(), std::vector<window_area>{});

    picture.now.line(3)[5] = picture.now.line(3)[9] = 1;  // ends of the first row, and a word apart
    picture.now.line(4)[12] = 2;
    picture.now.line(6)[0] = 3;  // row 5 has not changed, so this is another rectangle
    picture.now.line(15)[63] = 4;
    // Row 3 changes in columns 5 to 9 and row 4 in column 12, so their bounds run from 5 to 12, a
    // width of 8.
    EXPECT_EQ(picture.take(), (std::vector<window_area>{{5, 3, 8, 2}, {0, 6, 1, 1}, {63, 15, 1, 1}}));
    EXPECT_EQ(picture.was.bytes, picture.now.bytes);
    EXPECT_EQ(picture.take(), std::vector<window_area>{});
}

TEST(PictureChanges, LooksOnlyAtTheRowsWrittenSinceTheLastTime) {
    pictures picture(32, 8, 8);
    picture.now.line(2)[4] = picture.now.line(5)[6] = 1;
    std::ranges::fill(picture.written, 0);
    picture.written[5] = 1;
    EXPECT_EQ(picture.take(), (std::vector<window_area>{{6, 5, 1, 1}}));
    EXPECT_EQ(picture.was.line(2)[4], 0);  // left as shown until it is said to be written

    // Row 5 was copied by the take before, so the late row 2 is all that is left to report.
    picture.written[2] = 1;
    EXPECT_EQ(picture.take(), (std::vector<window_area>{{4, 2, 1, 1}}));
}

TEST(PictureChanges, PassesOverARowWrittenAgainAsItWasLastTaken) {
    pictures picture(40, 4, 8);
    picture.now.line(1)[3] = picture.now.line(2)[39] = 5;
    // The bounds run from column 3 of one row to column 39 of the next: 39 - 3 + 1 = 37.
    EXPECT_EQ(picture.take(), (std::vector<window_area>{{3, 1, 37, 2}}));

    picture.was.line(1)[3] = 0;  // what is shown is not read back while the picture's row has not changed
    picture.now.line(2)[38] = 6;
    EXPECT_EQ(picture.take(), (std::vector<window_area>{{38, 2, 1, 1}}));
    EXPECT_EQ(picture.was.line(1)[3], 0);

    std::ranges::fill(picture.digests, 0);  // as after a repaint: every row is compared again
    EXPECT_EQ(picture.take(), (std::vector<window_area>{{3, 1, 1, 1}}));
    EXPECT_EQ(picture.was.bytes, picture.now.bytes);
}

TEST(PictureChanges, JoinsRectanglesALineApartIntoTheirBounds) {
    const struct {
        std::vector<window_area> areas;
        std::vector<window_area> joined;
    } cases[] = {
        {{}, {}},
        {{{4, 2, 3, 1}}, {{4, 2, 3, 1}}},
        {{{4, 2, 3, 1}, {1, 4, 2, 1}, {6, 6, 4, 2}}, {{1, 2, 9, 6}}},  // lines 3 and 5 between
        {{{4, 2, 3, 1}, {1, 5, 2, 1}}, {{4, 2, 3, 1}, {1, 5, 2, 1}}},  // two lines apart
        {{{0, 0, 8, 1}, {0, 2, 8, 1}, {2, 9, 1, 1}, {5, 11, 1, 3}}, {{0, 0, 8, 3}, {2, 9, 4, 5}}},
    };
    for (const auto& [areas, joined] : cases) {
        std::vector<window_area> result = areas;
        join_near_areas(result, 1);
        EXPECT_EQ(result, joined) << areas.size() << " rectangles";
    }
}

TEST(PictureChanges, CoversWholePixelsAt16Bits) {
    pictures picture(20, 4, 16);
    picture.now.line(1)[7] = 0x80;   // the high byte of pixel 3
    picture.now.line(2)[10] = 0x01;  // the low byte of pixel 5
    // Two bytes make a pixel: byte 7 lies in pixel 3 and byte 10 in pixel 5, so the width is 3.
    EXPECT_EQ(picture.take(), (std::vector<window_area>{{3, 1, 3, 2}}));
}

TEST(PictureChanges, LeavesTheCopyEqualAndEveryChangeCovered) {
    std::mt19937 random(15);
    for (const int depth : {8, 16}) {
        pictures picture(37, 29, depth);  // rows that are no whole number of words
        for (int round = 0; round < 200; ++round) {
            // Copied before the take, which makes both pictures equal and so wipes out the
            // differences to be checked.
            const frame_buffer before = picture.was;
            for (int edit = std::uniform_int_distribution(0, 12)(random); edit > 0; --edit)
                picture.now.bytes[random() % picture.now.bytes.size()] = static_cast<uint8_t>(random());
            const std::vector<window_area> changed = picture.take();
            ASSERT_EQ(picture.was.bytes, picture.now.bytes);

            const auto covered = [&](int x, int y) {
                return std::ranges::any_of(changed, [&](const window_area& area) {
                    return x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height;
                });
            };
            const size_t bytes_per_pixel = picture.now.pitch() / picture.now.width;
            // The bytes are compared, not the edits, as an edit may write the value that was
            // there. With 74 bytes to a row at 16 bits, byte 80 is pixel 3 of row 1.
            for (size_t at = 0; at < picture.now.bytes.size(); ++at) {
                const auto x = static_cast<int>(at % picture.now.pitch() / bytes_per_pixel);
                const auto y = static_cast<int>(at / picture.now.pitch());
                if (before.bytes[at] != picture.now.bytes[at]) {
                    ASSERT_TRUE(covered(x, y)) << "depth " << depth << " round " << round << " at " << x << "," << y;
                }
            }
            // Rectangles come from top to bottom with an unchanged row between: after one with top
            // 3 and height 2, the next starts at 6 or below.
            for (size_t i = 1; i < changed.size(); ++i)
                EXPECT_GT(changed[i].top, changed[i - 1].top + changed[i - 1].height);
        }
    }
}

}  // namespace
