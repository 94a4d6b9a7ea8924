// What the Z80's operations compute, apart from where their operands are.
#pragma once

#include <array>
#include <bit>

#include "cpu/z80/context.h"

namespace z80 {

inline uint8_t& a() {
    return high(cpu.af);
}

inline uint8_t& f() {
    return low(cpu.af);
}

constexpr uint8_t sign_zero(uint8_t value) {
    return value == 0 ? ZF : value & SF;
}

inline constexpr auto sign_zero_parity = [] {
    std::array<uint8_t, 256> flags{};
    for (unsigned value = 0; value < flags.size(); ++value)
        flags[value] = sign_zero(value) | (std::popcount(value) % 2 == 0 ? PF : 0);
    return flags;
}();

/// Adds (`Sign` 1) or subtracts (-1) with all the flags. On words they tell of the upper byte, but for Z.
template <int Sign, typename T>
T add_with_flags(T left, T right, unsigned carry) {
    constexpr int shift = 8 * sizeof(T) - 8;
    const unsigned wide = left + Sign * (right + carry);
    const T result = wide;
    const unsigned overflow = (Sign > 0 ? ~(left ^ right) : left ^ right) & (left ^ wide);
    f() = (result >> shift & SF) | (result == 0 ? ZF : 0) | ((left ^ right ^ wide) >> shift & HF) |
          (overflow >> (shift + 5) & PF) | (Sign < 0 ? NF : 0) | (wide >> (shift + 8) & CF);
    return result;
}

/// ADD, ADC, SUB, SBC, AND, XOR, OR and CP, in the order of their encodings.
template <int Operation>
void accumulate(uint8_t value) {
    switch (Operation) {
        case 0: a() = add_with_flags<1>(a(), value, 0); break;
        case 1: a() = add_with_flags<1>(a(), value, f() & CF); break;
        case 2: a() = add_with_flags<-1>(a(), value, 0); break;
        case 3: a() = add_with_flags<-1>(a(), value, f() & CF); break;
        case 4: f() = sign_zero_parity[a() &= value] | HF; break;
        case 5: f() = sign_zero_parity[a() ^= value]; break;
        case 6: f() = sign_zero_parity[a() |= value]; break;
        default: add_with_flags<-1>(a(), value, 0); break;
    }
}

/// INC and DEC.
template <int Sign>
uint8_t count(uint8_t value) {
    const uint8_t carry = f() & CF;
    value = add_with_flags<Sign, uint8_t>(value, 1, 0);
    f() = (f() & ~CF) | carry;
    return value;
}

inline uint16_t add_pair(uint16_t left, uint16_t right) {
    const uint8_t kept = f() & (SF | ZF | PF);
    left = add_with_flags<1>(left, right, 0);
    f() = kept | (f() & (HF | CF));
    return left;
}

/// RLC, RRC, RL, RR, SLA, SRA, SLL and SRL: the even ones go left, and they differ in the bit that comes in.
template <int Operation>
uint8_t shift(uint8_t value) {
    constexpr bool left = Operation % 2 == 0;
    const int out = left ? value >> 7 : value & 1;
    const int incoming[] = {out, out, f() & CF, f() & CF, 0, value >> 7, 1, 0};
    value = left ? value << 1 | incoming[Operation] : value >> 1 | incoming[Operation] << 7;
    f() = sign_zero_parity[value] | out;
    return value;
}

/// AF after DAA, from A with the flags C, H and N above it.
inline constexpr auto z80_daa_table = [] {
    std::array<uint16_t, 0x800> table{};
    for (unsigned index = 0; index < table.size(); ++index) {
        const uint8_t value = index;
        const bool carry = index & 0x100 || value > 0x99;
        const bool half_carry = index & 0x200 || value % 16 > 9;
        const bool subtracted = index & 0x400;
        const int correction = (carry ? 0x60 : 0) | (half_carry ? 0x06 : 0);
        const uint8_t result = subtracted ? value - correction : value + correction;
        table[index] = result << 8 | sign_zero_parity[result] | (result & unused_flags) | ((value ^ result) & HF) |
                       (subtracted ? NF : 0) | (carry ? CF : 0);
    }
    return table;
}();

/// RLCA, RRCA, RLA, RRA, DAA, CPL, SCF and CCF.
template <int Operation>
void accumulator_operation() {
    const uint8_t kept = f() & ~(HF | NF | CF);
    if constexpr (Operation < 4) {
        a() = shift<Operation>(a());
        f() = kept | (f() & CF);
    } else if constexpr (Operation == 4) {
        cpu.af = z80_daa_table[a() | (f() & CF) << 8 | (f() & HF) << 5 | (f() & NF) << 9];
    } else if constexpr (Operation == 5) {
        a() = ~a();
        f() |= HF | NF;
    } else {
        f() = kept | (Operation == 7 && f() & CF ? HF : CF);
    }
}

/// NZ, Z, NC, C, PO, PE, P and M.
template <int Condition>
bool holds() {
    constexpr uint8_t tested[] = {ZF, CF, PF, SF};
    return ((f() & tested[Condition / 2]) != 0) == (Condition % 2 == 1);
}

}  // namespace z80
