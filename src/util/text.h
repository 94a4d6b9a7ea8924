// Text as DOS saw it: ASCII, with names compared without regard to case. No locale is involved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool ascii_is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool ascii_is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool equals_ignoring_case(std::string_view a, std::string_view b);

/// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string format_text(const char* format, ...);

std::string_view trim(std::string_view text);

/// At most the first `most` bytes of `text`, cut where a UTF-8 character begins, and "..." where more followed.
std::string shortened(std::string_view text, size_t most);

/// Takes the next run of characters up to white space off `rest`; empty when there is none.
std::string_view take_word(std::string_view& rest);

/// Takes the rest of the current line off `rest`, and answers it without its "\n" or "\r\n".
std::string_view take_line(std::string_view& rest);

/// Takes white space and a signed number off `rest`, or leaves it alone when no number follows. With base 0 the
/// number tells its own base, as in C. One that is too large becomes the nearest int.
std::optional<int> take_integer(std::string_view& rest, int base = 10);

/// The pieces between the separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

/// The lines of a text without their "\n" or "\r\n". A last line needs no line end.
std::vector<std::string_view> split_lines(std::string_view text);

/// The whole of `text` as a number; hexadecimal may begin with "0x". Nothing when it is no number or too large.
std::optional<int> parse_decimal(std::string_view text);
std::optional<uint32_t> parse_hex(std::string_view text);
