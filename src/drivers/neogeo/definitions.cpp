/*
 * Turns a section of "neogeo.drv" into a filled game record. drvdef_load finds the section,
 * chooses the record, reads the text into a separate definition, and copies that into the record
 * once its regions and names have passed; only checksum patches go straight into the record's ROM
 * list. The parsing steps share one reader that remembers its first fault, so they can run on
 * without checking every word, and a final look at ok() decides. The SRAMHACK offset is kept aside
 * for drvdef_sram_hack.
 */
#include "drivers/neogeo/definitions.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/roms.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/rom_lists.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr uint32_t minus_one = 0xFFFFFFFF;  // as an SRAMHACK offset it means none

std::optional<uint32_t> loaded_sram_hack;

game_driver* driver_named(std::string_view name) {
    const std::optional<size_t> index = driver_index_by_name(name);
    return index ? driver_list()[*index] : nullptr;
}

// ---- Reading ----

/// The words and lines of a section. After its first fault, which it reports, it gives only empty words and zeros.
class section_reader {
public:
    explicit section_reader(std::string_view text) : rest(text) {}

    bool ok() const { return !failed; }

    void fail(const std::string& message) {
        // The exchange lets only the first message out. Emptying the rest makes the later reads
        // come up empty as well, and the faults they report in turn stay silent.
        if (!std::exchange(failed, true))
            std::fputs(message.c_str(), stdout);
        rest = {};
    }

    std::string word() {
        const std::string_view found = take_word(rest);
        if (found.empty())
            fail_at_end();
        // Answers a copy, so the word does not depend on the text it was cut from.
        return std::string(found);
    }

    uint32_t hex() {
        const std::string digits = word();
        // "-1" is taken wherever a hexadecimal number is expected, and becomes 0xFFFFFFFF.
        const std::optional<uint32_t> value = digits == "-1" ? minus_one : parse_hex(digits);
        if (!value)
            fail("Definition error : " + escaped(digits) + " is not a hexadecimal number.\n");
        return value.value_or(0);
    }

    // Without a number this is 0, which read_definition takes for a section of checksum patches.
    int count() { return take_integer(rest, 0).value_or(0); }

    std::string line(size_t longest) {
        if (rest.empty())
            fail_at_end();
        // The whole line is used up even when only its first `longest` characters are kept.
        return std::string(take_line(rest).substr(0, longest));
    }

    void skip_line() { take_line(rest); }

private:
    void fail_at_end() { fail("Definition error : the file ends inside the section.\n"); }

    std::string_view rest;
    bool failed = false;
};

// ---- Items ----

/// The top four bits of a length or a size are its flags.
rom_entry with_flags_split_off(rom_entry entry) {
    constexpr uint32_t flag_bits = 0xF0000000;
    // A length of 0x80100000 adds 0x80000000 to the flags and leaves 0x100000.
    entry.flags |= entry.length & flag_bits;
    entry.length &= ~flag_bits;
    return entry;
}

template <uint32_t Flags>
void read_region(section_reader& in, RomModule& roms) {
    roms.push_back(with_flags_split_off(ROM_REGION(in.hex(), Flags)));
}

template <auto Form>
void read_file_entry(section_reader& in, RomModule& roms) {
    // Each value is read in a statement of its own because C++ does not fix the order in which
    // arguments are evaluated. Only one read, the CRC, may stay inside the call, or the numbers
    // could change places.
    const std::string name = in.word();
    const uint32_t offset = in.hex();
    const uint32_t length = in.hex();
    roms.push_back(with_flags_split_off(Form(name, offset, length, in.hex())));
}

template <auto Form>
void read_further_part(section_reader& in, RomModule& roms) {
    // The offset has to be read before the call for the same reason. The item has just two numbers
    // in the file, so the last argument is a fixed 0.
    const uint32_t offset = in.hex();
    roms.push_back(with_flags_split_off(Form(offset, in.hex(), 0)));
}

template <auto AddRegions, uint32_t Length>
void read_shorthand(section_reader& in, RomModule& roms) {
    const std::string name = in.word();
    // The keyword settles the length, and the file gives only a name and a CRC: "NEO_SFIX_64K
    // my_s1.rom 1234abcd" stands for a load of 0x10000 bytes at offset 0.
    AddRegions(roms, ROM_LOAD(name, 0, Length, in.hex()));
}

// The templates above give every reader the same signature, so a new keyword needs only a row in
// the table.
struct item_kind {
    std::string_view keyword;
    void (*read)(section_reader& in, RomModule& roms);
};

