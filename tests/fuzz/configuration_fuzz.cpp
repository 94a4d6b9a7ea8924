// "vexo.cfg" as a user writes it by hand. The program adds the keys that it lacks, and must keep the rest: every
// line comes back as it was written and in its order, each key reads as before, and a second save changes nothing.

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dos/config.h"
#include "dos/config_file.h"
#include "fuzz/harness.h"
#include "host/window.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr const char* file_name = "vexo.cfg";
constexpr const char* game_name = "g\xE4me";  // a short name need not be UTF-8
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

struct setting {
    std::string section, key, fallback;
};

using key_values = std::vector<std::optional<std::string>>;

key_values values();

/// Opens and saves the file as a game's start does. With `keys`, first reads into it each key of the file opened.
void start_a_game(key_values* keys = nullptr) {
    config_open(file_name);
    if (keys)
        *keys = values();
    config_get_inp_path({});
    config_parse_options({}, game_driver{.name = game_name});
    config_close();
}

std::string file_text() {
    return read_text_file(file_name).value_or("");
}

/// Every key that the program reads, with its default: what it writes into an empty file.
const std::vector<setting>& every_setting() {
    static const std::vector<setting> settings = [] {
        std::vector<setting> found;
        put_file(file_name, {});
        start_a_game();
        const std::string text = file_text();
        std::string section;
        for (const std::string_view line : split_lines(text)) {
            if (line.starts_with('['))
                section = line.substr(1, line.size() - 2);
            else if (const size_t equals = line.find(" = "); equals != line.npos)
                found.push_back({section, std::string(line.substr(0, equals)), std::string(line.substr(equals + 3))});
        }
        return found;
    }();
    return settings;
}

/// What each key reads in its own section and in the game's, in the file that is open, as the program's library
/// reads it; the program finds the game's keys without the library. Only the keys that a section lists are asked for,
/// since asking is slow and any other reads as nothing. Names are compared as the library compares them.
key_values values() {
    key_values values(2 * every_setting().size());
    const auto listed = [](const std::string& section) {
        const char** names = nullptr;
        const int count = list_config_entries(config_as_read(section).c_str(), &names);
        std::vector<std::string> list(names, names + count);
        free_config_entries(&names);
        return list;
    };
    const auto read = [&values](const std::vector<std::string>& names, const std::string& section,
                                const std::string& key, size_t slot) {
        if (std::ranges::none_of(names,
                                 [&key](const std::string& name) { return ustricmp(name.c_str(), key.c_str()) == 0; }))
            return;
        if (const char* value = get_config_string(config_as_read(section).c_str(), key.c_str(), nullptr))
            values[slot] = value;
    };
    const std::vector<std::string> in_game = listed(game_name);
    const auto as_set = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    };
    require(as_set(config_section_keys(game_name)) == as_set(in_game),
            "the program finds the keys of a game's section that the library lists");
    std::string section;
    std::vector<std::string> in_section;
    for (size_t i = 0; i < every_setting().size(); ++i) {
        const setting& one = every_setting()[i];
        if (one.section != section)
            in_section = listed(section = one.section);
        read(in_section, one.section, one.key, 2 * i);
        read(in_game, game_name, one.key, 2 * i + 1);
    }
    return values;
}

/// The lines of a text without their "\n"; a CR before it stays a part of the line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines = split(text, '\n');
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

/// Each line of `mine` stands in `saved`, in its order; a last line without a line end may gain the file's. Answers
/// the number of the first line that does not, if any.
std::optional<size_t> line_not_kept(std::string_view mine, std::string_view saved) {
    const std::vector<std::string_view> written = lines_of(mine), kept = lines_of(saved);
    auto next = kept.begin();
    for (size_t i = 0; i < written.size(); ++i) {
        const bool may_gain_cr = i + 1 == written.size() && !mine.ends_with('\n');
        next = std::find_if(next, kept.end(), [&](std::string_view line) {
            return line == written[i] || (may_gain_cr && line.size() == written[i].size() + 1 &&
                                          line.starts_with(written[i]) && line.ends_with('\r'));
        });
        if (next++ == kept.end())
            return i + 1;
    }
    return std::nullopt;
}

/// How often an empty line follows another. A line of a lone CR is not empty, though it is where a line feed
/// follows it, as when it ends the file and the file gains a line after it.
size_t empty_line_pairs(std::string_view text) {
    size_t pairs = 0;
    bool after_empty = false;
    for (std::string_view line : lines_of(text)) {
        const bool empty = line.empty();
        pairs += after_empty && empty;
        after_empty = empty;
    }
    return pairs;
}

