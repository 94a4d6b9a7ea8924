/*
 * Draws text, reads keys and runs the small modal loops from which the cheat screens are built.
 * Drawing calls only prepare the picture; `cheat_key_read` shows it and then waits, so a caller
 * draws everything first and reads last. Lists make one pass per call and leave the loop to the
 * caller, who keeps the selection between calls. The text and value editors loop by themselves,
 * work on copies and hand over a result only on Enter.
 */
#include "cheat/screens/widgets.h"

#include <algorithm>

#include "cheat/entry.h"
#include "core/cpu.h"
#include "core/cpu_queries.h"
#include "ui/screen.h"
#include "util/text.h"

namespace {

/// These must be up again before the next frame is shown, since the frame update has its own uses for some.
bool is_command_key(cheat_key key) {
    using namespace scancode;
    constexpr int others[] = {esc, tab, enter, home, scancode::end, page_up, page_down, insert, del};
    return key.is_function_key() || std::ranges::count(others, key.code) > 0;
}

// Characters of keys with consecutive scancodes. Both strings must be equally long, because the
// lookup checks the index against `plain` alone.
struct key_run {
    int first_code;
    std::string_view plain;
    std::string_view shifted;
};

// clang-format off
constexpr key_run key_characters[] = {
    {scancode::digit1,     "1234567890-=", "!@#$%^&*()_+"},
    {scancode::q,          "qwertyuiop[]", "QWERTYUIOP{}"},
    {scancode::a,          "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {scancode::z,          "zxcvbnm,./",   "ZXCVBNM<>?"},
    {scancode::asterisk,   "8",            "*"},
    {scancode::space,      " ",            " "},
    {scancode::pad_minus,  "-",            "-"},
    {scancode::pad5,       "5",            "5"},
    {scancode::pad_plus,   "+",            "+"},
    {scancode::pad1,       "1234",         "1234"},
    {scancode::pad6,       "67890",        "67890"},
    {scancode::pad_equals, "=/*",          "=/*"},
};
// clang-format on

std::optional<char> character_of(int code, bool shifted) {
    for (const key_run& run : key_characters) {
        // A code below `first_code` gives a negative difference, which becomes a huge `size_t` and
        // fails the same test as one that is too high. Two codes after `scancode::a` is index 2,
        // "d" or "D".
        if (const size_t index = code - run.first_code; index < run.plain.size())
            return (shifted ? run.shifted : run.plain)[index];
    }
    return std::nullopt;
}

std::optional<char> typed_character(cheat_key key, bool hex_only) {
    if (!hex_only)
        return character_of(key.code, key.shift || osd_key_test(scancode::caps_lock));
    // Hex digits ignore Shift and Caps Lock. A key without a character becomes a space, which
    // fails the test below.
    const char typed = ascii_upper(character_of(key.code, false).value_or(' '));
    // The limit on the code keeps out the asterisk key, which would otherwise enter the "8" it has
    // in the table.
    const bool is_hex = key.code < scancode::asterisk && (ascii_is_digit(typed) || (typed >= 'A' && typed <= 'F'));
    return is_hex ? std::optional(typed) : std::nullopt;
}

/// False for a key that is none of the editor's own.
bool edit_key(int code, std::string& text, size_t& cursor, size_t max_length) {
    switch (code) {
        case scancode::left: cursor -= cursor > 0; break;
        case scancode::right: cursor += cursor < text.size(); break;
        case scancode::home: cursor = 0; break;
        case scancode::end: cursor = text.size(); break;
        case scancode::del:
            text.clear();
            cursor = 0;
            break;
        case scancode::insert:
            // Opens a gap under the cursor for the next character to overwrite. At the end of the
            // text there is nothing to push along.
            if (text.size() < max_length && cursor < text.size())
                text.insert(cursor, 1, ' ');
            break;
        case scancode::backspace:
            if (cursor > 0)
                text.erase(--cursor, 1);
            break;
        default: return false;
    }
    return true;
}

// The first test bounds the high digit and the second the low one: 0x42 passes, 0x1A and 0xA0 do
// not.
bool cheat_bcd_valid(int value) {
    return value <= 0x99 && value % 16 <= 9;
}

// Rounds down to two decimal digits: 0x1F becomes 0x19 and 0xFF becomes 0x99.
int bcd_at_or_below(int value) {
    value = std::min(value, 0x99);
    while (!cheat_bcd_valid(value))
        --value;
    return value;
}

int value_beside(int value, int step, bool bcd) {
    // No valid value lies above 0x99, so the loop below would not find one. 0x100 stands in for it
    // and prints as "100", which is what a range shown from 1 needs for its last value.
    if (bcd && value + step > 0x99)
        return 0x100;
    // Passes over the codes that are not decimal: 0x09 goes up to 0x10, and 0x10 goes down to
    // 0x09.
    for (value += step; bcd && !cheat_bcd_valid(value);)
        value += step;
    return value;
}

// The ends are recognised by equality, so `value` must start inside the range and, for BCD, both
// ends must be valid BCD. Otherwise a step could jump over an end.
int stepped_value(int value, int step, const value_prompt& range) {
    if (value != (step > 0 ? range.maximum : range.minimum))
        return value_beside(value, step, range.bcd);
    if (!range.wrap)
        return value;
    return step > 0 ? range.minimum : range.maximum;
}

void draw_value(int y, int value, const value_prompt& range) {
    if (!range.prompt.empty()) {
        cheat_text_at(y, range.prompt);
        y += cheat_rows(1) + 2;
    }
    cheat_text_at(y, "(Arrow Keys Change Value)");
    // Shifts only what is displayed. The caller still gets the value counted from 0: 0x09 in BCD
    // is shown as 10 and answered as 0x09.
    if (range.minimum == 0 && !range.zero_based)
        value = value_beside(value, 1, range.bcd);
    // `format` is called without a null test, so a range that is not BCD has to set it.
    cheat_text_at(y + cheat_rows(2), range.bcd ? format_text("%02X", value) : range.format(value));
}

}  // namespace

// ---- Drawing ----

void cheat_screen_clear() {
    ui_clear_screen();
    ui_text("v0.7", 1, ui_height() - cheat_rows(1));
}

void cheat_text_at(int y, std::string_view text) {
    ui_text(text, std::max(ui_centred_x(text), 0), y);
}

int cheat_lines_at(int y, int spacing, std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) {
        cheat_text_at(y, line);
        y += spacing;
    }
    // Takes back the step after the last line. Empty lines take up their space too, which lets
    // callers drop a hint without moving the others.
    return y - spacing;
}

