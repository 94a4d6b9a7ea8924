// Checks a game's ROMs and samples in the configured paths, without loading the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/zip.h"
#include "driver.h"

enum class rom_status { correct, not_found, wrong_crc, wrong_length };

struct rom_audit_record {
    std::string name;
    file_checksum expected;
    file_checksum actual;
    rom_status status = rom_status::not_found;
};

enum class audit_verdict {
    correct,
    not_found,
    incorrect,
    only_parent_found,  ///< none of the game's own ROMs is there
};

/// True when the ROM path has a directory or an archive for the game or for its parent.
bool audit_set_is_present(const game_driver& game);

/// One record for each file; none when the set is not present or its list is not well formed.
std::vector<rom_audit_record> audit_roms(const game_driver& game);
/// The names of the missing samples; nothing when there is no sample set at all.
std::optional<std::vector<std::string>> audit_samples(const game_driver& game);

/// These two print a line for every file that is wrong or missing.
audit_verdict audit_verify_roms(const game_driver& game);
audit_verdict audit_verify_samples(const game_driver& game);

/// True when the user has nothing of the game itself.
bool audit_has_missing_roms(const game_driver& game);

/// A CRC of 0 stands for one that is not known, so no list has it.
bool audit_rom_list_has_crc(const game_driver& game, uint32_t crc);
