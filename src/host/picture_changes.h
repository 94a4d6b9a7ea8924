// What changed between two pictures of the same size, as the rectangles that a window must send again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/window.h"

/// In pixels.
struct window_area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const window_area&) const = default;
};

/// The rows of the picture that a window shows, and a digest of each row as it was last brought up to date. A row of
/// the picture whose digest is the same holds the same pixels, and is passed over without reading what is shown, which
/// a frame finds cold in the caches. A digest of 0 is none: that row is compared byte for byte.
struct shown_rows {
    std::span<uint8_t* const> rows;
    std::span<uint64_t> digests;
};

/// Brings `shown` up to `picture`, and lists where they changed. Only the rows marked in `written` are looked at: the
/// others are taken to be as shown.
/// Each row contributes the pixels from its first change to its last; rows that change one after the other form one
/// rectangle, as wide as all their changes together.
void take_changes(const frame_buffer& picture, std::span<const uint8_t> written, shown_rows shown,
                  std::vector<window_area>& changed);

/// Joins rectangles, in the order `take_changes` lists them, that are at most `lines` apart into the rectangle that
/// bounds them.
void join_near_areas(std::vector<window_area>& areas, int lines);
