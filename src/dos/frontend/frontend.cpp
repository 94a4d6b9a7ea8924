/*
 * Turns the command line into one console job, or tells the caller that a game is to be run.
 * read_command_line sorts the words into switches, one subject and a list of complaints;
 * chosen_job then picks a row of job_switches, and frontend_run calls that row's function with the
 * games, the subject and the pattern cut from it. Complaints are printed first and stop nothing.
 * Help wins over any job, and a command line with neither a job nor a game ends in the usage text.
 */
#include "dos/frontend/frontend.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/roms.h"
#include "dos/frontend/identify.h"
#include "dos/frontend/jobs.h"
#include "util/text.h"

namespace {

// Shared by the pattern that frontend_run hands to a job and by the comparison in positions_of, so
// both cut a name at the same place.
constexpr size_t pattern_length = 8;

/// Of several jobs the one of the highest rank is done, and of equals the last.
enum class job_rank { identification, verification, listing };

// A row with needs_pattern set is passed over by chosen_job when the command line has no subject,
// so `-listroms` alone leads to the usage text.
struct job_switch {
    std::string_view name;
    job_rank rank;
    bool needs_pattern;
    exit_code (*run)(const job_request& request);
};

exit_code identify(const job_request& request) {
    return frontend_identify_path(request.games, request.subject, true) ? exit_code::success : exit_code::failure;
}

// clang-format off
constexpr job_switch job_switches[] = {
    {"list",             job_rank::listing,        false, list_names},
    {"listinfo",         job_rank::listing,        false, list_info},
    {"listfull",         job_rank::listing,        false, list_descriptions},
    {"listdetails",      job_rank::listing,        false, list_details},
    {"listgames",        job_rank::listing,        false, list_years_and_makers},
    {"listclones",       job_rank::listing,        false, list_clones},
    {"listsamdir",       job_rank::listing,        false, list_sample_directories},
    {"listcrc",          job_rank::listing,        false, list_crcs},
    {"listdupcrc",       job_rank::listing,        false, list_duplicate_crcs},
    {"wrongorientation", job_rank::listing,        false, list_wrong_orientations},
    {"listroms",         job_rank::listing,        true,  list_roms},
    {"listsamples",      job_rank::listing,        true,  list_samples},
    {"verifyroms",       job_rank::verification,   true,  verify_rom_sets},
    {"verifysamples",    job_rank::verification,   true,  verify_sample_sets},
    {"romident",         job_rank::identification, true,  identify},
};
// clang-format on

const job_switch* find_job(std::string_view name) {
    const auto* found = std::ranges::find_if(
        job_switches, [name](const job_switch& job) { return equals_ignoring_case(job.name, name); });
    return found == std::end(job_switches) ? nullptr : found;
}

bool is_help(std::string_view name) {
    return name == "?" || equals_ignoring_case(name, "h") || equals_ignoring_case(name, "help");
}

bool is_noclones(std::string_view name) {
    return equals_ignoring_case(name, "noclones");
}

struct command_line {
    std::vector<std::string_view> switches;  // without their "-"
    std::string_view subject;                // the first argument that is neither a switch nor a switch's value
    std::vector<std::string> problems;       // switches that are left out, one line each
};

// The front end's own names are looked up first, so the context is not asked about them. They are
// plain flags: the word behind one is not consumed, and in `-listroms abc*` the reading loop meets
// `abc*` as an ordinary word and makes it the subject.
switch_kind kind_of_switch(std::string_view name, const frontend_context& context) {
    const bool is_ours = find_job(name) || is_help(name) || is_noclones(name);
    return is_ours ? switch_kind::flag : context.kind_of_switch(name);
}

/// A leading "/" may as well begin a path, so it counts as "-" only before the name of a switch.
void turn_slashes_into_dashes(std::span<std::string> arguments, const frontend_context& context) {
    // Changes the caller's strings in place. `/listfull` becomes `-listfull`, while
    // `/roms/abc.zip` stays a path unless a switch has exactly the name `roms/abc.zip`.
    for (std::string& argument : arguments) {
        if (argument.starts_with('/') &&
            kind_of_switch(std::string_view(argument).substr(1), context) != switch_kind::unknown)
            argument[0] = '-';
    }
}

// The switches and the subject are views into `arguments`, so those strings must outlive the
// result and stay unchanged while it is in use.
command_line read_command_line(std::span<std::string> arguments, const frontend_context& context) {
    turn_slashes_into_dashes(arguments, context);
    command_line line;
    std::string_view flags_value;  // the word after a flag that takes one; it may be the only subject too
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!argument.starts_with('-')) {
            if (line.subject.empty())
                line.subject = argument;
            else
                line.problems.push_back(format_text("Ignoring %s: no switch takes it, and %s was named before it",
                                                    escaped(argument).c_str(), escaped(line.subject).c_str()));
            continue;
        }
        const std::string_view name = std::string_view(argument).substr(1);
        line.switches.push_back(name);
        const switch_kind kind = kind_of_switch(name, context);
        // Lets a takes_value switch have `-12` as its value. A flag_or_value switch is stricter
        // below: it takes the next word only when that has no leading "-".
        const bool has_value = i + 1 < arguments.size() && frontend_is_value(arguments[i + 1]);
        if (kind == switch_kind::unknown)
            line.problems.push_back(format_text("Ignoring %s: there is no such switch", escaped(argument).c_str()));
        else if (kind == switch_kind::takes_value && !has_value)
            line.problems.push_back(format_text("Ignoring %s: it needs a value", escaped(argument).c_str()));
        else if (kind == switch_kind::takes_value)
            ++i;
        else if (kind == switch_kind::flag_or_value && i + 1 < arguments.size() && !arguments[i + 1].starts_with('-'))
            flags_value = arguments[++i];
    }
    // The word after a flag_or_value switch is held back until now, as it could be the flag's
    // value or the game. With `-flag abc def` the subject is `def`; with `-flag abc` alone it is
    // `abc`.
    if (line.subject.empty())
        line.subject = flags_value;
    return line;
}

