// The pieces of which the table of forms is made: operands, and the ways to put them behind a mnemonic.
#pragma once

#include <array>
#include <utility>

#include "otherboards/dasm/instruction.h"

namespace dasm {

/// Writes a whole instruction or one of its operands.
using formatter = void (*)(instruction& in);

inline constexpr std::array m68000_dasm_cc_names = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                                    "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
inline constexpr std::array m68000_dasm_quick_values = {8, 1, 2, 3, 4, 5, 6, 7};

// ---- Operands. x is the register in bits 9-11 of the opcode, and y the one in bits 0-2. ----

// clang-format off
inline void dx(instruction& in)         { in.print("D%d", in.rx()); }
inline void dy(instruction& in)         { in.print("D%d", in.ry()); }
inline void ax(instruction& in)         { in.print("A%d", in.rx()); }
inline void ay(instruction& in)         { in.print("A%d", in.ry()); }
inline void ay_indirect(instruction& in){ in.print("(A%d)", in.ry()); }
inline void ax_up(instruction& in)      { in.print("(A%d)+", in.rx()); }
inline void ay_up(instruction& in)      { in.print("(A%d)+", in.ry()); }
inline void ax_down(instruction& in)    { in.print("-(A%d)", in.rx()); }
inline void ay_down(instruction& in)    { in.print("-(A%d)", in.ry()); }
inline void ay_offset(instruction& in)  { in.print("($%x,A%d)", in.next_word(), in.ry()); }
inline void ccr(instruction& in)        { in.print("CCR"); }
inline void sr(instruction& in)         { in.print("SR"); }
inline void usp(instruction& in)        { in.print("USP"); }
inline void quick(instruction& in)      { in.print("#%d", m68000_dasm_quick_values[in.rx()]); }
inline void trap_number(instruction& in){ in.print("#$%x", bits(in.opcode, 0, 4)); }
inline void opcode_word(instruction& in){ in.print("$%04x", in.opcode); }

inline void ea(instruction& in)         { m68000_dasm_ea(in, bits(in.opcode, 0, 6), in.operand_size); }
inline void ea_word(instruction& in)    { m68000_dasm_ea(in, bits(in.opcode, 0, 6), size::word); }
inline void imm(instruction& in)        { m68000_dasm_signed_hex(in, in.operand_size); }
inline void imm_word(instruction& in)   { m68000_dasm_signed_hex(in, size::word); }
inline void imm_long(instruction& in)   { m68000_dasm_signed_hex(in, size::longword); }
inline void raw_byte(instruction& in)   { m68000_dasm_unsigned_hex(in, size::byte); }
inline void raw_word(instruction& in)   { m68000_dasm_unsigned_hex(in, size::word); }
inline void raw_long(instruction& in)   { m68000_dasm_unsigned_hex(in, size::longword); }

// Fields of the extension word.
inline void rn(instruction& in)         { print_general_register(in, in.extension); }
inline void dn(instruction& in)         { in.print("D%d", bits(in.extension, 12, 3)); }
inline void an_up(instruction& in)      { in.print("(A%d)+", bits(in.extension, 12, 3)); }
inline void d_compare(instruction& in)  { in.print("D%d", bits(in.extension, 0, 3)); }
inline void d_update(instruction& in)   { in.print("D%d", bits(in.extension, 6, 3)); }
inline void registers(instruction& in)  { print_register_list(in, in.extension); }
// clang-format on

/// MOVE keeps its destination with the register above the mode.
constexpr int destination_field(uint16_t opcode) {
    return bits(opcode, 6, 3) << 3 | bits(opcode, 9, 3);
}

void destination(instruction& in);
void low_byte(instruction& in);
void reversed_registers(instruction& in);
void bit_field(instruction& in);
void module_register(instruction& in);

/// A displacement, with the address that it reaches as a remark.
void near_target(instruction& in);
void word_target(instruction& in);
void long_target(instruction& in);

// ---- Whole instructions ----

/// The operands, behind whatever stands in the mnemonic's column.
template <formatter... Operands>
void operand_list(instruction& in) {
    in.pad();
    const char* separator = "";
    ((in.print("%s", std::exchange(separator, ", ")), Operands(in)), ...);
}

template <formatter... Operands>
void form(instruction& in) {
    in.print("%s", in.mnemonic);
    if constexpr (sizeof...(Operands) > 0)
        operand_list<Operands...>(in);
}

/// For a form whose extension word comes before the words of its operands.
template <formatter... Operands>
void extended(instruction& in) {
    in.extension = in.next_word();
    form<Operands...>(in);
}

/// For a mnemonic that ends in a condition.
template <formatter... Operands>
void conditional(instruction& in) {
    in.print("%s%-2s", in.mnemonic, m68000_dasm_cc_names[bits(in.opcode, 8, 4)]);
    if constexpr (sizeof...(Operands) > 0)
        operand_list<Operands...>(in);
}

void m68000_dasm_illegal(instruction& in);
void breakpoint(instruction& in);
void move_control(instruction& in);
void move_space(instruction& in);
void multiply_long(instruction& in);
void divide_long(instruction& in);
void check_bounds(instruction& in);
void compare_and_swap2(instruction& in);
void cache_control(instruction& in);

// ---- The coprocessor interface. The coprocessor's number stands before the mnemonic. ----

template <formatter Operand>
void cp_form(instruction& in) {
    in.print("%d%-6s ", in.rx(), in.mnemonic);
    Operand(in);
}

/// Reads the coprocessor's own extension word and writes the mnemonic.
void cp_begin(instruction& in, uint16_t condition);
void cp_end(instruction& in);

template <formatter Target>
void cp_branch(instruction& in) {
    cp_begin(in, in.opcode);
    operand_list<Target>(in);
    cp_end(in);
}

/// For the forms that have their condition in a word of its own.
template <formatter... Operand>
void cp_conditional(instruction& in) {
    cp_begin(in, in.next_word());
    ((in.print(" "), operand_list<Operand>(in)), ...);
    cp_end(in);
}

void cp_loop(instruction& in);

}  // namespace dasm
