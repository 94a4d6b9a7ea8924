/*
 * Gives the game's colours pens of the display and keeps `current_machine.pens` and the remapped
 * colour table in step with them. `palette_alloc_tables` sizes the tables, and `palette_init_pens`
 * then fills in the colours and picks one of four modes that decides how pens are found. Colour
 * changes reach the display at once in fixed mode; in the other modes a colour in use waits for
 * `palette_recalc_pens`, which compares the wanted states with the settled ones. The usage counts
 * are one way for video code to produce those wanted states.
 */
#include "core/palette.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "core/dynamic_pens.h"
#include "core/memory.h"
#include "core/upcalls.h"
#include "util/log.h"

namespace {

constexpr size_t pens_in_8_bits = 256;

// In the first two modes the pen is worked out from the colour's value, so a new value means
// another pen. In the last two a colour has a slot in `pen_table`.
enum class colour_mode {
    direct,     // a 16-bit display: a pen for every 5-5-5 colour
    fixed_332,  // the same game on an 8-bit display
    fixed,      // every colour keeps one pen; where there are too many, equal colours share it
    dynamic,
};

struct palette_state {
    colour_mode mode = colour_mode::fixed;
    std::vector<game_colour> colours;
    // What each frame reads of every colour lies apart from the colours, so that its passes touch few cache lines.
    std::vector<settled_state> settled;
    std::vector<int> usage;
    size_t counted = 0;  // colours whose usage is not zero
    std::vector<uint16_t> colortable;
    std::vector<uint16_t> pen_table;  // the platform's pens
    std::vector<uint8_t> just_remapped;
    bool remapped_flags_raised = false;  // a pen moves only in a recalculation that changes some colour's pen
    std::optional<dynamic_pens> dynamic;
} palette;

const machine_driver& board() {
    return *current_machine.machine;
}

bool pen_follows_from_colour() {
    return palette.mode == colour_mode::direct || palette.mode == colour_mode::fixed_332;
}

uint16_t pen_for(rgb value) {
    // Keeps the top five bits of each gun: 255, 0, 8 gives 31 << 10 | 0 | 1, entry 31745.
    if (palette.mode == colour_mode::direct)
        return palette.pen_table[value.r >> 3 << 10 | value.g >> 3 << 5 | value.b >> 3];
    // Three bits of red, three of green, two of blue: 255, 128, 64 gives 0xE0 | 0x10 | 1, entry
    // 0xF1. `take_332_pens` fills the table in the same order, so the two must change together.
    return palette.pen_table[(value.r & 0xE0) | value.g >> 5 << 2 | value.b >> 6];
}

// Has to run after any change to `current_machine.pens`, because the remapped table holds copies
// of the pens.
void remap_colortable() {
    for (size_t entry = 0; entry < palette.colortable.size(); ++entry)
        current_machine.remapped_colortable[entry] = current_machine.pens[palette.colortable[entry]];
}

void fill_game_palette() {
    const game_driver& game = *current_machine.game;
    const auto full_if = [](size_t bit) { return static_cast<uint8_t>(bit ? 0xFF : 0); };
    std::vector<rgb> values(palette.colours.size());
    // Colours the game does not supply cycle through eight, with bit 0 for red, 1 for green and 2
    // for blue: colour 5 is red and blue together.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i < game.palette.size() ? game.palette[i] : rgb{full_if(i & 1), full_if(i & 2), full_if(i & 4)};
    for (size_t i = 0; i < palette.colortable.size(); ++i)
        palette.colortable[i] =
            !game.palette.empty() && i < game.colortable.size() ? game.colortable[i] : i % values.size();

    if (game.palette.empty() && board().palette_init_hook) {
        const int* region = std::get_if<int>(&game.colour_prom);
        board().palette_init_hook(
            values, palette.colortable,
            region ? region_from(*region, 0) : std::get<std::span<const uint8_t>>(game.colour_prom));
    }
    // The game's table or the hook may name colours that do not exist. Wrapping them lets later
    // code index by an entry unchecked. With no colours the colour table is empty too, so the
    // division by zero is never reached.
    for (uint16_t& entry : palette.colortable)
        entry %= values.size();
    for (size_t i = 0; i < values.size(); ++i)
        palette.colours[i].value = values[i];
}

void take_pens(std::span<const rgb> shown, size_t count) {
    // The table has at least 256 entries, so an 8-bit slot can be looked up however few colours
    // were taken; entries past `count` stay 0.
    palette.pen_table.assign(std::max(count, pens_in_8_bits), 0);
    osd_palette_alloc(shown, std::span(palette.pen_table).first(count));
}

void take_332_pens() {
    // Repeats the three bits to fill eight, so 0 stays 0, 5 becomes 182 and 7 becomes 255. Blue
    // has two bits, and 3 * 0x55 is 255 as well.
    const auto widen3 = [](size_t gun) { return static_cast<uint8_t>(gun << 5 | gun << 2 | gun >> 1); };
    std::array<rgb, pens_in_8_bits> shown;
    for (size_t pen = 0; pen < shown.size(); ++pen)
        shown[pen] = {widen3(pen >> 5), widen3(pen >> 2 & 7), static_cast<uint8_t>(pen % 4 * 0x55)};
    take_pens(shown, shown.size());
}

void take_fixed_pens() {
    const bool shrinks = palette.colours.size() > dynamic_pens::slot_count;
    if (shrinks)
        log_error("shrinking %d colors palette...\n", board().total_colors);

    std::vector<rgb> shown;
    for (game_colour& colour : palette.colours) {
        // Equal colours are merged only when there are too many. A game that changes its palette
        // never gets here with that many, as it has colour states and leaves fixed mode, so a
        // shared pen is not modified later.
        const size_t slot = shrinks ? std::ranges::find(shown, colour.value) - shown.begin() : shown.size();
        // Tested before the branch that adds a colour, so `shown` stops at 256. A new colour that
        // finds it full shares the last slot, 255.
        if (slot == pens_in_8_bits) {
            ui_message_show("cannot shrink static palette");
            log_error("error: ran out of free pens to shrink the palette.\n");
        } else if (slot == shown.size()) {
            shown.push_back(colour.value);
        }
        colour.slot = std::min(slot, pens_in_8_bits - 1);
    }
    if (shrinks)
        log_error("shrinked palette uses %d colors\n", static_cast<int>(shown.size()));
    take_pens(shown, shown.size());
}

void change_usage(size_t first, uint32_t mask, int step) {
    // Each step handles the lowest set bit and clears it: mask 0b1010 with `first` 16 touches
    // entries 17 and 19. Two entries that name one colour count twice.
    for (; mask != 0; mask &= mask - 1) {
        if (const size_t entry = first + std::countr_zero(mask); entry < palette.colortable.size()) {
            int& usage = palette.usage[palette.colortable[entry]];
            // Taking the colour out before the step and putting it back after keeps `counted`
            // right whether the count reaches zero, leaves it or does neither.
            palette.counted -= usage != 0;
            usage += step;
            palette.counted += usage != 0;
        }
    }
}

dynamic_pens::outcome recalculate_direct() {
    dynamic_pens::outcome result;
    for (size_t number = 0; number < palette.colours.size(); ++number) {
        settled_state& settled = palette.settled[number];
        // The cast needs both enums to number their common states alike. `changed` has no
        // counterpart in `colour_state`, so a colour marked with it always differs and gets its
        // pen anew.
        const auto wanted = static_cast<settled_state>(palette_colour_state[number]);
        if (wanted != settled_state::unused && wanted != settled) {
            // A colour that was unused is not on the screen, so giving it a pen calls for no
            // redraw; one that was already shown does.
            palette.just_remapped[number] = settled != settled_state::unused;
            result = {.pens_changed = true, .needs_redraw = result.needs_redraw || palette.just_remapped[number]};
            current_machine.pens[number] =
                wanted == settled_state::used ? pen_for(palette.colours[number].value) : palette_transparent_pen;
        }
        settled = wanted;
    }
    return result;
}

}  // namespace

