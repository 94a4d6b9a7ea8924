// The centred windows: menu, message and long text. In the last two a line that begins with a tab is centred.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ui_menu_item {
    std::string text;
    std::string subitem{};     ///< the setting, shown at the right
    bool highlighted = false;  ///< of the subitem

    friend bool operator==(const ui_menu_item&, const ui_menu_item&) = default;
};

/// Which ways the selected item's setting can be changed.
struct ui_arrows {
    bool left = false;
    bool right = false;

    friend bool operator==(const ui_arrows&, const ui_arrows&) = default;
};

/// Scrolls so that the selected item shows.
void ui_menu_draw(std::span<const ui_menu_item> items, int selected, ui_arrows arrows = {});

/// Shows as much of `text` as fits, and under it all of `prompt`.
void ui_message_window(std::string_view text, std::string_view prompt = {});

/// Shows a text from line `position` on, and brings the position into its range.
void ui_text_scroll(int& position, int columns, int rows, std::span<const std::string> lines);

/// How many lines the tallest window holds.
int ui_window_rows();

/// Breaks a text at its newlines and, where a line is too long, at the last space or else inside the word.
std::vector<std::string> ui_wrap_lines(std::string_view text, int columns);
