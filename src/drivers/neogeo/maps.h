// The address decoding of both CPUs, with the registers for the controls, the sound commands and the banks.
#pragma once

#include <span>

#include "driver.h"

extern const std::span<const memory_read_entry> neogeo_readmem;
extern const std::span<const memory_write_entry> neogeo_writemem;
extern const std::span<const memory_read_entry> neogeo_sound_readmem;
extern const std::span<const memory_write_entry> neogeo_sound_writemem;
extern const std::span<const port_entry<read_handler>> neogeo_sound_readport;
extern const std::span<const port_entry<write_handler>> neogeo_sound_writeport;

/// Puts the registers and every bank into their state at power-on.
void neogeo_maps_start();

void neogeo_sound_irq_handler(bool asserted);
