// Starting, continuing and restoring a search. Nothing of the earlier search changes until every question of a
// start has been answered.

#include "cheat/screens/screens.h"
#include "cheat/screens/widgets.h"
#include "cheat/search.h"
#include "core/cpu.h"
#include "util/text.h"

namespace {

// Asks the questions that a search needs and passes the answers to `cheat_search`. A start goes
// from the menu through ask_and_begin() to begin_search(); a continuation asks what suits the kind
// of search, runs one pass and opens the results. Answers travel as value_answer: a value means go
// on, `help` means that the user wants the start menu, and neither means a cancel. The CPU, speed
// and areas are shared through cheat_search_scope.
constexpr std::string_view choose_one = "Choose One Of The Following:";
constexpr std::string_view return_to_menu = "Return To Cheat Menu";

/// The menus offer again what was last chosen.
struct remembered_choices {
    // Position in the start menu; its first five items are also the numbers of search_kind.
    int start = 0;
    // Shared by menus of different lengths, so ask_for_comparison() checks it before use.
    int comparison = 0;
} choices;

std::string decimal_and_hex(int value) {
    return format_text("%03d  (0x%02X)", value, value);
}

/// Runs a menu under a header, which answers the y of the first item. Ends on Enter, Esc, Tab or `other_key`.
cheat_key run_menu(int (*header)(), std::initializer_list<std::string_view> texts, int& selection, int other_key = 0) {
    // The header is drawn again in each round because the screen has been cleared. Keys that do
    // not end the menu only lead to another round.
    for (;;) {
        cheat_screen_clear();
        const cheat_key key = cheat_menu_select(selection, cheat_text_list_layout(texts, header()));
        if (key.leaves() || key.code == scancode::enter || key.code == other_key)
            return key;
    }
}

int cheat_choose_header() {
    const int y = cheat_top() + cheat_rows(2);
    cheat_text_at(y, choose_one);
    return y + cheat_rows(2);
}

int cheat_choose_help_header() {
    cheat_text_at(cheat_top(), "<F10>: Show Help");
    return cheat_choose_header();
}

/// A menu whose last item leaves and whose F10 shows a help page. False when the user left.
bool choose(std::initializer_list<std::string_view> texts, int& selection, void (*help)()) {
    cheat_key key;
    // The selection is kept while the help page is open, so the menu comes back on the same item.
    while ((key = run_menu(cheat_choose_help_header, texts, selection, scancode::f10)).code == scancode::f10)
        help();
    // Empty texts count as items too: with six texts the leaving item is number 5.
    return !key.leaves() && selection != std::ssize(texts) - 1;
}

void cheat_search_speed_menu() {
    // The first four items must stay in the order of search_speed, since the position is converted
    // to it and back.
    int selection = static_cast<int>(cheat_search_scope.speed);
    if (!choose({"Scan All Memory (Slow But Sure)", "Scan all RAM and BANKS (Normal)", "Scan one BANK (Fastest Search)",
                 "Select Memory Areas (Manual Search)", "", "Return To Start Search Menu"},
                selection, cheat_help_speed))
        return;

    const auto speed = static_cast<search_speed>(selection);
    if (speed == search_speed::chosen_areas)
        cheat_areas_select();
    else if (speed != cheat_search_scope.speed)
        cheat_areas_build(cheat_search_scope.cpu);
    cheat_search_scope.speed = speed;
}

/// Whether the user knows the starting value; nothing for a cancel.
std::optional<bool> cheat_search_start_value_menu() {
    int selection = 0;
    // The selection is local, so this menu opens on the unknown value every time.
    if (run_menu(cheat_choose_header, {"Unknown starting value", "Select starting value"}, selection).leaves())
        return std::nullopt;
    return selection == 1;
}

value_answer ask(int value, const value_prompt& range) {
    return cheat_value_select({}, cheat_rows(9) / 2, value, range);
}

value_answer ask_for_cpu() {
    // With a single CPU there is nothing to ask, and the answer is CPU 0.
    if (cpu_total_count() == 1)
        return {.value = 0};
    return ask(cheat_search_scope.cpu, {.prompt = "Enter CPU To Search In:",
                                        .format = [](int cpu) { return format_text("%01X", cpu); },
                                        .maximum = cpu_total_count() - 1});
}

void show_lack_of_memory(size_t bytes) {
    const int last = cheat_lines_at(
        cheat_middle(10), cheat_rows(1),
        {"Error while allocating memory !", "", format_text("You need %d more bytes", static_cast<int>(bytes)),
         format_text("(0x%X) of free memory", static_cast<unsigned>(bytes)), "",
         format_text("No search available for CPU %d", cheat_search_scope.cpu)});
    cheat_press_a_key(last + cheat_rows(4));
}

void begin_search(search_kind kind, std::optional<uint8_t> starting_value) {
    const int progress_row = cheat_middle(1) - cheat_rows(1);
    // Both lines are drawn before start(), which does the work and returns only when it is done.
    cheat_progress_line(cheat_middle(1), "Allocating Memory...");
    cheat_progress_line(progress_row, "Search in Progress...");
    // The number of bytes that could not be had, or 0 when the search could be set up.
    const size_t lacking = cheat_search.start(cheat_search_scope, kind, starting_value);

    cheat_screen_clear();
    if (lacking > 0) {
        show_lack_of_memory(lacking);
        return;
    }
    int y = progress_row - cheat_rows(2);
    // A search that is no longer live right after its start has found nothing.
    if (cheat_search.live()) {
        const std::string count = format_text("(Matches Found: %d)", static_cast<int>(cheat_search.match_count));
        y = cheat_lines_at(y, cheat_rows(1), {"Search Initialized.", count});
    } else {
        cheat_text_at(y, "No Matches Found");
    }
    cheat_press_a_key(y + cheat_rows(4));
}

/// The questions that follow the start menu. True when the user wants that menu again.
bool ask_and_begin(search_kind kind) {
    // A search for a value cannot begin without one, so that question is skipped and the value is
    // asked for below.
    const std::optional<bool> value_known = kind == search_kind::value ? true : cheat_search_start_value_menu();
    // A cancel here returns to the start menu, while a cancel of the later questions leaves it.
    if (!value_known)
        return true;

    const value_answer cpu = ask_for_cpu();
    if (!cpu.value)
        return cpu.help;
    // The areas are built again only for another CPU, so those chosen by hand for the same one are
    // kept.
    if (*cpu.value != cheat_search_scope.cpu)
        cheat_areas_build(*cpu.value);
    if (cheat_search_scope.speed == search_speed::chosen_areas && !cheat_search_scope.any_area_enabled())
        cheat_areas_select();

    value_answer start;
    // When the value is unknown, `start` stays empty, and that is how begin_search() and start()
    // learn of it.
    if (*value_known) {
        start = ask(0, {.prompt = "Enter Value To Search For:", .format = decimal_and_hex});
        if (!start.value)
            return start.help;
    }
    begin_search(kind, start.value);
    return false;
}

int cheat_search_header() {
    cheat_text_at(cheat_top(), "<F1>: Start A New Search");
    // Adds two rows to what cheat_lines_at() answers, which gives the y at which the menu or the
    // number goes.
    const auto prompt = [](std::initializer_list<std::string_view> lines) {
        return cheat_lines_at(cheat_top() + cheat_rows(2), cheat_rows(1), lines) + cheat_rows(2);
    };
    const bool first = cheat_search.since_start;
    switch (cheat_search.kind) {
        case search_kind::value: return prompt({"Enter The New Value:"});
        case search_kind::timer:
            return prompt({"Enter How Much The Value", first ? "Has Changed Since You" : "Has Changed Since The",
                           first ? "Started The Search:" : "Last Check:"});
        case search_kind::energy:
            return prompt({"Choose The Expression That", "Specifies What Occured Since",
                           first ? "You Started The Search:" : "The Last Check:"});
        default: return prompt({choose_one});
    }
}

value_answer ask_for_number(const value_prompt& range) {
    // The header is passed for redrawing and also called once here for its y. The number offered
    // first is the one held by the search.
    return cheat_value_select(cheat_search_header, cheat_search_header(), cheat_search.value, range);
}

value_answer ask_for_comparison(std::initializer_list<std::string_view> texts) {
    // The last two texts are the empty line and the way back. Five texts therefore hold three
    // comparisons, and four hold two.
    const int comparisons = static_cast<int>(texts.size()) - 2;
    // Choice 2 of an energy search does not exist in a status search, and the way back may also
    // have been the last choice; both start again from the first item.
    if (choices.comparison >= comparisons)
        choices.comparison = 0;
    const cheat_key key = run_menu(cheat_search_header, texts, choices.comparison, scancode::f1);
    // The position is itself the parameter of the pass, so the order of the texts has a meaning:
    // less, equal and greater are 0, 1 and 2.
    if (key.code == scancode::enter && choices.comparison < comparisons)
        return {.value = choices.comparison};
    // F1 asks for a new search. Esc, Tab and the way back give an answer with neither a value nor
    // `help`.
    return {.help = key.code == scancode::f1};
}

value_answer ask_for_pass() {
    switch (cheat_search.kind) {
        case search_kind::value: return ask_for_number({.format = decimal_and_hex});
        case search_kind::timer:
            // The 256 numbers from -127 to 128 cover each possible change of a byte once, as -128
            // and 128 are the same change. A change of 5 is shown as "+005".
            return ask_for_number({.format = [](int change) { return format_text("%+04d", change); },
                                   .minimum = -127,
                                   .maximum = 128,
                                   .wrap = false});
        case search_kind::energy:
            return ask_for_comparison(
                {"New Value is Less", "New Value is Equal", "New Value is Greater", "", return_to_menu});
        case search_kind::status:
            return ask_for_comparison({"Bit is Same as Start", "Bit is Opposite from Start", "", return_to_menu});
        default:
            return ask_for_comparison(
                {"Memory is Same as Start", "Memory is Different from Start", "", return_to_menu});
    }
}

}  // namespace

