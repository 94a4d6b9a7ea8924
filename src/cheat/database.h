// The loaded cheats and their text files: one cheat to a line, for any number of games.
//
//     game:cpu:address:data:type:name[:more]      address and data in hexadecimal; ";" starts a comment line
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cheat/entry.h"

inline constexpr size_t max_loaded_cheats = 200;

/// The running game's cheats, in file order.
inline std::vector<cheat_entry> cheat_loaded_list;

/// Receives saved cheats; at first the first database of the "cheatfile" list.
inline std::string cheat_save_file;

/// While set, cheats that name a second, third or fourth player are not loaded.
inline bool cheat_sologame = false;

bool cheat_list_is_full();
/// False when the list is full.
bool cheat_loaded_add(const cheat_entry& cheat);
/// Adds a cheat that keeps a byte at `value`, named after it.
bool cheat_loaded_add_for(int cpu, uint32_t address, uint8_t value);
/// Also switches the cheat off.
void cheat_loaded_remove(size_t index);

/// Reads one database. Unless `append`, it replaces the loaded cheats and switches all off.
void cheat_load_file(bool append, std::string_view name);
/// Starts afresh with every database of the "cheatfile" list.
void cheat_load_all();

/// Appends cheats to `cheat_save_file` and answers how many were written.
size_t cheat_save(std::span<const cheat_entry> cheats);

/// The lines of a help file; none when it is absent.
std::vector<std::string> cheat_help_load(std::string_view name);
