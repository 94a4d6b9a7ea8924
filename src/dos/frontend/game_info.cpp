/*
 * Writes the game list as nested text blocks to the given stream. info_print_game opens a block,
 * prints the identity lines, then calls one helper each for ROMs, samples, chips, video, input and
 * driver state before it closes the block. The helpers share nothing but the stream and the game,
 * and each writes whole lines that start with a tab, so their order sets only the order of the
 * output. A line or item with nothing to say is mostly left out rather than printed empty.
 * info_print_all_games adds the fixed resource blocks at the end.
 */
#include "dos/frontend/game_info.h"

#include <algorithm>
#include <utility>

#include "core/cpu_queries.h"
#include "core/input_ports.h"
#include "core/roms.h"
#include "core/samples.h"
#include "dos/frontend/jobs.h"
#include "sound/sound.h"
#include "util/text.h"

namespace {

constexpr const char* resource_blocks =
    "resource (\n"
    "\tname neogeo\n"
    "\tdescription \"Neo Geo BIOS\"\n"
    "\trom ( name neo-geo.rom size 131072 crc 9036d879 )\n"
    "\trom ( name ng-sm1.rom size 131072 crc 97cf998b )\n"
    "\trom ( name ng-sfix.rom size 131072 crc 354029fc )\n"
    ")\n\n"
    "resource (\n"
    "\tname ym3812\n"
    "\tdescription \"YM-3812 samples\"\n"
    "\tsample bassdrum.sam\n"
    "\tsample snardrum.sam\n"
    "\tsample tomtom.sam\n"
    "\tsample topcmbal.sam\n"
    "\tsample hihat.sam\n"
    ")\n\n";

// The characters from `\a` to `\r` have consecutive codes, so the offset from `\a` picks the
// letter: a tab is 9 - 7 = 2, which gives `t`. The loop variable is unsigned so that a byte such
// as 0xE9 is printed as `\xe9` and not as a negative number widened to eight digits.
void info_print_quoted(std::FILE* out, std::string_view text) {
    std::fputc('"', out);
    for (const unsigned char c : text) {
        if (c >= '\a' && c <= '\r')
            std::fprintf(out, "\\%c", "abtnvfr"[c - '\a']);
        else if (c == '"' || c == '\\')
            std::fprintf(out, "\\%c", c);
        else
            std::fprintf(out, c >= ' ' && c <= '~' ? "%c" : "\\x%2x", c);
    }
    std::fputc('"', out);
}

void print_text_line(std::FILE* out, const char* key, std::string_view text) {
    if (text.empty())
        return;
    std::fprintf(out, "\t%s ", key);
    info_print_quoted(out, text);
    std::fputc('\n', out);
}

void info_print_roms(std::FILE* out, const game_driver& game) {
    for (const listed_rom& rom : rom_list_files(game.roms)) {
        std::string name = rom.name();
        // A listed name may hold `%s` for the name of the game: `%s_p1.rom` in a game called `abc`
        // is printed as `abc_p1.rom`. Only the first mark is replaced, and in a copy, so the list
        // itself is unchanged.
        if (const size_t mark = name.find("%s"); mark != std::string::npos)
            name.replace(mark, 2, game.name);
        std::fprintf(out, "\trom (");
        if (!name.empty())
            std::fprintf(out, " name %s", name.c_str());
        std::fprintf(out, " size %d crc %08x )\n", static_cast<int>(rom.listed_length()), rom.crc());
    }
}

void info_print_samples(std::FILE* out, const game_driver& game) {
    const sample_list list = sample_list_of(game.sample_names);
    // A shared set that bears the game's own name is no reference to another set, so it gets no
    // line.
    if (list.shared_set && list.shared_set != game.name)
        std::fprintf(out, "\tsampleof %s\n", list.shared_set);
    for (size_t i = 0; i < list.names.size(); ++i) {
        const std::string_view name = list.names[i];
        // Looks back over the names before this one, so a sample that is listed twice is printed
        // once, at its first place. Empty names are skipped.
        if (!name.empty() && std::ranges::count(list.names.first(i), name) == 0)
            std::fprintf(out, "\tsample %s\n", list.names[i]);
    }
}

void info_print_chips(std::FILE* out, const game_driver& game) {
    for (const machine_cpu& cpu : game.machine->cpus()) {
        std::fprintf(out, "\tchip ( type %s name %s clock %d )\n", cpu.audio ? "audio" : "cpu",
                     cpu_type_name(cpu.cpu_type).c_str(), cpu.clock);
    }
    for (const machine_sound& chip : game.machine->sound_chips()) {
        // A clock of 0 leaves the whole item out instead of printing `clock 0`.
        const std::string clock = sound_clock(chip) == 0 ? "" : format_text(" clock %d", sound_clock(chip));
        // A chip whose count is 0 still gets one line; a count of 2 gives two equal lines.
        for (int i = 0; i < std::max(sound_num(chip), 1); ++i)
            std::fprintf(out, "\tchip ( type audio name %s%s )\n", std::string(sound_name(chip)).c_str(),
                         clock.c_str());
    }
}

void info_print_video(std::FILE* out, const game_driver& game) {
    const machine_driver& board = *game.machine;
    int width = board.visible_area.width();
    int height = board.visible_area.height();
    // The board's area is measured before rotation, so a 320 by 224 area on a game with swapped
    // axes is printed as x 224 y 320. A vector screen prints no size at all.
    if (game.orientation & ORIENTATION_SWAP_XY)
        std::swap(width, height);

    if (board.video_attributes & VIDEO_VECTOR)
        std::fprintf(out, "\tvideo ( screen vector");
    else
        std::fprintf(out, "\tvideo ( screen raster x %d y %d", width, height);
    std::fprintf(out, " colors %d freq %d )\n", board.total_colors, board.frames_per_second);
}

/// Null for an entry that is no part of a stick or an analog device.
const char* control_kind(const input_port_entry& entry) {
    // Indexed by the distance from IPT_PADDLE, so the order here must follow the order of the
    // analog codes, with an entry for each code that input_is_analog accepts.
    constexpr const char* analog_kinds[] = {"paddle", "dial", "trackball", "trackball", "stick", "stick"};
    const uint32_t code = input_code(entry);
    const bool four_way = entry.type & IPF_FOUR_WAY;
    // The two range tests depend on the numeric order of the codes: single sticks run up to
    // IPT_RIGHT_STICK, and double sticks fill the gap from there to IPT_BUTTON.
    if (code >= IPT_UP && code <= IPT_RIGHT_STICK)
        return four_way ? "joy4way" : "joy8way";
    if (code > IPT_RIGHT_STICK && code < IPT_BUTTON)
        return four_way ? "doublejoy4way" : "doublejoy8way";
    return input_is_analog(entry) ? analog_kinds[code - IPT_PADDLE] : nullptr;
}

/// Which of a family's `count` controls an entry is, from 1; 0 when it is none of them.
int number_in_family(const input_port_entry& entry, uint32_t first, uint32_t count) {
    // The subtraction is unsigned, so a code below `first` wraps to a huge index and fails the
    // same test as one past the end. For a count of 8, `first` + 2 gives 3 and `first` + 8 gives
    // 0.
    const uint32_t index = input_code(entry) - first;
    return index < count ? static_cast<int>(index) + 1 : 0;
}

void info_print_input(std::FILE* out, const game_driver& game) {
    int players = 0;
    int buttons = 0;
    int coins = 0;
    const char* control = nullptr;
    for (const input_port_entry& entry : game.input_ports) {
        if (input_code(entry) == IPT_ANALOG_DETAILS)
            continue;  // it has a step where the others have their player
        // Players are numbered from 0 in the entries, hence the 1. These three are highest numbers
        // and not counts: a game that has only button 3 is printed with `buttons 3`.
        players = std::max(players, input_player(entry) + 1);
        buttons = std::max(buttons, number_in_family(entry, IPT_BUTTON, 8));
        coins = std::max(coins, number_in_family(entry, IPT_COIN, 4));
        // The last entry with a kind wins, so a game with both a stick and a dial is described by
        // whichever comes later in its list.
        if (const char* kind = control_kind(entry))
            control = kind;
    }

    std::fprintf(out, "\tinput ( players %d", players);
    if (control)
        std::fprintf(out, " control %s", control);
    if (buttons != 0)
        std::fprintf(out, " buttons %d", buttons);
    if (coins != 0)
        std::fprintf(out, " coins %d", coins);
    std::fprintf(out, " )\n");
}

void info_print_driver(std::FILE* out, const game_driver& game) {
    // Used only if the colours are not flagged as wrong; with both flags set, the line below
    // prints `preliminary`.
    const char* colours = game.flags & GAME_COLOURS_IMPERFECT ? "imperfect" : "good";
    std::fprintf(out, "\tdriver ( status %s color %s hiscore %s colordeep %d credits ",
                 game.flags & GAME_NOT_WORKING ? "preliminary" : "good",
                 game.flags & GAME_COLOURS_WRONG ? "preliminary" : colours,
                 game.hiscore_load_hook && game.hiscore_save_hook ? "good" : "preliminary",
                 game.machine->video_attributes & VIDEO_NEEDS_16BIT ? 16 : 8);
    // Not print_text_line, because credits is an item inside the driver line; empty credits are
    // printed as `""`.
    info_print_quoted(out, game.credits);
    std::fprintf(out, " )\n");
}

}  // namespace

