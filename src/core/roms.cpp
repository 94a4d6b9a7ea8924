/*
 * Loads the running game's ROM files into memory regions, and describes what a ROM list requires.
 * readroms clears the regions, checks the list, allocates the regions that are not skipped, then
 * lays in the files entry by entry. That order matters: the check makes region numbers usable as
 * indexes, and allocation gives the sizes against which entries are measured. A file that cannot
 * be opened or an entry that does not fit ends the load, while wrong lengths and checksums are
 * collected as warnings and shown after the last file.
 */
#include "core/roms.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/upcalls.h"
#include "util/bytes.h"
#include "util/log.h"
#include "util/text.h"

namespace {

constexpr int fix_region = 1;
constexpr size_t game_fix_size = 0x20000;

// When the alternative loader is in use, load_regions leaves the files of these regions to it.
bool is_sprite_region(int region) {
    return region == 2 || region == 3;
}

bool follows_a_file(const rom_entry& entry) {
    return entry.kind == rom_kind::continuation || entry.kind == rom_kind::reload;
}

// With the nibble flag also set, the alternate flag picks the upper half of each byte instead of
// every other byte.
bool is_interleaved(const rom_entry& entry) {
    return (entry.flags & (ROM_FLAG_ALTERNATE | ROM_FLAG_NIBBLE)) == ROM_FLAG_ALTERNATE;
}

/// One past the last byte of the region that an entry writes.
uint64_t extent(const rom_entry& entry) {
    // Offset 0 and length 4 write bytes 1, 3, 5 and 7, so the extent is 1 + 8 - 1 = 8. Length zero
    // takes the plain sum, as this formula would count back from the offset. The 64-bit sum keeps
    // a large offset from wrapping round and passing the size check.
    if (is_interleaved(entry) && entry.length > 0)
        return (entry.offset ^ 1) + 2 * uint64_t{entry.length} - 1;
    return uint64_t{entry.offset} + entry.length;
}

bool definition_error(const std::string& what) {
    std::printf("Error in RomModule definition: %s\n", what.c_str());
    return false;
}

void press_return() {
    std::printf("Press return to continue\n");
    osd_wait_for_return();
}

/// Tells the user what the game needs, after a ROM that could not be had.
bool explain_missing_rom() {
    osd_loading_message("");
    if (!options.no_prompts) {
        std::printf("\n");
        disclaimer_print();
        press_return();
        rom_list_print(current_machine.game->roms, current_machine.game->name);
    }
    // The fixed result lets load_file return this call as its own failure.
    return false;
}

/// False when the file ends before an entry that takes it apart.
bool load_entry(osd_file& file, const rom_entry& entry, std::span<uint8_t> region, std::vector<uint8_t>& buffer) {
    if (!(entry.flags & (ROM_FLAG_ALTERNATE | ROM_FLAG_NIBBLE))) {
        const std::span<uint8_t> place = region.subspan(entry.offset, entry.length);
        // A short read does not fail the load here; complaints later reports a file whose length
        // differs from the list.
        osd_file_read(file, place);
        if ((entry.flags & (ROM_FLAG_WIDE | ROM_FLAG_SWAPPED)) == ROM_FLAG_WIDE)
            swap_byte_pairs(place);
        return true;
    }

    if (osd_file_read(file, buffer) != buffer.size())
        return false;
    // A nibble entry replaces half of each byte and keeps the other half: over 0xA5, a file byte
    // of 0x3C gives 0xAC with shift 0 and 0xC5 with shift 4.
    const int shift = entry.flags & ROM_FLAG_ALTERNATE ? 4 : 0;
    // Interleaved bytes start at the flipped offset, so an entry at offset 0 fills the odd bytes
    // and one at offset 1 the even bytes.
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (is_interleaved(entry))
            region[(entry.offset ^ 1) + 2 * i] = buffer[i];
        else
            region[entry.offset + i] = (region[entry.offset + i] & 0xF0 >> shift) | (buffer[i] & 0x0F) << shift;
    }
    return true;
}

std::string complaints(const listed_rom& rom, const osd_file& file) {
    const std::string name = escaped(rom.name());
    std::string text;
    if (const auto found = static_cast<uint32_t>(osd_file_size(file)); found != rom.length())
        text += format_text("%-12s WRONG LENGTH (expected: %08x found: %08x)\n", name.c_str(), rom.length(), found);
    // A listed CRC of zero stands for a ROM without a good dump, so there is nothing to compare
    // the file's CRC with.
    if (rom.crc() == 0)
        text += format_text("%-12s NO GOOD DUMP EXISTS\n", name.c_str());
    else if (osd_file_crc(file) != rom.crc())
        text +=
            format_text("%-12s WRONG CRC (expected: %08x found: %08x)\n", name.c_str(), rom.crc(), osd_file_crc(file));
    return text;
}

