#include "util/line_alignment.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

using alignment = std::vector<std::optional<size_t>>;
using lines = std::span<const uint32_t>;

/// A longest common subsequence by the shortest edit script that turns `given` into `written` (E. W. Myers, "An O(ND)
/// difference algorithm and its variations", 1986), or nothing where it takes more than `most` edits. The cost grows
/// with the edits, not the square of the lines.
std::optional<alignment> shortest_alignment(lines given, lines written, int most) {
    const int n = static_cast<int>(given.size()), m = static_cast<int>(written.size());
    most = std::min(n + m, most);
    // After d edits, the furthest line given reached on diagonal k (given - written, from -d to d) is at d * d + d + k.
    std::vector<int> furthest;
    const auto reach = [&furthest](int d, int k) -> int& { return furthest[static_cast<size_t>(d * d + d + k)]; };
    const auto step_down = [&reach](int d, int k) {  // whether diagonal k is reached by a line added
        return k == -d || (k != d && reach(d - 1, k - 1) < reach(d - 1, k + 1));
    };
    for (int d = 0; d <= most; ++d) {
        furthest.resize(static_cast<size_t>((d + 1) * (d + 1)));
        for (int k = -d; k <= d; k += 2) {
            int x = d == 0 ? 0 : step_down(d, k) ? reach(d - 1, k + 1) : reach(d - 1, k - 1) + 1;
            while (x < n && x - k < m && given[x] == written[x - k])
                ++x;
            reach(d, k) = x;
            if (x < n || x - k < m)
                continue;

            alignment same(given.size());
            for (int y = x - k; d >= 0; --d) {
                const int from_k = d == 0 ? k : step_down(d, k) ? k + 1 : k - 1;
                const int from_x = d == 0 ? 0 : reach(d - 1, from_k), from_y = from_x - from_k;
                for (; x > from_x && y > from_y; --x, --y)
                    same[x - 1] = y - 1;
                x = from_x, y = from_y, k = from_k;
            }
            return same;
        }
    }
    return std::nullopt;
}

/// The pairs of lines that occur once in `given` and once in `written`, as many of them as stand in the same order in
/// both: the longest run of rising written numbers among them, found as a patience sort finds it.
std::vector<std::pair<size_t, size_t>> unique_pairs(lines given, lines written) {
    struct seen {
        size_t in_given = 0, in_written = 0, written_at = 0;
    };
    std::unordered_map<uint32_t, seen> counts;
    for (const uint32_t line : given)
        ++counts[line].in_given;
    for (size_t j = 0; j < written.size(); ++j) {
        if (const auto found = counts.find(written[j]); found != counts.end()) {
            ++found->second.in_written;
            found->second.written_at = j;
        }
    }
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < given.size(); ++i) {
        if (const seen& line = counts[given[i]]; line.in_given == 1 && line.in_written == 1)
            pairs.emplace_back(i, line.written_at);
    }

    // tops[h]: the pair that ends the best run of h + 1 pairs so far, the one with the lowest written number.
    std::vector<size_t> tops, before(pairs.size());
    for (size_t p = 0; p < pairs.size(); ++p) {
        const auto place =
            std::ranges::lower_bound(tops, pairs[p].second, {}, [&pairs](size_t top) { return pairs[top].second; });
        before[p] = place == tops.begin() ? p : place[-1];
        if (place == tops.end())
            tops.push_back(p);
        else
            *place = p;
    }
    std::vector<std::pair<size_t, size_t>> run;
    for (size_t p = tops.empty() ? 0 : tops.back(); !tops.empty(); p = before[p]) {
        run.push_back(pairs[p]);
        if (before[p] == p)
            break;
    }
    std::ranges::reverse(run);
    return run;
}

/// Pairs the lines of a run between two that are known to be the same: as well as the budget allows, and otherwise
/// each line given with the next one written that is the same, where there is one. That pairs every line given where
/// all of them stand among those written in their order, as they do where the other text only adds lines.
void align_run(lines given, lines written, int most_edits, std::span<std::optional<size_t>> same, size_t written_at) {
    if (const std::optional<alignment> shortest = shortest_alignment(given, written, most_edits)) {
        for (size_t i = 0; i < given.size(); ++i) {
            if (const std::optional<size_t> at = (*shortest)[i])
                same[i] = written_at + *at;
        }
        return;
    }
    std::unordered_map<uint32_t, std::vector<size_t>> places;  // of each line among those written, rising
    for (size_t j = 0; j < written.size(); ++j)
        places[written[j]].push_back(j);
    size_t next = 0;
    for (size_t i = 0; i < given.size(); ++i) {
        const auto found = places.find(given[i]);
        if (found == places.end())
            continue;
        if (const auto at = std::ranges::lower_bound(found->second, next); at != found->second.end()) {
            same[i] = written_at + *at;
            next = *at + 1;
        }
    }
}

}  // namespace

std::vector<std::optional<size_t>> aligned_lines(lines given, lines written, int most_edits) {
    if (std::optional<alignment> shortest = shortest_alignment(given, written, most_edits))
        return *std::move(shortest);
    alignment same(given.size());
    std::vector<std::pair<size_t, size_t>> pairs = unique_pairs(given, written);
    pairs.emplace_back(given.size(), written.size());  // the end of both closes the last run
    size_t i = 0, j = 0;
    for (const auto& [at_given, at_written] : pairs) {
        align_run(given.subspan(i, at_given - i), written.subspan(j, at_written - j), most_edits,
                  std::span(same).subspan(i, at_given - i), j);
        if (at_given < given.size())
            same[at_given] = at_written;
        i = at_given + 1, j = at_written + 1;
    }
    return same;
}
