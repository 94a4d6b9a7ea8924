// The cheats that are switched on, and their work on emulated memory once a frame.
#pragma once

#include <cstdint>
#include <span>

#include "cheat/entry.h"

inline constexpr size_t max_active_cheats = 15;

/// A copy of a loaded cheat, with the chosen value as its data where it asks for one.
struct active_cheat {
    cheat_entry entry;
    int group = 0;  ///< shared by a cheat and the linked ones that came with it
    int frames_to_wait = 0;
    bool saw_change = false;  ///< between the two steps of a type that watches its byte first
    uint8_t backup = 0;
};

/// In the order of activation.
std::span<const active_cheat> cheat_active_list();
bool cheat_active_list_is_full();

/// While clear, the active cheats rest. Every activation sets it.
inline bool cheats_on = false;

/// Switches on the first of `cheats` with `data`, and the linked ones that follow it as far as there is room.
void cheat_activate(std::span<const cheat_entry> cheats, uint32_t data);
/// Switches on all that act, in order. False when there was no room for some.
bool cheat_activate_all(std::span<const cheat_entry> cheats);

/// Switches off the active cheat that works on the same byte, with its linked ones. False when there is none.
bool cheat_deactivate(const cheat_entry& cheat);
/// Switches off this very cheat, but not its linked ones.
void cheat_deactivate_alone(const cheat_entry& cheat);
void cheat_deactivate_all();

/// Whether this very cheat is on. Its active copy takes its name, which may have been edited since.
bool cheat_refresh_active(const cheat_entry& cheat);

void cheat_apply_active();