void cheat_search_start() {
    // Counted with the empty items: five kinds come first, then an empty line at 5.
    constexpr int speed_item = 6;
    // Choosing a speed, or a question that asks for the menu, leads back here. The loop ends when
    // the user leaves, or when ask_and_begin() answers false.
    while (choose(
        {"Lives, Or Some Other Value", "Timers (+/- Some Value)", "Energy (Greater Or Less)", "Status (A Bit Or Flag)",
         "Slow But Sure (Changed Or Not)", "", "Change Search Speed", "", return_to_menu},
        choices.start, cheat_help_search)) {
        if (choices.start == speed_item)
            cheat_search_speed_menu();
        else if (!ask_and_begin(static_cast<search_kind>(choices.start)))
            return;
    }
}

void cheat_search_continue() {
    // Without a live search there is nothing to continue, so the answer is made to lead to the
    // start menu.
    const value_answer parameter = cheat_search.live() ? ask_for_pass() : value_answer{.help = true};
    if (parameter.help)
        cheat_search_start();
    // Also ends the call after a visit to the start menu from F1 in a comparison or with no live
    // search, as those answers carry no value.
    if (!parameter.value)
        return;
    cheat_progress_line(cheat_top() + cheat_rows(10), "Search in Progress...");
    cheat_search.pass(*parameter.value);
    cheat_search_results();
}

void cheat_search_restore() {
    // Indexed by restore_state, so the texts must keep the order of its enumerators.
    constexpr const char* states[] = {"Search not initialised", "No Previous Values Saved",
                                      "Previous Values Already Restored", "Previous Values Correctly Restored"};
    const restore_state state = cheat_search.restore();
    // Only `restorable` counts as a success; a second restore of the same values is reported as
    // unsuccessful.
    const char* outcome =
        state == restore_state::restorable ? "Restoration Successful :)" : "Restoration Unsuccessful :(";
    cheat_screen_clear();
    const int last = cheat_lines_at(cheat_middle(8), cheat_rows(2), {states[static_cast<int>(state)], outcome});
    cheat_press_a_key(last + cheat_rows(4));
}
