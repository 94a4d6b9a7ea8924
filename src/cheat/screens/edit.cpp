// The screen on which one cheat is changed field by field.

#include <algorithm>
#include <array>

#include "cheat/screens/screens.h"
#include "cheat/screens/widgets.h"
#include "core/cpu.h"
#include "core/cpu_queries.h"
#include "util/text.h"

namespace {

// Edits one cheat in place. run() loops over clearing the screen, draw(), reading a key and act(),
// until a key that leaves. The name, extra text, CPU, address and type go straight into the
// caller's entry, while the value is kept as a copy and stored at the end. These constants number
// the fields: `selected` holds one of them, and it also indexes the lines that draw() prints. The
// text and address prompts call draw() again as their background.
enum edit_line : int { name_line, cpu_line, address_line, value_line, type_line, more_line, line_count };

// clang-format off
constexpr std::array cheat_predefined_names = {
    "Infinite Lives",  "Infinite Lives 1UP",  "Infinite Lives 2UP",
    "Invincibility",   "Invincibility 1UP",   "Invincibility 2UP",
    "Infinite Energy", "Infinite Energy 1UP", "Infinite Energy 2UP",
    "Infinite Time",   "Infinite Time 1UP",   "Infinite Time 2UP",
    "Infinite Ammo",   "Infinite Ammo 1UP",   "Infinite Ammo 2UP",
    "Infinite Bombs",  "Infinite Bombs 1UP",  "Infinite Bombs 2UP",
    "---> <ENTER> To Edit <---",
};
// clang-format on

/// The next or previous type, through the plain ones and then their linked forms.
int type_beside(int type, int step) {
    // Both binary searches below need this ring sorted. It is, because cheat_types() is in rising
    // order and the linked forms follow the plain ones, as long as the plain numbers span less
    // than 500.
    std::vector<int> ring;
    for (const int offset : {0, int{CHEAT_LINKED}}) {
        for (const cheat_type_info& info : cheat_types())
            ring.push_back(info.number + offset);
    }
    // A type that is not in the ring still moves to its nearest neighbour. The test for the last
    // entry makes the step wrap and keeps upper_bound() from answering the end, which must not be
    // dereferenced.
    if (step > 0)
        return type >= ring.back() ? ring.front() : *std::ranges::upper_bound(ring, type);
    // The same guard at the other end: without it, lower_bound() could answer the first entry, and
    // the one before it does not exist.
    return type <= ring.front() ? ring.back() : *(std::ranges::lower_bound(ring, type) - 1);
}

/// A text with its label, or alone when both would not fit.
std::string labelled(const char* label, const std::string& text) {
    const std::string line = label + text;
    return ui_text_width(line) > ui_width() - current_machine.ui_x_min ? text : line;
}

int cheat_edit_header() {
    // draw() places the first field three rows below the y returned here, so the fields move along
    // when lines are added to this text.
    return cheat_lines_at(
        cheat_top(), cheat_rows(1) + 2,
        {"To edit a Cheat name, press", "<ENTER> when name is selected.", "To edit values or to select a",
         "pre-defined Cheat Name, use :", "<+> and Right arrow key: +1", "<-> and Left  arrow key: -1",
         "<1> ... <8>: +1 digit", "", "<F10>: Show Help + other keys"});
}

class cheat_editor {
public:
    // For a type that asks the user, this number is the maximum, otherwise the data.
    explicit cheat_editor(cheat_entry& edited) : cheat(edited), value(edited.stored_value()) {}

