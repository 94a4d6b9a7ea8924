/*
 * Builds each list as a flat run of entries in which a region entry is followed by the files that
 * load into it. Two games have their lists written out, and derived_list works out the others from
 * their region sizes. All of a game's lists keep one order of regions: program, fix characters,
 * two of sprites, system program, sound program and samples. The helpers for the fix, system and
 * sound regions are shared, so both kinds of list agree there.
 */
#include "drivers/neogeo/rom_lists.h"

#include <algorithm>
#include <bit>
#include <string>

#include "core/roms.h"

namespace {

constexpr uint32_t megabyte = 0x100000;
// Marks a derived entry, whose true checksum is not known.
constexpr uint32_t no_checksum = 0;

void add(RomModule& roms, std::initializer_list<rom_entry> entries) {
    roms.insert(roms.end(), entries);
}

rom_entry system_program() {
    return ROM_LOAD_WIDE_SWAP("neo-geo.rom", 0, 0x20000, 0x9036d879);
}

// The offset is 0x20000 in a game's list, behind the game's own characters, and 0 in the system's
// list.
rom_entry system_characters(uint32_t offset) {
    return ROM_LOAD("ng-sfix.rom", offset, 0x20000, 0x354029fc);
}

// The offset is 0 in a game's list, where the game's program is then loaded over it.
rom_entry system_sound_program(uint32_t offset) {
    return ROM_LOAD("ng-sm1.rom", offset, 0x20000, 0x97cf998b);
}

// clang-format off
RomModule joyjoy_roms() {
    RomModule roms = {ROM_REGION(0x100000), ROM_LOAD_WIDE_SWAP("joy_p1.rom", 0, 0x80000, 0x39c3478f)};
    add_fix_region(roms, ROM_LOAD("joy_s1.rom", 0, 0x20000, 0x6956d778));
    add(roms, {
        ROM_REGION(0x80000), ROM_LOAD("joy_c1.rom", 0, 0x80000, 0x509250ec),
        ROM_REGION(0x80000), ROM_LOAD("joy_c2.rom", 0, 0x80000, 0x09ed5258),
    });
    add_system_and_sound_regions(roms, ROM_LOAD("joy_m1.rom", 0, 0x10000, 0x058683ec));
    add(roms, {
        ROM_REGION_OPTIONAL(0x80000), ROM_LOAD("joy_v1.rom", 0, 0x80000, 0x66c1e5c4),
        ROM_REGION_OPTIONAL(0x80000), ROM_LOAD("joy_v2.rom", 0, 0x80000, 0x8ed20a86),
    });
    return roms;
}

RomModule ridhero_roms() {
    // The one file holds 0x40000 odd bytes and then 0x40000 even ones, which interleave to fill
    // the first 0x80000 bytes of the region.
    RomModule roms = {
        ROM_REGION(0x100000),
        ROM_LOAD_ODD("n046001a.038", 0, 0x40000, 0xdabfac95), ROM_CONTINUE(0, 0x40000, ROM_FLAG_ALTERNATE),
    };
    add_fix_region(roms, ROM_LOAD("n046001a.378", 0, 0x10000, 0x197d1a28));
    // Each file is split in two: its first half goes into the lower half of the region and its
    // second half to the same place 0x80000 higher. add_sprites derives the same layout for an
    // MGD2 dump.
    add(roms, {
        ROM_REGION(0x100000),
        ROM_LOAD("n046001a.538", 0x00000, 0x40000, 0x24096241), ROM_CONTINUE(0x80000, 0x40000),
        ROM_LOAD("n046001a.53c", 0x40000, 0x40000, 0x7026a3a2), ROM_CONTINUE(0xC0000, 0x40000),
        ROM_REGION(0x100000),
        ROM_LOAD("n046001a.638", 0x00000, 0x40000, 0xdf6a5b00), ROM_CONTINUE(0x80000, 0x40000),
        ROM_LOAD("n046001a.63c", 0x40000, 0x40000, 0x15220d51), ROM_CONTINUE(0xC0000, 0x40000),
    });
    add_system_and_sound_regions(roms, ROM_LOAD("n046001a.478", 0, 0x10000, 0xf7196558));
    add(roms, {
        ROM_REGION_OPTIONAL(0x100000),
        ROM_LOAD("n046001a.178", 0x000000, 0x80000, 0xcdf74a42),
        ROM_LOAD("n046001a.17c", 0x080000, 0x80000, 0xe2fd2371),
        ROM_REGION_OPTIONAL(0x200000),
        ROM_LOAD("n046001a.278", 0x000000, 0x80000, 0x94092bce),
        ROM_LOAD("n046001a.27c", 0x080000, 0x80000, 0x4e2cd7c3),
        ROM_LOAD("n046001b.278", 0x100000, 0x80000, 0x069c71ed),
        ROM_LOAD("n046001b.27c", 0x180000, 0x80000, 0x89fbb825),
    });
    return roms;
}
// clang-format on

/// Fills every region with the largest ROM chips that fit. An MGD2 dump comes in files of half a megabyte instead.
class derived_list {
public:
    // The calls must keep this order, since it decides the order of the regions. Only a reference
    // to the description is kept, so it must live as long as this object.
    explicit derived_list(const cartridge_description& cartridge) : cartridge(cartridge) {
        add_program();
        add_fix_region(roms, ROM_LOAD(file_name('s', 1), 0, 0x20000, no_checksum));
        add_sprites(1);
        add_sprites(2);
        add_system_and_sound_regions(roms, ROM_LOAD(file_name('m', 1), 0, 0x20000, no_checksum));
        add_samples(cartridge.sizes.adpcm_a);
        if (cartridge.sizes.adpcm_b > 0)
            add_samples(cartridge.sizes.adpcm_b);
    }

