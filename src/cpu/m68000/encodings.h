// The opcode map, and the way from a list of encodings to it.
//
// A pattern is an opcode word as the manual prints it. 0 and 1 must match; "eeeeee" is an effective address; "ss"
// is the usual size field and "zz" that of MOVE; any other letter is a field that the handler decodes.
//
// An operation is a type with `template <typename Size, mode> static void execute(unsigned opcode)`.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/m68000/operands.h"

namespace m68000 {

using m68000_opcode_handler = void (*)(unsigned opcode);

inline std::array<m68000_opcode_handler, 0x10000> m68000_jump_table;

/// Fills the table. Words that no family claims get the three handlers below.
void m68000_build_jump_table();

void execute_illegal(unsigned opcode);
void execute_line_a(unsigned opcode);
void execute_line_f(unsigned opcode);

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
void add(std::string_view pattern, m68000_opcode_handler handler);

/// Writes `value` into a field of a pattern.
std::string with_field(std::string_view pattern, std::string_view field, unsigned value);

/// Gives each addressing mode to its handler, where that is not null.
void add_modes(std::string_view pattern, const std::array<m68000_opcode_handler, mode_count>& handlers);

template <typename Operation, unsigned Modes, typename T, mode M>
constexpr m68000_opcode_handler handler_if_allowed() {
    if constexpr ((Modes & modes::only(M)) != 0)
        return Operation::template execute<T, M>;
    else
        return nullptr;
}

/// An operation of one size in a class of modes.
template <typename Operation, unsigned Modes, typename T = word>
void add(std::string_view pattern) {
    [pattern]<size_t... M>(std::index_sequence<M...>) {
        add_modes(pattern, {handler_if_allowed<Operation, Modes, T, static_cast<mode>(M)>()...});
    }
    (std::make_index_sequence<mode_count>());
}

/// An operation in all three sizes. Without "eeeeee" in the pattern, `Modes` is the one mode that it implies.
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
