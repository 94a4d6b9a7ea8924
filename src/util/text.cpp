/*
 * Cuts, compares, formats, escapes and parses text. The cutting functions return views into the
 * caller's text, which must outlive them. Those named `take_` also move the front of the view they
 * are given, so that calling them in turn reads a text piece by piece. `utf8_character_length`
 * decides where characters end, both for `escaped` and for `whole_escapes_around`, which finds the
 * units again in what `escaped` made.
 */
#include "util/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

template <typename T>
std::optional<T> parse_whole(std::string_view text, int base) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // Refuses an empty text, leading space, a plus sign, anything after the digits and a value
    // that `T` cannot hold.
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

struct shown_character {
    std::string form;
    size_t length = 1;  ///< of the character in the text
};

/// How `escaped` shows the character or the stray byte that `text` begins with.
shown_character shown_form(std::string_view text) {
    constexpr std::pair<char, const char*> named[] = {{'\0', "\\0"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}};
    const uint8_t lead = text[0];
    const size_t length = utf8_character_length(text);
    if (length == 0)
        return {format_text("\\x%02x", lead)};
    if (const uint8_t second = length == 2 ? text[1] : 0; lead == 0xC2 && second < 0xA0)
        return {format_text("\\u%04x", second), 2};
    if (length > 1 || (lead >= ' ' && lead != 0x7F))
        return {std::string(text.substr(0, length)), length};
    const auto name = std::ranges::find(named, text[0], &std::pair<char, const char*>::first);
    return {name != std::end(named) ? name->second : format_text("\\x%02x", lead)};
}

/// The bytes of the escape or the character that a text shown by `escaped` begins with. A backslash that the text
/// held as written may pass for the start of an escape; either way nothing is cut from it.
size_t shown_unit_length(std::string_view shown) {
    // Counts from behind the backslash and its letter. The mask keeps a negative char out of
    // `isxdigit`, which is undefined for it.
    const auto hex_digits = [shown](size_t count) {
        return shown.size() >= 2 + count && std::all_of(shown.begin() + 2, shown.begin() + 2 + count,
                                                        [](char c) { return std::isxdigit(c & 0xFF); });
    };
    if (shown.starts_with('\\') && shown.size() >= 2) {
        const char kind = shown[1];
        if (kind == '0' || kind == 't' || kind == 'n' || kind == 'r')
            return 2;
        if (kind == 'x' && hex_digits(2))
            return 4;
        if (kind == 'u' && hex_digits(4))
            return 6;
    }
    // A stray byte has length 0 but counts as 1, or the loops in `whole_escapes_around` would
    // never advance.
    return std::max<size_t>(utf8_character_length(shown), 1);
}

}  // namespace

size_t utf8_character_length(std::string_view text) {
    // Past the end this gives 0, which is no continuation byte, so a character cut short is
    // refused.
    const auto byte = [text](size_t at) { return at < text.size() ? static_cast<uint8_t>(text[at]) : 0; };
    const uint8_t lead = byte(0);
    const size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    // The second byte has narrower bounds after four leads: E0 and F0 would allow overlong forms,
    // ED surrogates, and F4 values above U+10FFFF.
    const uint8_t lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (size_t at = 1; at < length; ++at) {
        if (byte(at) < (at == 1 ? lowest : 0x80) || byte(at) > (at == 1 ? highest : 0xBF))
            return 0;
    }
    return text.empty() ? 0 : length;
}

std::string_view first_characters(std::string_view text, size_t count) {
    size_t end = 0;
    for (; count > 0 && end < text.size(); --count)
        end += std::max<size_t>(utf8_character_length(text.substr(end)), 1);
    return text.substr(0, end);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

std::string format_text(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text_list(format, arguments);
    va_end(arguments);
    return text;
}

std::string format_text_list(const char* format, va_list arguments) {
    va_list measured;
    // Measuring uses up a list, so it works on a copy and leaves `arguments` for the real pass.
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);

    std::string text(std::max(length, 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && ascii_is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && ascii_is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view without_byte_order_mark(std::string_view text) {
    return text.starts_with(utf8_byte_order_mark) ? text.substr(utf8_byte_order_mark.size()) : text;
}

std::string escaped(std::string_view text, size_t most) {
    std::string shown;
    while (!text.empty()) {
        shown_character next = shown_form(text);
        // `most` does not count the dots, and no form is split: with 4, a text of a, b and two
        // newlines gives `ab\n...`.
        if (shown.size() + next.form.size() > most)
            return shown + "...";
        shown += next.form;
        text.remove_prefix(next.length);
    }
    return shown;
}

// Widens the range to whole units: in `a\x1bz`, 2 to 3 becomes 1 to 5, the whole escape.
std::pair<size_t, size_t> whole_escapes_around(std::string_view shown, size_t first, size_t last) {
    size_t start = 0;
    while (start < first) {
        const size_t next = start + shown_unit_length(shown.substr(start));
        if (next > first)
            break;
        start = next;
    }
    size_t end = start;
    while (end < std::min(last, shown.size()))
        end += shown_unit_length(shown.substr(end));
    return {start, end};
}

// Leaves the space behind the word in `rest`. An empty word means that nothing but space was left.
std::string_view take_word(std::string_view& rest) {
    const auto first = std::ranges::find_if_not(rest, ascii_is_space);
    const std::string_view word(first, std::find_if(first, rest.end(), ascii_is_space));
    rest = std::string_view(word.end(), rest.end());
    return word;
}

std::string_view take_line(std::string_view& rest) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    // The last line may lack its newline, hence the minimum. This must come before the carriage
    // return is cut, which would make the count one short.
    rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// Leaves `rest` untouched when no number is found. `strtol` needs a terminated string, hence the
// copy of the word.
std::optional<int> take_integer(std::string_view& rest, int base) {
    std::string_view after = rest;
    const std::string word(take_word(after));
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, base);
    if (end == word.c_str())
        return std::nullopt;
    // Drops the leading space and the digits only: from "  12,5 x" it removes 8 - 2 - 4 + 2 = 4
    // characters and leaves ",5 x".
    rest.remove_prefix(rest.size() - after.size() - word.size() + (end - word.c_str()));
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Gives one piece more than there are separators, empty ones included, so an empty text gives one
// empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1))
        pieces.push_back(text.substr(0, end));
    pieces.push_back(text);
    return pieces;
}

// Unlike `split`, gives nothing for an empty text and no empty line after a final newline.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty())
        lines.push_back(take_line(text));
    return lines;
}

std::optional<int> parse_decimal(std::string_view text) {
    return parse_whole<int>(text, 10);
}

std::optional<uint32_t> parse_hex(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    return parse_whole<uint32_t>(text, 16);
}
