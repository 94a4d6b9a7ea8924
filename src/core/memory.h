// The address spaces of the CPUs.
//
// Each CPU's maps become a two-level table of slot numbers per direction. A slot is a piece of host memory (the
// CPU's region, or one of eight banks) or a handler. The bus routines act on the CPU whose context is in.
// No access leaves the memory behind its slot: bytes with no backing read 0 and cannot be written.
//
// Memory on the 24-bit bus holds the M68000's words in the host's order, so the byte at address a is at a ^ 1.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>

#include "driver.h"
#include "util/bytes.h"

[[nodiscard]] bool memory_init();
void memory_shutdown();

/// Makes a CPU's tables the ones that the bus routines use. Both empty the opcode window.
void memory_context_in(int cpu);
void memory_context_out();

/// Gives the first CPU a separate image from which it fetches opcodes; empty for none. Set before `memory_init`.
void memory_set_opcode_image(std::span<uint8_t> image);
std::span<uint8_t> memory_opcode_image();

/// Serves an inclusive range of one CPU differently from now on.
void memory_install_read_handler(int cpu, uint32_t start, uint32_t end, map_target<read_handler> handler);
void memory_install_write_handler(int cpu, uint32_t start, uint32_t end, map_target<write_handler> handler);

/// Points bank 1 to 8 at `memory`. Where that is shorter than the bank's range, the rest has no backing.
void cpu_bank_set(int bank, std::span<uint8_t> memory);

/// The part of a region from `offset` on: empty when the region is not that long.
std::span<uint8_t> region_from(int region, size_t offset);

/// Makes the slot of bank 1 to 8 behave like RAM, ROM, another bank, a handler or nothing.
void memory_bank_read_slot_set(int slot, map_target<read_handler> handler);
void memory_bank_write_slot_set(int slot, map_target<write_handler> handler);

/// The host memory from a CPU address to the end of the region or extra block that holds it.
std::span<uint8_t> memory_find_base(int cpu, uint32_t address);

// ---- Instruction fetch ----

/// The stretch of addresses around the program counter that is plain memory.
///
/// A core fetches from it for as long as `contains` holds. When it does not, the core moves the window with its
/// bus's `memory_set_opbase_*`, and if that does not help it fetches through the bus. A bus call or a bank switch
/// may move or empty the window, so a core keeps no copy across one.
struct opcode_window {
    const uint8_t* opcodes = nullptr;    ///< the byte at address `start`
    const uint8_t* arguments = nullptr;  ///< the same, unless opcodes are decoded apart from operands
    uint32_t start = 0;
    size_t size = 0;

    bool contains(uint32_t address, uint32_t bytes = 1) const { return uint64_t{address - start} + bytes <= size; }
};

inline opcode_window opcode_base;

void memory_set_opbase_bus16(uint32_t pc);
void memory_set_opbase_bus24(uint32_t pc);

/// Sees every move of the window first. It answers the address to use, or nothing when it has set the window itself.
using opbase_hook = std::optional<uint32_t> (*)(uint32_t pc);
opbase_hook memory_set_opbase_hook(opbase_hook hook);

// ---- I/O ports of the active CPU ----

uint32_t port_read(uint32_t port);
void port_write(uint32_t port, uint32_t value);

// ---- The bus routines ----

namespace bus {

/// The host memory behind a slot. It is empty for a handler and for a link to a second-level block, so one
/// comparison tells that an access is both direct and in bounds.
struct window {
    uint8_t* bytes = nullptr;
    uint32_t start = 0;  ///< the CPU address of `bytes[0]`
    size_t size = 0;

    bool contains(uint32_t offset, uint32_t count) const { return uint64_t{offset} + count <= size; }
};

struct direction {
    std::array<window, 256> windows;  ///< indexed by the entries of `level1`
    const uint8_t* level1 = nullptr;  ///< of the current CPU

