/*
 * Turns patterns into entries of the jump table, which is indexed by the whole opcode word. A
 * pattern with an effective address is first split into one pattern for each allowed mode, and
 * `assign` then visits the words that match. A later assignment replaces an earlier one, so call
 * order decides who keeps a shared word.
 */
#include "cpu/m68000/encodings.h"

namespace m68000 {

void assign(std::string_view pattern, m68000_opcode_handler target) {
    unsigned fixed_ones = 0;
    unsigned free_bits = 0;
    for (const char bit : pattern) {
        if (bit != ' ') {
            fixed_ones = fixed_ones << 1 | (bit == '1');
            free_bits = free_bits << 1 | (bit != '0' && bit != '1');
        }
    }
    unsigned fields = 0;
    // Free bits of 1001 give 0000, 0001, 1000, 1001 and then 0000 again, which ends the loop.
    do {
        m68000_jump_table[fixed_ones | fields] = target;
        fields = (fields - free_bits) & free_bits;  // counts through the free bits alone
    } while (fields != 0);
}

std::string with_field(std::string_view pattern, std::string_view field, unsigned value) {
    std::string filled(pattern);
    if (const size_t start = pattern.find(field); start != std::string_view::npos) {
        for (size_t i = field.size(); i-- > 0; value >>= 1)
            filled[start + i] = value & 1 ? '1' : '0';
    }
    return filled;
}

void assign_modes(std::string_view pattern, const mode_handlers& handlers) {
    // The first seven modes name a register; the others share mode 7 and use the register field to differ.
    constexpr unsigned with_register = 7;
    for (unsigned m = 0; m < mode_count; ++m) {
        if (!handlers[m])
            continue;
        // Only the first three letters are filled here; the other three stay free for the register
        // number.
        if (m < with_register)
            assign(with_field(pattern, "eee", m), handlers[m]);
        else
            assign(with_field(pattern, "eeeeee", 0b111'000 + m - with_register), handlers[m]);
    }
}

namespace {

template <exception_vector Vector>
int refuse(unsigned /*opcode*/) {
    refuse_instruction(Vector);
    // The exception has already charged its cycles.
    return 0;
}

}  // namespace

// The catch-all must come first, or it would overwrite the real instructions.
void m68000_build_jump_table() {
    // clang-format off
    add<refuse<illegal_instruction>>("xxxx xxxx xxxx xxxx");
    add<refuse<line_a>>             ("1010 xxxx xxxx xxxx");
    add<refuse<line_f>>             ("1111 xxxx xxxx xxxx");
    // clang-format on
    add_data_movement();
    add_arithmetic_and_logic();
    add_bits_and_shifts();
    add_program_control();
}

}  // namespace m68000
