// The alternative loader of the sprite ROMs. It deals their bytes straight to the tiles to which they belong,
// which spares the video start the gathering. It checks neither lengths nor checksums.
//
// The files are taken as one stream of 64-byte pieces: the lower two bit planes of every tile, then the upper two.

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "core/roms.h"
#include "core/upcalls.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/sprite_tiles.h"
#include "util/text.h"

namespace {

constexpr size_t piece_size = tile_bytes / 2;
constexpr size_t max_roms = 30;

std::vector<listed_rom> sprite_roms(const game_driver& game) {
    std::vector<listed_rom> roms = rom_list_files(game.roms);
    std::erase_if(roms, [](const listed_rom& rom) {
        return rom.region != REGION_SPRITES_LOW && rom.region != REGION_SPRITES_HIGH;
    });
    return roms;
}

bool is_in_halves(const listed_rom& rom) {
    return rom.entries.size() == 2;
}

bool is_plain(const rom_entry& entry) {
    return entry.kind != rom_kind::reload && entry.flags == 0 && entry.length % piece_size == 0;
}

/// Whether a file goes to `offset`, either whole or with its two halves exchanged.
bool lies_at(const listed_rom& rom, uint64_t offset) {
    if (!std::ranges::all_of(rom.entries, is_plain) || rom.entries.back().offset != offset)
        return false;
    const rom_entry& first = rom.entries.front();
    return rom.entries.size() == 1 ||
           (is_in_halves(rom) && first.length == rom.entries.back().length && first.offset == offset + first.length);
}

bool fill_end_to_end(std::span<const listed_rom> roms, int region, uint32_t size) {
    uint64_t offset = 0;
    for (const listed_rom& rom : roms) {
        if (rom.region != region)
            continue;
        if (!lies_at(rom, offset))
            return false;
        offset += rom.length();
    }
    return offset == size;
}

class piece_dealer {
public:
    /// Takes the next pieces of the stream from a stretch of a file.
    void deal(osd_file& file, uint32_t start, uint32_t length) {
        osd_file_seek(file, start, seek_origin::start);
        for (const size_t end = dealt + length / piece_size; dealt < end; ++dealt) {
            const bool upper_planes = dealt >= tile_count;
            uint8_t* tile = neogeo_tile_data(upper_planes ? dealt - tile_count : dealt);
            osd_file_read(file, {tile + (upper_planes ? piece_size : 0), piece_size});
        }
    }

private:
    size_t tile_count = current_machine.regions[REGION_SPRITES_LOW].size() / piece_size;
    size_t dealt = 0;
};

}  // namespace

bool neogeo_altloader_serves(const game_driver& game) {
    const std::vector<const rom_entry*> regions = rom_list_regions(game.roms);
    if (game.machine->video_start_hook != neogeo_vh_start || regions.size() <= REGION_SPRITES_HIGH)
        return false;
    const std::vector<listed_rom> roms = sprite_roms(game);
    if (roms.size() > max_roms) {
        std::printf("Too many roms.\n");
        return false;
    }
    const uint32_t size = regions[REGION_SPRITES_LOW]->length;
    return size % tile_bytes == 0 && size == regions[REGION_SPRITES_HIGH]->length &&
           fill_end_to_end(roms, REGION_SPRITES_LOW, size) && fill_end_to_end(roms, REGION_SPRITES_HIGH, size);
}

bool neogeo_altloader_load() {
    const std::vector<listed_rom> roms = sprite_roms(*current_machine.game);
    const bool any_in_halves = std::ranges::any_of(roms, is_in_halves);
    piece_dealer dealer;
    for (const listed_rom& rom : roms) {
        const osd_file_ptr file = rom_open(*current_machine.game, rom);
        std::printf(file ? "Loading %s\n" : "Error loading %s\n", escaped(rom.name()).c_str());
        if (!file)
            return false;

        const uint32_t length = rom.entries.front().length;
        if (is_in_halves(rom))
            dealer.deal(*file, length, length);
        else if (any_in_halves)
            std::printf("Starting from top : %s\n", escaped(rom.name()).c_str());
        dealer.deal(*file, 0, length);
    }
    neogeo_tiles_gathered = true;
    return true;
}