    void run() {
        for (;;) {
            cheat_screen_clear();
            draw();
            const cheat_key key = cheat_key_read();
            // Every leaving key keeps the changes; there is no way to cancel. The loop ends before
            // act(), so that key changes no field.
            if (key.leaves())
                break;
            act(key);
        }
        // Stored last because the type may have changed meanwhile, and the type decides whether
        // the number stands for the data or the maximum.
        cheat.set_stored_value(value);
    }

private:
    void draw() {
        // The order must be that of edit_line. A value of 200 is shown as "200  (0xC8)".
        const std::array<std::string, line_count> lines = {
            labelled("Name: ", cheat.name),
            format_text("CPU:        %01X", cheat.cpu),
            "Addr:     " + cheat_address_format(cheat.cpu, cheat.address),
            format_text("Value:    %03d  (0x%02X)", value, value),
            format_text("Type:     %03d", cheat.type),
            labelled("More: ", cheat.more),
        };
        const int top = cheat_edit_header() + cheat_rows(3);
        for (int line = 0; line < line_count; ++line)
            ui_text(lines[line], cheat_block_x(30), top + cheat_rows(line), line == selected);
        // With more_line at 5 this is ten rows below the first field, which leaves room for the
        // prompt two rows higher.
        editing_row = top + cheat_rows(more_line + 5);
    }

    cheat_backdrop under_prompt(std::string_view prompt) {
        // draw() must come first, as it sets editing_row. The callback holds `this` and a view of
        // the prompt, so both have to outlive it.
        return [this, prompt] {
            draw();
            cheat_text_at(editing_row - cheat_rows(2), prompt);
        };
    }

    void step_field(int step) {
        constexpr int name_count = cheat_predefined_names.size();
        // Numbers wrap: value 255 plus 1 gives 0, and the address stays within the bus of its CPU.
        // Names wrap too: from the initial -1, a step of 1 gives the first and a step back the
        // last. The extra text has nothing to step.
        switch (selected) {
            case name_line:
                predefined = step < 0 && predefined <= 0 ? name_count - 1 : (predefined + step) % name_count;
                cheat.name = cheat_predefined_names[predefined];
                break;
            case cpu_line: cheat.cpu = cheat_cpu_step(cheat.cpu, step); break;
            case address_line: cheat.address = (cheat.address + step) & cpu_address_mask(cheat.cpu); break;
            case value_line: value = (value + step) & 0xFF; break;
            case type_line: cheat.type = type_beside(cheat.type, step); break;
            default: break;
        }
    }

    /// Home and End jump by half the range: of the value, or between the plain and the linked types.
    void jump_field(bool up) {
        // The comparison lets a jump happen only from the other half: End takes 5 to 133, and a
        // second End does nothing. Types move by 500 in the same way, so type 5 becomes 505.
        if (selected == value_line && up == (value < 128))
            value += up ? 128 : -128;
        if (selected == type_line && up == (cheat.type < CHEAT_LINKED))
            cheat.type += up ? CHEAT_LINKED : -CHEAT_LINKED;
    }

    void edit_text() {
        if (selected == name_line)
            cheat_text_edit(under_prompt("Edit Cheat Description:"), editing_row, cheat.name, cheat_max_typed_length);
        if (selected == more_line)
            cheat_text_edit(under_prompt("Edit Cheat More Description:"), editing_row, cheat.more,
                            cheat_max_typed_length);
    }

    void act(cheat_key key) {
        if (key.step() != 0)
            step_field(key.step());
        // Tested before Up or Down can move the selection, so a key works on the field that was
        // selected when it was pressed.
        if (selected == address_line) {
            cheat_address_bump(cheat.cpu, cheat.address, key.address_digit());
            if (key.code == scancode::f3)
                cheat_address_edit(under_prompt("Edit Cheat Address:"), editing_row, cheat.cpu, cheat.address);
        }
        // Home and End go to jump_field() here instead of moving the selection.
        switch (key.code) {
            case scancode::up:
            case scancode::down: cheat_page_keys(key, selected, line_count, line_count); break;
            case scancode::home:
            case scancode::end: jump_field(key.code == scancode::end); break;
            case scancode::enter: edit_text(); break;
            case scancode::f10: cheat_help_edit(); break;
            default: break;
        }
    }

    // The caller's own entry, which must stay where it is until run() returns.
    cheat_entry& cheat;
    uint32_t value;
    int selected = name_line;
    // Position in cheat_predefined_names, or -1 before the first step.
    int predefined = -1;
    int editing_row = 0;
};

}  // namespace

void cheat_edit_screen(cheat_entry& cheat) {
    cheat_editor(cheat).run();
}
