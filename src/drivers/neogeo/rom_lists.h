// The ROM lists of the built-in games.
//
// The true files and checksums are known only for the system ROMs, "joyjoy" and "ridhero". Every other list is
// derived from the sizes of the game's regions and has no checksums; "neogeo.drv" can describe a set that differs.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver.h"

/// In megabytes.
struct cartridge_sizes {
    double program = 0;
    double sprites = 0;  ///< each of the two regions
    double adpcm_a = 0;
    double adpcm_b = 0;  ///< 0 when both kinds of samples share one region
};

struct cartridge_description {
    std::string_view name;
    std::string_view family;  ///< names the files that a clone shares with its parent: all but the program
    bool mgd2 = false;
    cartridge_sizes sizes;
};

/// The files are NAME_p1.rom and so on: p for the program, s for the fix layer, c for the sprites (odd numbers in
/// the first region, even ones in the second), m for the Z80 and v for the samples.
RomModule cartridge_rom_list(const cartridge_description& cartridge);

/// The system set's own list. It serves the audit and cannot be loaded.
RomModule system_rom_list();

/// Appends the fix region: the game's characters, then the system's.
void add_fix_region(RomModule& roms, const rom_entry& game_characters);

/// Appends the system ROM's region and the Z80's, where the game's program lies over the system's.
void add_system_and_sound_regions(RomModule& roms, const rom_entry& game_sound_program);
