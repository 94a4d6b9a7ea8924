// The listings of the built-in games.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/cpu_queries.h"
#include "core/roms.h"
#include "core/samples.h"
#include "dos/frontend/frontend.h"
#include "dos/frontend/game_info.h"
#include "dos/frontend/identify.h"
#include "dos/frontend/jobs.h"
#include "sound/sound.h"
#include "util/text.h"

namespace {

/// Games whose picture is rightly no wider than it is high.
// clang-format off
constexpr std::string_view known_narrow_games[] = {
    "crater",   "mpatrol",  "troangel", "travrusa", "kungfum",  "battroad", "vigilant", "sonson",
    "brkthru",  "darwin",   "exprraid", "sidetrac", "targ",     "spectar",  "venture",  "mtrap",
    "pepper2",  "hardhat",  "fax",      "circus",   "robotbwl", "crash",    "ripcord",  "starfire",
    "fireone",  "renegade", "battlane", "megatack", "killcom",  "challeng", "kaos",     "formatz",
    "bankp",    "liberatr", "toki",     "stactics", "sprint1",  "sprint2",  "nitedrvr", "punchout",
    "spnchout", "armwrest", "route16",  "stratvox", "irobot",   "leprechn",
};
// clang-format on

std::vector<const game_driver*> filtered_games(const job_request& request,
                                               std::string game_driver::*matched = &game_driver::name) {
    // The games keep the order of the request's list. Clones go only when `show_clones` is off,
    // and `matched` picks the text field that the pattern is held against, the name unless a
    // caller passes another.
    std::vector<const game_driver*> games;
    for (const game_driver* game : request.games) {
        if ((request.show_clones || !game_is_clone(*game)) && frontend_name_match(request.pattern, game->*matched))
            games.push_back(game);
    }
    return games;
}

/// The game that the pattern names, wildcards aside. Says so when there is none.
const game_driver* named_game(const job_request& request) {
    // The whole name must equal the pattern, in either case, so a wildcard finds nothing here. The
    // first match in the list wins, and callers turn the null into `no_such_game`.
    for (const game_driver* game : request.games) {
        if (equals_ignoring_case(game->name, request.pattern))
            return game;
    }
    std::printf("Game \"%s\" not supported!\n", escaped(request.pattern).c_str());
    return nullptr;
}

/// "The Title (version)" becomes "Title, The (version)". The version only tells clones apart.
std::string sortable_title(const std::string& description, bool with_version) {
    // "The Pit (set 2)" is first cut at " (" to "The Pit", then turned into "Pit, The", and last
    // gets " (set 2)" back if the version is wanted. Without a bracket, `find` gives `npos` and
    // `substr` keeps the whole text.
    constexpr std::string_view article = "The ";
    std::string title = description.substr(0, description.find(" ("));
    if (title.starts_with(article))
        title = title.substr(article.size()) + ", The";
    // The search runs on the untouched description, since the title has lost its version by now.
    if (const size_t version = description.find('('); with_version && version != std::string::npos)
        title += " " + description.substr(version);
    return title;
}

// Prints one row under the heading of `list_details`, so the widths here and the dashes there have
// to change together.
void print_details(const game_driver& game) {
    // The prefix is cut by its length of twelve and not compared: "src/drivers/abc.cpp" leaves
    // "abc.cpp". The `min` matters for a shorter path, where `substr` would throw for a start past
    // the end; it gives an empty text instead.
    constexpr size_t directory_length = std::string_view("src/drivers/").size();
    const std::string source = game.source_file.substr(std::min(directory_length, game.source_file.size()));
    std::printf("%-8s %-10s ", game.name.c_str(), source.c_str());
    // Brackets mark a CPU that serves the sound. Both formats fill nine columns, so the rows stay
    // aligned.
    for (const machine_cpu& cpu : game.machine->cpu)
        std::printf(cpu.audio ? "[%-6s] " : "%-8s ", cpu_type_name(cpu.cpu_type).c_str());
    for (const machine_sound& chip : game.machine->sound) {
        const std::string name(sound_name(chip));
        // A count of 0 means that there is no number to show, and the name takes its room. Either
        // way the column is twelve wide: a digit, "x", nine and a space, or eleven and a space.
        if (const int count = sound_num(chip))
            std::printf("%dx%-9s ", count, name.c_str());
        else
            std::printf("%-11s ", name.c_str());
    }
    std::printf("%s\n", game.description.c_str());
}

}  // namespace

exit_code list_names(const job_request& request) {
    constexpr size_t names_per_line = 8;
    std::printf("\nVEXO currently supports the following games:\n\n");
    size_t shown = 0;
    // The counter goes up before the test, so the eighth name of a row ends the line and the
    // others are followed by two spaces.
    for (const game_driver* game : filtered_games(request))
        std::printf("%-8s%s", game->name.c_str(), ++shown % names_per_line == 0 ? "\n" : "  ");
    // A full last row has already ended its line, so one newline makes the blank line. After ten
    // names, 10 % 8 is 2 and the row still has to be ended, which takes two.
    std::printf(shown % names_per_line == 0 ? "\n" : "\n\n");

    // The number displayed is worth a mention only when the pattern or the clone switch left some
    // games out.
    if (shown < request.games.size())
        std::printf("Total ROM sets displayed: %4d - ", static_cast<int>(shown));
    std::printf("Total ROM sets supported: %4d\n", static_cast<int>(request.games.size()));
    return exit_code::success;
}

