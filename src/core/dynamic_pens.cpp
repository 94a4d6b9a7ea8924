#include "core/dynamic_pens.h"

#include <algorithm>
#include <cstring>

#include "driver.h"
#include "util/log.h"

void pen_cube::clear() {
    for (size_t level = 0; level < levels.size(); ++level)
        levels[level].assign(size_t{1} << 3 * (6 - level), level + 1 < levels.size() ? none : 0);
}

uint8_t& pen_cube::cell(size_t level, rgb colour) {
    const size_t dropped = 2 + level;
    const size_t kept = 8 - dropped;
    return levels[level][((colour.r >> dropped << kept | colour.g >> dropped) << kept) | colour.b >> dropped];
}

void pen_cube::offer(rgb colour, uint8_t slot) {
    if (exact(colour) != none)
        return;
    for (size_t level = 0; level < levels.size(); ++level)
        cell(level, colour) = slot;
}

uint8_t pen_cube::nearest(rgb colour) {
    size_t level = 1;
    while (cell(level, colour) == none)  // the coarsest level has a slot in every cell
        ++level;
    return cell(level, colour);
}

dynamic_pens::dynamic_pens(std::span<game_colour> game_colours, std::span<settled_state> settled_states,
                           std::span<uint8_t> remapped_flags)
    : colours(game_colours), settled(settled_states), just_remapped(remapped_flags) {
    for (int slot = first_free_slot; slot < slot_count; ++slot)
        shown[slot] = colours[slot].value;
    holders[0] = holders[transparent_slot] = 1;  // black and the background are never given away
    for (size_t number = 0; number < colours.size(); ++number)
        colours[number].slot = number % 8 + 8;
    cube.clear();
    osd_palette_alloc(shown, pens);
}

void dynamic_pens::defer_change(size_t number, rgb value) {
    game_colour& colour = colours[number];
    if (!colour.has_pending && value != colour.value)
        changed.push_back(number);
    colour.has_pending = value != colour.value;
    colour.pending = value;
}

dynamic_pens::outcome dynamic_pens::recalculate() {
    pass = {};
    apply_pending_changes();
    const shortfall lacking = release_unwanted();
    check_supply(lacking.new_pens);
    settle_wanted(lacking.unsettled);
    if (pass.left_out > 0)
        log_error("Error: no way to shrink the palette to 256 colors, left out %d colors.\n", pass.left_out);

    if (pass.result.needs_redraw) {
        log_error("Did a palette remap, need a full screen redraw (%d pens used).\n",
                  static_cast<int>(slot_count - std::ranges::count(holders, 0)));
    }
    return pass.result;
}

/// In the order of the colours' numbers, since colours that share a pen decide together what becomes of it.
void dynamic_pens::apply_pending_changes() {
    std::ranges::sort(changed);
    for (const size_t number : changed) {
        // Unless a later change undid it, or an earlier colour of the same pen took it along.
        if (colours[number].has_pending)
            apply_pending(number);
    }
    changed.clear();
}

/// A pen follows its colour when all who share it want the same; otherwise they must find new ones.
void dynamic_pens::apply_pending(size_t number) {
    const int slot = colours[number].slot;
    const rgb value = colours[number].pending;
    const auto all_agree = [&] {
        for (size_t other = 0; other < colours.size(); ++other) {
            if (colours[other].slot == slot && settled[other] == settled_state::used &&
                (!colours[other].has_pending || colours[other].pending != value))
                return false;
        }
        return true;
    };
    const bool alone = holders[slot] == 1 && slot >= first_free_slot;
    const bool pen_follows = alone || (slot >= first_free_slot && all_agree());
    if (pen_follows) {
        shown[slot] = value;
        osd_modify_pen(pens[slot], value);
    }
    const size_t last = alone ? number + 1 : colours.size();
    for (size_t other = number; other < last; ++other) {
        game_colour& colour = colours[other];
        if (colour.has_pending && colour.slot == slot) {
            colour.has_pending = false;
            colour.value = colour.pending;
            if (!pen_follows)
                settled[other] = settled_state::changed;
        }
    }
}

/// The colours that the coming picture leaves out give their pens back first, so that a new scene finds room in
/// the pens of the old one. A pen's new colour reaches the screen with the coming picture, which does not show
/// the old one; a board that draws a frame in bands keeps the colours of its upper bands marked. The same pass
/// counts what the drawn colours lack. Most frames draw what the last one did, so it passes over a run of colours
/// that are each settled as wanted in one comparison; the two states of a colour are alike in their bytes.
dynamic_pens::shortfall dynamic_pens::release_unwanted() {
    constexpr size_t run = 8;
    const std::span<const colour_state> wanted = palette_colour_state;
    const std::span<const settled_state> states = settled;
    shortfall lacking;
    for (size_t first = 0; first < states.size(); first += run) {
        const size_t last = std::min(first + run, states.size());
        if (last - first == run && std::memcmp(&wanted[first], &states[first], run) == 0)
            continue;
        for (size_t number = first; number < last; ++number) {
            if (static_cast<settled_state>(wanted[number]) == states[number])
                continue;
            if (wanted[number] == colour_state::unused) {
                release(number);
            } else {
                ++lacking.unsettled;
                lacking.new_pens += wanted[number] == colour_state::used;  // not settled as used, as it differs
            }
        }
    }
    return lacking;
}

