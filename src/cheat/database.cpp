/*
 * Turns lines of text into loaded cheats and back. Loading reads a whole file, keeps the lines
 * that begin with the running game's name and parses each into an entry, until the list is full.
 * Saving goes the other way: it formats entries as lines and puts them after the old text of the
 * save file. The two directions must agree on how colons and empty names are stored, or a saved
 * cheat would not load again. Emptying or replacing the loaded list also switches the active
 * cheats off.
 */
#include "cheat/database.h"

#include <algorithm>
#include <optional>

#include "cheat/active.h"
#include "driver.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// Longer names are cut when read; nothing cuts them when written.
constexpr size_t max_text_length = 39;

/// A colon would end its field. The font shows a code above 127 as that code less 128, so this looks like one.
constexpr char stored_colon = static_cast<char>(':' + 0x80);

/// An empty field does not count, so an empty name is stored as this.
constexpr std::string_view stored_empty_name = " ";

std::string text_from_field(std::string_view field) {
    std::string text(field == stored_empty_name ? "" : field.substr(0, max_text_length));
    std::ranges::replace(text, stored_colon, ':');
    return text;
}

std::string field_from_text(std::string text) {
    std::ranges::replace(text, ':', stored_colon);
    return text.empty() ? std::string(stored_empty_name) : text;
}

bool names_another_player(std::string_view line) {
    // Matched anywhere in the line, and only in these spellings: "2UP" and "2up" count, "2Up" does
    // not.
    constexpr std::string_view markers[] = {"2UP", "PL2", "3UP", "PL3", "4UP", "PL4",
                                            "2up", "pl2", "3up", "pl3", "4up", "pl4"};
    return std::ranges::any_of(markers, [line](auto marker) { return line.find(marker) != std::string_view::npos; });
}

/// `line` is what follows the game's name.
std::optional<cheat_entry> parse_cheat(std::string_view line) {
    std::vector<std::string_view> fields = split(line, ':');
    // Empty fields vanish, so the colon that ends a line or a doubled one does no harm. An empty
    // name would vanish too and leave four fields, which is why it is stored as a space.
    std::erase(fields, "");
    if (fields.size() < 5)
        return std::nullopt;

    const auto cpu = parse_decimal(trim(fields[0]));
    const auto address = parse_hex(trim(fields[1]));
    const auto value = parse_hex(trim(fields[2]));
    const auto type = parse_decimal(trim(fields[3]));
    // One unreadable number drops the whole line, but not the rest of the file.
    if (!cpu || !address || !value || !type)
        return std::nullopt;

    cheat_entry cheat{.cpu = *cpu,
                      .address = *type == CHEAT_COMMENT ? 0 : *address,
                      .type = *type,
                      .name = text_from_field(fields[4]),
                      .more = fields.size() > 5 ? text_from_field(fields[5]) : ""};
    // Comes after the type is set, since the type decides whether the value is the data or the
    // highest choice.
    cheat.set_stored_value(*value);
    return cheat;
}

// The trailing colon of the format string stands before the name. Type 5 is written as 005, and
// `more` gets its own colon only when there is something in it.
std::string format_cheat(const cheat_entry& cheat) {
    return format_text("%s:%d:%s:%02X:%03d:", current_machine.game->name.c_str(), cheat.cpu,
                       cheat_address_format(cheat.cpu, cheat.address).c_str(), cheat.stored_value(), cheat.type) +
           field_from_text(cheat.name) + (cheat.more.empty() ? "" : ":" + field_from_text(cheat.more)) + "\n";
}

void forget_cheats() {
    cheat_loaded_list.clear();
    cheat_deactivate_all();
}

}  // namespace

bool cheat_list_is_full() {
    return cheat_loaded_list.size() >= max_loaded_cheats;
}

bool cheat_loaded_add(const cheat_entry& cheat) {
    if (cheat_list_is_full())
        return false;
    cheat_loaded_list.push_back(cheat);
    return true;
}

bool cheat_loaded_add_for(int cpu, uint32_t address, uint8_t value) {
    return cheat_loaded_add(
        {.cpu = cpu, .address = address, .data = value, .name = cheat_value_line(cpu, address, value)});
}

void cheat_loaded_remove(size_t index) {
    if (index >= cheat_loaded_list.size())
        return;
    // The active copy is found by comparing it with the list entry, so it has to go before that
    // entry is erased.
    cheat_deactivate_alone(cheat_loaded_list[index]);
    cheat_loaded_list.erase(cheat_loaded_list.begin() + static_cast<ptrdiff_t>(index));
}

void cheat_load_file(bool append, std::string_view name) {
    if (!append)
        forget_cheats();
    // A missing file counts as an empty one. `file` must outlive the loop, because the lines are
    // views into it.
    const std::string file = read_text_file(host_path(name)).value_or("");
    const std::string_view text = without_byte_order_mark(file);
    // The colon belongs to the prefix, so that a game does not take the cheats of another whose
    // name merely begins the same.
    const std::string prefix = current_machine.game->name + ":";
    for (const std::string_view line : split_lines(text)) {
        if (!line.starts_with(prefix) || (cheat_sologame && names_another_player(line)))
            continue;
        // A line that does not parse is passed over; a full list ends the loading.
        if (const auto cheat = parse_cheat(line.substr(prefix.size())); cheat && !cheat_loaded_add(*cheat))
            return;
    }
}

void cheat_load_all() {
    // Done once here, after which each file is appended, so that a later one does not wipe out an
    // earlier one.
    forget_cheats();
    std::vector<std::string_view> names = split(options.cheatfile, ';');
    std::erase(names, "");
    cheat_save_file = names.empty() ? "" : names[0];
    for (const std::string_view name : names)
        cheat_load_file(true, name);
}

size_t cheat_save(std::span<const cheat_entry> cheats) {
    const std::filesystem::path path = host_path(cheat_save_file);
    const std::optional<std::string> old_text = read_text_file(path);
    std::error_code ignored;
    if (cheats.empty() || path.empty())
        return 0;
    if (!old_text && std::filesystem::exists(path, ignored)) {
        report_write_failure(path, unreadable_because(path));  // what cannot be read must not be replaced
        return 0;
    }

    std::string text = old_text.value_or("");
    // Without this the first new cheat would run on from an unfinished last line.
    if (!text.empty() && !text.ends_with('\n'))
        text += '\n';
    for (const cheat_entry& cheat : cheats)
        text += format_cheat(cheat);
    // The file is replaced as a whole, old text included, so the answer is either all of the
    // cheats or 0.
    return replace_text_file(path, text) ? cheats.size() : 0;
}

std::vector<std::string> cheat_help_load(std::string_view name) {
    constexpr size_t columns = 30;
    constexpr size_t max_lines = 999;
    const std::string file = read_text_file(host_path(name)).value_or("");
    const std::string_view text = without_byte_order_mark(file);
    std::vector<std::string> lines;
    for (const std::string_view line : split_lines(text)) {
        if (line.starts_with(';'))
            continue;
        // Cuts long lines into pieces of 30: one of 65 characters gives 30, 30 and 5. The test for
        // 0 lets an empty line through once, which keeps the blank lines of the help text.
        for (size_t start = 0; (start == 0 || start < line.size()) && lines.size() < max_lines; start += columns)
            lines.emplace_back(line.substr(start, columns));
    }
    return lines;
}
