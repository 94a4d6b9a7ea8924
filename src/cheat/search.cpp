/*
 * Finds the addresses that hold a game's variable by reading a CPU's memory again and again and
 * dropping the bytes that do not behave as described. `start` allocates the buffers, takes a first
 * snapshot and marks the candidates; each `pass` then narrows them by one more observation, and
 * `restore` takes back the latest pass. A candidate is a mask of bits rather than a flag, and a
 * byte is a match while its mask is not 0. `match_count` has to agree with the masks, so whatever
 * changes them sets it as well.
 */
#include "cheat/search.h"

#include <algorithm>
#include <utility>

#include "cheat/entry.h"
#include "core/cpu.h"
#include "util/bytes.h"

namespace {

// The buffers each range needs, listed so that the allocation can treat them alike.
constexpr std::vector<uint8_t> cheat_search_range::*buffers[] = {
    &cheat_search_range::start_values, &cheat_search_range::last_values, &cheat_search_range::candidates,
    &cheat_search_range::saved_last_values, &cheat_search_range::saved_candidates};

bool cheat_speed_skips(search_speed speed, const cheat_memory_area& area) {
    if (speed == search_speed::all_memory)
        return false;
    if (speed == search_speed::chosen_areas)
        return !area.enabled;

    // Only areas that are mapped by a code are considered from here on; one with another kind of
    // handler is skipped.
    const map_code* code = std::get_if<map_code>(&area.range.handler);
    if (!code)
        return true;
    // Every cartridge keeps its variables in the board's work RAM, which is bank 1.
    const game_driver* parent = current_machine.game->parent;
    if (speed == search_speed::one_bank && parent && parent->name == "neogeo")
        return *code != map_code::bank1;
    // Keeps plain RAM and the codes from `bank1` up.
    return *code != map_code::ram && *code < map_code::bank1;
}

/// The bits of a byte that stay candidates.
uint8_t surviving_bits(search_kind kind, int parameter, uint8_t now, uint8_t last, uint8_t start) {
    bool stays = false;
    switch (kind) {
        case search_kind::value:  // many games show one more than they count
            stays = now == parameter || now == parameter - 1;
            break;
        // The sum is an `int` and does not wrap at 255: after 250 a step of 10 asks for 260, which
        // no byte equals.
        case search_kind::timer: stays = now == last + parameter; break;
        case search_kind::energy:
            stays = parameter == (now < last ? energy_less : now == last ? energy_equal : energy_greater);
            break;
        // With a start of 0x0F and 0x0E now, only bit 0 differs. "Same" keeps 0xFE and "different"
        // keeps 0x01.
        case search_kind::status: return parameter == same_as_start ? ~(start ^ now) : start ^ now;
        case search_kind::slow_but_sure: stays = (now == start) == (parameter == same_as_start); break;
    }
    return stays ? 0xFF : 0;
}

}  // namespace

bool search_scope::any_area_enabled() const {
    return std::ranges::any_of(areas, &cheat_memory_area::enabled);
}

void cheat_areas_build(int cpu) {
    cheat_search_scope.cpu = cpu;
    // Rebuilding drops the areas of the previous CPU together with their enabled marks.
    cheat_search_scope.areas.clear();
    for (const memory_write_entry& range : current_machine.machine->cpu[cpu].write_map)
        cheat_search_scope.areas.push_back({range});
}

// Answers 0 on success, otherwise the number of bytes that could not be had. The old search is
// gone in both cases, and after a failure no ranges are left.
size_t memory_search::start(const search_scope& scope, search_kind new_kind, std::optional<uint8_t> starting_value) {
    *this = {};
    if (const size_t lacking = cheat_search_alloc(scope)) {
        ranges.clear();
        return lacking;
    }
    kind = new_kind;
    cpu = scope.cpu;
    value = starting_value.value_or(0);
    since_start = !starting_value;
    restorable = restore_state::nothing_saved;

    // `cpu` must be set by now, since the reading uses it.
    read_values(&cheat_search_range::start_values);
    for (cheat_search_range& range : ranges) {
        range.last_values = range.start_values;
        for (size_t i = 0; i < range.candidates.size(); ++i) {
            const uint8_t byte = range.start_values[i];
            // Without a starting value every byte is a candidate. A value search for 5 also keeps
            // bytes that hold 4, as later passes do.
            const bool stays = !starting_value || byte == value || (kind == search_kind::value && byte == value - 1);
            range.candidates[i] = stays ? 0xFF : 0;
            match_count += stays;
        }
    }
    return 0;
}

