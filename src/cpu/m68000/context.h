// The register file, the instruction stream and the exception sequence: what every handler works with.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/cpu_interface.h"
#include "core/memory.h"

namespace m68000 {

using byte = uint8_t;
using word = uint16_t;
using longword = uint32_t;

inline constexpr uint32_t address_mask = 0xFFFFFF;

/// The upper byte of the status register.
enum system_bits : uint8_t { interrupt_mask = 0x07, supervisor = 0x20 };

enum exception_vector : unsigned {
    illegal_instruction = 4,
    zero_divide = 5,
    chk_failed = 6,
    trapv_taken = 7,
    privilege_violation = 8,
    line_a = 10,
    line_f = 11,
    autovectors = 24,
    traps = 32,
};

struct m68000_context {
    std::array<uint32_t, 16> r{};  ///< D0-D7, then A0-A7; A7 is the stack pointer of the current mode
    uint32_t pc = 0;               ///< at any bus call, the address behind the words fetched so far
    bool x = false, n = false, z = false, v = false, c = false;
    uint8_t system = 0;
    uint8_t pending = 0;  ///< level n at bit n - 1
    bool stopped = false;
    uint32_t usp = 0;  ///< of these two, the current mode's is brought up to date only at the end of a slice
    uint32_t isp = 0;
    uint32_t previous_pc = 0;  ///< of the last RTS
    uint32_t vbr = 0, sfc = 0, dfc = 0;
    irq_callback acknowledge = nullptr;

    uint32_t& sp() { return r[15]; }

    word ccr() const { return x << 4 | n << 3 | z << 2 | v << 1 | c; }
    word sr() const { return system << 8 | ccr(); }

    void set_ccr(uint32_t value) {
        x = value & 0x10;
        n = value & 0x08;
        z = value & 0x04;
        v = value & 0x02;
        c = value & 0x01;
    }
};

inline m68000_context cpu;
inline int m68000_icount = 0;

/// Comes after an instruction's last bus call, so that a handler that zeroes the counter ends the slice there.
inline void charge(int cycles) {
    m68000_icount -= cycles;
}

template <typename T>
inline constexpr int bits_in = 8 * sizeof(T);

template <typename T>
constexpr bool is_negative(T value) {
    return value >> (bits_in<T> - 1);
}

template <typename T>
constexpr uint32_t sign_extend(T value) {
    return static_cast<std::make_signed_t<T>>(value);
}

/// For timings that are the same for bytes and words.
template <typename T>
constexpr int by_size(int byte_or_word, int long_size) {
    return sizeof(T) == 4 ? long_size : byte_or_word;
}

/// The flags of a move or a logical operation.
template <typename T>
T test(T value) {
    cpu.n = is_negative(value);
    cpu.z = value == 0;
    cpu.v = cpu.c = false;
    return value;
}

// ---- Memory ----

template <typename T>
[[gnu::always_inline]] inline T read(uint32_t address) {
    if constexpr (sizeof(T) == 1)
        return memory_read8_bus24(address);
    else if constexpr (sizeof(T) == 2)
        return memory_read16_bus24(address);
    else
        return memory_read32_bus24(address);
}

template <typename T>
[[gnu::always_inline]] inline void write(uint32_t address, T value) {
    if constexpr (sizeof(T) == 1)
        memory_write8_bus24(address, value);
    else if constexpr (sizeof(T) == 2)
        memory_write16_bus24(address, value);
    else
        memory_write32_bus24(address, value);
}

/// An instruction word outside the opcode window: moves the window, or failing that asks the bus.
[[gnu::cold]] word code_word_far(uint32_t address);

[[gnu::always_inline]] inline word code_word(uint32_t address) {
    if (opcode_base.contains(address, 2)) [[likely]]
        return load<word>(opcode_base.opcodes + (address - opcode_base.start));
    return code_word_far(address);
}

/// The next item of the instruction stream; a byte takes a whole word.
template <typename T = word>
[[gnu::always_inline]] inline T fetch() {
    const uint32_t address = cpu.pc;
    cpu.pc = address + by_size<T>(2, 4);
    if constexpr (sizeof(T) == 4) {
        const uint32_t high = code_word(address);
        return high << 16 | code_word(address + 2);
    } else {
        return code_word(address);
    }
}

inline void push(uint32_t value) {
    write(cpu.sp() -= 4, value);
}

template <typename T>
T pop() {
    const T value = read<T>(cpu.sp());
    cpu.sp() += sizeof(T);
    return value;
}

inline void jump(uint32_t address) {
    cpu.pc = address & address_mask;
}

// ---- Exceptions ----

/// Enters supervisor mode, stacks the PC and the status register, and goes to the vector's handler.
void m68000_exception(unsigned vector);

/// The same for an instruction that is refused: it stacks the address of its opcode word.
void refuse_instruction(unsigned vector);

/// Raises the privilege violation unless the processor is in supervisor mode.
inline bool check_privilege() {
    if (cpu.system & supervisor)
        return true;
    refuse_instruction(privilege_violation);
    return false;
}

/// Loads the whole status register from supervisor mode, which it may leave.
void load_sr(word value);

/// Level 7 cannot be masked.
inline bool interrupt_allowed() {
    constexpr uint8_t m68000_irq_mask_table[] = {0x7F, 0x7E, 0x7C, 0x78, 0x70, 0x60, 0x40, 0x40};
    return cpu.pending != 0 && cpu.pending & m68000_irq_mask_table[cpu.system & interrupt_mask];
}

}  // namespace m68000