void dynamic_pens::check_supply(int needed) {
    if (const int available = static_cast<int>(std::ranges::count(holders, 0)); needed > available) {
        log_error("Need %d new pens; %d available. I'll reuse some pens.\n", needed, available);
        palette_build_pen_cube();
    }
}

/// Settling one colour moves no other's settled state out of or into agreement with what is wanted, so the pass
/// can stop at the last that lacks.
void dynamic_pens::settle_wanted(int unsettled) {
    const std::span<const colour_state> wanted = palette_colour_state;
    for (size_t number = 0; unsettled > 0 && number < colours.size(); ++number) {
        if (wanted[number] != colour_state::unused && static_cast<settled_state>(wanted[number]) != settled[number]) {
            settle(number);
            --unsettled;
        }
    }
}

void dynamic_pens::settle(size_t number) {
    game_colour& colour = colours[number];
    const bool had_pen = settled[number] != settled_state::unused;
    if (had_pen) {
        just_remapped[number] = 1;
        pass.result.needs_redraw = true;
        release(number);
    }

    if (palette_colour_state[number] == colour_state::transparent) {
        assign(number, transparent_slot);
        settled[number] = settled_state::transparent;
    } else if (pass.cube_built && !had_pen && cube.exact(colour.value) != pen_cube::none) {
        assign(number, cube.exact(colour.value));
    } else if (holders[colour.slot] == 0) {
        assign(number, colour.slot);
        show(colour.slot, colour.value);
    } else if (!take_free_slot(number)) {
        // It borrows the nearest pen without holding it, and so tries again next time.
        colour.slot = cube.nearest(colour.value);
        current_machine.pens[number] = pens[colour.slot];
        pass.result = {.pens_changed = true, .needs_redraw = true};
        ++pass.left_out;
    }
}

bool dynamic_pens::take_free_slot(size_t number) {
    for (;;) {
        while (pass.cursor < slot_count && holders[pass.cursor] != 0)
            ++pass.cursor;
        if (pass.cursor < slot_count) {
            assign(number, pass.cursor);
            show(pass.cursor, colours[number].value);
            return true;
        }
        if (pass.compressed || palette_compress_pens() == 0)
            return false;
        pass.result.needs_redraw = true;
        pass.cursor = first_free_slot;
    }
}

void dynamic_pens::release(size_t number) {
    --holders[colours[number].slot];
    settled[number] = settled_state::unused;
}

void dynamic_pens::assign(size_t number, int slot) {
    colours[number].slot = slot;
    settled[number] = settled_state::used;
    ++holders[slot];
    current_machine.pens[number] = pens[slot];
    pass.result.pens_changed = true;
}

void dynamic_pens::show(int slot, rgb value) {
    if (cube.exact(shown[slot]) == slot)
        cube.exact(shown[slot]) = pen_cube::none;
    shown[slot] = value;
    osd_modify_pen(pens[slot], value);
    cube.offer(value, slot);
}

void dynamic_pens::palette_build_pen_cube() {
    pass.cube_built = true;
    cube.clear();
    cube.exact({}) = 0;
    for (int slot = 0; slot < slot_count; ++slot) {
        if (holders[slot] != 0)
            cube.offer(shown[slot], slot);
    }
}

/// Moves colours that look alike onto one pen, and answers how many pens that frees.
int dynamic_pens::palette_compress_pens() {
    pass.compressed = true;
    if (!pass.cube_built)
        palette_build_pen_cube();

    int freed = 0;
    for (size_t number = 0; number < colours.size(); ++number) {
        if (settled[number] != settled_state::used)
            continue;
        const game_colour& colour = colours[number];
        uint8_t& like = cube.exact(colour.value);
        if (like == pen_cube::none)
            like = colour.slot;
        if (like != colour.slot) {
            just_remapped[number] = 1;
            freed += --holders[colour.slot] == 0;
            assign(number, like);
        }
    }

    if (error_log) {
        const auto count = [](colour_state state) {
            return static_cast<int>(std::ranges::count(palette_colour_state, state));
        };
        const int used = count(colour_state::used);
        const int transparent = count(colour_state::transparent);
        log_error("Ran out of pens! %d colors used (%d unused, %d used, %d transparent)\n", used + transparent,
                  count(colour_state::unused), used, transparent);
        log_error("Compressed the palette, saving %d pens\n", freed);
    }
    return freed;
}
