// The register file, the instruction stream and the exception sequence: what every instruction works with.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/cpu_interface.h"
#include "core/memory.h"

namespace m68000 {

using byte = uint8_t;
using word = uint16_t;
using longword = uint32_t;

template <typename T>
inline constexpr int bits_in = 8 * sizeof(T);

template <typename T>
constexpr int64_t as_signed(T value) {
    return static_cast<std::make_signed_t<T>>(value);
}

template <typename T>
constexpr bool is_negative(T value) {
    return as_signed(value) < 0;
}

template <typename T>
constexpr uint32_t sign_extend(T value) {
    return as_signed(value);
}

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

    /// N and Z are kept as the result that they tell of, sign-extended: N is its top bit, and Z looks only at the
    /// lower half. One store sets both, and yet every combination has a value.
    int64_t nz = 1;
    bool v = false, c = false, x = false;

    uint8_t system = 0;   ///< see `system_bits`
    uint8_t pending = 0;  ///< level n at bit n - 1
    bool stopped = false;
    uint32_t usp = 0;  ///< of these two, the current mode's is brought up to date only at the end of a slice
    uint32_t isp = 0;
    uint32_t previous_pc = 0;  ///< of the last RTS
    uint32_t vbr = 0, sfc = 0, dfc = 0;
    irq_callback acknowledge = nullptr;

    uint32_t& sp() { return r[15]; }

    bool n() const { return nz < 0; }
    bool z() const { return static_cast<uint32_t>(nz) == 0; }
    void set_nz(bool negative, bool zero) { nz = (negative ? INT64_MIN : 0) | !zero; }

    word ccr() const { return x << 4 | n() << 3 | z() << 2 | v << 1 | c; }
    word sr() const { return system << 8 | ccr(); }

    void set_ccr(uint32_t value) {
        x = value & 0x10;
        set_nz(value & 0x08, value & 0x04);
        v = value & 0x02;
        c = value & 0x01;
    }
};

inline m68000_context cpu;
inline int m68000_icount = 0;

/// For cycles that are spent in the middle of an instruction; the dispatch loop charges those that it answers.
inline void charge(int cycles) {
    m68000_icount -= cycles;
}

/// For timings that are the same for bytes and words.
template <typename T>
constexpr int by_size(int byte_or_word, int long_size) {
    return sizeof(T) == 4 ? long_size : byte_or_word;
}

/// Sets N and Z from a result.
template <typename T>
T with_nz(T result) {
    cpu.nz = as_signed(result);
    return result;
}

/// The flags of a move or a logical operation.
template <typename T>
T test(T value) {
    cpu.v = cpu.c = false;
    return with_nz(value);
}

// ---- Memory ----

template <typename T>
T read(uint32_t address) {
    if constexpr (sizeof(T) == 1)
        return memory_read8_bus24(address);
    else if constexpr (sizeof(T) == 2)
        return memory_read16_bus24(address);
    else
        return memory_read32_bus24(address);
}

template <typename T>
void write(uint32_t address, T value) {
    if constexpr (sizeof(T) == 1)
        memory_write8_bus24(address, value);
    else if constexpr (sizeof(T) == 2)
        memory_write16_bus24(address, value);
    else
        memory_write32_bus24(address, value);
}

/// Moves the opcode window to each word in turn, or failing that asks the bus for it.
[[gnu::cold]] uint32_t code_outside_window(uint32_t address, unsigned size);

/// A word or a long of the program. Memory holds words in the host's order, so a long's halves change places.
template <typename T>
uint32_t code_at(uint32_t address) {
    if (opcode_base.contains(address, sizeof(T))) [[likely]]
        return std::rotl(load<T>(opcode_base.opcodes + (address - opcode_base.start)), 16);
    return code_outside_window(address, sizeof(T));
}

/// The next item of the instruction stream; a byte takes a whole word.
template <typename T = word>
T fetch() {
    using item = std::conditional_t<sizeof(T) == 1, word, T>;
    return code_at<item>(std::exchange(cpu.pc, cpu.pc + sizeof(item)));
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

/// The pending levels that each mask lets through. Level 7 cannot be masked.
inline constexpr uint8_t m68000_irq_mask_table[] = {0x7F, 0x7E, 0x7C, 0x78, 0x70, 0x60, 0x40, 0x40};

inline bool interrupt_allowed() {
    return cpu.pending & m68000_irq_mask_table[cpu.system & interrupt_mask];
}

// ---- Running ----

void m68000_reset(const void* param);
int m68000_execute(int cycles);

}  // namespace m68000