bool load_file(const listed_rom& rom, std::string& warnings) {
    const std::string name = escaped(rom.name());
    const osd_file_ptr file = rom_open(*current_machine.game, rom);
    if (!file) {
        std::fprintf(options.no_prompts ? stdout : stderr, "Unable to open ROM %s\n", name.c_str());
        return explain_missing_rom();
    }

    const std::span<uint8_t> region = current_machine.regions[rom.region];
    // The file position carries over from entry to entry: a continuation reads on where the last
    // one stopped, and a reload goes back to the start.
    for (const rom_entry& entry : rom.entries) {
        if (entry.kind == rom_kind::reload)
            osd_file_seek(*file, 0, seek_origin::start);
        // Must precede load_entry, which relies on the whole entry fitting into the region.
        if (extent(entry) > region.size())
            return definition_error(name + " out of memory region space");

        std::vector<uint8_t> buffer;
        if (entry.flags & (ROM_FLAG_ALTERNATE | ROM_FLAG_NIBBLE) && !try_resize(buffer, entry.length)) {
            std::printf("Out of memory reading ROM %s\n", name.c_str());
            return false;
        }
        if (!load_entry(*file, entry, region, buffer)) {
            std::printf("Unable to read ROM %s\n", name.c_str());
            return explain_missing_rom();
        }
    }
    warnings += complaints(rom, *file);
    return true;
}

// Allocation and loading must agree on this: a skipped region stays empty, so a file laid into it
// would fail the size check.
bool is_skipped(const rom_entry& header) {
    return header.flags & REGION_FLAG_OPTIONAL && current_machine.sample_rate == 0;
}

