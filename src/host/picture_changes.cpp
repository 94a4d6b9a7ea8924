#include "host/picture_changes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "util/prefetch.h"

namespace {

/// Bytes `begin` to `end` of a row, or rows `begin` to `end` of a picture.
struct span {
    size_t begin = 0;
    size_t end = 0;

    bool empty() const { return begin == end; }
};

constexpr size_t word_size = sizeof(uint64_t);

uint64_t word_at(const uint8_t* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, word_size);
    return word;
}

/// A row is read a word at a time into four lanes, each by steps that lose nothing of the word, so a row that differs
/// in a single word always has another digest, and rows that differ more have the same one by chance alone. Four
/// lanes of their own keep the multiplier busy; an array of them would be turned into slow vector code.
struct digest_lane {
    uint64_t state;
    uint64_t odd;

    void mix(uint64_t word) { state = std::rotl(state ^ word, 27) * odd; }
};

uint64_t digest_of(const uint8_t* bytes, size_t size) {
    digest_lane a{1, 0x9E3779B97F4A7C15}, b{2, 0xC2B2AE3D27D4EB4F}, c{3, 0x165667B19E3779F9}, d{4, 0xD6E8FEB86659FD93};
    size_t at = 0;
    for (; at + 4 * word_size <= size; at += 4 * word_size) {
        a.mix(word_at(bytes + at));
        b.mix(word_at(bytes + at + word_size));
        c.mix(word_at(bytes + at + 2 * word_size));
        d.mix(word_at(bytes + at + 3 * word_size));
    }
    for (digest_lane* lane : {&a, &b, &c, &d}) {
        if (at >= size)
            break;
        uint64_t rest = 0;
        std::memcpy(&rest, bytes + at, std::min(word_size, size - at));
        lane->mix(rest);
        at += word_size;
    }
    return a.state ^ std::rotl(b.state, 16) ^ std::rotl(c.state, 32) ^ std::rotl(d.state, 48);
}

/// From the first byte in which the rows differ to the last. Most rows are the same, which memcmp finds fastest.
span difference(const uint8_t* now, const uint8_t* was, size_t size) {
    if (std::memcmp(now, was, size) == 0)
        return {};
    size_t begin = 0;
    while (begin + word_size <= size && word_at(now + begin) == word_at(was + begin))
        begin += word_size;
    while (now[begin] == was[begin])
        ++begin;
    size_t end = size;
    while (end >= begin + word_size && word_at(now + end - word_size) == word_at(was + end - word_size))
        end -= word_size;
    while (now[end - 1] == was[end - 1])
        --end;
    return {begin, end};
}

struct changed_rows {
    span rows;
    span bytes;

    void add(size_t row, span changed) {
        bytes = rows.empty() ? changed : span{std::min(bytes.begin, changed.begin), std::max(bytes.end, changed.end)};
        rows = {rows.empty() ? row : rows.begin, row + 1};
    }

    window_area in_pixels(size_t bytes_per_pixel) const {
        const size_t left = bytes.begin / bytes_per_pixel;
        const size_t right = (bytes.end + bytes_per_pixel - 1) / bytes_per_pixel;
        return {static_cast<int>(left), static_cast<int>(rows.begin), static_cast<int>(right - left),
                static_cast<int>(rows.end - rows.begin)};
    }
};

}  // namespace

void take_changes(const frame_buffer& picture, std::span<const uint8_t> written, shown_rows shown,
                  std::vector<window_area>& changed) {
    changed.clear();
    const size_t pitch = picture.pitch();
    const size_t bytes_per_pixel = pitch / std::max(picture.width, 1);
    changed_rows area;
    const auto compare = [&](size_t y) {
        const uint8_t* row = picture.line(static_cast<int>(y));
        uint8_t* shown_row = shown.rows[y];
        const span bytes = difference(row, shown_row, pitch);
        if (bytes.empty())
            return;
        std::memcpy(shown_row + bytes.begin, row + bytes.begin, bytes.end - bytes.begin);
        if (!area.rows.empty() && area.rows.end != y) {
            changed.push_back(area.in_pixels(bytes_per_pixel));
            area = {};
        }
        area.add(y, bytes);
    };

    // What the window shows is cold in the caches. A row whose digest moved is fetched, and compared a few rows later.
    constexpr size_t rows_fetched_ahead = 4;
    std::array<size_t, rows_fetched_ahead> fetching{};
    size_t fetched = 0, compared = 0;
    const size_t rows =
        std::min({shown.rows.size(), shown.digests.size(), written.size(), static_cast<size_t>(picture.height)});
    for (size_t y = 0; y < rows; ++y) {
        if (!written[y])
            continue;
        const uint64_t digest = digest_of(picture.line(static_cast<int>(y)), pitch);
        if (digest == shown.digests[y])
            continue;
        shown.digests[y] = digest;
        if (fetched - compared == rows_fetched_ahead)
            compare(fetching[compared++ % rows_fetched_ahead]);
        fetch_for_writing(shown.rows[y], pitch);
        fetching[fetched++ % rows_fetched_ahead] = y;
    }
    while (compared < fetched)
        compare(fetching[compared++ % rows_fetched_ahead]);
    if (!area.rows.empty())
        changed.push_back(area.in_pixels(bytes_per_pixel));
}

void join_near_areas(std::vector<window_area>& areas, int lines) {
    size_t joined = 0;
    for (size_t next = 0; next < areas.size(); ++next) {
        window_area& last = areas[joined];
        const window_area& area = areas[next];
        if (next == 0 || area.top - (last.top + last.height) > lines) {
            areas[next == 0 ? 0 : ++joined] = area;
            continue;
        }
        const int left = std::min(last.left, area.left);
        const int right = std::max(last.left + last.width, area.left + area.width);
        last = {left, last.top, right - left, area.top + area.height - last.top};
    }
    areas.resize(areas.empty() ? 0 : joined + 1);
}
