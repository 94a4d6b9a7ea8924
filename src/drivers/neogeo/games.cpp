// The built-in games.

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/neogeo/backup_ram.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/controls.h"
#include "drivers/neogeo/rom_lists.h"

namespace {

// These short names keep the table's columns narrow. They point to the shared machine records
// themselves, not to copies, so a change made to a record at run time holds for every game that
// uses it.
constexpr machine_driver* standard = &neogeo_machine_driver;
// Also serves as a mark: add_game compares a row's machine with this address to tell the ROM list
// which kind of cartridge it describes.
constexpr machine_driver* mgd2 = &neogeo_mgd2_machine_driver;
constexpr machine_driver* colourful = &neogeo_16bit_machine_driver;
constexpr machine_driver* raster = &neogeo_raster_machine_driver;

// One line of the table, holding only what differs from game to game. What the games have in
// common comes from board_record, and add_game joins the two. The members are plain enough for the
// whole table to be a compile-time constant.
struct game_row {
    // The key by which a clone finds its parent below, and by which the board's setup finds a
    // game's idle loops and filter. A renamed row has to be renamed in those places too, as they
    // compare the full text.
    const char* name;
    machine_driver* machine;
    // Fractions are allowed, and the second number counts for each half: the 1.5 of 2020bb stands
    // for 3 megabytes of sprites in all. A row may stop after three numbers, which leaves the
    // ADPCM-B size at its default.
    cartridge_sizes sizes;
    // A number here, turned into text when the record is made.
    int year;
    const char* manufacturer;
    const char* description;
    // Comes last and has a default, so that a row which is no clone can leave it out.
    const char* clone_of = nullptr;  // an earlier row
};

// The sizes are the megabytes of the program, of each half of the sprites, of ADPCM-A and of ADPCM-B.
// clang-format off
constexpr game_row game_rows[] = {
    {"ridhero",  mgd2,      {1, 1, 1, 2},         1990, "SNK",         "Riding Hero"},
    {"bstars",   mgd2,      {1, 1.5, 2, 0.5},     1990, "SNK",         "Baseball Stars Professional"},
    {"lbowling", mgd2,      {1, 2, 1, 0.5},       1990, "SNK",         "League Bowling"},
    {"superspy", mgd2,      {1, 2, 1.5, 0.5},     1990, "SNK",         "Super Spy"},
    {"2020bb",   mgd2,      {1, 1.5, 2},          1991, "SNK / Pallas", "2020 Super Baseball"},
    {"alpham2",  mgd2,      {1, 1.5, 2, 4},       1991, "SNK",         "Alpha Mission 2 / ASD Last Guardian 2"},
    {"eightman", mgd2,      {1, 1.5, 2},          1991, "SNK / Pallas", "Eight Man"},
    {"fatfury1", mgd2,      {1, 2, 2},            1991, "SNK",         "Fatal Fury - King of Fighters / Garou Densetsu"},
    {"burningf", mgd2,      {1, 2, 2},            1991, "SNK",         "Burning Fight"},
    {"kotm",     mgd2,      {1, 2, 2},            1991, "SNK",         "King of the Monsters"},
    {"gpilots",  mgd2,      {1, 2, 1.5, 0.5},     1991, "SNK",         "Ghost Pilots"},
    {"lresort",  mgd2,      {1, 1.5, 2},          1992, "SNK",         "Last Resort"},
    {"fbfrenzy", mgd2,      {1, 1.5, 2},          1992, "SNK",         "Football Frenzy"},
    {"mutnat",   mgd2,      {1, 2, 2},            1992, "SNK",         "Mutation Nation"},
    {"aof",      mgd2,      {1, 4, 4},            1992, "SNK",         "Art of Fighting / Ryuu Ko No Ken"},
    {"3countb",  mgd2,      {1, 4, 4},            1993, "SNK",         "3 Count Bout / Fire Suplex"},
    {"ncombat",  mgd2,      {1, 1.5, 1.5, 0.5},   1990, "Alpha Denshi Co", "Ninja Combat"},
    {"crsword",  mgd2,      {1, 2, 1},            1991, "Alpha Denshi Co", "Crossed Swords"},
    {"trally",   mgd2,      {1, 2, 1.5},          1991, "Alpha Denshi Co", "Thrash Rally"},
    {"sengoku",  mgd2,      {1, 2, 2},            1991, "SNK",         "Sengoku"},
    {"ncommand", mgd2,      {1, 2, 1.5},          1992, "Alpha Denshi Co", "Ninja Commando"},
    {"wh1",      mgd2,      {1, 4, 3},            1992, "Alpha Denshi Co", "World Heroes"},
    {"sengoku2", mgd2,      {1, 4, 3},            1993, "SNK",         "Sengoku 2"},
    {"androdun", mgd2,      {1, 2, 1},            1992, "Visco",       "Andro Dunos"},
    {"minasan",  mgd2,      {1, 2, 1, 1},         1990, "Monolith Corp.", "Mina Sanno Okagesama Desu! Dai Sugoroku Taikai"},
    {"bakatono", mgd2,      {1, 2, 2},            1991, "Monolith Corp.", "Baka Tonosama Maajan Manyuuki"},
    {"bjourney", standard,  {1, 1.5, 1, 1},       1990, "Alpha Denshi Co", "Blues Journey / Raguy"},
    {"maglord",  standard,  {1, 1.5, 0.5, 1},     1990, "Alpha Denshi Co", "Magician Lord"},
    {"maglordh", standard,  {1, 1.5, 0.5, 1},     1990, "Alpha Denshi Co", "Magician Lord (Home version)", "maglord"},
    {"janshin",  standard,  {1, 2, 2},            1994, "Aicom",       "Janshin Densetsu - Quest of Jongmaster"},
    {"pulstar",  standard,  {3, 14, 8},           1995, "Aicom",       "Pulstar"},
    {"blazstar", colourful, {3, 16, 8},           1998, "Yumekobo",    "Blazing Star"},
    {"pbobble",  standard,  {1, 2.5, 3.5},        1994, "Taito",       "Puzzle Bobble / Bust-A-Move"},
    {"puzzledp", standard,  {1, 1, 0.5},          1995, "Taito (Visco license)", "Puzzle de Pon"},
    {"puzzldpr", standard,  {1, 1, 0.5},          1997, "Taito (Visco license)", "Puzzle de Pon R", "puzzledp"},
    {"pspikes2", standard,  {1, 3, 3},            1994, "Video System Co.", "Power Spikes 2"},
    {"sonicwi2", standard,  {2, 4, 2.5},          1994, "Video System Co.", "Aero Fighters 2 / Sonic Wings 2"},
    {"sonicwi3", standard,  {2, 6, 5},            1995, "Video System Co.", "Aero Fighters 3 / Sonic Wings 3"},
    {"goalx3",   standard,  {2, 5, 2},            1995, "Visco",       "Goal! Goal! Goal!"},
    {"neodrift", standard,  {2, 4, 4},            1996, "Visco",       "Neo Drift Out - New Technology"},
    {"neomrdo",  standard,  {1, 2, 2},            1996, "Visco",       "Neo Mr Do!"},
    {"breakers", colourful, {2, 8, 8},            1996, "Visco",       "Breakers"},
    {"breakrev", colourful, {2, 10, 8},           1998, "Visco",       "Breakers Revenge"},
    {"flipshot", standard,  {1, 2, 2},            1998, "Visco",       "Battle Flip Shot"},
    {"spinmast", standard,  {1.5, 4, 1},          1993, "Data East Corporation", "Spinmaster / Miracle Adventure"},
    {"karnovr",  colourful, {1, 6, 2},            1994, "Data East Corporation", "Karnov's Revenge / Fighter's History Dynamite"},
    {"wjammers", standard,  {1, 2, 3.5},          1994, "Data East Corporation", "Wind Jammers / Flying Power Disc"},
    {"strhoops", standard,  {1, 4, 2.5},          1994, "Data East Corporation", "Street Hoop / Street Slam / Dunk Dream"},
    {"magdrop2", standard,  {1, 4, 2},            1996, "Data East Corporation", "Magical Drop 2 / Toretate Zoukangou 2"},
    {"magdrop3", standard,  {1, 8, 4.5},          1997, "Data East Corporation", "Magical Drop 3 / Toretate Zoukangou III"},
    {"mslug",    standard,  {2, 8, 8},            1996, "Nazca",       "Metal Slug"},
    {"turfmast", standard,  {2, 4, 8},            1996, "Nazca",       "Neo Turf Masters / Big Tournament Golf"},
    {"kabukikl", standard,  {2, 8, 7},            1995, "Hudson",      "Kabuki Klash / Far East of Eden"},
    {"panicbom", standard,  {1, 1, 3},            1994, "Eighting / Hudson", "Panic Bomber"},
    {"neobombe", standard,  {1, 4.5, 6},          1997, "Hudson",      "Neo Bomberman"},
    {"wh2",      standard,  {2, 6, 4},            1993, "ADK",         "World Heroes 2"},
    {"wh2j",     standard,  {2, 8, 4},            1994, "ADK/SNK",     "World Heroes 2 Jet"},
    {"aodk",     standard,  {2, 8, 4},            1994, "ADK/SNK",     "Aggressors of Dark Kombat / Tougai Gan San"},
    {"whp",      colourful, {2, 14, 6},           1995, "ADK/SNK",     "World Heroes Perfect"},
    {"ninjamas", standard,  {3, 16, 6},           1996, "ADK/SNK",     "Ninja Master's"},
    {"overtop",  standard,  {2, 10, 4},           1996, "ADK",         "Overtop"},
    {"twinspri", colourful, {4, 5, 6},            1996, "ADK",         "Twinkle Star Sprites"},
    {"stakwin",  standard,  {2, 4, 2},            1995, "Saurus",      "Stakes Winner"},
    {"stakwin2", standard,  {2, 6, 8},            1996, "Saurus",      "Stakes Winner 2"},
    {"ragnagrd", colourful, {2, 16, 8},           1996, "Saurus",      "Operation Ragnagard / Shin Oh Ken"},
    {"shocktro", standard,  {5, 16, 6},           1997, "Saurus",      "Shock Troopers"},
    {"tws96",    standard,  {1, 5, 4},            1996, "Tecmo",       "Tecmo World Soccer 96"},
    {"zedblade", standard,  {1, 4, 5},            1994, "NMK",         "Zed Blade / Operation Ragnarok"},
    {"doubledr", standard,  {2, 7, 4},            1995, "Technos",     "Double Dragon (Neo Geo)"},
    {"gowcaizr", standard,  {2, 8, 5},            1995, "Technos",     "Voltage Fighter Gowcaizer"},
    {"galaxyfg", standard,  {2, 7, 5},            1995, "Sunsoft",     "Galaxy Fight - Universal Warriors"},
    {"wakuwak7", colourful, {3, 12, 8},           1996, "Sunsoft",     "Waku Waku 7"},
    {"viewpoin", standard,  {1, 3, 4},            1992, "Sammy",       "Viewpoint"},
    {"gururin",  standard,  {1, 2, 0.5},          1994, "Face",        "Gururin"},
    {"miexchng", colourful, {1, 2.5, 4},          1997, "Face",        "Money Puzzle Exchanger"},
    {"marukodq", standard,  {1, 5, 4},            1995, "Takara",      "Maruko Deluxe Quiz"},
    {"nam1975",  standard,  {1, 1.5, 0.5, 1.5},   1990, "SNK",         "NAM 1975"},
    {"joyjoy",   standard,  {1, 0.5, 0.5, 0.5},   1990, "SNK",         "Puzzled / Joy Joy Kid"},
    {"mahretsu", standard,  {1, 1, 1, 1.5},       1990, "SNK",         "Mahjong Kyo Retsuden"},
    {"cyberlip", standard,  {1, 1.5, 2, 0.5},     1990, "SNK",         "Cyber-Lip"},
    {"tpgolf",   standard,  {1, 2, 0.5, 2},       1990, "SNK",         "Top Player's Golf"},
    {"legendos", standard,  {1, 2, 1},            1991, "SNK",         "Legend of Success Joe / Ashita No Joe Densetsu"},
    {"socbrawl", standard,  {1, 1.5, 2},          1991, "SNK",         "Soccer Brawl"},
    {"roboarmy", standard,  {1, 1.5, 2},          1991, "SNK",         "Robo Army"},
    {"fatfury2", standard,  {1, 4, 4},            1992, "SNK",         "Fatal Fury 2"},
    {"bstars2",  standard,  {1, 2, 2.5},          1992, "SNK",         "Baseball Stars 2"},
    {"ssideki",  standard,  {1, 3, 2},            1992, "SNK",         "Super Sidekicks"},
    {"kotm2",    standard,  {1, 4, 3},            1992, "SNK",         "King of the Monsters 2"},
    {"samsho",   standard,  {1.5, 4.5, 4},        1993, "SNK",         "Samurai Shodown / Samurai Spirits"},
    {"fatfursp", standard,  {2, 6, 5},            1993, "SNK",         "Fatal Fury Special"},
    {"fatfury3", standard,  {3, 10, 10},          1995, "SNK",         "Fatal Fury 3"},
    {"tophuntr", standard,  {1.5, 4, 4},          1994, "SNK",         "Top Hunter"},
    {"savagere", colourful, {2, 8, 6},            1995, "SNK",         "Savage Reign"},
    {"kof94",    colourful, {2, 8, 6},            1994, "SNK",         "The King of Fighters '94"},
    {"aof2",     standard,  {2, 8, 5},            1994, "SNK",         "Art of Fighting 2 / Ryuu Ko No Ken 2"},
    {"ssideki2", standard,  {1, 4, 4},            1994, "SNK",         "Super Sidekicks 2 - The World Championship"},
    {"samsho2",  colourful, {2, 8, 7},            1994, "SNK",         "Samurai Shodown 2 / Samurai Spirits 2"},
    {"ssideki3", raster,    {2, 6, 6},            1995, "SNK",         "Super Sidekicks 3 - The Next Glory"},
    {"samsho3",  standard,  {3, 13, 6},           1995, "SNK",         "Samurai Shodown 3 / Samurai Spirits 3"},
    {"kof95",    colourful, {2, 13, 9},           1995, "SNK",         "The King of Fighters '95"},
    {"rbff1",    standard,  {3, 14, 12},          1995, "SNK",         "Real Bout Fatal Fury"},
    {"aof3",     standard,  {3, 14, 6},           1996, "SNK",         "Art of Fighting 3 / Ryuu Ko No Ken 3"},
    {"kof96",    colourful, {3, 16, 10},          1996, "SNK",         "The King of Fighters '96"},
    {"samsho4",  standard,  {5, 16, 10},          1996, "SNK",         "Samurai Shodown 4 / Samurai Spirits 4"},
    {"rbffspec", standard,  {5, 16, 12},          1996, "SNK",         "Real Bout Fatal Fury Special"},
    {"kizuna",   colourful, {2, 14, 8},           1996, "SNK",         "Kizuna Encounter Super Tag Battle"},
    {"ssideki4", raster,    {2, 16, 6},           1996, "SNK",         "Super Sidekicks 4 - Ultimate 11"},
    {"kof97",    colourful, {5, 20, 12},          1997, "SNK",         "The King of Fighters '97"},
    {"lastblad", colourful, {5, 18, 14},          1997, "SNK",         "Last Blade / Gekka No Kenshi"},
    {"mslug2",   standard,  {3, 16, 8},           1998, "SNK",         "Metal Slug 2"},
    {"rbff2",    colourful, {5, 24, 16},          1998, "SNK",         "Real Bout Fatal Fury 2 - The Newcomers"},
    {"kof98",    colourful, {5, 32, 16},          1998, "SNK",         "The King of Fighters '98"},
};
// clang-format on

game_driver board_record(const char* name, machine_driver* machine, const game_driver* parent) {
    // Fills in what every record of this board shares. Description, year and manufacturer are not
    // named here and stay at their defaults until the caller sets them. The ROM list is only a
    // starting value: add_game replaces it with the cartridge's own, while the templates and the
    // system record keep it.
    return {
        .source_file = "src/drivers/neogeo",
        .parent = parent,
        .name = name,
        .credits = "The VEXO developers",
        .machine = machine,
        .init_hook = neogeo_driver_init,
        .roms = system_rom_list(),
        .input_ports = neogeo_input_ports(),
        .hiscore_load_hook = neogeo_sram_load,
        .hiscore_save_hook = neogeo_sram_save,
    };
}

/// No game, but the set in which every game finds the system ROMs.
game_driver system_record() {
    // Has no parent, because this record is itself the end of every parent chain: maglordh leads
    // to maglord, and maglord leads here.
    game_driver record = board_record("neogeo", standard, nullptr);
    record.description = "NeoGeo BIOS - NOT A REAL DRIVER";
    // Not a number, which is one reason why the year is kept as text in the records.
    record.year = "19??";
    record.manufacturer = "SNK";
    record.credits = "This record is not to be listed";
    // board_record has set both backup RAM hooks, so they have to be cleared again for this set,
    // which has no game whose data could be loaded or saved.
    record.hiscore_load_hook = nullptr;
    record.hiscore_save_hook = nullptr;
    return record;
}

// Owns every record and hands out pointers to them. The records point at each other and at the
// `system` member through their parents, so a copied list would still refer to the one it was
// copied from. The one instance lives in driver_list and is neither copied nor moved.
class game_list {
public:
    // The members are already built when this body runs, so `system` is complete before the first
    // record takes its address as parent. Everything is added here, and nothing is added later.
    game_list() {
        // Goes through the table from top to bottom. The order matters twice: it becomes the order
        // of the finished list, and a clone can only find a parent that has been added before it.
        for (const game_row& row : game_rows)
            add_game(row);
        // The templates follow the games, so they stand at the end of the list. Each is tied to
        // one machine, which is the difference between the three apart from their names.
        add_template("dummy", standard);
        add_template("dummymgd", mgd2);
        add_template("dummyrst", raster);
    }

