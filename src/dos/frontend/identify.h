// Tells, by their CRC, which ROMs of the built-in games some files are.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "driver.h"

struct game_rom {
    const game_driver* game = nullptr;
    const rom_entry* file = nullptr;
};

/// Every file entry of every game, in order.
std::vector<game_rom> all_roms_of(std::span<game_driver* const> games);

/// Identifies a file, the members of a zip archive or, with `recurse`, the files and archives in a directory.
/// False when the path, a file or archive under it, or the directory could not be read; that is named on the console.
bool frontend_identify_path(std::span<game_driver* const> games, const std::string& path, bool recurse);
