// The opcode map: the fields of an opcode, which opcodes each prefix defines, and their cycles.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace z80 {

/// An opcode is three fields, xx yyy zzz.
struct fields {
    int x, y, z;

    constexpr explicit fields(int opcode) : x(opcode >> 6), y(opcode >> 3 & 7), z(opcode & 7) {}
};

/// In place of a register number: the byte at (HL), or at the index register plus a displacement.
inline constexpr int in_memory = 6;

// ---- Behind CB ----

constexpr bool is_bit_test(int opcode) {
    return fields(opcode).x == 1;
}

constexpr int bit_cycles(int opcode) {
    if (fields(opcode).z != in_memory)
        return 8;
    return is_bit_test(opcode) ? 12 : 15;
}

constexpr int indexed_bit_cycles(int opcode) {
    return is_bit_test(opcode) ? 20 : 23;
}

// ---- Behind ED ----

constexpr bool is_extended_operation(int opcode) {
    return fields(opcode).x == 1 && opcode != 0x77 && opcode != 0x7F;
}

constexpr bool is_block_operation(int opcode) {
    const fields op(opcode);
    return op.x == 2 && op.y >= 4 && op.z < 4;
}

constexpr int extended_cycles(int opcode) {
    const fields op(opcode);
    const int by_column[] = {12, 12, 15, 20, 8, 14, 8, op.y < 4 ? 9 : 18};
    if (is_extended_operation(opcode))
        return by_column[op.z];
    return is_block_operation(opcode) ? 16 : 8;
}

// ---- Without a prefix ----

using cycle_table = std::array<uint8_t, 256>;

// clang-format off
inline constexpr cycle_table base_cycles = {
     4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,
     8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,
     7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,
     7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
     7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
     5, 10, 10, 10, 10, 11,  7, 11,  5,  4, 10,  0, 10, 10,  7, 11,
     5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,
     5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,
     5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,
};
// clang-format on

// ---- Behind DD and FD ----

/// What an opcode does with HL, and so with the index register that a prefix puts in its place.
enum class index_use { none, whole, half, address, bit_prefix };

constexpr index_use index_use_of(int opcode) {
    constexpr int whole[] = {0x09, 0x19, 0x21, 0x22, 0x23, 0x29, 0x2A, 0x2B, 0x39, 0xE1, 0xE3, 0xE5, 0xE9, 0xF9};
    if (std::ranges::count(whole, opcode) > 0)
        return index_use::whole;
    if (opcode == 0xCB)
        return index_use::bit_prefix;

    const fields op(opcode);
    const int target = op.x == 1 || (op.x == 0 && op.z >= 4 && op.z <= 6) ? op.y : 0;
    const int source = op.x == 1 || op.x == 2 ? op.z : 0;
    if ((target == in_memory) != (source == in_memory))  // with both it is HALT
        return index_use::address;
    constexpr int h_and_l = 2;
    return target / 2 == h_and_l || source / 2 == h_and_l ? index_use::half : index_use::none;
}

constexpr int indexed_cycles(int opcode) {
    switch (index_use_of(opcode)) {
        case index_use::whole: return base_cycles[opcode] + 4;
        case index_use::half: return 9;
        case index_use::address: return opcode == 0x34 || opcode == 0x35 ? 23 : 19;  // INC and DEC also write
        case index_use::bit_prefix: return 0;
        default: return 4;
    }
}

// ---- All together ----

constexpr cycle_table tabulate(int (*cycles)(int opcode)) {
    cycle_table table{};
    for (int opcode = 0; opcode < 256; ++opcode)
        table[opcode] = cycles(opcode);
    return table;
}

/// An entry counts the whole instruction with its prefixes. A jump, call, return or repeat that is taken adds more.
inline constexpr struct {
    cycle_table base = base_cycles;
    cycle_table bit = tabulate(bit_cycles);
    cycle_table extended = tabulate(extended_cycles);
    cycle_table indexed = tabulate(indexed_cycles);
    cycle_table indexed_bit = tabulate(indexed_bit_cycles);
} z80_cycle_tables;

}  // namespace z80