bool palette_alloc_tables() {
    palette_free_tables();
    const size_t colours = board().total_colors;
    // Without colours there must be no entries either, since an entry has nothing to refer to.
    const size_t entries = colours > 0 ? board().colortable_length : 0;
    if (!try_resize(palette.colours, colours) || !try_resize(palette.settled, colours) ||
        !try_resize(palette.usage, colours) || !try_resize(palette.colortable, entries))
        return false;
    current_machine.pens.resize(colours);
    current_machine.remapped_colortable.resize(entries);

    const bool many = colours > dynamic_pens::slot_count || board().video_attributes & VIDEO_NEEDS_16BIT;
    // Filling `palette_colour_state` is what marks a game for recalculation: `palette_init_pens`
    // and `palette_recalc_pens` both test whether it is empty.
    if (many && board().video_attributes & VIDEO_MODIFIES_PALETTE) {
        palette_colour_state.assign(colours, colour_state::used);
        palette.just_remapped.resize(colours);
    }
    return true;
}

void palette_init_pens() {
    palette_transparent_color = -1;
    fill_game_palette();

    if (board().video_attributes & VIDEO_NEEDS_16BIT) {
        palette.mode = current_machine.screen_bitmap->depth == 16 ? colour_mode::direct : colour_mode::fixed_332;
        palette.mode == colour_mode::direct ? take_pens({}, direct_colour_count) : take_332_pens();
    } else if (palette_colour_state.empty()) {
        take_fixed_pens();
    } else {
        palette.mode = colour_mode::dynamic;
        const dynamic_pens& pens = palette.dynamic.emplace(palette.colours, palette.settled, palette.just_remapped);
        // Appends to a table expected to be empty, as `palette_alloc_tables` leaves it, so that
        // slot numbers match positions.
        for (int slot = 0; slot < dynamic_pens::slot_count; ++slot)
            palette.pen_table.push_back(pens.pen_of(slot));
    }

    for (size_t number = 0; number < palette.colours.size(); ++number) {
        const game_colour& colour = palette.colours[number];
        current_machine.pens[number] =
            pen_follows_from_colour() ? pen_for(colour.value) : palette.pen_table[colour.slot];
    }
    // Entry 0 is black where pens follow from the colour.
    palette_transparent_pen = palette.pen_table[pen_follows_from_colour() ? 0 : dynamic_pens::transparent_slot];
    remap_colortable();
}

