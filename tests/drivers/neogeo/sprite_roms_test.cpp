// The built-in ROM lists, and the way from sprite ROMs to tiles.

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>

#include "console.h"
#include "core/machine.h"
#include "core/roms.h"
#include "core/upcalls.h"
#include "dos/fileio.h"
#include "drivers/neogeo/definitions.h"
#include "drivers/neogeo/sprite_tiles.h"
#include "support/rom_files.h"
#include "support/test_board.h"
#include "util/files.h"

using testing::HasSubstr;

namespace {

class SpriteRoms : public testing::Test {
    temp_directory directory;
};

const game_driver& built_in(std::string_view name) {
    return *driver_list()[driver_index_by_name(name).value()];
}

/// Most bits are 0, so that tiles differ in the pens that they use.
byte_vector sparse_bytes(size_t size, uint32_t seed) {
    // Equal seeds give equal bytes, so the two regions, and the files of one game, each need a
    // seed of their own.
    std::mt19937 random(seed);
    byte_vector bytes(size);
    for (uint8_t& byte : bytes)
        byte = random() & random();
    return bytes;
}

// Reads one pixel straight from undecoded ROM bytes, as the model for the decoder. The low region
// gives bits 0 and 1 of the pen, the high region bits 2 and 3.
int pen_in_roms(const byte_vector& low, const byte_vector& high, bool mgd2, size_t tile, int x, int y) {
    // The left eight pixels come from the later half of a tile. For tile 1, x = 3, y = 2, the byte
    // is 64 + 0x20 + 4 = 100, or 32 + 0x10 + 2 = 50 for MGD2.
    const size_t first = mgd2 ? 32 * tile + (x < 8 ? 0x10 : 0) + y : 64 * tile + (x < 8 ? 0x20 : 0) + 2 * y;
    // The second plane is in the next byte, or for MGD2 at the same place in the region's second
    // half.
    const size_t second = first + (mgd2 ? low.size() / 2 : 1);
    // Bit 0 is the leftmost of eight pixels.
    const auto bit = [x](uint8_t byte) { return byte >> (x & 7) & 1; };
    return bit(low[first]) | bit(low[second]) << 1 | bit(high[first]) << 2 | bit(high[second]) << 3;
}

TEST_F(SpriteRoms, BothLayoutsDecodeForAnyNumberOfTiles) {
    // Only 2 and 128 are powers of two, so a decoder that relies on such sizes fails here. All
    // counts are even, so the halves compared below split between tiles.
    for (const uint32_t count : {2, 6, 34, 4 * 17, 128, 3 * 128, 7 * 64, 13 * 256}) {
        for (const bool mgd2 : {false, true}) {
            SCOPED_TRACE(testing::Message() << count << " tiles, MGD2 " << mgd2);
            machine_driver* machine = mgd2 ? &neogeo_mgd2_machine_driver : &neogeo_machine_driver;
            test_board board(blank_cartridge{.machine = machine, .sprites_size = 64 * count}.record());
            auto& regions = current_machine.regions;
            // Copies of the ROM bytes are kept, because start_video() decodes the regions in
            // place.
            const byte_vector low = regions[2] = sparse_bytes(64 * count, 1);
            const byte_vector high = regions[3] = sparse_bytes(64 * count, 2);
            board.start_video();

            byte_vector tiles(128 * count);
            std::vector<uint32_t> pen_usage(count);
            for (size_t pixel = 0; pixel < 256 * count; ++pixel) {
                const size_t tile = pixel / 256, y = pixel / 16 % 16, x = pixel % 16;
                const int pen = pen_in_roms(low, high, mgd2, tile, x, y);
                // A row takes eight bytes, each with pixel x in its low four bits and pixel x + 8
                // in its high four. Pen 5 at x = 11, y = 2 puts 0x50 into byte 19 of the tile.
                tiles[128 * tile + 8 * y + x % 8] |= pen << (x / 8 * 4);
                // One bit for each pen that occurs in the tile, the transparent pen 0 included.
                pen_usage[tile] |= 1 << pen;
            }
            // The decoded tiles run on from one region into the other: the first half of them is
            // in region 2, the rest in region 3.
            EXPECT_TRUE(std::ranges::equal(regions[2], std::span(tiles).first(64 * count)));
            EXPECT_TRUE(std::ranges::equal(regions[3], std::span(tiles).last(64 * count)));
            EXPECT_EQ(current_machine.gfx[2]->pen_usage, pen_usage);
        }
    }
}

// ---- The alternative loader ----

/// A game with these entries in each sprite region. The files lie in its parent's set.
game_driver game_with_sprites(const RomModule& entries, machine_driver* machine = &neogeo_machine_driver) {
    game_driver game = blank_cartridge{.machine = machine, .sprites_size = 0x3000}.record();
    // Region 3 goes first: entries put into region 2 would move region 3's place in the list, and
    // the index below would miss it.
    for (const int region : {3, 2}) {
        RomModule own = entries;
        // Each region gets files of its own, such as a2 and a3. Entries without a name, which
        // carry on with the file before them, must stay without one.
        for (rom_entry& entry : own)
            entry.name += entry.name.empty() ? "" : std::to_string(region);
        game.roms.insert(game.roms.begin() + region + 1, own.begin(), own.end());
    }
    // Every file gets its own seed, so a file loaded in another's place changes the tiles.
    for (uint32_t seed = 0; const listed_rom& rom : rom_list_files(game.roms))
        replace_file("roms/neogeo/" + rom.name(), sparse_bytes(rom.length(), ++seed));
    return game;
}

// The option is set before the board loads the game. The tuple holds copies, so the result
// outlives the board.
auto tiles_of(const game_driver& game, bool altloader) {
    options.altloader = altloader;
    test_board board(game);
    board.start_video();
    return std::tuple(current_machine.regions[2], current_machine.regions[3], current_machine.gfx[2]->pen_usage);
}

TEST_F(SpriteRoms, TheAlternativeLoaderGivesTheSameTilesOrDeclines) {
    const auto whole = [](const char* name, uint32_t offset, uint32_t length) {
        return ROM_LOAD(name, offset, length, 0);
    };
    // Sixteen files of 0x300 bytes fill the 0x3000 bytes exactly, so only their number sets this
    // list apart.
    RomModule too_many;
    for (uint32_t i = 0; i < 16; ++i)
        too_many.push_back(ROM_LOAD(std::string(1, 'a' + i), i * 0x300, 0x300, 0));

    // A null message marks a list that the loader declines; its tiles must come out the same all
    // the same. In the second case one file wraps around: its first 0x1800 bytes go to 0x1800 and
    // the rest to 0.
    const std::pair<RomModule, const char*> cases[] = {
        {{whole("a", 0, 0x1000), whole("b", 0x1000, 0x1000), whole("c", 0x2000, 0x1000)},
         "Loading a2\nLoading b2\nLoading c2\nLoading a3\nLoading b3\nLoading c3\n"},
        {{whole("a", 0x1800, 0x1800), ROM_CONTINUE(0, 0x1800)}, "Loading a2\nLoading a3\n"},
        {{whole("a", 0x1000, 0x1000), ROM_CONTINUE(0, 0x1000), whole("b", 0x2000, 0x1000)},
         "Loading a2\nLoading b2\nStarting from top : b2\nLoading a3\nLoading b3\nStarting from top : b3\n"},
        {{whole("a", 0, 0x1800), ROM_CONTINUE(0x1800, 0x1800)}, nullptr},
        {{whole("a", 0x1800, 0x1800), ROM_RELOAD(0, 0x1800)}, nullptr},
        {{whole("a", 0x1000, 0x2000), whole("b", 0, 0x1000)}, nullptr},
        {{whole("a", 0, 0x2000)}, nullptr},
        {{whole("a", 0, 0x2020), whole("b", 0x2020, 0xFE0)}, nullptr},
        {{ROM_LOAD_WIDE("a", 0, 0x3000, 0)}, nullptr},
        {too_many, nullptr},
    };
    for (int number = 0; const auto& [entries, messages] : cases) {
        SCOPED_TRACE(number++);
        const game_driver game = game_with_sprites(entries);
        EXPECT_EQ(neogeo_altloader_serves(game), messages != nullptr);
        // The two calls may run in either order, which does no harm, as each sets the option for
        // itself. The console text covers both.
        const std::string console = console_of([&] { EXPECT_TRUE(tiles_of(game, true) == tiles_of(game, false)); });
        EXPECT_THAT(console, HasSubstr(messages ? messages : ""));
    }
    // The first list is served for the default machine, so here only the MGD2 machine can be the
    // reason to decline.
    EXPECT_FALSE(neogeo_altloader_serves(game_with_sprites(cases[0].first, &neogeo_mgd2_machine_driver)));
}

TEST_F(SpriteRoms, TheAlternativeLoaderFailsOnAMissingFile) {
    const game_driver game = game_with_sprites({ROM_LOAD("a", 0, 0x3000, 0)});
    // Must follow game_with_sprites(), which writes the file. Region 2 loads first, so a2 is still
    // announced before a3 fails.
    std::filesystem::remove("roms/neogeo/a3");
    options.altloader = true;
    fileio_set_paths("roms", "");
    EXPECT_THAT(console_of([&] { EXPECT_FALSE(game_run(game)); }), HasSubstr("Loading a2\nError loading a3\n"));
}

// ---- The built-in games ----

TEST(Games, TheListHasEveryKindOfRecord) {
    std::map<const machine_driver*, int> kinds;
    int with_adpcm_b = 0;
    // The last three of the 115 records are left out of the counts.
    for (const game_driver* game : driver_list().first(112)) {
        ++kinds[game->machine];
        with_adpcm_b += rom_list_regions(game->roms).size() == 8;
        EXPECT_EQ(neogeo_altloader_serves(*game), game->machine != &neogeo_mgd2_machine_driver) << game->name;
    }
    EXPECT_EQ(driver_list().size(), 115U);
    // The counts add up to the 112 games above, so adding a game or changing its machine means
    // changing them too.
    EXPECT_EQ(kinds, (decltype(kinds){{&neogeo_machine_driver, 65},
                                      {&neogeo_mgd2_machine_driver, 26},
                                      {&neogeo_16bit_machine_driver, 19},
                                      {&neogeo_raster_machine_driver, 2}}));
    EXPECT_EQ(with_adpcm_b, 16);
}

TEST(Games, ACloneSharesAllButItsProgram) {
    const game_driver& clone = built_in("maglordh");
    EXPECT_EQ(clone.parent, &built_in("maglord"));
    EXPECT_EQ(clone.parent->parent->name, "neogeo");
    std::string names;
    // Names are cut at the first dot and each is followed by a space, hence the one that ends the
    // expected text.
    for (const listed_rom& rom : rom_list_files(clone.roms))
        names += rom.name().substr(0, rom.name().find('.')) + ' ';
    EXPECT_EQ(names,
              "maglordh_p1 maglord_s1 ng-sfix maglord_c1 maglord_c3 maglord_c2 maglord_c4 neo-geo ng-sm1 maglord_m1 "
              "maglord_v1 maglord_v2 ");
}

/// The games are shared out among several cases, which run side by side.
class GameLists : public SpriteRoms, public testing::WithParamInterface<size_t> {
public:
    // Share 3 takes games 3, 17, 31 and so on up to 101. With 112 games, each of the 14 shares has
    // eight.
    static constexpr size_t shares = 14;
};

TEST_P(GameLists, LoadFromFilesOfTheListedSizes) {
    options.samplerate = 22050;
    for (size_t index = GetParam(); index < 112; index += shares) {
        const game_driver& game = *driver_list()[index];
        SCOPED_TRACE(game.name);
        write_blank_roms(game);
        // The board is built and destroyed inside the capture, so the text holds all that loading
        // prints.
        const std::string console = console_of([&] { const test_board board(game); });
        EXPECT_THAT(console, testing::Not(HasSubstr("WRONG LENGTH")));
        // The message must appear for every game but these two, and must not appear for them.
        EXPECT_EQ(console.find("NO GOOD DUMP EXISTS") == std::string::npos,
                  game.name == "joyjoy" || game.name == "ridhero");

        // Adds up the files of each region. In the three regions checked below the sum must equal
        // the region's length, so a file left out or listed with a wrong size shows.
        std::array<uint32_t, max_regions> filled{};
        for (const listed_rom& rom : rom_list_files(game.roms))
            filled[rom.region] += rom.length();
        const std::vector<const rom_entry*> regions = rom_list_regions(game.roms);
        for (const int region : {REGION_SPRITES_LOW, REGION_SPRITES_HIGH, REGION_ADPCM_A})
            EXPECT_EQ(filled[region], regions[region]->length);
    }
}

INSTANTIATE_TEST_SUITE_P(Games, GameLists, testing::Range<size_t>(0, GameLists::shares));

}  // namespace
