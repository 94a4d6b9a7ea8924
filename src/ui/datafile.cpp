/*
 * Collects a game's text from two tagged files into one string. Each file is read whole and cut
 * into tokens, from which an index of games is built; the wanted key is then searched behind the
 * game's entry and the words after it are appended. The functions pass a view of the unread
 * remainder along, and each token taken shortens it. Index and tokens point into the file's
 * string, so they must not outlive it.
 */
#include "ui/datafile.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "util/files.h"
#include "util/text.h"

namespace {

// Holds for both files together, so a long history leaves less room for the notes.
constexpr size_t max_text_length = 8191;
// The rest of a longer word is skipped, not returned as another word.
constexpr size_t max_word_length = 255;
constexpr size_t max_index_entries = 1274;

enum class token_kind { end, comma, equals, word, empty_line };

struct token {
    token_kind kind = token_kind::end;
    std::string_view text{};

    // Compares a prefix, so "$BIO:" matches "$bio"; a word shorter than the key does not.
    bool begins_with(std::string_view key) const {
        return kind == token_kind::word && equals_ignoring_case(text.substr(0, key.size()), key);
    }
};

bool is_line_break(char c) {
    return c == '\n' || c == '\r';
}

// The cast keeps bytes above 0x7F in words even where char is signed.
bool is_word_character(char c) {
    return static_cast<uint8_t>(c) > ' ' && c != ',' && c != '=';
}

/// Takes the next token off `rest`. A line break is a blank, unless another follows it directly.
token datafile_token(std::string_view& rest) {
    while (!rest.empty()) {
        if (is_word_character(rest[0])) {
            const std::string_view word(rest.begin(), std::ranges::find_if_not(rest, is_word_character));
            rest.remove_prefix(word.size());
            return {token_kind::word, word.substr(0, max_word_length)};
        }
        const char taken = rest[0];
        // "\r\n" counts as one break; otherwise each Windows line end would look like an empty
        // line.
        rest.remove_prefix(rest.starts_with("\r\n") ? 2 : 1);
        if (taken == ',')
            return {token_kind::comma, ","};
        if (taken == '=')
            return {token_kind::equals, "="};
        // The second break stays in `rest`, so three in a row give two empty lines. A space
        // between two breaks prevents one.
        if (is_line_break(taken) && !rest.empty() && is_line_break(rest[0]))
            return {token_kind::empty_line};
    }
    return {};
}

struct datafile_index_entry {
    const game_driver* game = nullptr;
    std::string_view rest;  ///< the file behind the game's name
};

/// The first name of a list that is one of our games.
const game_driver* read_names(std::string_view& rest) {
    // Unknown names are passed over while commas follow. Names behind the match stay in `rest`,
    // where the search for a key skips them.
    do {
        const token name = datafile_token(rest);
        for (const game_driver* game : driver_list()) {
            if (name.kind == token_kind::word && equals_ignoring_case(game->name, name.text))
                return game;
        }
    } while (datafile_token(rest).kind == token_kind::comma);
    return nullptr;
}

std::vector<datafile_index_entry> datafile_index_build(std::string_view rest) {
    std::vector<datafile_index_entry> index;
    while (!rest.empty() && index.size() < max_index_entries) {
        // The second token is read just after a "$info". Each round takes at least one token, so
        // the loop ends.
        if (!datafile_token(rest).begins_with("$info") || datafile_token(rest).kind != token_kind::equals)
            continue;
        if (const game_driver* game = read_names(rest))
            index.push_back({game, rest});
    }
    return index;
}

/// Appends words up to the entry's closing word, for as long as they fit.
void append_words(std::string_view rest, std::string& text) {
    bool after_empty_line = false;
    for (token next; (next = datafile_token(rest)).kind != token_kind::end;) {
        // A "$" word closes the entry just after an empty line; elsewhere it is text.
        if (after_empty_line && next.begins_with("$"))
            return;
        after_empty_line = next.kind == token_kind::empty_line;
        if (text.size() + next.text.size() + 1 > max_text_length)
            return;
        // Each token is followed by a blank, which a comma takes back: "one,two" becomes "one, two
        // ".
        if (next.kind == token_kind::comma && text.ends_with(' '))
            text.pop_back();
        text.append(next.text).push_back(after_empty_line ? '\n' : ' ');
    }
}

bool datafile_text_load(const game_driver* game, std::span<const datafile_index_entry> index, std::string_view key,
                        std::string& text) {
    // The first of several entries for a game counts. A null game, from a missing parent, matches
    // none.
    const auto entry = std::ranges::find(index, game, &datafile_index_entry::game);
    if (entry == index.end())
        return false;

    std::string_view rest = entry->rest;
    // Stops at the next "$info", so that another game's text is not taken.
    for (token next; !(next = datafile_token(rest)).begins_with(key);) {
        if (next.kind == token_kind::end || next.begins_with("$info"))
            return false;
    }
    append_words(rest, text);
    return true;
}

bool append_from_file(const char* name, std::string_view key, const game_driver& game, std::string& text) {
    const std::optional<std::string> file = read_text_file(host_path(name));
    if (!file)
        return false;
    const std::vector<datafile_index_entry> index = datafile_index_build(without_byte_order_mark(*file));
    // A failed search appends nothing, so the parent's starts from the same text.
    return datafile_text_load(&game, index, key, text) || datafile_text_load(game.parent, index, key, text);
}

}  // namespace

std::optional<std::string> datafile_load_driver_text(const game_driver& game) {
    std::string text;
    // Both calls are made before either result is tested, so a history does not keep the notes
    // from being added.
    const bool has_history = append_from_file("history.dat", "$bio", game, text);
    const bool has_notes = append_from_file("vexoinfo.dat", "$vexo", game, text);
    if (!has_history && !has_notes)
        return std::nullopt;
    return text;
}
