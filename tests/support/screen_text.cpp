/*
 * Recognises text by comparing cells of the screen bitmap with the glyphs of the interface's font.
 * `font_alphabet` turns the glyphs into 48-bit patterns, `read_line` looks up the cells along one
 * height, and `screen_text` tries every height and keeps what `is_text` accepts.
 */
#include "support/screen_text.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "ui/text.h"

namespace {

constexpr int cell_width = 6;
constexpr int cell_height = 8;

/// A bit for each dot of a cell.
using dots = uint64_t;
constexpr dots all_dots = (dots{1} << cell_width * cell_height) - 1;

struct character {
    char code;
    bool highlighted;
};

/// Nothing when the cell holds a third pen.
std::optional<dots> read_cell(const osd_bitmap& bitmap, int left, int top, int paper, int ink) {
    dots cell = 0;
    for (int y = top; y < top + cell_height; ++y) {
        for (int x = left; x < left + cell_width; ++x) {
            // Bitmaps of depth 16 hold two bytes a dot, the others one.
            const int pen = bitmap.depth == 16 ? bitmap.row<uint16_t>(y)[x] : bitmap.line[y][x];
            if (pen != paper && pen != ink)
                return std::nullopt;
            // The top left dot ends up in bit 47 and the bottom right one in bit 0.
            cell = cell << 1 | (pen == ink);
        }
    }
    return cell;
}

using alphabet = std::unordered_map<dots, character>;

alphabet font_alphabet() {
    alphabet known;
    // `insert` keeps the entry that is already there, so of two equal glyphs the one with the
    // higher code wins. Blank glyphs are left out, and spaces are found by the gaps instead.
    for (int code = '~'; code > 0; --code) {
        if (const dots cell = read_cell(*current_machine.ui_font->pixels, 0, code * cell_height, 0, 1).value()) {
            known.insert({cell, {static_cast<char>(code), false}});
            // Highlighted text swaps paper and ink, which inverts each dot.
            known.insert({cell ^ all_dots, {static_cast<char>(code), true}});
        }
    }
    return known;
}

std::string read_line(const alphabet& known, int y) {
    std::string line;
    bool highlighted = false;
    int end = 0;
    // Text may begin at any dot, so the search moves on by one dot after a miss and by a whole
    // cell after a hit.
    for (int x = 0; x + cell_width <= ui_width(); ++x) {
        const std::optional<dots> cell =
            read_cell(*current_machine.screen_bitmap, current_machine.ui_x_min + x, current_machine.ui_y_min + y,
                      ui_font_colortable[0], ui_font_colortable[1]);
        const auto found = cell ? known.find(*cell) : known.end();
        if (found == known.end())
            continue;
        // The order puts the space outside the brackets, as in "[Yes] No".
        if (highlighted && !found->second.highlighted)
            line += ']';
        // A gap counts from one cell's width: after a glyph that ends at 6, one at 12 gets a space
        // and one at 8 does not.
        if (!line.empty() && x >= end + cell_width)
            line += ' ';
        if (!highlighted && found->second.highlighted)
            line += '[';
        line += found->second.code;
        highlighted = found->second.highlighted;
        end = x + cell_width;
        x = end - 1;
    }
    return highlighted ? line + ']' : line;
}

/// A dot or a stroke of one glyph can pass for another glyph at another height.
bool is_text(const std::string& line) {
    return std::ranges::any_of(line, [](char c) { return std::isalnum(c) != 0; }) || line == glyph::arrow_up ||
           line == glyph::arrow_down;
}

}  // namespace

std::string screen_text() {
    const alphabet known = font_alphabet();
    std::string text;
    for (int y = 0; y + cell_height <= ui_height(); ++y) {
        if (const std::string line = read_line(known, y); is_text(line))
            text += line + "\n";
    }
    return text;
}
