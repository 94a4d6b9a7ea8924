/*
 * Fits the board to the running game, which is looked up by its short name. neogeo_game_setup
 * finds the game's rows in two constant tables, keeps pointers to them in `loops`, and only then
 * puts read handlers on the polled addresses. The handlers are told nothing about the game, so
 * they rely on `loops` being filled before the first read. The same name also picks the game's id
 * and the backup RAM filter, which are left in globals.
 */
#include "drivers/neogeo/game_setup.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "core/cpu.h"
#include "core/memory.h"
#include "drivers/neogeo/backup_ram.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/definitions.h"

namespace {

// A game that waits for an interrupt polls one word of RAM. A handler on that word knows the loop by the program
// counter, suspends the CPU until the interrupt, and answers with what the loop is waiting for.

template <uint16_t Value>
uint16_t constant(uint16_t /*word*/) {
    return Value;
}

template <int Step>
uint16_t plus(uint16_t word) {
    // The sum is an int and is cut to 16 bits on return, so it wraps: plus<1> turns 0xFFFF into 0,
    // and plus<-1> turns 0 into 0xFFFF. The word in RAM itself is not changed.
    return word + Step;
}

uint16_t without_sign(uint16_t word) {
    // Clears bit 15 alone: 0x8001 is answered as 0x0001.
    return word & 0x7FFF;
}

struct main_idle_loop {
    std::string_view game;
    // The address of the polled word as the CPU sees it, not an index into work RAM.
    uint32_t address;
    // Works out the reply from the word now in RAM. The constant answers ignore it.
    uint16_t (*answer)(uint16_t word);
    std::array<uint32_t, 5> program_counters;  // the unused ones are 0
    // When set, a word that is not zero is answered without suspending the CPU.
    bool waits_only_when_zero = false;
};

// Gives the flag a readable name in the rows below.
constexpr bool only_when_zero = true;

/// The Z80's loops are answered from RAM as usual.
struct sound_idle_loop {
    std::string_view game;
    uint32_t address;
    uint32_t program_counter;
};

// clang-format off
constexpr main_idle_loop main_idle_loops[] = {
    {"ridhero",  0x1000CA, constant<0>,      {0xEDB0}},
    {"bstars",   0x10000A, constant<0>,      {0x133C}},
    {"cyberlip", 0x107BB4, constant<0x0F0F>, {0x2218}},
    {"lbowling", 0x100098, constant<0>,      {0x37B0}},
    {"superspy", 0x10108C, constant<0xFFFF>, {0x7CA}},
    {"ttbb",     0x10000E, constant<0xFFFF>, {0xA58}},
    {"alpham2",  0x10E2FE, constant<0xFFFF>, {0x76E}},
    {"eightman", 0x10046E, constant<0xFFFF>, {0x12FA}},
    {"roboarmy", 0x104010, constant<0>,      {0x8E8}},
    {"fatfury1", 0x104282, constant<0>,      {0x133C}},
    {"burningf", 0x10000E, constant<0xFFFF>, {0x736}},
    {"kotm",     0x100020, constant<0>,      {0x1284}},
    {"gpilots",  0x10A682, constant<0>,      {0x474}},
    {"lresort",  0x104102, constant<0>,      {0x256A}},
    {"fbfrenzy", 0x100020, constant<0>,      {0x7DC}},
    {"socbrawl", 0x10B20C, constant<0xFFFF>, {0xA8DC}},
    {"mutnat",   0x101042, constant<0>,      {0x1456}},
    {"aof",      0x108100, constant<0>,      {0x6798}},
    {"ncombat",  0x100206, constant<0>,      {0xCB3E}},
    {"trally",   0x100206, plus<-1>,         {0x1295C}},
    {"sengoku",  0x100088, constant<0>,      {0x12F4}},
    {"wh1",      0x108206, constant<0xFFFF>, {0xF62D4}},
    {"androdun", 0x100080, constant<0xFFFF>, {0x26D6}},
    {"bjourney", 0x100206, plus<1>,          {0xE8AA}},
    {"maglord",  0x100206, plus<1>,          {0xB16A}},
    {"pulstar",  0x101000, constant<0xFFFF>, {0x2052}, only_when_zero},
    {"blazstar", 0x101000, constant<0xFFFF>, {0x3B62}, only_when_zero},
    {"puzzledp", 0x100000, constant<1>,      {0x12F2}},
    {"neodrift", 0x100424, constant<0xFFFF>, {0xB76}},
    {"spinmast", 0x100050, plus<1>,          {0xF6}},
    {"karnovr",  0x103466, constant<0>,      {0x5B56}},
    {"wjammers", 0x10005A, without_sign,     {0x1362E}},
    {"strhoops", 0x101200, constant<0>,      {0x29A}},
    {"sonicwi2", 0x10E5B6, constant<0xFFFF>, {0x1E6C8}},
    {"sonicwi3", 0x10EA2E, constant<0xFFFF>, {0x20BAC}},
    {"goalx3",   0x100006, plus<1>,          {0x5298}},
    {"turfmast", 0x102E54, constant<0xFFFF>, {0xD5A8}},
    {"kabukikl", 0x10428A, constant<0>,      {0x10B0}},
    {"panicbom", 0x10009C, constant<0xFFFF>, {0x3EE6}},
    {"neobombe", 0x10448C, constant<0xFFFF>, {0x9F2}},
    {"wh2",      0x108206, plus<1>,          {0x2063FC}},
    {"wh2j",     0x108206, plus<1>,          {0x109F4}},
    {"aodk",     0x108206, plus<1>,          {0xEA62}},
    {"whp",      0x108206, plus<1>,          {0xEACE}},
    {"overtop",  0x108202, plus<1>,          {0x1736}},
    {"twinspri", 0x108206, plus<1>,          {0x492E}},
    {"stakwin",  0x100B92, constant<0xFFFF>, {0x596}},
    {"shocktro", 0x108344, constant<0>,      {0xDD28}},
    {"tws96",    0x10010E, constant<0xFFFF>, {0x17F4}},
    {"zedblade", 0x109004, constant<0>,      {0xA2FA, 0xA2A0, 0xA2CE, 0xA396, 0xA3FA}},
    {"galaxyfg", 0x101858, plus<1>,          {0x9EA}},
    {"wakuwak7", 0x100BD4, plus<1>,          {0x1A3C}},
    {"mahretsu", 0x1013B2, constant<0>,      {0x1580, 0xF3BA}},
    {"nam1975",  0x1012E0, constant<0xFFFF>, {0xA1C}},
    {"tpgolf",   0x1000A4, constant<0>,      {0x105C}},
    {"legendos", 0x100002, constant<0xFFFF>, {0x1864}},
    {"fatfury2", 0x10418C, constant<0>,      {0x10EA}},
    {"bstars2",  0x10001C, constant<0xFFFF>, {0x7E30}},
    {"ssideki",  0x108C84, constant<0xFFFF>, {0x20B0}},
    {"kotm2",    0x101000, constant<0>,      {0x45A}},
    {"samsho",   0x100A76, constant<0xFFFF>, {0x3580, 0xF84}},
    {"fatfursp", 0x10418C, constant<0>,      {0x10DA}},
    {"fatfury3", 0x10418C, constant<0>,      {0x9C50}},
    {"tophuntr", 0x10008E, constant<0xFFFF>, {0xCE0}},
    {"savagere", 0x108404, constant<0>,      {0x56E}},
    {"aof2",     0x108280, constant<0>,      {0x8C74}},
    {"ssideki2", 0x104292, constant<0xFFFF>, {0x7850}},
    {"samsho2",  0x100A30, constant<0xFFFF>, {0x1432}},
    {"samsho3",  0x108408, constant<0>,      {0x858}},
    {"kof95",    0x10A784, constant<0xFFFF>, {0x39474}},
    {"rbff1",    0x10418C, constant<0>,      {0x80A2}},
    {"ninjamas", 0x108206, plus<1>,          {0x2436}},
    {"kof96",    0x10A782, constant<0xFFFF>, {0x8FC4}},
    {"samsho4",  0x10830C, constant<0>,      {0xAFFC}},
    {"rbffspec", 0x10418C, constant<0>,      {0x8704}},
    {"kizuna",   0x108808, constant<0>,      {0x840}},
    {"kof97",    0x10A784, constant<0xFFFF>, {0x9C54}},
    {"rbff2",    0x10418C, constant<0>,      {0xC5D0}},
    {"ragnagrd", 0x100042, constant<0>,      {0xC6C0}},
    {"lastblad", 0x109D4E, constant<0xFFFF>, {0x1868}},
    {"gururin",  0x101002, constant<0xFFFF>, {0x604}},
};

// The lookup stops at the first match, so a game gets one row here and one address to watch.
constexpr sound_idle_loop sound_idle_loops[] = {
    {"puzzledp", 0xFEB1, 0x137},
    {"ssideki2", 0xFEB1, 0x137},
    {"ssideki",  0xFEF3, 0x15A},
    {"aof",      0xFEF3, 0x143},
    {"pbobble",  0xFEEF, 0x143},
    {"goalx3",   0xFEEF, 0x143},
    {"fatfury1", 0xFEEF, 0x143},
    {"mutnat",   0xFEEF, 0x143},
    {"maglord",  0xFB91, 0xD487},
    {"vwpoint",  0xFE46, 0x143},
};
// clang-format on

struct running_game {
    // Either pointer is null when the game has no row in that table: ridhero has only a main row,
    // pbobble only a sound row.
    const main_idle_loop* main = nullptr;
    const sound_idle_loop* sound = nullptr;
} loops;

uint32_t neogeo_speedup_r(uint32_t /*offset*/) {
    // Dereferenced without a test, because this handler is installed only when a row was found.
    const main_idle_loop& loop = *loops.main;
    // Work RAM is an array of 16-bit words, so the byte distance from its start is halved.
    const uint16_t word = neogeo_work_ram[(loop.address - work_ram_start) / 2];
    // Code other than the loop may read the same word and must get its real value. The test for 0
    // comes first because the unused counters are 0 and would match it.
    if (const uint32_t pc = cpu_active_pc(); pc == 0 || std::ranges::count(loop.program_counters, pc) == 0)
        return word;
    // Most rows suspend the CPU whatever the word holds. For pulstar and blazstar a word of 0
    // suspends it, while a word of 5 does not, yet both are answered with 0xFFFF.
    if (word == 0 || !loop.waits_only_when_zero)
        cpu_spin_until_interrupt();
    return loop.answer(word);
}

uint32_t neogeo_sound_speedup_r(uint32_t /*offset*/) {
    // Only the suspension depends on the program counter. The byte returned is the same for every
    // reader.
    if (cpu_active_pc() == loops.sound->program_counter)
        cpu_spin_until_interrupt();
    return current_machine.regions[REGION_SOUND][loops.sound->address];
}

// Serves both tables, since each row type has a `game` member. Taking the array by reference keeps
// its length, which std::end needs.
template <typename Row, size_t Count>
const Row* row_of(const Row (&table)[Count], std::string_view game) {
    // The whole name has to match, so a clone does not share its parent's row: maglordh finds
    // none, although maglord has one in both tables.
    const Row* row = std::ranges::find(table, game, &Row::game);
    return row == std::end(table) ? nullptr : row;
}

game_id id_of(std::string_view game) {
    if (game == "samsho3")
        return game_id::samsho3;
    if (game == "gururin")
        return game_id::gururin;
    return game == "sdodgeb" ? game_id::sdodgeb : game_id::other;
}

std::optional<uint32_t> sram_filter_of(std::string_view game) {
    constexpr std::string_view filtered_at_100[] = {"fatfury3", "samsho3",  "samsho4", "aof3",  "rbff1",
                                                    "rbffspec", "kof95",    "kof96",   "kof97", "kof98",
                                                    "kizuna",   "lastblad", "rbff2",   "mslug2"};
    // A defined value comes before the built-in choices, even for a game that is named below.
    if (const std::optional<uint32_t> defined = drvdef_sram_hack())
        return defined;
    if (game == "pulstar")
        return 0x35A;
    if (std::ranges::count(filtered_at_100, game) > 0)
        return 0x100;
    // No offset at all, which is distinct from an offset of 0.
    return std::nullopt;
}

}  // namespace

void neogeo_game_setup() {
    const std::string_view game = current_machine.game->name;
    // Both pointers are replaced together, so no row of an earlier game is left behind when the
    // new one has none.
    loops = {row_of(main_idle_loops, game), row_of(sound_idle_loops, game)};
    // The end address belongs to the range: two bytes cover the 68000's word, and the single
    // address below covers the Z80's byte.
    if (loops.main)
        memory_install_read_handler(main_cpu, loops.main->address, loops.main->address + 1, neogeo_speedup_r);
    if (loops.sound)
        memory_install_read_handler(sound_cpu, loops.sound->address, loops.sound->address, neogeo_sound_speedup_r);
    neogeo_game_id = id_of(game);
    // Assigned for every game, so a game without a filter clears the previous one.
    neogeo_sram_filter_offset = sram_filter_of(game);
}
