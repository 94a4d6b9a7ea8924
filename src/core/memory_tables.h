// The lookup tables behind the bus routines. Private to memory_tables.cpp, which builds them, and memory_bus.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/cpu_interface.h"
#include "core/memory.h"

namespace bus {

inline constexpr int bank_count = 8;

/// What a byte of a lookup table can be.
enum slot_number : uint8_t {
    slot_image = 0,  // slots 1 to 8 are the banks
    slot_unmapped = 9,
    slot_nop = 10,
    slot_ram_and_opcodes = 11,
    slot_rom = 12,
    first_handler_slot = 13,
    slot_count = 64,  // from here up: the number of a second-level block, plus 64
};

inline constexpr int level2_block_count = 64;
using level2_block = std::array<uint8_t, 256>;

template <typename Handler>
struct slot {
    Handler handler = nullptr;  ///< null: plain memory
    uint32_t offset = 0;        ///< taken from the address before the handler sees it
    int bank = 0;               ///< which plain memory: a bank, or 0 for the CPU's own image
};

/// What the CPUs share for one direction.
template <typename Handler>
struct slot_table {
    std::array<slot<Handler>, slot_count> slots{};
    int slots_used = first_handler_slot;
    std::array<level2_block, level2_block_count> blocks{};
    int blocks_used = 0;
    std::array<uint32_t, bank_count + 1> bank_start{};
};

/// Zero-filled memory for ranges of a map that lie beyond the CPU's region.
struct memory_ext_block {
    uint32_t start = 0;
    int region = 0;
    std::vector<uint8_t> data;
};

/// An unbroken range of addresses that one slot of plain memory serves.
struct code_range {
    uint32_t start = 0;
    uint32_t end = 0;
    uint8_t slot = 0;
};

struct address_space {
    const machine_cpu* config = nullptr;
    const cpu_interface* row = nullptr;
    std::span<uint8_t> image;
    std::span<uint8_t> opcodes;  ///< `image`, unless the game decodes its opcodes apart
    std::vector<uint8_t> read_level1;
    std::vector<uint8_t> write_level1;
    std::vector<code_range> code_ranges;
};

struct memory_state {
    std::array<address_space, max_cpus> spaces;
    address_space* current = spaces.data();
    slot_table<read_handler> memory_read_handler_slots;
    slot_table<write_handler> memory_write_handler_slots;
    std::array<std::span<uint8_t>, bank_count + 1> banks;
    std::vector<memory_ext_block> extra;
    std::span<uint8_t> decoded_opcodes;
    opbase_hook hook = nullptr;
    uint8_t opbase_slot = slot_image;
};

extern memory_state state;

template <typename Handler>
uint8_t look_up(const slot_table<Handler>& table, const uint8_t* level1, uint32_t page, uint32_t index_in_page) {
    const uint8_t entry = level1[page];
    return entry < slot_count ? entry : table.blocks[entry - slot_count][index_in_page];
}

/// The extra block's memory from `address` on; empty when no block of that region holds the address.
std::span<uint8_t> extra_memory_at(int region, uint32_t address);

// The handlers of the fixed slots.
uint32_t read_nop(uint32_t offset);
uint32_t read_unmapped_narrow(uint32_t address);
uint32_t read_unmapped_wide(uint32_t address);
void write_nop(uint32_t offset, uint32_t data);
void write_unmapped_narrow(uint32_t address, uint32_t data);
void write_unmapped_wide(uint32_t address, uint32_t data);
void write_ram_and_opcodes(uint32_t address, uint32_t data);
void write_rom(uint32_t address, uint32_t data);

}  // namespace bus
