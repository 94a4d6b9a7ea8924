/*
 * Keeps the switched-on cheats in one list and lets each act on emulated memory once a frame.
 * Activation appends copies, so later changes to a loaded cheat do not reach the active one, apart
 * from its name on a refresh. A cheat and its linked followers share a group number and stand side
 * by side, which is what lets them be switched off together. In each frame cheat_apply_active()
 * hands every cheat of a known type to apply(), a small state machine that keeps its progress in
 * the active copy and tells when the cheat is finished.
 */
#include "cheat/active.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/machine.h"

namespace {

std::vector<active_cheat> active;
int next_group = 0;

bool same_byte(const cheat_entry& a, const cheat_entry& b) {
    return a.cpu == b.cpu && a.address == b.address;
}

// An active copy of a cheat that asks for a value carries the chosen one, so its data may differ
// from the loaded cheat's and is not compared.
bool is_copy_of(const cheat_entry& copy, const cheat_entry& loaded) {
    return same_byte(copy, loaded) && copy.type == loaded.type && (copy.choice().asked || copy.data == loaded.data);
}

/// Two cheats cannot share a byte, unless the first only works on some of its bits.
bool stands_for(const cheat_entry& copy, const cheat_entry& loaded) {
    const cheat_type_info* info = copy.behaviour();
    return info && info->operation != cheat_operation::store_byte ? is_copy_of(copy, loaded) : same_byte(copy, loaded);
}

auto find_active(const cheat_entry& cheat, bool (*matches)(const cheat_entry&, const cheat_entry&)) {
    return std::ranges::find_if(active, [&](const active_cheat& on) { return matches(on.entry, cheat); });
}

void add(const cheat_entry& cheat) {
    // A linked cheat stays in the group of the one added before it.
    if (!cheat.is_linked())
        ++next_group;
    active.push_back({.entry = cheat, .group = next_group});
    cheats_on = true;
    cheat_was_used = true;
}

uint8_t read_byte(const cheat_entry& cheat) {
    return cheat_read_byte(cheat.cpu, cheat.address);
}

// Setting or clearing bits reads the byte first to keep the others: with data 0x01, a byte of 0x80
// becomes 0x81 when set.
void write_byte(const cheat_entry& cheat, cheat_operation operation) {
    uint32_t value = cheat.data;
    if (operation == cheat_operation::set_bits)
        value = read_byte(cheat) | cheat.data;
    else if (operation == cheat_operation::clear_bits)
        value = read_byte(cheat) & ~cheat.data;
    cheat_write_byte(cheat.cpu, cheat.address, value);
}

/// The first step of the types that watch their byte before they act.
void watch(active_cheat& on, const cheat_type_info& info) {
    on.backup = read_byte(on.entry);
    // A delayed or falling type whose byte already holds its data has nothing to do yet, so it
    // watches again in the next frame.
    on.saw_change = info.timing == cheat_timing::on_change || on.backup != on.entry.data;
    if (on.saw_change)
        on.frames_to_wait = info.timing == cheat_timing::after_delay ? info.amount : 1;
}

/// One frame of a cheat. False when its work is done for good.
bool apply(active_cheat& on, const cheat_type_info& info) {
    using enum cheat_timing;
    // The wait comes first, so a periodic cheat with 60 writes in frame 1, counts down in frames 2
    // to 61 and writes again in frame 62.
    if (on.frames_to_wait > 0) {
        --on.frames_to_wait;
        return true;
    }
    if (!on.saw_change && (info.timing == after_delay || info.timing == unless_falling || info.timing == on_change)) {
        watch(on, info);
        return true;
    }
    if (info.timing == on_change && read_byte(on.entry) == on.backup)
        return true;

    // Starts the watch anew for types that go on. A falling type spares a byte that dropped by
    // exactly its amount: with 1, a byte gone from 5 to 4 is left alone, while one still at 5 is
    // overwritten.
    on.saw_change = false;
    if (info.timing != unless_falling || read_byte(on.entry) != on.backup - info.amount)
        write_byte(on.entry, info.operation);
    if (info.timing == periodic)
        on.frames_to_wait = info.amount;
    return info.timing != once && info.timing != on_change;
}

void cheat_active_remove(size_t index) {
    active.erase(active.begin() + static_cast<ptrdiff_t>(index));
}

}  // namespace

// The span points into the list itself, so switching a cheat on or off can invalidate it.
std::span<const active_cheat> cheat_active_list() {
    return active;
}

bool cheat_active_list_is_full() {
    return active.size() >= max_active_cheats;
}

void cheat_activate(std::span<const cheat_entry> cheats, uint32_t data) {
    if (cheat_active_list_is_full())
        return;
    // Opens a new group even when the first cheat is itself linked, which add() would otherwise
    // put in the previous group. `cheats` must not be empty. Skipped numbers do no harm, as groups
    // are only compared for equality.
    ++next_group;
    add(cheats[0]);
    active.back().entry.data = data;
    for (size_t i = 1; i < cheats.size() && cheats[i].is_linked() && !cheat_active_list_is_full(); ++i)
        add(cheats[i]);
}

bool cheat_activate_all(std::span<const cheat_entry> cheats) {
    cheat_deactivate_all();
    for (const cheat_entry& cheat : cheats) {
        // Tested before the room, so watches and comments after the last fitting cheat do not make
        // the answer false.
        if (cheat.is_watch_or_comment())
            continue;
        if (cheat_active_list_is_full())
            return false;
        add(cheat);
    }
    return true;
}

bool cheat_deactivate(const cheat_entry& cheat) {
    const auto first = find_active(cheat, stands_for);
    if (first == active.end())
        return false;
    const int group = first->group;
    // Erases from the match up to the first cheat of another group, which relies on groups staying
    // contiguous.
    active.erase(first, std::find_if(first, active.end(), [group](const auto& on) { return on.group != group; }));
    return true;
}

void cheat_deactivate_alone(const cheat_entry& cheat) {
    if (const auto copy = find_active(cheat, is_copy_of); copy != active.end())
        active.erase(copy);
}

void cheat_deactivate_all() {
    active.clear();
}

bool cheat_refresh_active(const cheat_entry& cheat) {
    const auto copy = find_active(cheat, is_copy_of);
    if (copy != active.end())
        copy->entry.name = cheat.name;
    return copy != active.end();
}

void cheat_apply_active() {
    // The cheat that moves into a finished one's place has its next turn in the next frame.
    for (size_t i = 0; cheats_on && i < active.size(); ++i) {
        // A cheat of unknown type stays in the list but does nothing.
        const cheat_type_info* info = active[i].entry.behaviour();
        if (info && !apply(active[i], *info))
            cheat_active_remove(i);
    }
}
