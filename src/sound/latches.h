// Four latches that carry a command from a main CPU to a sound CPU. All of these are map handlers.
//
// A write lands through a zero-delay timer, so the writer's slice ends and the reader sees the value at a
// defined point of emulated time.
#pragma once

#include <cstdint>

#include "driver.h"

void sound_latch_send(int latch, uint32_t data);
uint32_t sound_latch_take(int latch);
void sound_latch_clear(int latch);

/// What a clear stores.
void soundlatch_set_cleared_value(uint32_t value);

// clang-format off
inline constexpr write_handler soundlatch_write  = [](uint32_t, uint32_t data) { sound_latch_send(0, data); };
inline constexpr write_handler soundlatch2_write = [](uint32_t, uint32_t data) { sound_latch_send(1, data); };
inline constexpr write_handler soundlatch3_write = [](uint32_t, uint32_t data) { sound_latch_send(2, data); };
inline constexpr write_handler soundlatch4_write = [](uint32_t, uint32_t data) { sound_latch_send(3, data); };
inline constexpr read_handler  soundlatch_read   = [](uint32_t) { return sound_latch_take(0); };
inline constexpr read_handler  soundlatch2_read  = [](uint32_t) { return sound_latch_take(1); };
inline constexpr read_handler  soundlatch3_read  = [](uint32_t) { return sound_latch_take(2); };
inline constexpr read_handler  soundlatch4_read  = [](uint32_t) { return sound_latch_take(3); };
inline constexpr write_handler soundlatch_clear  = [](uint32_t, uint32_t) { sound_latch_clear(0); };
inline constexpr write_handler soundlatch2_clear = [](uint32_t, uint32_t) { sound_latch_clear(1); };
inline constexpr write_handler soundlatch3_clear = [](uint32_t, uint32_t) { sound_latch_clear(2); };
inline constexpr write_handler soundlatch4_clear = [](uint32_t, uint32_t) { sound_latch_clear(3); };
// clang-format on