/// Faulting tens of megabytes in by small pages takes as long as inflating them, so large ones are asked for.
bool allocate_region(std::vector<uint8_t>& region, size_t size) {
    try {
        region.reserve(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    constexpr size_t large_page = 2 << 20;
    // The advice belongs between reserve and resize, because resize touches the pages as it zeroes
    // them. For 5 MiB that start half a MiB before a 2 MiB boundary, align leaves 4.5 MiB, of
    // which 4 MiB are advised. A block without one whole aligned page gets no advice.
    void* start = region.data();
    if (size_t rest = size; std::align(large_page, large_page, start, rest))
        madvise(start, rest - rest % large_page, MADV_HUGEPAGE);
    region.resize(size);
    return true;
}

bool allocate_regions(std::span<const rom_entry* const> headers) {
    for (int region = 0; region < std::ssize(headers); ++region) {
        const uint32_t size = headers[region]->length;
        if (is_skipped(*headers[region])) {
            log_error("readroms():  Ignoring rom region %d\n", region);
        } else if (allocate_region(current_machine.regions[region], size)) {
            current_machine.region_lengths[region] = size;
        } else {
            std::printf("readroms():  Unable to allocate %d bytes of RAM\n", static_cast<int>(size));
            return false;
        }
    }
    return true;
}

bool load_regions(const game_driver& game) {
    // Comes first because a file ahead of the first header would be given region -1, which cannot
    // index the headers.
    if (const std::optional<std::string> fault = rom_list_fault(game.roms))
        return definition_error(*fault);
    const std::vector<const rom_entry*> headers = rom_list_regions(game.roms);
    if (!allocate_regions(headers))
        return false;

    const bool alternative = options.altloader && neogeo_altloader_serves(game);
    std::string warnings;
    for (const listed_rom& rom : rom_list_files(game.roms)) {
        if (is_skipped(*headers[rom.region]))
            continue;
        osd_loading_message(escaped(rom.name()));
        if (!(alternative && is_sprite_region(rom.region)) && !load_file(rom, warnings))
            return false;
    }

    osd_loading_message("");
    if (!warnings.empty()) {
        std::printf("%sWARNING: the game might not run correctly.\n", warnings.c_str());
        if (!options.no_prompts)
            press_return();
    }
    // The alternative loader runs last, once the other files are in, and its failure fails the
    // whole load.
    return !alternative || neogeo_altloader_load();
}

}  // namespace

uint32_t listed_rom::length() const {
    uint32_t total = 0;
    for (const rom_entry& entry : entries)
        total += entry.kind == rom_kind::reload ? 0 : entry.length;
    return total;
}

// A file of 0x8000 bytes with a continuation of 0x4000 and a reload of 0x8000 is listed as 0x8000,
// while length gives 0xC000.
uint32_t listed_rom::listed_length() const {
    uint32_t total = 0;
    for (const rom_entry& entry : entries)
        total = entry.length + (entry.kind == rom_kind::reload ? 0 : total);
    return total;
}

// Each result views its entries in place, so the ROM list must outlive it. The count starts at -1
// so that the first header makes region 0.
std::vector<listed_rom> rom_list_files(const RomModule& roms) {
    std::vector<listed_rom> files;
    int region = -1;
    for (auto entry = roms.begin(); entry != roms.end(); ++entry) {
        region += entry->kind == rom_kind::region;
        if (entry->kind == rom_kind::file)
            files.push_back({region, {entry, std::find_if_not(entry + 1, roms.end(), follows_a_file)}});
    }
    return files;
}

std::vector<const rom_entry*> rom_list_regions(const RomModule& roms) {
    std::vector<const rom_entry*> headers;
    for (const rom_entry& entry : roms) {
        if (entry.kind == rom_kind::region)
            headers.push_back(&entry);
    }
    return headers;
}

std::optional<std::string> rom_list_fault(const RomModule& roms) {
    if (!roms.empty() && roms[0].kind != rom_kind::region)
        return "expecting ROM_REGION";
    for (size_t i = 1; i < roms.size(); ++i) {
        // Looking at the entry right after a header is enough: elsewhere a continuation or reload
        // comes after a file, directly or through others of its kind.
        if (follows_a_file(roms[i]) && roms[i - 1].kind == rom_kind::region) {
            return roms[i].kind == rom_kind::reload ? "ROM_RELOAD not preceded by ROM_LOAD"
                                                    : "ROM_CONTINUE not preceded by ROM_LOAD";
        }
    }
    if (rom_list_regions(roms).size() > max_regions)
        return format_text("more than %d regions", max_regions);
    return std::nullopt;
}

bool readroms() {
    current_machine.regions = {};
    current_machine.region_lengths = {};
    if (!load_regions(*current_machine.game)) {
        osd_loading_message("");
        current_machine.regions = {};
        return false;
    }
    // Blanks the first 0x20000 bytes of the region, or all of it when it is smaller; an empty
    // region is left as it is.
    if (std::vector<uint8_t>& fix = current_machine.regions[fix_region]; options.nosfix)
        std::fill_n(fix.begin(), std::min(fix.size(), game_fix_size), 0);
    return true;
}

// The game itself comes first, then its ancestors. The limit also ends the walk if the parent
// links ever form a loop.
std::vector<const game_driver*> rom_search_order(const game_driver& game) {
    constexpr size_t generations = 3;
    std::vector<const game_driver*> sets;
    for (const game_driver* set = &game; set && sets.size() < generations; set = set->parent)
        sets.push_back(set);
    return sets;
}

// The name is tried in all the sets before the CRC, so a parent's file of the right name wins over
// a CRC-named file in the game's own set. The CRC name has eight lower-case digits, such as
// 0012abcd.
osd_file_ptr rom_open(const game_driver& game, const listed_rom& rom) {
    std::vector<std::string> names = {rom.name()};
    if (rom.crc() != 0)
        names.push_back(format_text("%08x", rom.crc()));
    for (const std::string& name : names) {
        for (const game_driver* set : rom_search_order(game)) {
            if (osd_file_ptr file = osd_fopen(set->name, name, file_type::rom, file_mode::read))
                return file;
        }
    }
    return nullptr;
}

void rom_list_print(const RomModule& roms, std::string_view game_name) {
    std::printf("This is the list of the ROMs required for driver \"%s\".\nName              Size       Checksum\n",
                escaped(game_name).c_str());
    for (const listed_rom& rom : rom_list_files(roms))
        std::printf("%-12s  %7d bytes  %08x\n", escaped(rom.name()).c_str(), static_cast<int>(rom.listed_length()),
                    rom.crc());
}

void disclaimer_print() {
    std::printf(
        "VEXO is an emulator: it reproduces, more or less faithfully, the behaviour of\n"
        "several arcade machines. That hardware is useless without images of the ROMs\n"
        "that run on it. Such ROMs belong to their rights holders, and you may not use\n"
        "them unless you own the arcade machine itself. They are not distributed with\n"
        "VEXO; distributing them together with it is unlawful, and should be reported\n"
        "to its authors.\n\n");
}
