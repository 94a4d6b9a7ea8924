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

/// Brings `shown`, the rows of the picture that the window shows, up to `picture`, and lists where they changed. Only
/// the rows marked in `written` are looked at: the others are taken to be as shown.
/// Each row contributes the pixels from its first change to its last; rows that change one after the other form one
/// rectangle, as wide as all their changes together.
void take_changes(const frame_buffer& picture, std::span<const uint8_t> written, std::span<uint8_t* const> shown,
                  std::vector<window_area>& changed);