// clang-format off
constexpr item_kind item_kinds[] = {
    {"ROM_REGION",          read_region<0>},
    {"ROM_REGION_DISPOSE",  read_region<REGION_FLAG_DISPOSE>},
    {"ROM_REGION_OPTIONAL", read_region<REGION_FLAG_OPTIONAL>},
    {"ROM_LOAD",            read_file_entry<ROM_LOAD>},
    {"ROM_LOAD_WIDE",       read_file_entry<ROM_LOAD_WIDE>},
    {"ROM_LOAD_WIDE_SWAP",  read_file_entry<ROM_LOAD_WIDE_SWAP>},
    {"ROM_LOAD_EVEN",       read_file_entry<ROM_LOAD_EVEN>},
    {"ROM_LOAD_ODD",        read_file_entry<ROM_LOAD_ODD>},
    {"ROM_CONTINUE",        read_further_part<ROM_CONTINUE>},
    {"ROM_RELOAD",          read_further_part<ROM_RELOAD>},
    {"NEO_BIOS_SOUND_256K", read_shorthand<add_system_and_sound_regions, 0x40000>},
    {"NEO_BIOS_SOUND_128K", read_shorthand<add_system_and_sound_regions, 0x20000>},
    {"NEO_BIOS_SOUND_64K",  read_shorthand<add_system_and_sound_regions, 0x10000>},
    {"NEO_SFIX_128K",       read_shorthand<add_fix_region, 0x20000>},
    {"NEO_SFIX_64K",        read_shorthand<add_fix_region, 0x10000>},
    {"NEO_SFIX_32K",        read_shorthand<add_fix_region, 0x8000>},
};
// clang-format on

RomModule read_items(section_reader& in, int count) {
    RomModule roms;
    // The count comes from the file and may be larger than the number of items. The loop then ends
    // at the first word that is no keyword, or at the end of the text, with a fault in both cases.
    for (int item = 0; item < count && in.ok(); ++item) {
        const std::string keyword = in.word();
        const item_kind* kind = std::ranges::find_if(
            item_kinds, [&](const item_kind& known) { return equals_ignoring_case(known.keyword, keyword); });
        if (kind == std::end(item_kinds))
            in.fail(format_text("\nUnrecognized keyword : %s\n", escaped(keyword).c_str()));
        else
            kind->read(in, roms);
    }
    return roms;
}

void patch_checksums(section_reader& in, RomModule& roms) {
    for (std::string name = in.word(); in.ok() && name != "-1"; name = in.word()) {
        // The first entry with the name gets the checksum, without regard to case.
        const auto entry =
            std::ranges::find_if(roms, [&](const rom_entry& rom) { return equals_ignoring_case(rom.name, name); });
        if (entry == roms.end())
            in.fail(format_text("Cannot find rom %s to patch CRC.\n", escaped(name).c_str()));
        else if (const uint32_t crc = in.hex(); in.ok())
            entry->crc = crc;
    }
    in.skip_line();
}

// ---- What the board needs of a list ----

/// Empty when the board can run on these regions.
std::string fault_in_regions(const RomModule& roms) {
    // Indexed by region number; the sizes are in bytes. The lengths compared with it no longer
    // contain flag bits.
    constexpr uint32_t smallest[] = {1, 0x40000, 128, 128, 0x20000, 0x40000};
    const std::vector<const rom_entry*> regions = rom_list_regions(roms);
    if (regions.size() < std::size(smallest))
        return format_text("region %zu is missing; the board needs regions 0 to 5", regions.size());
    for (size_t region = 0; region < std::size(smallest); ++region) {
        if (regions[region]->length < smallest[region])
            return format_text("region %zu needs at least 0x%x bytes", region, smallest[region]);
    }
    // Needs the count checked above, since it looks regions up by number.
    const uint32_t sprites = regions[REGION_SPRITES_LOW]->length;
    if (sprites != regions[REGION_SPRITES_HIGH]->length || sprites % 128 != 0)
        return "regions 2 and 3 must have the same size, a multiple of 128 bytes";
    return "";
}

/// Names become parts of paths, and both this file and an input log that names the game may be a stranger's.
std::string fault_in_names(std::string_view game, const RomModule& roms) {
    if (game.find_first_of("/\\") != game.npos)
        return "a game's name cannot contain a directory";
    for (const rom_entry& rom : roms) {
        // A ROM name may contain a directory but no step upwards: "sub/p1.rom" passes and
        // "sub/../p1.rom" is refused.
        if (rom.name.find("../") != rom.name.npos || rom.name.find("..\\") != rom.name.npos)
            return escaped(rom.name) + " lies outside the game's ROM set";
    }
    return "";
}

/// The board reads all but the fix region for as long as it runs, and can do without only the samples.
void keep_needed_regions(RomModule& roms) {
    // A region's number is its place among the headers, so the entries for files in between are
    // passed over without being counted.
    int region = 0;
    for (rom_entry& header : roms) {
        if (header.kind != rom_kind::region)
            continue;
        if (region != REGION_FIX)
            header.flags &= ~REGION_FLAG_DISPOSE;
        if (region < REGION_ADPCM_A)
            header.flags &= ~REGION_FLAG_OPTIONAL;
        ++region;
    }
}

// ---- A section ----

struct definition {
    std::string description;
    std::string year;
    std::string manufacturer;
    std::string machine_type;
    int item_count = 0;
    RomModule roms;
    std::optional<uint32_t> sram_hack;
};

/// Takes everything up to the section's word off `text`.
bool find_section(std::string_view& text, std::string_view name) {
    // The text is left just behind the heading, so the next step begins by skipping the rest of
    // that line. If nothing matches, the text has been used up.
    const std::string heading = '[' + std::string(name) + ']';
    while (!text.empty()) {
        if (equals_ignoring_case(take_word(text), heading))
            return true;
    }
    return false;
}