void info_print_game(std::FILE* out, const game_driver& game) {
    std::fprintf(out, "game (\n\tname %s\n", game.name.c_str());
    print_text_line(out, "description", game.description);
    // A year that is not all digits, such as `199?`, is left out, so a reader can take the item as
    // a number.
    if (!game.year.empty() && std::ranges::all_of(game.year, ascii_is_digit))
        std::fprintf(out, "\tyear %s\n", game.year.c_str());
    print_text_line(out, "manufacturer", game.manufacturer);
    if (game_is_clone(game))
        std::fprintf(out, "\tcloneof %s\n", game.parent->name.c_str());
    // Separate from `cloneof`: a game may take ROMs from a parent without counting as its clone,
    // and then has this line alone.
    if (game.parent && game.parent != &game)
        std::fprintf(out, "\tromof %s\n", game.parent->name.c_str());

    info_print_roms(out, game);
    info_print_samples(out, game);
    info_print_chips(out, game);
    info_print_video(out, game);
    info_print_input(out, game);
    info_print_driver(out, game);
    std::fprintf(out, ")\n\n");
}

void info_print_all_games(std::FILE* out, std::span<game_driver* const> games) {
    for (const game_driver* game : games)
        info_print_game(out, *game);
    std::fputs(resource_blocks, out);
}
