// Memory watches: up to twenty bytes that are shown in a line over the game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/cpu_queries.h"

struct cheat_watch {
    int cpu = 0;
    uint32_t address = 0;

    /// The last address of its CPU's bus stands for "no watch".
    bool empty() const { return address == cpu_address_mask(cpu); }
    static cheat_watch none() { return {0, cpu_address_mask(0)}; }
};

struct cheat_watch_table {
    std::array<cheat_watch, 20> slots;
    bool shown = false;
    int x = 0;  ///< of the line, in the screen bitmap as the interface sees it
    int y = 0;
};

inline cheat_watch_table cheat_watches;

void cheat_watches_reset();

/// The first empty slot, or null.
cheat_watch* cheat_watch_first_free();

/// Fills the first empty slot, shows the watches, and answers the slot's number from 1.
std::optional<int> cheat_watch_add(int cpu, uint32_t address);

int cheat_watches_width();

/// Draws the line, which first moves left if it would leave the screen.
void cheat_watches_draw(const cheat_watch* highlighted = nullptr);