game_driver* read_record_to_fill(section_reader& in) {
    static game_driver* const blank_record = driver_named("dummy");  // once filled, it has another name
    in.skip_line();
    // Any word but CLONE chooses the blank record, "NOCLONE" being just one of them. A reader that
    // has failed gives an empty word, hence the look at ok().
    if (!equals_ignoring_case(in.word(), "CLONE"))
        return in.ok() ? blank_record : nullptr;

    const std::string name = in.word();
    if (in.ok())
        std::printf("Clone of %s.\n", escaped(name).c_str());
    game_driver* master = driver_named(name);
    if (!master)
        in.fail(format_text("Clone error : Master driver %s does not exist.\n", escaped(name).c_str()));
    // This is the listed game's own record and not a copy, so filling it replaces that game in the
    // driver list.
    return master;
}

/// A section without items patches `own_roms`, and takes them.
definition read_definition(section_reader& in, RomModule& own_roms) {
    definition game;
    in.skip_line();
    game.description = in.line(50);
    game.year = in.line(30);
    game.manufacturer = in.line(50);
    if (in.ok()) {
        std::printf("desc=%s\nyear=%s\nmanufacturer=%s\n", escaped(game.description).c_str(),
                    escaped(game.year).c_str(), escaped(game.manufacturer).c_str());
    }

    game.machine_type = in.word();
    game.item_count = in.count();
    if (game.item_count < 1)
        patch_checksums(in, own_roms);
    // Takes a copy of the list, after the patches have been made in the original.
    game.roms = game.item_count < 1 ? own_roms : read_items(in, game.item_count);

    // One more word must follow the items or patches. If the text ends here instead, word()
    // reports a fault and the section is refused.
    if (equals_ignoring_case(in.word(), "SRAMHACK")) {
        if (const uint32_t offset = in.hex(); in.ok() && offset != minus_one) {
            game.sram_hack = offset;
            std::printf("SRAM : %x\n", offset);
        }
    }
    return game;
}

machine_driver* machine_of_type(std::string_view type, machine_driver* otherwise) {
    if (equals_ignoring_case(type, "MVS"))
        return &neogeo_machine_driver;
    if (equals_ignoring_case(type, "MGD2"))
        return &neogeo_mgd2_machine_driver;
    // An unknown type keeps the machine passed in, so a clone stays on the one its master uses.
    return equals_ignoring_case(type, "RASTER") ? &neogeo_raster_machine_driver : otherwise;
}

void fill_record(game_driver& record, std::string_view name, const definition& game) {
    record.name = name;
    record.description = game.description;
    record.year = game.year;
    record.manufacturer = game.manufacturer;
    record.machine = machine_of_type(game.machine_type, record.machine);
    record.roms = game.roms;
    // Has to come after the list is assigned, because it changes flags in the record's copy. It
    // covers a list that was only patched, too.
    keep_needed_regions(record.roms);
    // Assigned even when the section has no offset, so that one from an earlier load does not
    // linger.
    loaded_sram_hack = game.sram_hack;
}

}  // namespace

game_driver* drvdef_load(std::string_view typed_game_name) {
    const std::optional<std::string> file = read_text_file(host_path("neogeo.drv"));
    if (!file) {
        std::printf("No additional games found.\n");
        return nullptr;
    }
    // A view into `file`, which therefore has to live until the reader is done. The definition
    // holds strings of its own.
    std::string_view text = without_byte_order_mark(*file);
    if (!find_section(text, typed_game_name))
        return nullptr;

    section_reader in(text);
    game_driver* record = read_record_to_fill(in);
    if (!record)
        return nullptr;
    const definition game = read_definition(in, record->roms);
    // Both checks run even after a fault in reading, on whatever list there is by then. That does
    // no harm to the message, since fail() prints only the first one.
    for (const std::string& fault : {fault_in_regions(game.roms), fault_in_names(typed_game_name, game.roms)}) {
        if (!fault.empty())
            in.fail("Definition error : " + fault + ".\n");
    }
    if (!in.ok())
        return nullptr;

    // The record takes the name as it was typed, which may differ in case from the heading.
    fill_record(*record, typed_game_name, game);
    std::printf("Driver type : %s\nNumber of items : %d\n", escaped(game.machine_type).c_str(), game.item_count);
    return record;
}

bool drvdef_olddrv_option(std::span<const std::string> arguments) {
    return std::ranges::any_of(arguments,
                               [](const std::string& word) { return equals_ignoring_case(word, "-olddrv"); });
}

std::optional<uint32_t> drvdef_sram_hack() {
    return loaded_sram_hack;
}

std::optional<size_t> driver_index_by_name(std::string_view name) {
    const std::span<game_driver* const> games = driver_list();
    const auto found =
        std::ranges::find_if(games, [&](const game_driver* game) { return equals_ignoring_case(game->name, name); });
    // The distance from the start of the list is the index. If two games shared a name, the first
    // would be found.
    return found == games.end() ? std::nullopt : std::optional<size_t>(found - games.begin());
}