// Pattern and clone switch have no effect here: the whole list is printed.
exit_code list_info(const job_request& request) {
    info_print_all_games(stdout, request.games);
    return exit_code::success;
}

exit_code list_descriptions(const job_request& request) {
    std::printf("Name:     Description:\n");
    // With clones hidden the version is dropped from the title too, as nothing is left for it to
    // tell apart.
    for (const game_driver* game : filtered_games(request))
        std::printf("%-10s\"%s\"\n", game->name.c_str(),
                    sortable_title(game->description, request.show_clones).c_str());
    return exit_code::success;
}

exit_code list_years_and_makers(const job_request& request) {
    // The pattern is held against the description here, not against the short name as in the other
    // listings.
    for (const game_driver* game : filtered_games(request, &game_driver::description)) {
        std::printf("%-5s%-36s %s\n", game->year.c_str(), game->manufacturer.c_str(),
                    sortable_title(game->description, request.show_clones).c_str());
    }
    return exit_code::success;
}

exit_code list_details(const job_request& request) {
    std::printf(
        " romname driver     cpu 1    cpu 2    cpu 3    cpu 4    "
        "sound 1     sound 2     sound 3     sound 4     name\n"
        "-------- ---------- -------- -------- -------- -------- "
        "----------- ----------- ----------- ----------- --------------------------\n");
    // Goes through the request's list directly, so clones are shown whatever `show_clones` says.
    for (const game_driver* game : request.games) {
        if (frontend_name_match(request.pattern, game->name))
            print_details(*game);
    }
    return exit_code::success;
}

exit_code list_clones(const job_request& request) {
    std::printf("Name:    Clone of:\n");
    for (const game_driver* game : request.games) {
        // The name of a parent lists its clones, and the name of a clone lists that clone. Any
        // parent counts, even the "neogeo" set that `game_is_clone` leaves out.
        if (game->parent && (frontend_name_match(request.pattern, game->name) ||
                             frontend_name_match(request.pattern, game->parent->name)))
            std::printf("%-8s %-8s\n", game->name.c_str(), game->parent->name.c_str());
    }
    return exit_code::success;
}

exit_code list_sample_directories(const job_request& request) {
    std::printf("Name:     Samples dir:\n");
    for (const game_driver* game : filtered_games(request)) {
        // Null when the game has no shared set; its samples are then listed under its own name.
        const char* shared_set = sample_list_of(game->sample_names).shared_set;
        if (!game->sample_names.empty())
            std::printf("%-10s%s\n", game->name.c_str(), shared_set ? shared_set : game->name.c_str());
    }
    return exit_code::success;
}

exit_code list_roms(const job_request& request) {
    // The message for an unknown game is already printed by `named_game`, so only the exit code is
    // left to give.
    const game_driver* game = named_game(request);
    if (!game)
        return exit_code::no_such_game;
    rom_list_print(game->roms, game->name);
    return exit_code::success;
}

exit_code list_samples(const job_request& request) {
    const game_driver* game = named_game(request);
    if (!game)
        return exit_code::no_such_game;
    // A game without samples prints nothing and still counts as a success.
    for (const char* name : game->sample_names)
        std::printf("%s\n", name);
    return exit_code::success;
}

// Covers every file of every game, whatever the pattern. An unknown CRC shows as 00000000.
exit_code list_crcs(const job_request& request) {
    for (const game_rom& rom : all_roms_of(request.games))
        std::printf("%08x %-12s %s\n", rom.file->crc, rom.file->name.c_str(), rom.game->description.c_str());
    return exit_code::success;
}

// Compares each file with those after it, so a pair is printed once, and three matching files of
// different games and names give three lines. The work grows with the square of the number of
// files.
exit_code list_duplicate_crcs(const job_request& request) {
    const std::vector<game_rom> roms = all_roms_of(request.games);
    for (auto first = roms.begin(); first != roms.end(); ++first) {
        const uint32_t crc = first->file->crc;
        for (auto second = first + 1; crc != 0 && second != roms.end(); ++second) {
            // Files of the same game, or of the same name in two games, are no news. A CRC of 0
            // stands for an unknown one and would pair unrelated files, so the loop above does not
            // start for it.
            if (second->file->crc == crc && second->game != first->game && second->file->name != first->file->name) {
                std::printf("%08x %-12s %-8s <-> %-12s %-8s\n", crc, first->file->name.c_str(),
                            first->game->name.c_str(), second->file->name.c_str(), second->game->name.c_str());
            }
        }
    }
    return exit_code::success;
}

exit_code list_wrong_orientations(const job_request& request) {
    for (const game_driver* game : request.games) {
        const rectangle& area = game->machine->visible_area;
        // Vector games, games with a parent and the known narrow ones are passed over. Of the
        // rest, a square picture is reported as well: 256x256 is printed, 256x224 is not.
        const bool excused = game->machine->video_attributes & VIDEO_VECTOR || game->parent ||
                             std::ranges::count(known_narrow_games, game->name) > 0;
        if (!excused && area.width() <= area.height())
            std::printf("%s %dx%d\n", game->name.c_str(), area.width(), area.height());
    }
    return exit_code::success;
}