    RomModule roms;

private:
    // Sizes may be fractions of a megabyte: 0.5 gives 0x80000 bytes.
    static uint32_t in_bytes(double megabytes) { return static_cast<uint32_t>(megabytes * megabyte); }

    std::string file_name(char kind, int number) const {
        // Only the program is named after the game itself; a clone takes its other files under the
        // family's name.
        return std::string(kind == 'p' ? cartridge.name : cartridge.family) + '_' + kind + std::to_string(number) +
               ".rom";
    }

    uint32_t file_length(uint32_t room, uint32_t largest) const {
        // bit_floor gives the largest power of two that fits: 6 megabytes of sprites become a file
        // of 4 and one of 2. The room must not be zero, or the length would be zero and the
        // caller's loop would never advance; the loops ask only while offset is below size.
        return cartridge.mgd2 ? megabyte / 2 : std::min(std::bit_floor(room), largest);
    }

    /// The fixed first megabyte has a chip of its own. An MGD2 file holds the odd bytes, then the even ones.
    void add_program() {
        const uint32_t size = in_bytes(cartridge.sizes.program);
        roms.push_back(ROM_REGION(size));
        int number = 1;
        for (uint32_t offset = 0, length = 0; offset < size; offset += length) {
            // A program of 5 megabytes becomes p1 with 1 megabyte and p2 with 4.
            length = file_length(size - offset, offset == 0 ? megabyte : 4 * megabyte);
            const std::string name = file_name('p', number++);
            if (cartridge.mgd2) {
                add(roms, {ROM_LOAD_ODD(name, offset, length / 2, no_checksum),
                           ROM_CONTINUE(offset, length / 2, ROM_FLAG_ALTERNATE)});
            } else {
                roms.push_back(ROM_LOAD_WIDE_SWAP(name, offset, length, no_checksum));
            }
        }
    }

    /// An MGD2 file holds a stretch of one bit plane, then the same stretch of the next.
    void add_sprites(int number) {
        const uint32_t size = in_bytes(cartridge.sizes.sprites);
        roms.push_back(ROM_REGION(size));
        // The number goes up by two, so the first region takes c1, c3 and so on, and the second
        // c2, c4 and so on.
        for (uint32_t offset = 0, length = 0; offset < size; offset += length, number += 2) {
            length = file_length(size - offset, 8 * megabyte);
            const std::string name = file_name('c', number);
            if (cartridge.mgd2) {
                // In a region of 0x200000 bytes, the file at offset 0x80000 puts its first half at
                // 0x40000 and its second at (0x200000 + 0x80000) / 2 = 0x140000.
                add(roms, {ROM_LOAD(name, offset / 2, length / 2, no_checksum),
                           ROM_CONTINUE((size + offset) / 2, length / 2)});
            } else {
                roms.push_back(ROM_LOAD(name, offset, length, no_checksum));
            }
        }
    }

    void add_samples(double megabytes) {
        const uint32_t size = in_bytes(megabytes);
        roms.push_back(ROM_REGION_OPTIONAL(size));
        for (uint32_t offset = 0, length = 0; offset < size; offset += length) {
            length = file_length(size - offset, 4 * megabyte);
            // The count runs on across both sample regions: if the first ends with v2, the second
            // begins with v3.
            roms.push_back(ROM_LOAD(file_name('v', ++sample_files), offset, length, no_checksum));
        }
    }

    const cartridge_description& cartridge;
    int sample_files = 0;
};

}  // namespace

RomModule cartridge_rom_list(const cartridge_description& cartridge) {
    // These names must be caught before the general case, which would give them derived files
    // without checksums.
    if (cartridge.name == "joyjoy")
        return joyjoy_roms();
    if (cartridge.name == "ridhero")
        return ridhero_roms();
    return derived_list(cartridge).roms;
}

RomModule system_rom_list() {
    return {ROM_REGION(0x20000), system_program(), ROM_REGION(0x20000), system_characters(0),
            system_sound_program(0x20000)};
}

void add_fix_region(RomModule& roms, const rom_entry& game_characters) {
    // The system's characters always begin at 0x20000, even when the game's file is shorter, as
    // the 0x10000 bytes of "ridhero" are.
    add(roms, {ROM_REGION_DISPOSE(0x40000), game_characters, system_characters(0x20000)});
}

void add_system_and_sound_regions(RomModule& roms, const rom_entry& game_sound_program) {
    add(roms, {ROM_REGION(0x20000), system_program()});
    // The order matters, as both files start at offset 0. A game program of 0x10000 bytes covers
    // the first half of the system's and leaves the second half in place; one of 0x20000 covers it
    // all.
    add(roms, {ROM_REGION(0x40000), system_sound_program(0), game_sound_program});
}
