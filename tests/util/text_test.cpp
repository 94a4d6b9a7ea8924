#include "util/text.h"

#include <gmock/gmock.h>

namespace {

using namespace std::string_literals;

std::string repeated(std::string_view piece, int times) {
    std::string text;
    while (times-- > 0)
        text += piece;
    return text;
}

TEST(Escaped, ShowsWhatATerminalWouldActOnAndKeepsTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\ROMS caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80 \xc2\xa0 ~",
         "C:\\ROMS caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80 \xc2\xa0 ~"},
        {"junk \x1b]0;owned\x07\x1b[2J here", "junk \\x1b]0;owned\\x07\\x1b[2J here"},
        {"\0\0\0"s, "\\0\\0\\0"},
        {"\t\n\r\x01\x1f\x7f", "\\t\\n\\r\\x01\\x1f\\x7f"},
        {"\xc2\x80\xc2\x9b", "\\u0080\\u009b"},
        // Bytes that begin no character: stray, overlong, a surrogate, past U+10FFFF, a character cut short.
        {"\xff\xc0\xaf", "\\xff\\xc0\\xaf"},
        {"\xe0\x80\x80\xed\xa0\x80", "\\xe0\\x80\\x80\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80 \xe6\x97", "\\xf4\\x90\\x80\\x80 \\xe6\\x97"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(escaped(text), shown) << text;
}

TEST(Escaped, IsCutBetweenCharactersAndEscapes) {
    const std::tuple<std::string, size_t, std::string> cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc..."},
        {"ab\x1b", 5, "ab..."},
        {"ab\x1b", 6, "ab\\x1b"},
        {"a\xe6\x97\xa5", 3, "a..."},
        {"a\xe6\x97\xa5", 4, "a\xe6\x97\xa5"},
        {std::string(100, '\0'), 81, repeated("\\0", 40) + "..."},
    };
    for (const auto& [text, most, shown] : cases)
        EXPECT_EQ(escaped(text, most), shown) << text << " in " << most;
}

TEST(Escaped, IsCutLaterBetweenWholeEscapesAndCharacters) {
    const std::tuple<std::string, size_t, size_t, std::string> cases[] = {
        {"\\x1b\\x07", 1, 2, "\\x1b"},
        {"\\x1b\\x07", 3, 5, "\\x1b\\x07"},
        {"a\\u009bz", 1, 2, "\\u009b"},
        {"a\xe6\x97\xa5z", 2, 3, "\xe6\x97\xa5"},
        // A backslash as written stands alone before an escape, and with what follows it may pass for one.
        {"\\\\x1b", 0, 1, "\\"},
        {"\\\\x1b", 1, 2, "\\x1b"},
        {"C:\\new", 2, 3, "\\n"},
    };
    for (const auto& [shown, first, last, cut] : cases) {
        const auto [from, to] = whole_escapes_around(shown, first, last);
        EXPECT_EQ(shown.substr(from, to - from), cut) << shown << " from " << first << " to " << last;
    }
}

TEST(FirstCharacters, CountsACharacterOrAStrayByteAsOne) {
    EXPECT_EQ(first_characters("abcdefg\xe2\x82\xacx", 8), "abcdefg\xe2\x82\xac");
    EXPECT_EQ(first_characters("abcdefg\xe2\x82", 8), "abcdefg\xe2");
    EXPECT_EQ(first_characters("ab", 8), "ab");
}

}  // namespace