    // A view, not a copy. It stays valid as long as this object lives and `pointers` does not
    // grow, which holds once the constructor is done.
    std::span<game_driver* const> games() const { return pointers; }

private:
    // The common step for games and templates. It stores the new record first and lets the caller
    // finish it in place, so the pointer already in the list shows the finished record.
    game_driver& add(const char* name, machine_driver* machine) {
        // The address is taken from the element inside the deque. Taking it from the value that
        // board_record returns would leave a pointer to a temporary. The parent is the system set
        // unless add_game changes it afterwards.
        pointers.push_back(&records.emplace_back(board_record(name, machine, &system)));
        // The caller may keep this reference while further records are added, because growth at
        // the end of a deque does not move the elements that are there.
        return records.back();
    }

    // Turns a row into a full record: the shared part through `add`, then the texts, then the
    // parent, and last the ROM list.
    void add_game(const game_row& row) {
        game_driver& game = add(row.name, row.machine);
        game.description = row.description;
        // The record holds the year as text, so 1990 becomes "1990".
        game.year = std::to_string(row.year);
        game.manufacturer = row.manufacturer;
        // A row without this name keeps the system set as its parent. For a clone the search goes
        // through the records made so far, and its result is dereferenced without a test, so the
        // name has to be that of an earlier row. For maglordh it finds the record of maglord, and
        // puzzldpr finds puzzledp in the same way.
        if (row.clone_of)
            game.parent = &*std::ranges::find(records, row.clone_of, &game_driver::name);
        // Takes the place of the system list that board_record put in. The family is the parent's
        // name for a clone and the game's own name otherwise: maglordh is passed with the family
        // maglord, while bstars is passed as bstars in both. Its row has the mgd2 machine, so its
        // mgd2 flag is true, and that of maglord is false.
        game.roms = cartridge_rom_list({.name = row.name,
                                        .family = row.clone_of ? row.clone_of : row.name,
                                        .mgd2 = row.machine == mgd2,
                                        .sizes = row.sizes});
    }

    /// A record for "neogeo.drv" to fill.
    void add_template(const char* name, machine_driver* machine) {
        // Goes through the same step as a game, so a template also has the system set as its
        // parent and the usual hooks. Only the texts are set here, and its ROM list remains that
        // of the system.
        game_driver& game = add(name, machine);
        game.description = "Dummy entry for dynamic driver loading ...";
        game.year = "1998";
        game.manufacturer = "Dummy entry for company name";
    }

    // Kept apart from `records` and never entered in `pointers`. The list that goes out therefore
    // does not contain it, and it can be reached only by following a parent.
    game_driver system = system_record();
    std::deque<game_driver> records;  // keeps their addresses as it grows
    // In the order of adding. A span needs its elements side by side in memory, which a deque does
    // not promise, so the addresses are collected here.
    std::vector<game_driver*> pointers;
};

}  // namespace

// Gives the core the records of all built-in games, followed by the templates.
std::span<game_driver* const> driver_list() {
    // Built on the first call and kept until the program ends. Later calls return a view of the
    // same records, so the pointers that a caller has stored remain good and changes made through
    // them are seen by everyone.
    static game_list list;
    return list.games();
}
