// The screen on which the watches are set and their line is placed.

#include <algorithm>

#include "cheat/database.h"
#include "cheat/screens/screens.h"
#include "cheat/screens/widgets.h"
#include "cheat/watches.h"
#include "core/cpu.h"
#include "util/text.h"

namespace {

constexpr int watches_per_column = 10;
constexpr uint32_t page = 0x100;

int message_row() {
    return ui_height() - cheat_rows(3);
}

int cheat_watch_help_draw() {
    const int last =
        cheat_lines_at(cheat_top(), cheat_rows(1) + 2,
                       {"<+>: +1 byte    <->: -1 byte", "<1> ... <8>: +1 digit", "<9>: Prev CPU  <0>: Next CPU",
                        "<Delete>: disable a watch", "<Enter>: copy previous watch", "<I><J><K><L>: move watch pos.",
                        "(All \"F\"s = watch disabled)", "", "<F10>: Show Help + other keys"});
    return last + cheat_rows(3);
}

// Changes the watch as well as formatting it: an address beyond the bus of its CPU is cut to the
// highest one. After a change to a CPU with a 16-bit bus, 0x123456 becomes 0xFFFF.
std::string cheat_watch_address_text(cheat_watch& watch) {
    watch.address = std::min(watch.address, cpu_address_mask(watch.cpu));
    return cheat_address_format(watch.cpu, watch.address) +
           (cpu_total_count() > 1 ? format_text("  (%01X)", watch.cpu) : "");
}

/// Draws the key summary and lays the watches out under it.
std::vector<ui_text_item> lay_out_screen() {
    const int top = cheat_watch_help_draw();
    const int half = ui_width() / 2;
    std::vector<ui_text_item> items;
    // One item for each slot, in the same order, so the selection of the menu is a slot index. Ten
    // go in a column, each centred in its half of the screen: slot 12 is in the right half, on the
    // third row.
    for (int i = 0; i < std::ssize(cheat_watches.slots); ++i) {
        const std::string text = cheat_watch_address_text(cheat_watches.slots[i]);
        items.push_back({text, i / watches_per_column * half + (half - ui_text_width(text)) / 2,
                         top + cheat_rows(i % watches_per_column)});
    }
    return items;
}

void change_cpu(cheat_watch& watch, int step) {
    // This has to be asked before the CPU changes. A disabled watch holds the highest address of
    // its bus, which differs between CPUs: 0xFFFF on 16 bits must become 0xFFFFFF on 24 bits, or
    // the watch would turn into a real one.
    const bool was_empty = watch.empty();
    watch.cpu = cheat_cpu_step(watch.cpu, step);
    if (was_empty)
        watch.address = cpu_address_mask(watch.cpu);
}

// Runs for every key that does not leave the screen; one with no meaning here only masks the
// address.
void change_watch(cheat_key key, int selected) {
    cheat_watch& watch = cheat_watches.slots[selected];
    const uint32_t mask = cpu_address_mask(watch.cpu);
    uint32_t& address = watch.address;

    // A step of -1 wraps as unsigned and the mask brings it back onto the bus, so 0 goes to the
    // highest address and that one goes to 0.
    address = (address + key.step()) & mask;
    cheat_address_bump(watch.cpu, address, key.address_digit());
    switch (key.code) {
        // Near the bottom this keeps the low byte and goes to the last page: on a 16-bit bus
        // 0x0034 becomes 0xFF34.
        case scancode::page_down: address = address <= page ? address | (mask & ~0xFFU) : address - page; break;
        case scancode::page_up: address = std::min(address + page, mask); break;
        case scancode::digit9: change_cpu(watch, -1); break;
        case scancode::digit0: change_cpu(watch, 1); break;
        case scancode::del: watch = cheat_watch::none(); break;
        // The first slot has none before it and copies itself.
        case scancode::enter: watch = cheat_watches.slots[std::max(selected - 1, 0)]; break;
        default: break;
    }
}

// Each comparison counts as 0 or 1, so a key press moves the line by one pixel at most and a key
// that is not I, J, K or L leaves it alone.
void move_line(int code) {
    int& x = cheat_watches.x;
    int& y = cheat_watches.y;
    y -= code == scancode::i && y > current_machine.ui_y_min;
    y += code == scancode::k && y < ui_height() - cheat_rows(1);
    x -= code == scancode::j && x > current_machine.ui_x_min;
    x += code == scancode::l && x <= ui_width() - cheat_watches_width();
}

bool add_as_cheat(const cheat_watch& watch) {
    return !watch.empty() && cheat_loaded_add_for(watch.cpu, watch.address, cheat_read_byte(watch.cpu, watch.address));
}

/// Answers the message for the user, if any.
std::string function_key(int code, cheat_watch& watch) {
    auto& slots = cheat_watches.slots;
    switch (code) {
        case scancode::f1:
            if (watch.empty())
                break;
            return cheat_value_line(watch.cpu, watch.address, cheat_read_byte(watch.cpu, watch.address)) +
                   (add_as_cheat(watch) ? " Added" : " Not Added");
        case scancode::f3:
            // The backdrop lays the watches out again for each key typed. They show the old
            // address until Enter, since the editor works on its own text.
            cheat_address_edit([] { ui_text_display(lay_out_screen()); }, message_row(), watch.cpu, watch.address);
            break;
        // The copy is needed because `watch` refers to one of the slots that are being replaced.
        case scancode::f4: std::ranges::replace_if(slots, &cheat_watch::empty, cheat_watch(watch)); break;
        case scancode::f6: return format_text("%d Added", static_cast<int>(std::ranges::count_if(slots, add_as_cheat)));
        case scancode::f7: slots.fill(cheat_watch::none()); break;
        default: break;
    }
    return "";
}

}  // namespace

void cheat_watch_edit() {
    std::string message;
    for (int selected = 0;;) {
        cheat_screen_clear();
        // Laying out comes before the watches are drawn because it also brings their addresses
        // onto the bus.
        const std::vector<ui_text_item> items = lay_out_screen();
        cheat_watches_draw(&cheat_watches.slots[selected]);
        cheat_text_at(message_row(), message);
        if (cheat_list_is_full())
            cheat_text_at(ui_height() - cheat_rows(2), "(Cheat List Is Full.)");

        const cheat_key key = cheat_menu_select(selected, items, false);
        if (key.leaves())
            return;
        if (key.code == scancode::f10)
            cheat_help_watch();
        // The menu has already moved the selection for Up and Down, so the change applies to the
        // watch that is selected now.
        change_watch(key, selected);
        move_line(key.code);
        message = key.shift ? "" : function_key(key.code, cheat_watches.slots[selected]);
        // Turns the line on once there is something to show, but never off.
        cheat_watches.shown |= cheat_watches_width() > 0;
    }
}