int cheat_block_x(int columns) {
    return ui_columns() < 35 ? 0 : (ui_width() - columns * ui_cell_width()) / 2;
}

void cheat_progress_line(int y, std::string_view text) {
    cheat_screen_clear();
    cheat_text_at(y, text);
    osd_frame_update();
}

// ---- Keys ----

int cheat_key::step() const {
    return (code == scancode::right || code == scancode::pad_plus) -
           (code == scancode::left || code == scancode::pad_minus);
}

int cheat_key::address_digit() const {
    return code >= scancode::digit1 && code <= scancode::digit8 ? code - scancode::digit1 + 1 : 0;
}

cheat_key cheat_key_read() {
    // The frame update has to come first, or the user would be asked for a key before seeing what
    // was just drawn.
    osd_frame_update();
    const int code = osd_key_read();
    const cheat_key key = {code, ui_shift_held()};
    if (is_command_key(key))
        cheat_wait_for_release(code);
    return key;
}

void cheat_wait_for_release(int code) {
    // A request to quit also ends the wait, so a key held down cannot keep the program open.
    while (osd_key_test(code) && !osd_quit_requested())
        osd_idle();
}

void cheat_wait_for_any_key() {
    // The read already waits for the release of command keys; this covers the rest, so that the
    // key does not reach the next screen.
    cheat_wait_for_release(cheat_key_read().code);
}

void cheat_press_a_key(int y) {
    cheat_text_at(y, "Press A Key To Continue...");
    cheat_wait_for_any_key();
}

// ---- Lists ----

std::vector<ui_text_item> cheat_text_list_layout(std::initializer_list<std::string_view> texts, int y) {
    std::vector<ui_text_item> items;
    for (const std::string_view text : texts) {
        items.push_back({std::string(text), std::max(ui_centred_x(text), 0), y});
        // A gap takes half a row but is still an item, so it counts in the selection index.
        y += text.empty() ? cheat_rows(1) / 2 : cheat_rows(1) + 2;
    }
    return items;
}

cheat_key cheat_menu_select(int& selection, std::span<const ui_text_item> items, bool home_and_end_select) {
    const int count = static_cast<int>(items.size());
    if (count == 0) {
        cheat_text_at(0, format_text("SM : Mini = %d - Maxi = %d", 0, count - 1));
        cheat_wait_for_any_key();
        // Esc makes the caller leave its loop, so it does not index an empty list.
        return {scancode::esc};
    }
    // The list may have become shorter since the last call.
    selection = std::clamp(selection, 0, count - 1);
    std::vector<ui_text_item> shown(items.begin(), items.end());
    shown[selection].highlighted = true;
    ui_text_display(shown);

    const cheat_key key = cheat_key_read();
    if (const int step = (key.code == scancode::down) - (key.code == scancode::up)) {
        do {
            // Adding `count` keeps the sum from going negative: Up from 0 in a list of 5 gives 4.
            selection = (selection + count + step) % count;
        } while (items[selection].text.empty() && selection != 0);
    } else if (home_and_end_select && (key.code == scancode::home || key.code == scancode::end)) {
        selection = key.code == scancode::home ? 0 : count - 1;
    }
    return key;
}

