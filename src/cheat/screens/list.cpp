// The list of loaded cheats.

#include <algorithm>
#include <climits>

#include "cheat/active.h"
#include "cheat/database.h"
#include "cheat/screens/screens.h"
#include "cheat/screens/widgets.h"
#include "cheat/watches.h"
#include "util/text.h"

namespace {

/// What an action has to say on the message row, until the next key.
using message = std::string;

// Runs the screen of loaded cheats. Each round of cheat_list_menu() brings the selection into
// range, draws the page with the last message, reads a key, moves the selection and passes the key
// to act(). What act() returns becomes the next message, so a message lasts until the following
// key. Actions work directly on the shared `cheat_loaded_list` and may shrink or replace it, which
// is why the position is corrected before each drawing.
constexpr const char* limit_reached = "(Limit Of Active Cheats)";

// Kept outside the menu, so the selection survives leaving the screen. After a deletion it may lie
// past the end until the menu's next round.
int cheat_list_position = 0;

int cheat_count() {
    // Signed on purpose: the menu subtracts 1, which must give -1 for an empty list and not a huge
    // number.
    return static_cast<int>(cheat_loaded_list.size());
}

int page_size() {
    // Twelve rows go to the header and the message: 28 rows leave 16 cheats, on rows 9 to 24, with
    // the message on row 26. The lower limit matters because the page size is a divisor.
    return std::clamp(ui_height() / ui_cell_height() - 12, 1, 60);
}

int message_row() {
    return ui_height() - cheat_rows(2);
}

void cheat_list_header() {
    if (cheat_loaded_list.empty()) {
        cheat_lines_at(0, cheat_rows(1),
                       {"<INS>: Add New Cheat", "<F10>: Show Help + other keys", "", "", "No Cheats Available!"});
        return;
    }
    cheat_lines_at(0, cheat_rows(1),
                   {"<DEL>: Delete  <INS>: Add", "<F1>: Save  <F2>: Watch", "<F3>: Edit  <F6>: Save all",
                    "<F4>: Copy  <F7>: All off", "<ENTER>: Enable/Disable", "<F10>: Show Help + other keys"});
    cheat_text_at(cheat_rows(6) + 4, format_text("Select a Cheat (%d Total)", cheat_count()));
}

std::string cheat_list_line(const cheat_entry& cheat) {
    // A comment shows '#' and a watch '?'; neither is looked up among the active cheats.
    char marker = cheat.type == CHEAT_COMMENT ? '#' : '?';
    if (!cheat.is_watch_or_comment())
        marker = cheat_refresh_active(cheat) ? cheat_marker_active : ' ';
    // The '+' tells that there is extra text, which the keypad's plus key shows. The name is
    // padded to 29 characters but not cut.
    return format_text("%c%c%-29s", marker, cheat.more.empty() ? ' ' : '+', cheat.name.c_str());
}

void cheat_list_page() {
    cheat_list_header();
    // Rounds down to the start of a page: position 20 with 16 to a page shows the entries from 16
    // on.
    const int first = cheat_list_position / page_size() * page_size();
    for (int index = first; index < std::min(first + page_size(), cheat_count()); ++index) {
        ui_text(cheat_list_line(cheat_loaded_list[index]), cheat_block_x(32), cheat_rows(9 + index - first),
                index == cheat_list_position);
    }
}

bool cheat_filename_edit(std::string_view prompt, bool confirm, std::string& name) {
    const int y = cheat_middle(7);
    // `name` is edited in place. False means that the edit was abandoned, and then no confirmation
    // is shown.
    if (!cheat_text_edit([&] { cheat_text_at(y - cheat_rows(2), prompt); }, y, name, cheat_max_typed_length))
        return false;
    if (confirm) {
        cheat_screen_clear();
        cheat_lines_at(y - cheat_rows(2), cheat_rows(2), {"Cheat Filename is now:", name});
        cheat_press_a_key(y + cheat_rows(4));
    }
    return true;
}

void load_database(bool append) {
    std::string added = cheat_save_file;
    // Adding works on a copy, so later saves still go to the current file. Loading edits
    // `cheat_save_file` itself and makes the loaded file the one that is saved to.
    std::string& name = append ? added : cheat_save_file;
    if (cheat_filename_edit(format_text("Enter the Filename to %s:", append ? "Add" : "Load"), !append, name)) {
        cheat_load_file(append, name);
        cheat_list_position = 0;
    }
}

void reload_databases() {
    cheat_load_all();
    cheat_list_position = 0;
}

message add(const cheat_entry& cheat) {
    return cheat_loaded_add(cheat) ? "" : "(Cheat List Is Full.)";
}

message add_watch(const cheat_entry& cheat) {
    if (cheat.type == CHEAT_COMMENT)
        return "Comment NOT Added as Watch";
    // Without a slot for the watch the message stays empty.
    const std::optional<int> slot = cheat_watch_add(cheat.cpu, cheat.address);
    return slot ? format_text("%s Added as Watch %d", cheat_address_format(cheat.cpu, cheat.address).c_str(), *slot)
                : "";
}

std::optional<int> ask_for_value(const cheat_entry& cheat) {
    // The maximum is unsigned and may exceed an int, so it is limited before the cast. The prompt
    // starts from the byte now in memory, not from the cheat's data.
    const value_prompt range = {.prompt = "Enter the new Value:",
                                .format = [](int value) { return format_text("%03d", value); },
                                .minimum = cheat.choice().minimum,
                                .maximum = static_cast<int>(std::min<uint32_t>(cheat.maximum, INT_MAX - 1)),
                                .wrap = false,
                                .bcd = cheat.choice().bcd,
                                .zero_based = cheat.choice().zero_based};
    return cheat_value_select({}, cheat_rows(9) / 2, cheat_read_byte(cheat.cpu, cheat.address), range).value;
}

message toggle(const cheat_entry& cheat) {
    if (cheat.type == CHEAT_COMMENT)
        return "Comment NOT Activated";
    if (cheat.type == CHEAT_WATCH)
        return add_watch(cheat);
    // True means that the cheat was active and is now off, which completes the toggle.
    if (cheat_deactivate(cheat))
        return "";
    // Checked before the value is asked for, so the user does not answer in vain.
    if (cheat_active_list_is_full())
        return limit_reached;

    // The span runs on to the end of the list so that linked cheats after this one can be switched
    // on with it. `cheat` must therefore be the entry at cheat_list_position.
    const auto from_here = std::span(cheat_loaded_list).subspan(cheat_list_position);
    if (!cheat.choice().asked)
        cheat_activate(from_here, cheat.data);
    else if (const std::optional<int> value = ask_for_value(cheat))
        cheat_activate(from_here, *value);
    return "";
}

message describe(const cheat_entry& cheat) {
    if (cheat.type == CHEAT_COMMENT)
        return "This is a Comment";
    // A watch shows what memory holds now, whereas a cheat shows its own data.
    if (cheat.type == CHEAT_WATCH)
        return cheat_value_line(cheat.cpu, cheat.address, cheat_read_byte(cheat.cpu, cheat.address)) + " [Watch]";
    return cheat_value_line(cheat.cpu, cheat.address, cheat.data) + format_text(" [Type %d]", cheat.type);
}

/// The keys that work on the selected cheat.
message act_on_cheat(int code, cheat_entry& cheat) {
    // Space waits for its release and then toggles like Enter. After a removal `cheat` no longer
    // refers to the same entry, so that case must not touch it again.
    switch (code) {
        case scancode::space: cheat_wait_for_release(code); [[fallthrough]];
        case scancode::enter: return toggle(cheat);
        case scancode::del: cheat_loaded_remove(cheat_list_position); break;
        case scancode::pad_plus: return cheat.more;
        case scancode::f1:
            return format_text("Cheat %sSaved to File %s", cheat_save({&cheat, 1}) ? "" : "NOT ",
                               escaped(cheat_save_file).c_str());
        case scancode::f2: return add_watch(cheat);
        // A watch or comment has only its name edited, on the message row with the list behind it.
        // Other types open the full editor.
        case scancode::f3:
            if (cheat.is_watch_or_comment())
                cheat_text_edit(cheat_list_page, message_row(), cheat.name, cheat_max_typed_length);
            else
                cheat_edit_screen(cheat);
            break;
        case scancode::f4: return add(cheat);
        case scancode::f6:
            return format_text("%d Cheats Saved to File %s", static_cast<int>(cheat_save(cheat_loaded_list)),
                               escaped(cheat_save_file).c_str());
        case scancode::f12: return describe(cheat);
        default: break;
    }
    return "";
}

message act(cheat_key key) {
    // These keys work on an empty list too, and F5 and F7 have a second meaning with Shift, so
    // they must come before the test that drops shifted function keys.
    switch (key.code) {
        case scancode::insert: return add({});
        case scancode::f5: load_database(key.shift); return "";
        case scancode::f7:
            // With Shift, everything is switched off first and then the whole list is switched on.
            cheat_deactivate_all();
            return key.shift && !cheat_activate_all(cheat_loaded_list) ? limit_reached : "";
        case scancode::f10: cheat_loaded_list.empty() ? cheat_help_list_empty() : cheat_help_list(); return "";
        default: break;
    }
    // From here on Shift with a function key does nothing, so Shift+F8 does not reload.
    if (key.shift && key.is_function_key())
        return "";
    switch (key.code) {
        case scancode::f8: reload_databases(); return "";
        case scancode::f9: cheat_filename_edit("Enter the Cheat Filename", true, cheat_save_file); return "";
        case scancode::f11:
            // Toggled before the reload, so that the files are read under the new setting.
            cheat_sologame = !cheat_sologame;
            reload_databases();
            return "";
        // The test for an empty list protects the index.
        default: return cheat_loaded_list.empty() ? "" : act_on_cheat(key.code, cheat_loaded_list[cheat_list_position]);
    }
}

}  // namespace

void cheat_list_menu() {
    for (message last_message;;) {
        // For an empty list the inner step gives -1 and the outer one 0. std::clamp would not do
        // here, as its upper bound would lie below its lower one.
        cheat_list_position = std::max(std::min(cheat_list_position, cheat_count() - 1), 0);
        cheat_screen_clear();
        cheat_list_page();
        cheat_text_at(message_row(), last_message);

        const cheat_key key = cheat_key_read();
        if (key.leaves())
            return;
        // The selection moves before act() runs, so act() always sees the new position.
        cheat_page_keys(key, cheat_list_position, cheat_count(), page_size());
        last_message = act(key);
    }
}