// The order of job_rank decides between jobs, and `>=` lets a later switch replace an equal one:
// `-list -listfull` gives listfull, and `-listroms -verifyroms abc` gives listroms although it
// comes first.
const job_switch* chosen_job(const command_line& line) {
    const job_switch* chosen = nullptr;
    for (const std::string_view name : line.switches) {
        const job_switch* job = find_job(name);
        if (job && (!job->needs_pattern || !line.subject.empty()) && (!chosen || job->rank >= chosen->rank))
            chosen = job;
    }
    return chosen;
}

/// An input log names its game in its header.
bool names_a_game(const command_line& line) {
    const auto is_playback = [](std::string_view name) { return equals_ignoring_case(name, "playback"); };
    return !line.subject.empty() || std::ranges::any_of(line.switches, is_playback);
}

/// The manual: installed beside the program, or in the tree that the program was built from, else where an install
/// puts it.
std::string manual_path() {
    namespace fs = std::filesystem;
    std::error_code error;
    // With an error code a failed read does not throw but leaves an empty path, and the search
    // goes on with the other place.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    const fs::path places[] = {
        program.parent_path() / VEXO_DOCUMENTS_FROM_PROGRAM,
        VEXO_SOURCE_DOCUMENTS,
    };
    for (const fs::path& place : places) {
        // Normalising removes the ".." steps from the text of the path alone. A path that is still
        // relative is then refused, since it would be looked up from the current directory.
        const fs::path manual = (place / "docs" / "manual.md").lexically_normal();
        if (manual.is_absolute() && fs::is_regular_file(manual, error))
            return manual;
    }
    // Returned without a look at the disk, so the usage text names a manual even where none was
    // found.
    return fs::path(VEXO_INSTALLED_DOCUMENTS) / "docs" / "manual.md";
}

void print_usage() {
    std::printf(
        "VEXO Build 9 - an emulator of Neo Geo arcade hardware\n"
        "Copyright (C) The VEXO developers\n\n");
    disclaimer_print();
    std::printf(
        "Usage:  vexo gamename [options]\n\n"
        "        vexo -list      for a brief list of the supported games\n"
        "        vexo -listfull  for a full list of the supported games\n\n"
        "See %s for the complete list of options.\n",
        escaped(manual_path()).c_str());
}

/// The eight positions that are compared, with "*" spelt out as "?" and blanks behind a short text.
std::array<char, pattern_length> positions_of(std::string_view text) {
    const size_t star = text.empty() ? 0 : text.find('*');
    std::array<char, pattern_length> positions{};
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i >= star ? '?' : i < text.size() ? ascii_lower(text[i]) : ' ';
    return positions;
}

}  // namespace

bool frontend_is_value(std::string_view argument) {
    if (!argument.starts_with('-'))
        return true;
    const std::string_view number = argument.substr(1);
    // Without a point, find gives npos and the whole text lands here, leaving the fraction empty.
    // `-1.2.3` splits into `1` and `2.3`, and the second point then fails the digit test.
    const std::string_view whole = number.substr(0, number.find('.'));
    const std::string_view fraction = whole.size() < number.size() ? number.substr(whole.size() + 1) : "";
    const auto digits = [](std::string_view part) { return std::ranges::all_of(part, ascii_is_digit); };
    // all_of accepts an empty part, which lets `-.5` and `-5.` through; the size test is what
    // turns away a bare `-` or `-.`.
    return whole.size() + fraction.size() > 0 && digits(whole) && digits(fraction);
}

std::optional<int> frontend_run(std::span<std::string> arguments, const frontend_context& context) {
    const command_line line = read_command_line(arguments, context);
    for (const std::string& problem : line.problems)
        std::printf("%s\n", problem.c_str());
    const job_switch* job = chosen_job(line);
    // A job switch that lacks its subject has left `job` null, so it ends here too unless
    // `-playback` is given. Usage counts as success.
    if (std::ranges::any_of(line.switches, is_help) || (!job && !names_a_game(line))) {
        print_usage();
        return static_cast<int>(exit_code::success);
    }
    if (!job)
        return std::nullopt;
    // A job gets the subject in full, as `-romident` needs for a path, and also its first eight
    // characters as the pattern.
    return static_cast<int>(job->run({.games = context.games,
                                      .subject = std::string(line.subject),
                                      .pattern = std::string(first_characters(line.subject, pattern_length)),
                                      .show_clones = std::ranges::none_of(line.switches, is_noclones),
                                      .set_paths_for = context.set_paths_for}));
}

// A "?" counts on either side, so an empty name matches every pattern just as an empty pattern
// matches every name.
bool frontend_name_match(std::string_view pattern, std::string_view name) {
    return std::ranges::equal(positions_of(pattern), positions_of(name),
                              [](char a, char b) { return a == b || a == '?' || b == '?'; });
}
