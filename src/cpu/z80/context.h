// The register file, the instruction stream and the stack.
#pragma once

#include <array>
#include <cstdint>

#include "core/cpu_interface.h"
#include "core/memory.h"
#include "cpu/z80/z80.h"

namespace z80 {

enum flag : uint8_t { CF = 0x01, NF = 0x02, PF = 0x04, HF = 0x10, ZF = 0x40, SF = 0x80, unused_flags = 0x28 };

inline constexpr int max_daisy_devices = 4;

struct z80_context {
    uint16_t pc = 0, sp = 0, af = 0, bc = 0, de = 0, hl = 0, ix = 0, iy = 0;
    uint16_t af2 = 0, bc2 = 0, de2 = 0, hl2 = 0;
    uint16_t previous_pc = 0;
    uint8_t r = 0;   ///< counts opcode fetches in all eight bits
    uint8_t r2 = 0;  ///< bit 7 of R as it was last written
    uint8_t i = 0, im = 0, iff1 = 0, iff2 = 0, halt = 0;
    uint8_t nmi_state = 0, irq_state = 0;

    uint8_t irq_max = 0;  ///< devices in the daisy chain
    int8_t request_irq = -1;
    int8_t service_irq = -1;
    std::array<uint8_t, max_daisy_devices> int_state{};
    std::array<z80_daisy_entry, max_daisy_devices> daisy{};

    irq_callback acknowledge = nullptr;
    int interrupt_cycles = 0;  ///< of interrupts that were taken but are not charged yet
    uint32_t nmi_depth = 0;

    uint8_t visible_r() const { return (r & 0x7F) | (r2 & 0x80); }
    void write_r(uint8_t value) {
        r = value;
        r2 = value & 0x80;
    }
    bool interrupt_pending() const { return irq_state != 0 || request_irq >= 0; }
};

inline z80_context cpu;
inline int z80_icount = 0;

inline uint8_t& low(uint16_t& pair) {
    return reinterpret_cast<uint8_t*>(&pair)[0];
}

inline uint8_t& high(uint16_t& pair) {
    return reinterpret_cast<uint8_t*>(&pair)[1];
}

inline uint16_t read_word(uint16_t address) {
    const uint8_t first = memory_read8_bus16(address);
    return first | memory_read8_bus16(address + 1) << 8;
}

inline void write_word(uint16_t address, uint16_t value) {
    memory_write8_bus16(address, value);
    memory_write8_bus16(address + 1, value >> 8);
}

inline void push(uint16_t value) {
    write_word(cpu.sp -= 2, value);
}

inline uint16_t pop() {
    const uint16_t value = read_word(cpu.sp);
    cpu.sp += 2;
    return value;
}

/// Opcodes and their operands may lie in different images.
using code_image = const uint8_t* opcode_window::*;

/// A byte outside the opcode window: moves the window, or failing that asks the bus.
[[gnu::cold]] uint8_t code_byte_far(uint16_t address, code_image image);

[[gnu::always_inline]] inline uint8_t code_byte(uint16_t address, code_image image = &opcode_window::opcodes) {
    if (opcode_base.contains(address)) [[likely]]
        return (opcode_base.*image)[address - opcode_base.start];
    return code_byte_far(address, image);
}

/// Takes a maskable interrupt, if they are enabled.
void z80_take_interrupt();

/// A line raised by a bus handler during an instruction waits for the instruction's end, or the rest of it would
/// undo the jump to the routine. `lines_waiting` is checked after every instruction.
enum waiting_line : uint8_t { nmi_waiting = 1, irq_waiting = 2 };
inline bool within_instructions = false;
inline uint8_t lines_waiting = 0;

[[gnu::cold]] void take_waiting_interrupts();

/// Runs instructions, at least one, until the counter is used up.
void run_instructions();

}  // namespace z80
