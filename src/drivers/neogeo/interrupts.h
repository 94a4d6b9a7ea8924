// The M68000's interrupts: level 1 at the vertical blank, and level 2 at the lines that the game chooses.
//
// Only the raster machine follows the lines. The others raise level 2 once a frame, together with level 1, which
// is enough for a game that merely waits for it.
#pragma once

#include <cstdint>

inline constexpr int raster_lines = 260;

/// The step of the sprites that animate by themselves.
inline uint32_t neogeo_anim_counter = 0;

void neogeo_interrupts_start();

/// Both answer the level to raise. The first is called once a frame, the second at every one of `raster_lines`.
int neogeo_vblank_interrupt();
int neogeo_raster_interrupt();

uint32_t neogeo_raster_counter_r(uint32_t offset);
void neogeo_irq2_control_w(uint32_t offset, uint32_t data);
void neogeo_irq2pos_w(uint32_t offset, uint32_t data);
