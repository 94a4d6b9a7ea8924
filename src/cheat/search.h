// The memory search: a snapshot of one CPU's memory, and a set of candidate addresses that each pass narrows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"

// ---- What is searched ----

enum class search_speed { all_memory, ram_and_banks, one_bank, chosen_areas };

/// One entry of a CPU's write map.
struct cheat_memory_area {
    memory_write_entry range;
    bool enabled = false;
};

struct search_scope {
    int cpu = 0;
    search_speed speed = search_speed::one_bank;
    std::vector<cheat_memory_area> areas;

    bool any_area_enabled() const;
};

inline search_scope cheat_search_scope;

/// Makes a CPU the one that the next search covers, with all its areas disabled.
void cheat_areas_build(int cpu);

// ---- The search ----

enum class search_kind { value, timer, energy, status, slow_but_sure };

/// The parameter of a pass is the value, the change, or one of these.
enum energy_comparison { energy_less, energy_equal, energy_greater };
enum start_comparison { same_as_start, different_from_start };

enum class restore_state { no_search, nothing_saved, already_restored, restorable };

struct cheat_search_range {
    uint32_t start = 0;
    std::vector<uint8_t> start_values;
    std::vector<uint8_t> last_values;
    std::vector<uint8_t> candidates;  ///< 0 once an address is out; in a status search, the bits that are still in
    std::vector<uint8_t> saved_last_values;
    std::vector<uint8_t> saved_candidates;
};

struct search_match {
    uint32_t address = 0;
    uint8_t start_value = 0;
};

class memory_search {
public:
    /// Replaces the search by a new one over `scope`. Answers the bytes that were lacking, 0 on success.
    size_t start(const search_scope& scope, search_kind new_kind, std::optional<uint8_t> starting_value);

    void pass(int parameter);

    /// Takes the last pass back when that is possible, and answers how things stood.
    restore_state restore();

    /// A search with no match left has ended, until a restore brings it back.
    bool live() const { return match_count > 0; }

    /// At most `count` matches, from number `first` on.
    std::vector<search_match> matches(size_t first, size_t count) const;

    search_kind kind = search_kind::value;
    int cpu = 0;
    int value = 0;             ///< the last value or change that was entered
    bool since_start = false;  ///< nothing has been compared yet
    size_t match_count = 0;

private:
    size_t cheat_search_alloc(const search_scope& scope);
    void read_values(std::vector<uint8_t> cheat_search_range::*values);
    void narrow(int parameter);

    std::vector<cheat_search_range> ranges;
    size_t matches_before = 0;
    restore_state restorable = restore_state::no_search;
};

inline memory_search cheat_search;