// Up and Down go around the ends while the page keys stop there: in a list of 20, Page Down by 10
// from 18 gives 19. An empty list is left alone, as the remainder by 0 is undefined.
void cheat_page_keys(cheat_key key, int& selection, int count, int page_size) {
    if (count == 0)
        return;
    switch (key.code) {
        case scancode::down: selection = (selection + 1) % count; break;
        case scancode::up: selection = (selection + count - 1) % count; break;
        case scancode::home: selection = 0; break;
        case scancode::end: selection = count - 1; break;
        case scancode::page_down: selection = std::min(selection + page_size, count - 1); break;
        case scancode::page_up: selection = std::max(selection - page_size, 0); break;
        default: break;
    }
}

// ---- Entry ----

bool cheat_text_edit(const cheat_backdrop& backdrop, int y, std::string& text, size_t max_length, bool hex_only) {
    std::string edited = text;
    for (size_t cursor = edited.size();;) {
        cheat_screen_clear();
        backdrop();
        // The extra space gives the cursor something to highlight behind the last character.
        const std::string shown = edited + ' ';
        const int x = std::max(ui_centred_x(edited), 0);
        ui_text(shown, x, y);
        ui_text(shown.substr(cursor, 1), x + static_cast<int>(cursor) * ui_cell_width(), y, true);

        const cheat_key key = cheat_key_read();
        if (key.leaves())
            return false;
        if (key.code == scancode::enter) {
            text = edited;
            return true;
        }
        // A full text takes no typed character, not even over an old one, until something is
        // deleted.
        if (edit_key(key.code, edited, cursor, max_length) || edited.size() >= max_length)
            continue;
        if (const std::optional<char> typed = typed_character(key, hex_only))
            edited.replace(cursor++, 1, 1, *typed);
    }
}

void cheat_address_edit(const cheat_backdrop& backdrop, int y, int cpu, uint32_t& address) {
    std::string text = cheat_address_format(cpu, address);
    // The length of the formatted address is the limit, so no digits can be added to it. Text that
    // gives no number leaves the address as it was, and one beyond the bus is cut to the highest
    // address.
    if (cheat_text_edit(backdrop, y, text, text.size(), true))
        address = std::min(parse_hex(trim(text)).value_or(address), cpu_address_mask(cpu));
}

void cheat_address_bump(int cpu, uint32_t& address, int digit) {
    // Digit 1 is the leftmost that the bus needs. For 16 bits that is four digits, so digit 1 is
    // shifted by 12, and digit 5 gives -4 and is refused.
    const int shift = 4 * ((cpu_address_bits(cpu) + 3) / 4 - digit);
    if (digit == 0 || shift < 0)
        return;
    const uint32_t nibble = 0xFU << shift;
    // Only the chosen nibble is taken from the sum, so 0xF234 with digit 1 becomes 0x0234. The
    // mask matters when the top digit is partial: on 21 bits 0x112345 becomes 0x012345.
    address = ((address & ~nibble) | ((address + (1U << shift)) & nibble)) & cpu_address_mask(cpu);
}

int cheat_cpu_step(int cpu, int step) {
    return cpu_exists(cpu) ? (cpu + cpu_total_count() + step) % cpu_total_count() : 0;
}

value_answer cheat_value_select(const cheat_backdrop& backdrop, int y, int value, const value_prompt& wanted) {
    value_prompt range = wanted;
    // `std::clamp` below needs the ends in order, so a reversed range is reported and answered
    // like a cancel.
    if (range.maximum < range.minimum) {
        cheat_screen_clear();
        cheat_text_at(0, format_text("SV : Mini = %d - Maxi = %d", range.minimum, range.maximum));
        cheat_wait_for_any_key();
        return {};
    }
    // Both ends are rounded before the value is clamped, which keeps the result valid BCD. A
    // maximum of 0xFF becomes 0x99.
    if (range.bcd) {
        range.minimum = bcd_at_or_below(range.minimum);
        range.maximum = bcd_at_or_below(range.maximum);
        value = bcd_at_or_below(value);
    }

    for (value = std::clamp(value, range.minimum, range.maximum);;) {
        cheat_screen_clear();
        if (backdrop)
            backdrop();
        draw_value(y, value, range);
        switch (cheat_key_read().code) {
            case scancode::up:
            case scancode::right: value = stepped_value(value, 1, range); break;
            case scancode::down:
            case scancode::left: value = stepped_value(value, -1, range); break;
            case scancode::home: value = range.minimum; break;
            case scancode::end: value = range.maximum; break;
            case scancode::enter: return {.value = value};
            // The value chosen so far is not handed back with the request for help.
            case scancode::f1: return {.help = true};
            case scancode::esc:
            case scancode::tab: return {};
            default: break;
        }
    }
}
