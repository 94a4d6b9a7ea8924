#include "ui/windows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/geometry.h"
#include "ui/text.h"
#include "util/text.h"

namespace {

/// A box in the middle of the area whose lines are one and a half cells apart.
class window {
public:
    window(int columns, int rows) {
        const int width = columns * ui_cell_width();
        const int height = (3 * rows + 1) * ui_cell_height() / 2;
        left = std::max((ui_width() - width) / 2, 0);
        right = left + width;
        top = (ui_height() - height) / 2;
        bottom = top + height;
        ui_draw_box(left, top, width, height);
    }

    /// Whether the box lies within the interface's area. Text that fits the box's columns is then all inside it.
    bool fits() const { return top >= 0 && bottom <= ui_height() && right <= ui_width(); }

    /// Where the box lies in the screen bitmap.
    rectangle in_screen() const {
        const int x = current_machine.ui_x_min;
        const int y = current_machine.ui_y_min;
        const osd_bitmap& screen = *current_machine.screen_bitmap;
        const rectangle area = {x + left, x + right - 1, y + top, y + bottom - 1};
        return intersection(oriented(area, current_machine.ui_orientation, screen.width, screen.height),
                            rectangle_at(0, 0, screen.width, screen.height));
    }

    int y(int row) const { return top + (3 * row + 1) * ui_cell_height() / 2; }
    /// Where a column starts, counted from the left margin; and counted back from the right margin.
    int x(int column) const { return left + ui_cell_width() / 2 + column * ui_cell_width(); }
    int x_from_right(int columns) const { return right - ui_cell_width() / 2 - columns * ui_cell_width(); }

    void draw_line(int row, std::string_view line) const {
        if (line.starts_with('\t'))
            ui_text_centred(line.substr(1), y(row));
        else
            ui_text(line, x(0), y(row));
    }

private:
    int left;
    int right;
    int top;
    int bottom;
};

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

/// A menu's items with room for the cursor. They may be wider than the screen.
int menu_width(std::span<const ui_menu_item> items) {
    int widest = 0;
    for (const ui_menu_item& item : items)
        widest = std::max(widest, length(item.text) + (item.subitem.empty() ? 0 : length(item.subitem) + 1));
    return widest + 3;
}

void draw_menu_item(const window& box, int row, const ui_menu_item& item) {
    if (item.subitem.empty()) {
        ui_text_centred(item.text, box.y(row));
        return;
    }
    ui_text(item.text, box.x(1), box.y(row));
    ui_text(item.subitem, box.x_from_right(length(item.subitem) + 1), box.y(row), item.highlighted);
}

void draw_menu_cursor(const window& box, int row, const ui_menu_item& item, ui_arrows arrows) {
    ui_text(glyph::arrow_right, box.x(0), box.y(row));
    if (item.subitem.empty() || (!arrows.left && !arrows.right)) {
        ui_text(glyph::arrow_left, box.x_from_right(1), box.y(row));
        return;
    }
    if (arrows.left)
        ui_text(glyph::triangle_left, box.x_from_right(length(item.subitem) + 2) - 1, box.y(row));
    if (arrows.right)
        ui_text(glyph::triangle_right, box.x_from_right(1), box.y(row));
}

/// The game runs on beneath a window, which mostly looks the same from one frame to the next: the pixels it drew
/// are kept and put back, which costs far less than drawing its text again. The box is opaque, and text and cells are
/// drawn opaque within it, so the pixels of a box that holds all its text are all that the window draws.
class kept_window {
public:
    /// Puts back what the same window drew last time. `shown` is all that the window's look depends on.
    bool put_back(const std::string& shown) {
        if (pixels.empty() || shown != last_shown || look() != last_look)
            return false;
        copy_rows([](uint8_t* row, uint8_t* kept, size_t size) { std::memcpy(row, kept, size); });
        osd_interface_mark(area.min_x, area.min_y, area.max_x, area.max_y);
        return true;
    }

    /// Only for a window that drew nothing outside its box.
    void keep(std::string shown, const window& box) {
        last_shown = std::move(shown);
        last_look = look();
        area = box.in_screen();
        const osd_bitmap& screen = *current_machine.screen_bitmap;
        pixels.resize(is_empty(area) ? 0 : size_t{1} * area.width() * area.height() * pixel_bytes(screen));
        copy_rows([](uint8_t* row, uint8_t* kept, size_t size) { std::memcpy(kept, row, size); });
    }

    void forget() { pixels.clear(); }

private:
    /// What else a drawn window depends on.
    struct surroundings {
        const osd_bitmap* screen;
        int width, height, depth;
        const gfx_element* font;
        std::array<uint16_t, 4> pens;
        int x, y, ui_width, ui_height;
        unsigned orientation;

        friend bool operator==(const surroundings&, const surroundings&) = default;
    };

    static surroundings look() {
        const osd_bitmap& screen = *current_machine.screen_bitmap;
        return {&screen,
                screen.width,
                screen.height,
                screen.depth,
                current_machine.ui_font.get(),
                ui_font_colortable,
                current_machine.ui_x_min,
                current_machine.ui_y_min,
                current_machine.ui_width,
                current_machine.ui_height,
                current_machine.ui_orientation};
    }

