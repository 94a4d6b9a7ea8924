// The help pages and their viewer.

#include <algorithm>

#include "cheat/database.h"
#include "cheat/screens/screens.h"
#include "cheat/screens/widgets.h"
#include "util/text.h"

namespace {

// Shows help text as pages that scroll. The built-in pages pass their sections through show_page()
// to cheat_help_build(), which turns them into lines, and on to cheat_help_view(), while the
// general page hands lines loaded from a file directly to the viewer. The viewer draws with
// draw_page() and keeps control until the user closes the page. Sections that several pages need
// are the `about_` constants.
constexpr std::string_view cheat_help_file = "CHEAT.HLP";
// Only used to place the left edge of the text. The length of a line is limited in
// cheat_help_build().
constexpr int page_columns = 30;

void draw_title() {
    // Counted from the bottom of the screen, so it stays put whatever the length of the page. The
    // viewer's limit on visible lines keeps the text above it.
    cheat_text_at(ui_height() - cheat_rows(3), "\x1a Return to Main Menu \x1b");
}

// Needs `first` to be at least 0 and `first + visible` to be no more than the number of lines,
// since the loop indexes without a check. The viewer's clamp ensures both.
void draw_page(std::span<const std::string> lines, int first, int visible, int top) {
    cheat_screen_clear();
    // The row at `top` is kept for this arrow even when it is not drawn, so the text does not
    // shift while scrolling. The text takes the rows from 1 to `visible`, and the lower arrow the
    // one after.
    if (first > 0)
        cheat_text_at(top, glyph::arrow_up);
    for (int row = 0; row < visible; ++row)
        ui_text(lines[first + row], cheat_block_x(page_columns), top + cheat_rows(row + 1));
    if (first + visible < std::ssize(lines))
        cheat_text_at(top + cheat_rows(visible + 1), glyph::arrow_down);
    draw_title();
}

void cheat_help_view(std::span<const std::string> lines) {
    // Reached when the help file yields no lines. Any key then closes the notice, whereas a page
    // reacts only to certain keys.
    if (lines.empty()) {
        cheat_screen_clear();
        cheat_text_at(cheat_middle(1) - cheat_rows(1), "No Help Available !");
        draw_title();
        cheat_wait_for_any_key();
        return;
    }

    // Six rows are set aside for the two arrows, the title and the space around it: a screen of 28
    // rows shows up to 22 lines. At least one line remains on a very low screen, so that Page Up
    // and Page Down still move.
    const int room = std::max(ui_height() / ui_cell_height() - 6, 1);
    const int count = static_cast<int>(lines.size());
    const int visible = std::min(count, room);
    // The keys below may move `first` out of range, and the clamp brings it back before the next
    // drawing. With 50 lines and 22 visible, End sets 50, which becomes 28, so the last 22 lines
    // are shown. The upper bound cannot be negative, as `visible` is at most `count`.
    for (int first = 0;; first = std::clamp(first, 0, count - visible)) {
        // A page shorter than the room is centred in it: 10 lines out of 22 start 6 rows down.
        draw_page(lines, first, visible, cheat_rows((room - visible) / 2));
        switch (cheat_key_read().code) {
            case scancode::down: ++first; break;
            case scancode::up: --first; break;
            case scancode::page_down: first += visible; break;
            case scancode::page_up: first -= visible; break;
            case scancode::home: first = 0; break;
            case scancode::end: first = count; break;
            case scancode::esc:
            case scancode::tab:
            // Enter closes a page just as Esc and Tab do, since there is nothing on it to select.
            case scancode::enter: return;
            default: break;
        }
    }
}

/// The lines of a page, with an empty one between its sections.
std::vector<std::string> cheat_help_build(std::initializer_list<std::string_view> sections) {
    // Longer lines are cut, not wrapped, so help text has to be broken by hand to fit.
    constexpr size_t max_line_length = 32;
    std::vector<std::string> lines;
    for (const std::string_view section : sections) {
        // Puts the empty line before every section but the first, so none trails at the end.
        // Sections of one and three lines make five lines.
        if (!lines.empty())
            lines.emplace_back();
        // Each piece is copied into a string of its own, so the result does not depend on the
        // sections' storage.
        for (const std::string_view line : split_lines(section))
            lines.emplace_back(line.substr(0, max_line_length));
    }
    return lines;
}

void show_page(std::initializer_list<std::string_view> sections) {
    // The temporary vector lives until the viewer returns, which keeps the span that the viewer
    // works on valid.
    cheat_help_view(cheat_help_build(sections));
}

// NOLINTBEGIN(bugprone-suspicious-missing-comma): a section is one string of several lines
// clang-format off
constexpr std::string_view about_add =
    "Add:\n"
    "  Add a new (blank) Cheat to\n"
    "  the Cheat List.";
// The keys named in these texts are handled in the list screen's act(), so a key that changes
// there has to change here too.
constexpr std::string_view about_load =
    "Load (F5):\n"
    "  Load a Cheat Database";
// The list screen also moves its selection back to the first cheat on a reload.
constexpr std::string_view about_reload =
    "Reload (F8):\n"
    "  Reload the Cheat Database";
// F9 changes the name held in `cheat_save_file`, which the list screen names in its messages after
// saving.
constexpr std::string_view about_rename =
    "Rename (F9):\n"
    "  Rename the Cheat Database";
// Shared by both list pages, the watch page and the speed page, so its wording has to suit them
// all.
constexpr std::string_view about_help =
    "Help (F10):\n"
    "  Display this help";
// F11 reloads the databases right after the toggle, so the list changes at once.
constexpr std::string_view about_sologame =
    "Sologame ON/OFF (F11):\n"
    "  Toggles this option ON/OFF.\n"
    "  When Sologame is ON, only\n"
    "  Cheats for Player 1 are\n"
    "  Loaded from the Cheat File.";

}  // namespace

