// Ready-made video hooks and map handlers for a tile board that redraws only what has changed.
//
// The board's map fills the spans. Drawing into `generic_bitmap` and clearing `generic_dirty` are left to the
// board's own update hook. An offset beyond its memory reads 0 and cannot be written.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "osd.h"

inline std::span<uint8_t> videoram;
inline std::span<uint8_t> colorram;
inline std::span<uint8_t> generic_ram3;

/// 1 for each offset at which the video RAM or the colour RAM has changed.
inline std::vector<uint8_t> generic_dirty;
inline bitmap_ptr generic_bitmap;

[[nodiscard]] bool generic_vh_start();
void generic_video_stop();

/// For a board that draws as the CPU writes, and so needs no `generic_dirty`.
[[nodiscard]] bool generic_vh_start_bitmap();
void generic_video_stop_bitmap();
void generic_video_refresh_bitmap(osd_bitmap& screen, bool full_refresh);

uint32_t generic_videoram_r(uint32_t offset);
uint32_t generic_colorram_r(uint32_t offset);
uint32_t generic_ram3_r(uint32_t offset);
void generic_videoram_w(uint32_t offset, uint32_t data);
void generic_colorram_w(uint32_t offset, uint32_t data);
void generic_ram3_w(uint32_t offset, uint32_t data);
