// What every screen is drawn with: text in the built-in font, boxes and bars, straight into the screen bitmap.
//
// Positions are pixels from the top left of the interface's area, which is the part of the bitmap that is shown.
// The interface has an orientation of its own, so that it stays upright for the player whatever the game's is.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "driver.h"

/// The font's symbols.
namespace glyph {
inline constexpr std::string_view triangle_right = "\x10";
inline constexpr std::string_view triangle_left = "\x11";
inline constexpr std::string_view arrow_up = "\x18";
inline constexpr std::string_view arrow_down = "\x19";
inline constexpr std::string_view arrow_right = "\x1a";
inline constexpr std::string_view arrow_left = "\x1b";
}  // namespace glyph

/// Background and ink of plain text, then of highlighted text. The platform fills them when it allocates the pens.
inline std::array<uint16_t, 4> ui_font_colortable{};

// clang-format off
inline int ui_width()       { return current_machine.ui_width; }
inline int ui_height()      { return current_machine.ui_height; }
inline int ui_cell_width()  { return current_machine.ui_font_width; }
inline int ui_cell_height() { return current_machine.ui_font_height; }
inline int ui_columns()     { return ui_width() / ui_cell_width(); }
// clang-format on

inline int ui_text_width(std::string_view text) {
    return static_cast<int>(text.size()) * ui_cell_width();
}

/// Where a text starts when it is centred; negative when it is wider than the area.
inline int ui_centred_x(std::string_view text) {
    return (ui_width() - ui_text_width(text)) / 2;
}

/// Takes the shown rectangle of the screen bitmap, all edges inclusive, as the interface's area.
void ui_set_visible_area(int min_x, int min_y, int max_x, int max_y);

/// Makes the core's drawing routines use the interface's orientation until the end of the block.
class ui_orientation_scope {
public:
    ui_orientation_scope() : game(std::exchange(current_machine.orientation, current_machine.ui_orientation)) {}
    ~ui_orientation_scope() { current_machine.orientation = game; }
    ui_orientation_scope(const ui_orientation_scope&) = delete;
    ui_orientation_scope& operator=(const ui_orientation_scope&) = delete;

private:
    unsigned game;
};

/// One line, as it stands.
void ui_text(std::string_view text, int x, int y, bool highlighted = false);
void ui_text_centred(std::string_view text, int y);

struct ui_text_item {
    std::string text;
    int x = 0;
    int y = 0;
    bool highlighted = false;
};

/// Draws texts that may hold newlines, and wraps them at spaces where they would leave the area.
void ui_text_display(std::span<const ui_text_item> items);

/// A white frame with a black inside.
void ui_draw_box(int x, int y, int width, int height);
/// A slider's bar, with marks at both ends and in the middle.
void ui_draw_bar(int x, int y, int width, int height, int percent);

void ui_clear_screen();