void palette_free_tables() {
    palette = {};
    palette_colour_state = {};
    current_machine.pens = {};
    current_machine.remapped_colortable = {};
}

void palette_change_color(int colour, rgb value) {
    if (!(board().video_attributes & VIDEO_MODIFIES_PALETTE)) {
        log_error("Error: palette_change_color() called, but VIDEO_MODIFIES_PALETTE not set.\n");
        return;
    }
    if (colour < 0 || colour >= std::ssize(palette.colours)) {
        log_error("error: palette_change_color() called with color %d, but only %d allocated.\n", colour,
                  board().total_colors);
        return;
    }
    // Where the pen follows from the value, the background moves to another pen; otherwise it
    // keeps its pen and that pen is recoloured.
    if (colour == palette_transparent_color && pen_follows_from_colour())
        palette_transparent_pen = pen_for(value);
    else if (colour == palette_transparent_color)
        osd_modify_pen(palette_transparent_pen, value);

    game_colour& changed = palette.colours[colour];
    settled_state& settled = palette.settled[colour];
    const bool holds_pen = settled == settled_state::used;
    // A colour without a pen only has its value stored, which is read when it next gets one.
    // `changed` makes the next `recalculate_direct` look up a pen; further changes before then
    // just replace the value.
    if (palette.mode == colour_mode::dynamic && holds_pen) {
        palette.dynamic->defer_change(colour, value);
    } else if (value != changed.value) {
        changed.value = value;
        if (palette.mode == colour_mode::fixed)
            osd_modify_pen(current_machine.pens[colour], value);
        else if (holds_pen)
            settled = settled_state::changed;
    }
}

void palette_add_usage(size_t first, uint32_t mask) {
    change_usage(first, mask, 1);
}

// Must mirror an earlier `palette_add_usage` with the same entries, because any count other than
// zero, even a negative one, reads as used.
void palette_remove_usage(size_t first, uint32_t mask) {
    change_usage(first, mask, -1);
}

// Overwrites every state, so transparent colours have to be marked after this call.
void palette_mark_used_from_counts() {
    const std::span<colour_state> states = palette_colour_state;
    if (palette.counted == 0) {  // every frame of a board that marks its colours without counting
        std::ranges::fill(states, colour_state::unused);
        return;
    }
    std::ranges::transform(std::span(palette.usage).first(states.size()), states.begin(),
                           [](int usage) { return usage != 0 ? colour_state::used : colour_state::unused; });
}

std::span<const uint8_t> palette_recalc_pens() {
    if (palette_colour_state.empty())
        return {};
    // The recalculation raises flags but does not lower those of the last one, so they are cleared
    // first, and only if the last one changed pens.
    if (palette.remapped_flags_raised)
        std::ranges::fill(palette.just_remapped, 0);
    const dynamic_pens::outcome result = palette.dynamic ? palette.dynamic->recalculate() : recalculate_direct();
    palette.remapped_flags_raised = result.pens_changed;
    if (result.pens_changed)
        remap_colortable();
    // An empty answer means no redraw, even if pens were given out. The span views the flags
    // themselves, which the next call may clear.
    return std::span(palette.just_remapped).first(result.needs_redraw ? palette.just_remapped.size() : 0);
}
