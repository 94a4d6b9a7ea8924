// ROM lists and their loader.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"

// ---- The forms of a list's entries ----

inline rom_entry ROM_REGION(uint32_t size, uint32_t flags = 0) {
    return {.kind = rom_kind::region, .length = size, .flags = flags};
}

inline rom_entry ROM_REGION_DISPOSE(uint32_t size) {
    return ROM_REGION(size, REGION_FLAG_DISPOSE);
}

inline rom_entry ROM_REGION_OPTIONAL(uint32_t size) {
    return ROM_REGION(size, REGION_FLAG_OPTIONAL);
}

/// A file; `Flags` say how it is laid into its region.
template <uint32_t Flags, uint32_t KeptOffsetBits = ~0U, uint32_t SetOffsetBits = 0>
rom_entry rom_file(std::string name, uint32_t offset, uint32_t length, uint32_t crc) {
    return {rom_kind::file, std::move(name), (offset & KeptOffsetBits) | SetOffsetBits, length, Flags, crc};
}

inline constexpr auto ROM_LOAD = rom_file<0>;
inline constexpr auto ROM_LOAD_EVEN = rom_file<ROM_FLAG_ALTERNATE, ~1U>;
inline constexpr auto ROM_LOAD_ODD = rom_file<ROM_FLAG_ALTERNATE, ~0U, 1>;
inline constexpr auto ROM_LOAD_WIDE = rom_file<ROM_FLAG_WIDE>;
inline constexpr auto ROM_LOAD_WIDE_SWAP = rom_file<ROM_FLAG_WIDE | ROM_FLAG_SWAPPED>;

inline rom_entry ROM_CONTINUE(uint32_t offset, uint32_t length, uint32_t flags = 0) {
    return {.kind = rom_kind::continuation, .offset = offset, .length = length, .flags = flags};
}

inline rom_entry ROM_RELOAD(uint32_t offset, uint32_t length, uint32_t flags = 0) {
    return {.kind = rom_kind::reload, .offset = offset, .length = length, .flags = flags};
}

// ---- A list seen as files ----

/// A file's entry with the continuations and reloads that follow it.
struct listed_rom {
    int region = 0;
    std::span<const rom_entry> entries;

    const std::string& name() const { return entries[0].name; }
    uint32_t crc() const { return entries[0].crc; }
    /// The length that the file should have: a reload adds nothing to it.
    uint32_t length() const;
    /// The length that listings give: a reload starts it again.
    uint32_t listed_length() const;
};

std::vector<listed_rom> rom_list_files(const RomModule& roms);

/// The header of every region, in order.
std::vector<const rom_entry*> rom_list_regions(const RomModule& roms);

/// What is wrong with the order of a list's entries, if anything.
std::optional<std::string> rom_list_fault(const RomModule& roms);

// ---- Loading ----

/// Loads the running game's regions. What is wrong is told on the console; a failure leaves no region.
[[nodiscard]] bool readroms();

/// The sets in which a game's files may be: its own, its parent's and its grandparent's.
std::vector<const game_driver*> rom_search_order(const game_driver& game);

/// Looks through those sets for the file's name, then for its CRC.
osd_file_ptr rom_open(const game_driver& game, const listed_rom& rom);

void rom_list_print(const RomModule& roms, std::string_view game_name);
void disclaimer_print();
