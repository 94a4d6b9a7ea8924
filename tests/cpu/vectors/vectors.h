// Single-instruction test vectors: one line gives the state before an instruction and the state after it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using memory_list = std::map<uint32_t, uint8_t>;

struct machine_state {
    std::vector<uint32_t> registers;
    memory_list memory;
    std::string ports;
    int cycles = 0;

    bool operator==(const machine_state&) const = default;
};

struct vector_case {
    std::string name;
    machine_state before;
    machine_state after;
};

/// A known difference between the chip, as the data has it, and our core.
struct allowance {
    const char* reason;
    bool (*applies)(const vector_case& test);
    /// Takes the difference out of the expected and the found state. Null: such a case is skipped.
    void (*excuse)(const vector_case& test, machine_state& expected, machine_state& found);
};

struct vector_suite {
    size_t register_count;
    /// Runs one instruction on the real core and bus.
    machine_state (*run)(const vector_case& test);
    std::vector<allowance> allowances;
};

vector_suite m68000_suite();
vector_suite z80_suite();

inline bool every_case(const vector_case& /*test*/) {
    return true;
}

/// The memory of a case: what it lists, and whatever else the instruction writes.
inline memory_list case_memory;

inline uint8_t byte_at(const memory_list& memory, uint32_t address) {
    const auto found = memory.find(address);
    return found == memory.end() ? 0 : found->second;
}
