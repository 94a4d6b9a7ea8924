#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename T>
std::optional<T> parse_whole(std::string_view text, int base) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

}  // namespace

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

std::string format_text(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);

    std::string text(std::max(length, 0), '\0');
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && ascii_is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && ascii_is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string shortened(std::string_view text, size_t most) {
    if (text.size() <= most)
        return std::string(text);
    while (most > 0 && (static_cast<uint8_t>(text[most]) & 0xC0) == 0x80)
        --most;
    return std::string(text.substr(0, most)) + "...";
}

std::string_view take_word(std::string_view& rest) {
    const auto first = std::ranges::find_if_not(rest, ascii_is_space);
    const std::string_view word(first, std::find_if(first, rest.end(), ascii_is_space));
    rest = std::string_view(word.end(), rest.end());
    return word;
}

std::string_view take_line(std::string_view& rest) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

std::optional<int> take_integer(std::string_view& rest, int base) {
    std::string_view after = rest;
    const std::string word(take_word(after));
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, base);
    if (end == word.c_str())
        return std::nullopt;
    rest.remove_prefix(rest.size() - after.size() - word.size() + (end - word.c_str()));
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1))
        pieces.push_back(text.substr(0, end));
    pieces.push_back(text);
    return pieces;
}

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
