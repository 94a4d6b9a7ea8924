// The opcode map, and the way from a list of encodings to it.
//
// A pattern is an opcode word as the manual prints it. 0 and 1 must match; "eeeeee" is an effective address; "ss"
// is the usual size field and "zz" that of MOVE; any other letter is a field that the handler decodes.
//
// An instruction is a function that takes its opcode word and answers its cycles. An operation is a family of them:
// a type with `template <typename Size, mode> static int execute(unsigned opcode)`.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/m68000/operands.h"

namespace m68000 {

using instruction = int (*)(unsigned opcode);

struct outcome {
    uint64_t pc;  ///< this wide so that each member comes back in a host register of its own
    int cycles;
};

/// An instruction as the jump table holds it: one routine, with its addressing, flags and bus accesses folded in.
/// The PC goes in and out by value, so that the next fetch need not wait for a store.
template <instruction Execute>
[[gnu::flatten]] outcome handler(unsigned opcode, uint32_t pc) {
    cpu.pc = pc;
    const int cycles = Execute(opcode);
    return {cpu.pc, cycles};
}

using m68000_opcode_handler = outcome (*)(unsigned opcode, uint32_t pc);

inline std::array<m68000_opcode_handler, 0x10000> m68000_jump_table;

/// Fills the table from the four lists below. A word that none of them claims is refused.
void m68000_build_jump_table();

void add_data_movement();
void add_arithmetic_and_logic();
void add_bits_and_shifts();
void add_program_control();

/// The manual's classes of addressing modes.
namespace modes {
constexpr unsigned only(mode m) {
    return 1U << static_cast<int>(m);
}
inline constexpr unsigned any = (1U << mode_count) - 1;
inline constexpr unsigned data = any & ~only(mode::address_register);
inline constexpr unsigned alterable = only(mode::pc_displacement) - 1;
inline constexpr unsigned data_alterable = data & alterable;
inline constexpr unsigned memory_alterable = data_alterable & ~only(mode::data_register);
inline constexpr unsigned control =
    data & ~(only(mode::data_register) | only(mode::postincrement) | only(mode::predecrement) | only(mode::immediate));
}  // namespace modes

/// Gives every word that matches to one handler.
void assign(std::string_view pattern, m68000_opcode_handler target);

/// Writes `value` into a field of a pattern.
std::string with_field(std::string_view pattern, std::string_view field, unsigned value);

using mode_handlers = std::array<m68000_opcode_handler, mode_count>;

/// Gives each addressing mode to its handler, where that is not null.
void assign_modes(std::string_view pattern, const mode_handlers& handlers);

template <typename Operation, unsigned Modes, typename T, mode M>
constexpr m68000_opcode_handler handler_if_allowed() {
    if constexpr ((Modes & modes::only(M)) != 0)
        return handler<Operation::template execute<T, M>>;
    else
        return nullptr;
}

template <typename Operation, unsigned Modes, typename T, size_t... M>
constexpr mode_handlers handlers_by_mode(std::index_sequence<M...> /*all_modes*/) {
    return {handler_if_allowed<Operation, Modes, T, static_cast<mode>(M)>()...};
}

/// An instruction without an effective address.
template <instruction Execute>
void add(std::string_view pattern) {
    assign(pattern, handler<Execute>);
}

/// An operation of one size in a class of modes. Without "eeeeee" in the pattern, that is the one mode it implies.
template <typename Operation, unsigned Modes, typename T = word>
void add(std::string_view pattern) {
    assign_modes(pattern, handlers_by_mode<Operation, Modes, T>(std::make_index_sequence<mode_count>()));
}

/// The same in all three sizes.
template <typename Operation, unsigned Modes, unsigned ByteModes = Modes>
void add_sized(std::string_view pattern) {
    const auto sized = [pattern](unsigned usual, unsigned of_move) {
        return with_field(with_field(pattern, "ss", usual), "zz", of_move);
    };
    add<Operation, ByteModes, byte>(sized(0, 1));
    add<Operation, Modes, word>(sized(1, 3));
    add<Operation, Modes, longword>(sized(2, 2));
}

}  // namespace m68000
