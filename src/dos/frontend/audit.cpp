/*
 * Compares each file that a game lists with the copy the lookups of fileio.h turn up, and sums the
 * results up as a verdict. audit_roms gathers one record per file and prints nothing;
 * audit_verify_roms first judges the records as a whole, then prints a line for each bad one. An
 * empty set of records may mean an absent set, a malformed list or a list without files, and the
 * callers here treat it as nothing found. Samples are checked by opening them, with no length or
 * CRC to compare.
 */
#include "dos/frontend/audit.h"

#include <algorithm>
#include <cstdio>

#include "core/roms.h"
#include "core/samples.h"
#include "dos/fileio.h"

namespace {

// The first set in the search order that has the file settles the result, even when that copy is
// bad; later sets are not tried. If none has it, the status keeps its default of not_found and the
// actual length stays 0.
rom_audit_record audit_file(const game_driver& game, const listed_rom& rom) {
    rom_audit_record record = {.name = rom.name(), .expected = {rom.length(), rom.crc()}, .actual = {0, rom.crc()}};
    for (const game_driver* set : rom_search_order(game)) {
        const std::optional<file_checksum> found = osd_fchecksum(set->name, rom.name(), rom.crc());
        if (!found)
            continue;
        record.actual = *found;
        // Length comes before CRC, so a file that is wrong in both is wrong_length. With a listed
        // CRC of 0, a file of the right length is wrong_crc, never correct.
        if (found->length != rom.length())
            record.status = rom_status::wrong_length;
        else
            record.status = rom.crc() != 0 && found->crc == rom.crc() ? rom_status::correct : rom_status::wrong_crc;
        break;
    }
    return record;
}

/// Where the CRC is not known, only the name can tell that a file is shared.
bool is_shared_with(const game_driver& parent, const rom_audit_record& record) {
    if (record.expected.crc == 0)
        return std::ranges::count(parent.roms, record.name, &rom_entry::name) > 0;
    return audit_rom_list_has_crc(parent, record.expected.crc);
}

bool only_shared_files_found(const game_driver& parent, std::span<const rom_audit_record> records) {
    // True for no records as well, which is how audit_has_missing_roms answers true for a clone
    // whose set is absent.
    return std::ranges::all_of(records, [&parent](const rom_audit_record& record) {
        return record.status == rom_status::not_found || is_shared_with(parent, record);
    });
}

void print_problem(const game_driver& game, const rom_audit_record& record) {
    const file_checksum& expected = record.expected;
    std::printf("%-8s: %-12s %7d bytes ", game.name.c_str(), record.name.c_str(), static_cast<int>(expected.length));
    // The CRC of 0 is tested ahead of wrong_crc, the status audit_file gives such a file;
    // otherwise the line would show 00000000 as the expected checksum.
    if (record.status == rom_status::not_found)
        std::printf("%08x NOT FOUND\n", expected.crc);
    else if (expected.crc == 0)
        std::printf("NO GOOD DUMP EXISTS\n");
    else if (record.status == rom_status::wrong_crc)
        std::printf("%08x INCORRECT CHECKSUM: %08x\n", expected.crc, record.actual.crc);
    else
        std::printf("%08x INCORRECT LENGTH: %8d\n", expected.crc, static_cast<int>(record.actual.length));
}

}  // namespace

bool audit_set_is_present(const game_driver& game) {
    return osd_path_find(game.name, file_type::rom) != 0 ||
           (game.parent && osd_path_find(game.parent->name, file_type::rom) != 0);
}

std::vector<rom_audit_record> audit_roms(const game_driver& game) {
    std::vector<rom_audit_record> records;
    if (audit_set_is_present(game) && !rom_list_fault(game.roms)) {
        for (const listed_rom& rom : rom_list_files(game.roms))
            records.push_back(audit_file(game, rom));
    }
    return records;
}

audit_verdict audit_verify_roms(const game_driver& game) {
    const std::vector<rom_audit_record> records = audit_roms(game);
    if (records.empty())
        return audit_verdict::not_found;
    // Decided before the loop, so this verdict comes without a line for each file.
    if (game.parent && only_shared_files_found(*game.parent, records))
        return audit_verdict::only_parent_found;

    audit_verdict verdict = audit_verdict::correct;
    for (const rom_audit_record& record : records) {
        if (record.status != rom_status::correct) {
            print_problem(game, record);
            verdict = audit_verdict::incorrect;
        }
    }
    return verdict;
}

std::optional<std::vector<std::string>> audit_samples(const game_driver& game) {
    const sample_list list = sample_list_of(game.sample_names);
    // A game without sample names skips this exit and ends with an empty list, which
    // audit_verify_samples reports as correct.
    if (!game.sample_names.empty() && osd_path_find(game.name, file_type::sample) == 0 &&
        (!list.shared_set || osd_path_find(list.shared_set, file_type::sample) == 0))
        return std::nullopt;

    std::vector<std::string> missing;
    for (const std::string_view name : list.names) {
        if (!name.empty() && !sample_open(list, game.name, name))
            missing.emplace_back(name);
    }
    return missing;
}

audit_verdict audit_verify_samples(const game_driver& game) {
    const auto missing = audit_samples(game);
    if (!missing)
        return audit_verdict::not_found;
    for (const std::string& name : *missing)
        std::printf("%-8s: %s NOT FOUND\n", game.name.c_str(), name.c_str());
    return missing->empty() ? audit_verdict::correct : audit_verdict::incorrect;
}

bool audit_has_missing_roms(const game_driver& game) {
    return game.parent ? only_shared_files_found(*game.parent, audit_roms(game)) : !audit_set_is_present(game);
}

bool audit_rom_list_has_crc(const game_driver& game, uint32_t crc) {
    return crc != 0 && std::ranges::count(game.roms, crc, &rom_entry::crc) > 0;
}