    static int pixel_bytes(const osd_bitmap& screen) { return (screen.depth + 7) / 8; }

    void copy_rows(auto copy) {
        const osd_bitmap& screen = *current_machine.screen_bitmap;
        const size_t size = size_t{1} * area.width() * pixel_bytes(screen);
        uint8_t* kept = pixels.data();
        for (int y = area.min_y; y <= area.max_y && !pixels.empty(); ++y, kept += size)
            copy(screen.line[y] + area.min_x * pixel_bytes(screen), kept, size);
    }

    std::string last_shown;
    surroundings last_look{};
    rectangle area{};
    std::vector<uint8_t> pixels;
} kept;

/// Builds what a window shows into one string, each part with its length before it, so that no two differ alike.
class description {
public:
    description& operator<<(std::string_view part) {
        *this << static_cast<int>(part.size());
        text.append(part);
        return *this;
    }

    description& operator<<(int number) {
        text.append(reinterpret_cast<const char*>(&number), sizeof number);
        return *this;
    }

    std::string text;
};

int longest(std::span<const std::string> lines) {
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, length(line));
    return widest;
}

}  // namespace

void ui_menu_draw(std::span<const ui_menu_item> items, int selected, ui_arrows arrows) {
    description shown;
    shown << "menu" << selected << arrows.left << arrows.right;
    for (const ui_menu_item& item : items)
        shown << item.text << item.subitem << item.highlighted;
    if (kept.put_back(shown.text))
        return;
    const int count = static_cast<int>(items.size());
    const int rows = std::min(std::max(ui_height() / (3 * ui_cell_height() / 2) - 1, 1), count);
    const int first = std::clamp(selected - rows / 2, 0, count - rows);

    const int columns = menu_width(items);
    const window box(std::min(columns, ui_columns()), rows);
    for (int row = 0; row < rows; ++row) {
        if (row == 0 && first > 0)
            ui_text_centred(glyph::arrow_up, box.y(row));
        else if (row == rows - 1 && first + rows < count)
            ui_text_centred(glyph::arrow_down, box.y(row));
        else
            draw_menu_item(box, row, items[first + row]);
    }
    draw_menu_cursor(box, selected - first, items[selected], arrows);
    if (columns <= ui_columns() && box.fits())
        kept.keep(std::move(shown.text), box);
    else
        kept.forget();
}

void ui_message_window(std::string_view text, std::string_view prompt) {
    description shown;
    shown << "message" << text << prompt;
    if (kept.put_back(shown.text))
        return;
    const int columns = ui_columns() - 1;
    std::vector<std::string> lines = ui_wrap_lines(text, columns);
    const std::vector<std::string> last_lines = ui_wrap_lines(prompt, columns);
    lines.resize(std::clamp(ui_window_rows() - std::ssize(last_lines), ptrdiff_t{0}, std::ssize(lines)));
    lines.insert(lines.end(), last_lines.begin(), last_lines.end());

    const window box(longest(lines) + 1, static_cast<int>(lines.size()));
    for (int row = 0; row < std::ssize(lines); ++row)
        box.draw_line(row, lines[row]);
    if (box.fits())
        kept.keep(std::move(shown.text), box);
    else
        kept.forget();
}

void ui_text_scroll(int& position, int columns, int rows, std::span<const std::string> lines) {
    const int count = static_cast<int>(lines.size());
    position = count <= rows ? 0 : std::min(position, count - (rows - 1));
    const std::span<const std::string> shown_lines = lines.subspan(position, std::min(rows, count - position));
    description shown;
    shown << "scroll" << position << columns << rows << count;
    for (const std::string& line : shown_lines)
        shown << line;
    if (kept.put_back(shown.text))
        return;

    const window box(columns + 1, rows);
    int row = 0;
    if (position > 0)
        ui_text_centred(glyph::arrow_up, box.y(row++));
    for (int line = position; line < count && row < rows; ++line, ++row) {
        if (row == rows - 1 && line < count - 1)
            ui_text_centred(glyph::arrow_down, box.y(row));
        else
            box.draw_line(row, lines[line]);
    }
    if (box.fits() && longest(shown_lines) <= columns)
        kept.keep(std::move(shown.text), box);
    else
        kept.forget();
}

int ui_window_rows() {
    return (2 * ui_height() - ui_cell_height()) / (3 * ui_cell_height());
}

std::vector<std::string> ui_wrap_lines(std::string_view text, int columns) {
    const size_t limit = std::max(columns, 1);
    std::vector<std::string> lines;
    for (std::string_view rest : split_lines(text)) {
        while (rest.size() > limit) {
            const size_t space = rest.rfind(' ', limit);
            const bool at_space = space != std::string_view::npos;
            lines.emplace_back(rest.substr(0, at_space ? space : limit));
            rest.remove_prefix(at_space ? space + 1 : limit);
        }
        lines.emplace_back(rest);
    }
    return lines;
}
