// Text as DOS saw it: ASCII, with names compared without regard to case. No locale is involved.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
[[gnu::format(printf, 1, 0)]] std::string format_text_list(const char* format, va_list arguments);

std::string_view trim(std::string_view text);

/// What an editor that marks its files as UTF-8 writes at their start.
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

/// A text file's contents without the byte-order mark that it may begin with.
std::string_view without_byte_order_mark(std::string_view text);

/// `text` as a message quotes it. A terminal acts on a control character (ESC can retitle or clear it, CR overwrite
/// the line) and the interface's font draws one as a symbol, so each is shown as an escape: "\0", "\t", "\n", "\r",
/// "\x1b" for the others and DEL, "\u009b" for the C1 controls, and "\xff" for a byte that begins no UTF-8
/// character. Everything else stands as written, the backslash too, which paths written for DOS are full of. At most
/// `most` bytes of that, cut between characters and escapes, and "..." where more followed.
std::string escaped(std::string_view text, size_t most = std::string_view::npos);

/// The span from `first` to `last` of a text that `escaped` has shown, widened to the whole escapes and characters
/// that it cuts into, so that what is left on either side of a cut reads as it did.
std::pair<size_t, size_t> whole_escapes_around(std::string_view shown, size_t first, size_t last);

/// The bytes of the UTF-8 character that `text` begins with; 0 when it begins none. Overlong forms, the surrogates
/// and what lies beyond U+10FFFF begin none.
size_t utf8_character_length(std::string_view text);

/// The first `count` characters of `text`, each byte that begins no UTF-8 character counting as one.
std::string_view first_characters(std::string_view text, size_t count);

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
