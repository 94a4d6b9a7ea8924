// The matches of a search, a page at a time, and the keys that turn them into cheats or watches.

#include <algorithm>

#include "cheat/database.h"
#include "cheat/screens/screens.h"
#include "cheat/screens/widgets.h"
#include "cheat/search.h"
#include "cheat/watches.h"
#include "util/text.h"

namespace {

// Thirteen rows are kept back for the header, the footer and the gaps. With 30 rows a page holds
// 17 matches on rows 4 to 20, row 21 stays blank and the footer starts on row 22. A very low
// screen still gets 1, so Page Down can move on.
size_t page_size() {
    return std::max(ui_height() / ui_cell_height() - 13, 1);
}

// `first` counts matches, not pages. With 40 matches and 17 to a page, 0 and 17 have a page after
// them and 34 has none.
bool has_page_after(size_t first) {
    return cheat_search.match_count > first + page_size();
}

void cheat_results_header() {
    const char* title = has_page_after(0) ? "Here Are some Matches:" : "Here Is The List:";
    cheat_lines_at(0, cheat_rows(2),
                   {format_text("Matches Found: %d", static_cast<int>(cheat_search.match_count)),
                    cheat_search.live() ? title : "(No Matches Found)"});
}

void cheat_results_footer(size_t first, std::string_view message) {
    cheat_lines_at(ui_height() - cheat_rows(8), cheat_rows(1),
                   {message, cheat_list_is_full() ? "(Cheat List Is Full.)" : "", "",
                    first > 0 ? "<HOME>: First page" : "", has_page_after(first) ? "<PAGE DOWN>: Scroll" : "",
                    cheat_watch_first_free() ? "<F2>/<F8>: Add One/All To Watches" : "",
                    cheat_list_is_full() ? "" : "<F1>/<F6>: Add One/All To List"});
}

// The items keep the order of the matches, so the selected index is also the index into the page.
std::vector<ui_text_item> lay_out(std::span<const search_match> matches) {
    std::vector<ui_text_item> items;
    for (const search_match& match : matches) {
        const std::string text =
            cheat_address_format(cheat_search.cpu, match.address) + format_text(" = %02X", match.start_value);
        items.push_back({text, ui_centred_x(text), cheat_rows(4 + static_cast<int>(items.size()))});
    }
    return items;
}

bool add_as_cheat(const search_match& match) {
    return cheat_loaded_add_for(cheat_search.cpu, match.address, match.start_value);
}

bool add_as_watch(const search_match& match) {
    return cheat_watch_add(cheat_search.cpu, match.address).has_value();
}

// Works from the first match of the whole search, not of the page on screen, and tries at most
// `max_loaded_cheats` of them. `add` does the adding as a side effect of the count, which takes in
// only those that succeeded.
int add_all(bool (*add)(const search_match&)) {
    return static_cast<int>(std::ranges::count_if(cheat_search.matches(0, max_loaded_cheats), add));
}

/// Answers the message for the user, if any.
std::string function_key(int code, const search_match& match) {
    const int cpu = cheat_search.cpu;
    switch (code) {
        case scancode::f1:
            return cheat_value_line(cpu, match.address, match.start_value) +
                   (add_as_cheat(match) ? " Added to List" : " Not Added to List");
        case scancode::f2:
            // Without a slot the answer is empty, so no message appears.
            if (const std::optional<int> slot = cheat_watch_add(cpu, match.address))
                return format_text("%s Added as Watch %d", cheat_address_format(cpu, match.address).c_str(), *slot);
            return "";
        case scancode::f6: return format_text("%d Added to List", add_all(add_as_cheat));
        case scancode::f8: return format_text("%d Added as Watches", add_all(add_as_watch));
        default: return "";
    }
}

}  // namespace

void cheat_search_results() {
    if (!cheat_search.live()) {
        cheat_screen_clear();
        cheat_results_header();
        cheat_press_a_key(cheat_rows(6));
        return;
    }

    std::string message;
    size_t first = 0;
    for (int selected = 0;;) {
        const std::vector<search_match> page = cheat_search.matches(first, page_size());
        cheat_screen_clear();
        cheat_results_header();
        cheat_results_footer(first, message);

        // Home must not move the selection here because it leads back to the first page. The call
        // also clamps `selected` to the page and answers Esc for an empty one, which keeps
        // `page[selected]` below in range.
        const cheat_key key = cheat_menu_select(selected, lay_out(page), false);
        if (key.leaves())
            return;
        // Keys without a function give an empty text, so a message lasts only until the next key.
        message = key.shift ? "" : function_key(key.code, page[selected]);
        if ((key.code == scancode::home && first > 0) || (key.code == scancode::page_down && has_page_after(first))) {
            first = key.code == scancode::home ? 0 : first + page_size();
            selected = 0;
        }
    }
}