void cheat_help_general() {
    // Drawn before the load starts; the viewer clears it again with its first page.
    cheat_progress_line(cheat_middle(1), "Loading help...");
    cheat_help_view(cheat_help_load(cheat_help_file));
}

void cheat_help_list_empty() {
    // Leaves out the keys that need a selected cheat, because the list screen ignores them while
    // it is empty.
    show_page({"       Cheat List Help", about_add, about_load, about_reload, about_rename, about_help, about_sologame});
}

void cheat_help_list() {
    // A comma ends a section. Leaving one out would run the last line of a section into the
    // heading of the next, without the empty line between them.
    show_page({
        "        Cheat List Help",
        "Delete:\n"
        "  Delete the selected Cheat\n"
        "  from the Cheat List.\n"
        "  (Not from the Cheat File!)",
        about_add,
        "Save (F1):\n"
        "  Save the selected Cheat in\n"
        "  the Cheat File.",
        "Watch (F2):\n"
        "  Activate a Memory Watcher\n"
        "  at the address that the\n"
        "  selected Cheat modifies.",
        "Edit (F3):\n"
        "  Edit the Properties of the\n"
        "  selected Cheat.",
        "Copy (F4):\n"
        "  Copy the selected Cheat\n"
        "  to the Cheat List.",
        about_load,
        "Save All (F6):\n"
        "  Save all the Cheats in\n"
        "  the Cheat File.",
        "Del All (F7):\n"
        "  Remove all the active Cheats",
        about_reload,
        about_rename,
        about_help,
        about_sologame,
        "Info (F12):\n"
        "  Display Info on a Cheat",
        "More info (+):\n"
        "  Display the Extra Description\n"
        "  of a Cheat if any.",
        "Add from file (Shift+F5):\n"
        "  Add the Cheats from a Cheat\n"
        "  Database to the current\n"
        "  Cheat Database.\n"
        "  (Only In Memory !)",
    });
}

