/*
 * Keeps a fixed table of watched bytes and draws the used ones as one line of hex pairs. Adding a
 * watch fills the first empty slot and turns the display on. Drawing skips empty slots, so the
 * line closes up over gaps and its width depends on the number of used slots alone.
 */
#include "cheat/watches.h"

#include <algorithm>

#include "cheat/entry.h"
#include "core/cpu.h"
#include "ui/text.h"
#include "util/text.h"

namespace {

/// Two digits and half a blank.
int watch_pitch() {
    return 2 * ui_cell_width() + ui_cell_width() / 2;
}

}  // namespace

void cheat_watches_reset() {
    cheat_watches = {.slots = {}, .x = current_machine.ui_x_min, .y = current_machine.ui_y_min};
    // A default slot holds address 0, a real address, so emptiness has to be written into each
    // slot.
    cheat_watches.slots.fill(cheat_watch::none());
}

cheat_watch* cheat_watch_first_free() {
    auto* slot = std::ranges::find_if(cheat_watches.slots, &cheat_watch::empty);
    return slot == cheat_watches.slots.end() ? nullptr : slot;
}

std::optional<int> cheat_watch_add(int cpu, uint32_t address) {
    cheat_watch* slot = cheat_watch_first_free();
    if (!slot || !cpu_exists(cpu))
        return std::nullopt;
    *slot = {cpu, address};
    cheat_watches.shown = true;
    return static_cast<int>(slot - cheat_watches.slots.data()) + 1;
}

int cheat_watches_width() {
    const auto used = std::ssize(cheat_watches.slots) - std::ranges::count_if(cheat_watches.slots, &cheat_watch::empty);
    // The last watch has no gap after it: with cells 6 wide, three watches take 3 * 15 - 3 = 42.
    return used == 0 ? 0 : static_cast<int>(used) * watch_pitch() - ui_cell_width() / 2;
}

void cheat_watches_draw(const cheat_watch* highlighted) {
    if (!cheat_watches.shown)
        return;
    const int rightmost = std::max(ui_width() - cheat_watches_width() - 1, current_machine.ui_x_min);
    // The stored position itself changes, so the line stays where it was pushed even when it gets
    // shorter again.
    cheat_watches.x = std::min(cheat_watches.x, rightmost);

    const int left = cheat_watches.x - current_machine.ui_x_min;
    const int y = cheat_watches.y - current_machine.ui_y_min;
    int x = left;
    for (const cheat_watch& watch : cheat_watches.slots) {
        if (watch.empty())
            continue;
        // The blank is a full cell that starts in the middle of the previous pitch's end, so it
        // paints the gap; the digits drawn next cover its right half.
        if (x > left)
            ui_text(" ", x - ui_cell_width() / 2, y);
        ui_text(format_text("%02X", cheat_read_byte(watch.cpu, watch.address)), x, y, &watch == highlighted);
        x += watch_pitch();
    }
}
