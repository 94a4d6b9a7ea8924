// Games that the user describes in "neogeo.drv", in the working directory. A section reads:
//
//     [mygame]
//     NOCLONE                     or CLONE and the built-in game whose record is to be filled
//     My Game                     description, year and maker, a line each
//     1999
//     Me
//     MVS                         or MGD2, or RASTER
//     12                          the number of items
//     ROM_REGION 100000           the items; their numbers are hexadecimal
//     ROM_LOAD_WIDE_SWAP my_p1.rom 0 80000 1234abcd
//     ...
//     END                         any word, or SRAMHACK and an offset
//
// With no items, pairs of a name and a CRC follow instead, ended by -1. They patch the record's own ROM list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver.h"

/// Fills the template "dummy", or the record that the section clones, from the game's section, and answers it.
/// Null when there is no such section, and, after a message on the console, when it is faulty.
game_driver* drvdef_load(std::string_view typed_game_name);

/// Whether "-olddrv", which leaves the file unread, is among the arguments.
bool drvdef_olddrv_option(std::span<const std::string> arguments);

/// The SRAMHACK offset of the section that was loaded.
std::optional<uint32_t> drvdef_sram_hack();

/// The place of a short name in `driver_list`, without regard to case.
std::optional<size_t> driver_index_by_name(std::string_view name);
