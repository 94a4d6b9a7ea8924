// Where the files of osd.h are kept, and what the front end asks about them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zip.h"
#include "osd.h"

struct directory_settings {
    std::string hi = "HI";
    std::string cfg = "CFG";
    std::string inp = "INP";
    std::string sta = "STA";
    std::string pcx = "PCX";
    std::string artwork = "ARTWORK";
    std::string romdir{};  ///< when not empty, it takes the place of the game's name
};

inline directory_settings directories;

/// Where the input log of this name is kept.
std::filesystem::path input_log_path(std::string_view name);

/// Both are lists separated by ";".
void fileio_set_paths(std::string_view rom_paths, std::string_view sample_paths);

/// Forgets what has been looked up, for a process that runs several games.
void fileio_clear_cache();

/// The first 20 items in the first 255 characters.
std::vector<std::string> path_list_split(std::string_view list);

/// A ROM's length and CRC without keeping it. In an archive it is also found by `expected_crc`.
std::optional<file_checksum> osd_fchecksum(std::string_view game, std::string_view name, uint32_t expected_crc);

/// The number, from 1, of the first item of the ROM or sample path after item `after` that holds a set; else 0.
int osd_path_find(std::string_view game, file_type type, int after = 0);