void cheat_help_search() {
    // The sections follow the items of the menu in cheat_search_start(), which opens this page
    // with F10.
    show_page({
        "    Cheat Search Help",
        "Lives Or Some Other Value:\n"
        " Searches for a specific\n"
        " value that you specify.",
        "Timers:\n"
        " Starts by storing all of\n"
        " the game's memory, and then\n"
        " looking for values that\n"
        " have changed by a specific\n"
        " amount from the value that\n"
        " was stored when the search\n"
        " was started or continued.",
        "Energy:\n"
        " Similar to Timers. Searches\n"
        " for values that are Greater\n"
        " than, Less than, or Equal\n"
        " to the values stored when\n"
        " the search was started or\n"
        " continued.",
        "Status:\n"
        "  Searches for a Bit or Flag\n"
        "  that may or may not have\n"
        "  toggled its value since\n"
        "  the search was started.",
        "Slow But Sure:\n"
        "  This search stores all of\n"
        "  the game's memory, and then\n"
        "  looks for values that are\n"
        "  the Same As, or Different\n"
        "  from the values stored when\n"
        "  the search was started.",
        "Select Search Speed:\n"
        "  This allow you scan all\n"
        "  or part of memory areas",
    });
}

void cheat_help_edit() {
    // The sections follow the fields of the editor from top to bottom. The limit of 29 characters
    // is plain text and does not follow cheat_max_typed_length, which the editor passes to its
    // prompts.
    show_page({
        "      Edit Cheat Help",
        "Name:\n"
        "  Displays the Name of this\n"
        "  Cheat. It can be edited by\n"
        "  hitting <ENTER> while it is\n"
        "  selected.  Cheat Names are\n"
        "  limited to 29 characters.\n"
        "  You can use <SHIFT> to\n"
        "  uppercase a character, but\n"
        "  only one character at a\n"
        "  time!",
        "CPU:\n"
        "  Specifies the CPU (memory\n"
        "  region) that gets affected.",
        "Address:\n"
        "  The Address of the location\n"
        "  in memory that gets set to\n"
        "  the new value.",
        "Value:\n"
        "  The new value that gets\n"
        "  placed into the specified\n"
        "  Address while the Cheat is\n"
        "  active.",
        "Type:\n"
        "  Specifies how the Cheat\n"
        "  will actually work. See the\n"
        "  general help for details.",
        "More:\n"
        "  Same as Name. This is\n"
        "  the extra description.",
        "Notes:\n"
        "  Use the Right and Left\n"
        "  arrow keys to increment and\n"
        "  decrement values, or to\n"
        "  select from pre-defined\n"
        "  Cheat Names.\n"
        "  The <1> ... <8> keys are used\n"
        "  to increment the number in\n"
        "  that specific column of a\n"
        "  value.",
    });
}

void cheat_help_watch() {
    show_page({
        "      Choose Watch Help",
        "Delete:\n"
        "  Delete the selected Watch",
        "Copy (Enter):\n"
        "  Copy the previous Watch",
        "Notes:\n"
        "  Use the Right and Left\n"
        "  arrow keys to increment and\n"
        "  decrement values.\n"
        "  The <1> ... <8> keys are used\n"
        "  to increment the number in\n"
        "  that specific column of a\n"
        "  value. The <9> and <0> keys\n"
        "  are used to decrement/increment\n"
        "  the number of the CPU.\n"
        "  The <I><J><K><L> keys are used\n"
        "  to move the watches up, left,\n"
        "  down and right.",
        "Save (F1):\n"
        "  Save the selected Watch\n"
        "  as a Cheat in the Cheat List",
        "Edit (F3):\n"
        "  Edit the Address of the Watch",
        "Far Copy (F4):\n"
        "  Copy the selected Watch",
        "Save All (F6):\n"
        "  Save all the Watches\n"
        "  as Cheats in the Cheat List",
        "Del All (F7):\n"
        "  Remove all the Watches",
        about_help,
    });
}

void cheat_help_speed() {
    // The first four descriptions are in the order of the speed menu's items, from which F10 opens
    // this page.
    show_page({
        "   Select Search Speed Help",
        "Slow search:\n"
        "  Scan all memory to find\n"
        "  cheats. Large amount of\n"
        "  memory might be needed.",
        "Normal search:\n"
        "  Scan all memory areas\n"
        "  which are labelled RAM\n"
        "  or BANK1 to BANK8.",
        "Fastest search:\n"
        "  Scan the useful memory\n"
        "  area. Used to scan NEOGEO\n"
        "  games and the ones with\n"
        "  TM34010 CPU(s).",
        "Select Memory Area:\n"
        "  Scan the memory areas\n"
        "  selected by the user.",
        about_help,
    });
}
// clang-format on
// NOLINTEND(bugprone-suspicious-missing-comma)
