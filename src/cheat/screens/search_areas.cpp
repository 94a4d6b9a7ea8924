// The screen on which the areas of a manual search are chosen.

#include <algorithm>

#include "cheat/screens/screens.h"
#include "cheat/screens/widgets.h"
#include "cheat/search.h"
#include "util/text.h"

namespace {

// Lets the user switch the memory areas of cheat_search_scope on and off for a manual search. Each
// round draws the header and one page of areas, then applies a key to the selected area or to all
// of them. Changes go straight into the scope, so leaving does not undo them. On the way out a
// warning appears if no area is enabled, which is also what happens when there are no areas at
// all.
std::string range_text(const cheat_memory_area& area) {
    const int cpu = cheat_search_scope.cpu;
    return cheat_address_format(cpu, area.range.start) + " -> " + cheat_address_format(cpu, area.range.end);
}

std::string kind_name(const cheat_memory_area& area) {
    // Indexed by the number of the map_code, so the names must keep the order of its enumerators.
    constexpr const char* names[] = {"NOP",   "RAM",   "ROM",   "RAMROM", "BANK1", "BANK2",
                                     "BANK3", "BANK4", "BANK5", "BANK6",  "BANK7", "BANK8"};
    // Null when the handler is something other than a map_code.
    const map_code* code = std::get_if<map_code>(&area.range.handler);
    return code ? names[static_cast<int>(*code)] : "user-defined";
}

std::string cheat_area_line(const cheat_memory_area& area) {
    // The braces make a string of two characters, the marker and a space.
    return std::string{area.enabled ? cheat_marker_active : ' ', ' '} + range_text(area);
}

void cheat_areas_header(int count) {
    cheat_lines_at(
        0, cheat_rows(1),
        {"<F6>: All on  <F7>: All off", "<F12>: Display Info on Area", "<ENTER>: Enable/Disable", "",
         "Select Memory Areas to Scan", format_text("for CPU %d (%d Total)", cheat_search_scope.cpu, count)});
}

void cheat_areas_page(std::span<const cheat_memory_area> areas, int selected, int page_size) {
    const int first = selected / page_size * page_size;
    for (int i = first; i < first + page_size && i < std::ssize(areas); ++i) {
        const std::string line = cheat_area_line(areas[i]);
        ui_text(line, ui_centred_x(line), cheat_rows(8 + i - first), i == selected);
    }
}

}  // namespace

void cheat_areas_select() {
    std::vector<cheat_memory_area>& areas = cheat_search_scope.areas;
    const int count = static_cast<int>(areas.size());
    // The areas start on row 8 and the info line needs the bottom two: 28 rows leave 18 areas.
    const int page_size = std::max(ui_height() / ui_cell_height() - 10, 1);

    // Outlives each round, so F12 is acted on after the next clearing of the screen and its text
    // goes away with the following key.
    cheat_key key;
    for (int selected = 0; count > 0 && !key.leaves();) {
        cheat_screen_clear();
        cheat_areas_header(count);
        cheat_areas_page(areas, selected, page_size);
        if (key.code == scancode::f12)
            cheat_text_at(ui_height() - cheat_rows(2),
                          range_text(areas[selected]) + " : " + kind_name(areas[selected]));

        key = cheat_key_read();
        cheat_page_keys(key, selected, count, page_size);
        if (key.code == scancode::enter || key.code == scancode::space) {
            cheat_wait_for_release(key.code);
            areas[selected].enabled = !areas[selected].enabled;
        } else if (key.code == scancode::f6 || key.code == scancode::f7) {
            for (cheat_memory_area& area : areas)
                area.enabled = key.code == scancode::f6;
        }
    }

    // Only a warning: the caller carries on with no area enabled.
    if (!cheat_search_scope.any_area_enabled()) {
        cheat_screen_clear();
        const int last = cheat_lines_at(cheat_middle(8), cheat_rows(2), {"WARNING !", "No Memory Area Selected !"});
        cheat_press_a_key(last + cheat_rows(4));
    }
}