void memory_search::pass(int parameter) {
    // Saved before anything is narrowed. There is one copy, so only the latest pass can be taken
    // back.
    for (cheat_search_range& range : ranges) {
        range.saved_last_values = range.last_values;
        range.saved_candidates = range.candidates;
    }
    matches_before = match_count;
    restorable = restore_state::restorable;
    if (kind == search_kind::value || kind == search_kind::timer)
        value = parameter;
    since_start = false;

    // Narrowing compares with the previous reading, so `last_values` may be refreshed only
    // afterwards. The other kinds do not compare with it and skip the work.
    narrow(parameter);
    if (kind == search_kind::timer || kind == search_kind::energy)
        read_values(&cheat_search_range::last_values);
}

restore_state memory_search::restore() {
    if (restorable != restore_state::restorable)
        return restorable;
    for (cheat_search_range& range : ranges) {
        range.last_values = range.saved_last_values;
        range.candidates = range.saved_candidates;
    }
    match_count = matches_before;
    // Answers the state from before the call: `restorable` means that it worked, and a second call
    // gets `already_restored`.
    return std::exchange(restorable, restore_state::already_restored);
}

std::vector<search_match> memory_search::matches(size_t first, size_t count) const {
    std::vector<search_match> found;
    size_t number = 0;
    for (const cheat_search_range& range : ranges) {
        for (uint32_t i = 0; i < range.candidates.size() && found.size() < count; ++i) {
            // `number` counts candidates only, so with `first` at 17 the 18th match is the first
            // one returned.
            if (range.candidates[i] != 0 && number++ >= first)
                found.push_back({range.start + i, range.start_values[i]});
        }
    }
    return found;
}

size_t memory_search::cheat_search_alloc(const search_scope& scope) {
    size_t lacking = 0;
    for (const cheat_memory_area& area : scope.areas) {
        if (cheat_speed_skips(scope.speed, area))
            continue;
        // `end` is included: 0x100 to 0x1FF makes 0x100 bytes. Widening first keeps the + 1 from
        // overflowing.
        const size_t size = size_t{area.range.end} - area.range.start + 1;
        cheat_search_range& range = ranges.emplace_back();
        range.start = area.range.start;
        for (const auto buffer : buffers) {
            // After one failure nothing more is allocated and the sizes are only added up. If the
            // third buffer of the last area fails, the answer is three times its size.
            if (lacking > 0 || !try_resize(range.*buffer, size))
                lacking += size;
        }
    }
    return lacking;
}

void memory_search::read_values(std::vector<uint8_t> cheat_search_range::*values) {
    const cpu_context_scope context(cpu);
    for (cheat_search_range& range : ranges) {
        uint32_t address = range.start;
        for (uint8_t& byte : range.*values)
            byte = cheat_read_byte(cpu, address++);
    }
}

void memory_search::narrow(int parameter) {
    const cpu_context_scope context(cpu);
    match_count = 0;
    for (cheat_search_range& range : ranges) {
        for (uint32_t i = 0; i < range.candidates.size(); ++i) {
            // A dropped byte never comes back, so it is not even read.
            if (range.candidates[i] == 0)
                continue;
            const uint8_t now = cheat_read_byte(cpu, range.start + i);
            // The masks of successive passes are combined: 0xFE followed by 0x03 leaves 0x02,
            // which still counts as one match.
            range.candidates[i] &= surviving_bits(kind, parameter, now, range.last_values[i], range.start_values[i]);
            match_count += range.candidates[i] != 0;
        }
    }
}
