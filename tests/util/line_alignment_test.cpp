#include "util/line_alignment.h"

#include <gmock/gmock.h>

#include <random>

namespace {

using lines = std::vector<uint32_t>;

/// The lines paired, after checking that each pair is of the same line and that the pairs keep the order of both.
size_t pairs_of(const lines& given, const lines& written, const std::vector<std::optional<size_t>>& same) {
    EXPECT_EQ(same.size(), given.size());
    size_t pairs = 0, next = 0;
    for (size_t i = 0; i < same.size(); ++i) {
        if (const std::optional<size_t> at = same[i]) {
            EXPECT_LT(*at, written.size());
            EXPECT_GE(*at, next) << "line " << i << " is paired out of order";
            EXPECT_EQ(given[i], written[*at]) << "line " << i;
            next = *at + 1, ++pairs;
        }
    }
    return pairs;
}

size_t longest_common(const lines& given, const lines& written) {
    std::vector<std::vector<size_t>> longest(given.size() + 1, std::vector<size_t>(written.size() + 1));
    for (size_t i = given.size(); i-- > 0;) {
        for (size_t j = written.size(); j-- > 0;)
            longest[i][j] =
                given[i] == written[j] ? longest[i + 1][j + 1] + 1 : std::max(longest[i + 1][j], longest[i][j + 1]);
    }
    return longest[0][0];
}

TEST(line_alignment, pairs_as_many_lines_as_can_be_within_the_budget_and_true_ones_past_it) {
    std::mt19937 random(29);
    for (int round = 0; round < 2000; ++round) {
        const auto some_lines = [&random] {
            lines drawn(random() % 40);
            const uint32_t kinds = 1 + random() % 12;
            for (uint32_t& line : drawn)
                line = random() % kinds;
            return drawn;
        };
        const lines given = some_lines(), written = random() % 2 ? some_lines() : given;
        const int budget = static_cast<int>(random() % 8);
        const size_t paired = pairs_of(given, written, aligned_lines(given, written, budget));
        const size_t most = longest_common(given, written);
        if (given.size() + written.size() - 2 * most <= static_cast<size_t>(budget)) {
            EXPECT_EQ(paired, most) << "round " << round;
        }
        EXPECT_EQ(pairs_of(given, written, aligned_lines(given, written, 80)), most) << "round " << round;
    }
}

TEST(line_alignment, past_the_budget_every_line_is_paired_where_lines_were_only_added) {
    // Ten thousand lines, each of them once, with one in three changed: thousands of edits.
    lines given, written;
    for (uint32_t line = 0; line < 10'000; ++line) {
        given.push_back(line);
        written.push_back(line % 3 == 0 ? line + 100'000 : line);
    }
    EXPECT_EQ(pairs_of(given, written, aligned_lines(given, written, 16)), 6'666U);

    // Between the lines that occur once, where lines only come in among them, each line is still paired.
    const lines mine = {7, 1, 1, 1, 2, 8, 3, 1, 1, 9}, theirs = {7, 1, 4, 1, 1, 5, 2, 8, 6, 3, 1, 1, 9};
    const std::vector<std::optional<size_t>> same = aligned_lines(mine, theirs, 0);
    EXPECT_EQ(pairs_of(mine, theirs, same), mine.size());
    EXPECT_EQ(same[3], 4U);
    EXPECT_EQ(same[5], 7U);

    // And where some are gone, the others still are.
    const lines fewer = {7, 1, 4, 5, 2, 8, 6, 1, 1, 9};
    EXPECT_EQ(pairs_of(mine, fewer, aligned_lines(mine, fewer, 0)), 7U);

    // Ten thousand lines that repeat, with one in three added: no line occurs once, and each is paired.
    lines repeating, added;
    for (uint32_t line = 0; line < 10'000; ++line) {
        repeating.push_back(line % 7);
        added.push_back(line % 7);
        if (line % 3 == 0)
            added.push_back(line % 5);
    }
    EXPECT_EQ(pairs_of(repeating, added, aligned_lines(repeating, added, 16)), repeating.size());
}

}  // namespace