    const window& at(uint32_t page) const { return windows[level1[page]]; }
};

inline direction reads;
inline direction writes;

inline constexpr int page_bits16 = 4;
inline constexpr int page_bits24 = 9;

constexpr bool long_fits_page(uint32_t address) {
    constexpr uint32_t page_size = 1U << page_bits24;
    return address % page_size <= page_size - 4;
}

// Everything that the inline routines below leave: second-level blocks, handlers, and the ends of memory.
uint8_t read8_bus16_slow(uint32_t address);
void write8_bus16_slow(uint32_t address, uint8_t value);
uint8_t read8_bus24_slow(uint32_t address);
uint16_t read16_bus24_slow(uint32_t address);
uint32_t read32_bus24_slow(uint32_t address);
void write8_bus24_slow(uint32_t address, uint8_t value);
void write16_bus24_slow(uint32_t address, uint16_t value);
void write32_bus24_slow(uint32_t address, uint32_t value);

}  // namespace bus

// Addresses wrap at the width of their bus.

inline uint8_t memory_read8_bus16(uint32_t address) {
    address &= 0xFFFF;
    const bus::window& memory = bus::reads.at(address >> bus::page_bits16);
    if (const uint32_t offset = address - memory.start; offset < memory.size) [[likely]]
        return memory.bytes[offset];
    return bus::read8_bus16_slow(address);
}

inline void memory_write8_bus16(uint32_t address, uint8_t value) {
    address &= 0xFFFF;
    const bus::window& memory = bus::writes.at(address >> bus::page_bits16);
    if (const uint32_t offset = address - memory.start; offset < memory.size) [[likely]]
        memory.bytes[offset] = value;
    else
        bus::write8_bus16_slow(address, value);
}

inline uint8_t memory_read8_bus24(uint32_t address) {
    address &= 0xFFFFFF;
    const bus::window& memory = bus::reads.at(address >> bus::page_bits24);
    if (const uint32_t offset = (address - memory.start) ^ 1; offset < memory.size) [[likely]]
        return memory.bytes[offset];
    return bus::read8_bus24_slow(address);
}

inline uint16_t memory_read16_bus24(uint32_t address) {
    address &= 0xFFFFFF;
    const bus::window& memory = bus::reads.at(address >> bus::page_bits24);
    if (const uint32_t offset = address - memory.start; memory.contains(offset, 2)) [[likely]]
        return load<uint16_t>(memory.bytes + offset);
    return bus::read16_bus24_slow(address);
}

inline uint32_t memory_read32_bus24(uint32_t address) {
    address &= 0xFFFFFF;
    const bus::window& memory = bus::reads.at(address >> bus::page_bits24);
    const uint32_t offset = address - memory.start;
    if (memory.contains(offset, 4) && bus::long_fits_page(address)) [[likely]]
        return std::rotl(load<uint32_t>(memory.bytes + offset), 16);
    return bus::read32_bus24_slow(address);
}

inline void memory_write8_bus24(uint32_t address, uint8_t value) {
    address &= 0xFFFFFF;
    const bus::window& memory = bus::writes.at(address >> bus::page_bits24);
    if (const uint32_t offset = (address - memory.start) ^ 1; offset < memory.size) [[likely]]
        memory.bytes[offset] = value;
    else
        bus::write8_bus24_slow(address, value);
}

inline void memory_write16_bus24(uint32_t address, uint16_t value) {
    address &= 0xFFFFFF;
    const bus::window& memory = bus::writes.at(address >> bus::page_bits24);
    if (const uint32_t offset = address - memory.start; memory.contains(offset, 2)) [[likely]]
        store(memory.bytes + offset, value);
    else
        bus::write16_bus24_slow(address, value);
}

inline void memory_write32_bus24(uint32_t address, uint32_t value) {
    address &= 0xFFFFFF;
    const bus::window& memory = bus::writes.at(address >> bus::page_bits24);
    const uint32_t offset = address - memory.start;
    if (memory.contains(offset, 4) && bus::long_fits_page(address)) [[likely]]
        store(memory.bytes + offset, std::rotl(value, 16));
    else
        bus::write32_bus24_slow(address, value);
}