void run(fuzz_input input) {
    static const bool started = desktop_start();
    (void)started;
    every_setting();

    put_file(file_name, input);
    const std::string mine = file_text();
    key_values before, after;
    start_a_game(&before);
    const std::string saved = file_text();
    start_a_game(&after);
    if (const std::string again = file_text(); again != saved)
        std::fprintf(stderr, "Saved first:\n%s\nSaved again:\n%s\n", saved.c_str(), again.c_str());
    require(file_text() == saved, "a second save changes no byte");

    require(saved.starts_with(byte_order_mark) == mine.starts_with(byte_order_mark), "a byte-order mark is kept");
    const auto unmarked = [](std::string_view text) {
        return text.starts_with(byte_order_mark) ? text.substr(byte_order_mark.size()) : text;
    };
    const std::optional<size_t> lost = line_not_kept(unmarked(mine), unmarked(saved));
    if (lost)
        std::fprintf(stderr, "Line %zu is not kept as written, or not in its order, in:\n%s\n", *lost, saved.c_str());
    require(!lost, "every line written comes back, and in its order");
    require(empty_line_pairs(saved) <= empty_line_pairs(mine), "a save puts no empty line beside another");

    // A NUL would end the library's line, and reads as "?".
    std::string as_written = mine;
    std::ranges::replace(as_written, '\0', '?');
    for (const std::optional<std::string>& value : before) {
        if (value && as_written.find(config_as_written(*value)) == as_written.npos)
            std::fprintf(stderr, "\"%s\" is not in the file as written\n", escaped(config_as_written(*value)).c_str());
        require(!value || as_written.find(config_as_written(*value)) != as_written.npos,
                "a value reads as it is written");
    }

    for (size_t i = 0; i < after.size(); ++i) {
        const setting& one = every_setting()[i / 2];
        const bool in_game = i % 2 == 1;
        const std::optional<std::string> added = in_game ? std::nullopt : std::optional(one.fallback);
        const std::optional<std::string> wanted = before[i] ? before[i] : added;
        if (after[i] != wanted)
            std::fprintf(stderr, "%s in [%s] reads %s, not %s\n", one.key.c_str(),
                         in_game ? game_name : one.section.c_str(), after[i].value_or("nothing").c_str(),
                         wanted.value_or("nothing").c_str());
        require(after[i] == wanted, "each key reads as it did, and only a missing one is added");
    }
}

seed_list seeds() {
    seed_list seeds = text_seeds({
        "[config]\nsoundcard = 0\n\n[demo]\ngamma = 1.2\n",
        "[config]\nsoundcard = 0\n[game]\ngamma = 1.2\n",
        "[config]\r\nsoundcard = 0\r\n[game]\r\neagle = no\r\n",
        "[config]\nsoundcard = 0\n[game]\ntrackball = no\n[directory]\nhi = HI",
        "[config]\nclock = 13\n[game]\nforce16 = no\nstereo = no\n[tweaked]\n256x224_hor = no\n",
        "# mine\n[config]\n# faster\nclock = 13\n# the game\n# of mine\n[game]\n# quiet\nstereo = no\n",
        "[config]\nclock = 13\n[game]\nstereo = no\n[config]\nclock = 9\ndepth = 8\n[game]\nclock = 13",
        "[tweaked]\n256x224_hor = no\n[game]\nstereo = no\n[directory]\nhi = scores\n[config]\nclock = 13\n",
        "\xEF\xBB\xBF[config]\nclock = 13\n[game]\nstereo = no\n",
        "[config]\nclock = 13\njunkline\n; note\n= nothing\nmy key = 1\nstereo\n[game]\nstereo = no\n",
        "[config]\nclock = 13\n[ config ]\nclock = 1\n[config\nclock = 2\n[game] # mine\nstereo = no\n[]\nclock = 3\n",
        "  [config]  \n  clock=13  \n\t\n   # indented\n[game]\n\tstereo\t=\tno\t\n",
        "# caf\xE9\n[config]\nclock = 13\n# \xFF\xFE\n\xE9t\xE9\n[game]\nstereo = no\n",
        "[config]\r\njunkline\r\nclock = 13\r\n[game]\r\nstereo = no",
        "soundcard = 0\n[config]\n# cr only\rnext = 1\nclock = 13\r\r\n[game]\nstereo = no\n",
        // Blanks that the library trims as it trims a space, and some that it keeps.
        "[config]\u3000\n\u2000clock\u2028=\v13\u202F\n\f# mine\n\u1680\n\u200A[game]\nstereo\u3000= no\n",
        "[config]\nclock\u00A0= 14\nclock = 13\u200B\n\uFEFF[game]\nstereo = no\u205F\n",
        // Empty lines under headings that the library's new sections follow: the lines that it adds then match some of
        // the user's, and the alignment costs more edits.
        "[game]\n\n[config]\n\n[game]\nstereo = no\n\n[config]\nclock = 13\n\n[game]\n\n",
        "; my settings\n[config]\nframeskip=2\nvolume =\n[my games\nfoo = 1\nk1 = v\u3000\nk2 = v\u3000\n[game]\n\n",
        // Characters of three bytes across the end of the library's first line block, in a comment and in a value.
        "[config]\nclock = 13\n#a" + std::string(170, '\xFF') + "\n[game]\nstereo = " + std::string(128, 'x') +
            std::string(96, '\xE9') + "\n",
        // Bytes that are no UTF-8, and lone CRs, in a long value, and an empty heading last.
        "[directory]\nhi = " + std::string(300, '\xE9') + "\xDE\x80\xDF\xBF\r" + std::string(700, '\xA0') + "\n",
        "[config]\nsoundcard = 0\n\n[game]\n",
    });
    // The game's own sections, in the same bytes as the game's short name.
    for (std::vector<uint8_t>& seed : seeds) {
        std::string text(seed.begin(), seed.end());
        for (size_t at; (at = text.find("[game]")) != text.npos;)
            text.replace(at, 6, "[" + std::string(game_name) + "]");
        seed.assign(text.begin(), text.end());
    }
    return seeds;
}

}  // namespace

const fuzz_target configuration_target = {"configuration", run, seeds};
