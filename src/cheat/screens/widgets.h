// What the cheat screens are made of.
//
// Unlike the setup menu they are modal. Each loops by itself: it draws the whole screen, then reads a key, which
// shows the picture and sleeps. A closed window answers Esc, so every screen unwinds.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text.h"

/// The ticked box before an active cheat or an enabled area.
inline constexpr char cheat_marker_active = '\x8c';

inline constexpr size_t cheat_max_typed_length = 29;

// ---- Drawing ----

/// `count` lines of text in pixels.
inline int cheat_rows(int count) {
    return count * ui_cell_height();
}

/// Where most screens begin.
inline int cheat_top() {
    return cheat_rows(3) / 2;
}

/// Where a block of `count` lines begins when it is centred.
inline int cheat_middle(int count) {
    return (ui_height() - cheat_rows(count)) / 2;
}

/// Clears the screen and draws the version label.
void cheat_screen_clear();

/// Centred; a text that is wider than the screen starts at the left edge.
void cheat_text_at(int y, std::string_view text);

/// Centred lines, `spacing` apart. Answers the y of the last.
int cheat_lines_at(int y, int spacing, std::initializer_list<std::string_view> lines);

/// The left edge of a centred block of that many columns; 0 on a narrow screen.
int cheat_block_x(int columns);

/// Draws a line and shows it at once, before work that may take a while.
void cheat_progress_line(int y, std::string_view text);

// ---- Keys ----

struct cheat_key {
    int code = 0;
    bool shift = false;

    bool leaves() const { return code == scancode::esc || code == scancode::tab; }
    bool is_function_key() const {
        return (code >= scancode::f1 && code <= scancode::f10) || code == scancode::f11 || code == scancode::f12;
    }
    /// -1 for left or keypad minus, 1 for right or keypad plus, else 0.
    int step() const;
    /// 1 to 8 for those keys, else 0.
    int address_digit() const;
};

/// Shows the screen and waits for a key; for one that gives a command, also until it is released.
cheat_key cheat_key_read();
void cheat_wait_for_release(int code);

/// Shows the screen until any key has been pressed and released.
void cheat_wait_for_any_key();
void cheat_press_a_key(int y);

// ---- Lists ----

/// Centred items from `y` down. An empty text is a gap that cannot be selected.
std::vector<ui_text_item> cheat_text_list_layout(std::initializer_list<std::string_view> texts, int y);

/// Draws the items and reads one key. Up and Down move the selection, and Home and End do unless told otherwise.
cheat_key cheat_menu_select(int& selection, std::span<const ui_text_item> items, bool home_and_end_select = true);

/// The keys of a list that is shown a page at a time.
void cheat_page_keys(cheat_key key, int& selection, int count, int page_size);

// ---- Entry ----

/// Draws whatever is behind an entry field, on a clear screen.
using cheat_backdrop = std::function<void()>;

/// Edits `text` on row `y`. False, with the text as it was, when the user cancels.
bool cheat_text_edit(const cheat_backdrop& backdrop, int y, std::string& text, size_t max_length,
                     bool hex_only = false);

/// Edits an address as hexadecimal text and keeps it on its CPU's bus.
void cheat_address_edit(const cheat_backdrop& backdrop, int y, int cpu, uint32_t& address);

/// Raises digit 1 to 8 of an address, counted from the left, without a carry.
void cheat_address_bump(int cpu, uint32_t& address, int digit);

/// The next or previous CPU of the machine, around the ends.
int cheat_cpu_step(int cpu, int step);

struct value_prompt {
    std::string_view prompt{};
    std::string (*format)(int value) = nullptr;
    int minimum = 0;
    int maximum = 255;
    bool wrap = true;
    bool bcd = false;
    bool zero_based = true;  ///< otherwise a range from 0 is shown from 1
};

struct value_answer {
    std::optional<int> value{};  ///< nothing when the user cancelled
    bool help = false;           ///< with F1
};

value_answer cheat_value_select(const cheat_backdrop& backdrop, int y, int value, const value_prompt& wanted);
