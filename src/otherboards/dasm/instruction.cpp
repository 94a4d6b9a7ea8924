/*
 * Reads the words of an instruction from memory and appends text for them to a fixed buffer. Both
 * run forward in step: the next functions advance pc and print advances length, so words have to
 * be fetched in the order in which they lie in memory. m68000_dasm_ea writes the simple register
 * modes itself and hands displaced, indexed and mode 7 addresses to local helpers, which fetch
 * further words as they need them.
 */
#include "otherboards/dasm/instruction.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/memory.h"

namespace dasm {

instruction::instruction(std::span<char> output, uint32_t address) : pc(address), output(output) {
    opcode = next_word();
}

uint16_t instruction::next_word() {
    return memory_read16_bus24(std::exchange(pc, pc + 2));
}

uint32_t instruction::next_long() {
    return memory_read32_bus24(std::exchange(pc, pc + 4));
}

uint32_t instruction::next(size width) {
    // The byte is in the low half of its big-endian word: with pc at $1000 this reads $1001 and
    // leaves pc at $1002, on the next word.
    if (width == size::byte)
        return memory_read8_bus24(std::exchange(pc, pc + 2) + 1);
    return width == size::word ? next_word() : next_long();
}

void instruction::print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int added = std::vsnprintf(&output[length], output.size() - length, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length of the uncut text, so the sum can pass the end. With a buffer
    // of 10, 7 in use and 5 to add, 12 is cut to 9, where the terminating zero stands; later calls
    // then have room for that zero alone. The buffer must hold at least one character.
    length = std::min(length + added, output.size() - 1);
}

void instruction::pad() {
    constexpr int mnemonic_column = 8;
    // The cast precedes the subtraction because an unsigned difference would wrap instead of going
    // negative. "move.w" gets 2 spaces, and a text of 8 characters or more gets none.
    print("%*s", std::max(mnemonic_column - static_cast<int>(length), 0), "");
}

void instruction::remark() {
    print(std::exchange(has_remark, true) ? " " : "; ");
}

namespace {

void print_base(instruction& in, int field) {
    if (field >> 3 == 7)
        in.print("PC");
    else
        in.print("A%d", field & 7);
}

void print_index(instruction& in, uint16_t word) {
    print_general_register(in, word);
    in.print(bit(word, 11) ? ".l" : ".w");
    if (const int scale = bits(word, 9, 2))
        in.print("*%d", 1 << scale);
}

void print_displaced(instruction& in, int field) {
    in.print("(");
    print_signed(in, static_cast<int16_t>(in.next_word()));
    in.print(",");
    print_base(in, field);
    in.print(")");
}

void print_brief_format(instruction& in, int field, uint16_t word) {
    in.print("(");
    // A zero displacement is left out with its comma. For A0 the word $10FE gives "(-$2,A0,D1.w)"
    // and $1000 gives "(A0,D1.w)".
    if (const int32_t displacement = sign_extended(word, size::byte)) {
        print_signed(in, displacement);
        in.print(",");
    }
    print_base(in, field);
    in.print(",");
    print_index(in, word);
    in.print(")");
}

/// A size field of the full format: 2 is a word, 3 a long, and the others are no displacement.
int32_t next_displacement(instruction& in, int size_field) {
    if (size_field < 2)
        return 0;
    const size width = size_field == 2 ? size::word : size::longword;
    return sign_extended(in.next(width), width);
}

/// The 68020's forms, in which every element may be absent and the address may be fetched from memory.
void print_full_format(instruction& in, int field, uint16_t word) {
    const bool has_base = !bit(word, 7);
    const bool has_index = !bit(word, 6);
    const bool indirect = bits(word, 0, 2) != 0;
    const bool index_after_fetch = bit(word, 2);
    // With base, index and both displacements absent there is nothing to list, and no further word
    // is read.
    if (!has_base && !has_index && !bit(word, 5) && (index_after_fetch || !bit(word, 1))) {
        in.print("0");
        return;
    }
    const int32_t base_displacement = next_displacement(in, bits(word, 4, 2));
    // The outer displacement is written last but its word follows that of the base displacement,
    // so both are fetched before any text. For A0, $1121 and then $0010 give "([$10,A0,D1.w])";
    // $1125 sets bit 2 and gives "([$10,A0],D1.w)".
    const int32_t outer_displacement = has_index || !index_after_fetch ? next_displacement(in, bits(word, 0, 2)) : 0;

    bool written = false;
    const auto separate = [&] { in.print("%s", std::exchange(written, true) ? "," : ""); };
    const auto close_fetch = [&] {
        in.print("]");
        // Even empty brackets count as an element, so that what follows them gets its comma, as in
        // "([],D1.w)".
        written = true;
    };

    in.print(indirect ? "([" : "(");
    if (base_displacement != 0) {
        separate();
        print_signed(in, base_displacement);
    }
    if (has_base) {
        separate();
        print_base(in, field);
    }
    if (indirect && index_after_fetch)
        close_fetch();
    if (has_index) {
        separate();
        print_index(in, word);
    }
    if (indirect && !index_after_fetch)
        close_fetch();
    if (outer_displacement != 0) {
        separate();
        print_signed(in, outer_displacement);
    }
    in.print(")");
}

void print_indexed(instruction& in, int field) {
    const uint16_t word = in.next_word();
    if (bit(word, 8))
        print_full_format(in, field, word);
    else
        print_brief_format(in, field, word);
}

/// Mode 7, whose register field selects the mode.
void print_special_mode(instruction& in, int field, size width) {
    switch (field & 7) {
        case 0: in.print("$%x.w", in.next_word()); break;
        case 1: in.print("$%x.l", in.next_long()); break;
        case 2: print_displaced(in, field); break;
        case 3: print_indexed(in, field); break;
        case 4: m68000_dasm_unsigned_hex(in, width); break;
        default: in.print("INVALID %x", field); break;
    }
}

}  // namespace

int32_t sign_extended(uint32_t value, size width) {
    if (width == size::byte)
        return static_cast<int8_t>(value);
    return width == size::word ? static_cast<int16_t>(value) : static_cast<int32_t>(value);
}

void print_signed(instruction& in, int32_t value) {
    // Negating the unsigned pattern is defined for the lowest value too, which comes out as
    // "-$80000000".
    const auto pattern = static_cast<uint32_t>(value);
    if (value < 0)
        in.print("-$%x", -pattern);
    else
        in.print("$%x", pattern);
}

void m68000_dasm_signed_hex(instruction& in, size width) {
    in.print("#");
    print_signed(in, sign_extended(in.next(width), width));
}

void m68000_dasm_unsigned_hex(instruction& in, size width) {
    in.print("#$%x", in.next(width));
}

void m68000_dasm_ea(instruction& in, int field, size width) {
    const int number = field & 7;
    switch (field >> 3) {
        case 0: in.print("D%d", number); break;
        case 1: in.print("A%d", number); break;
        case 2: in.print("(A%d)", number); break;
        case 3: in.print("(A%d)+", number); break;
        case 4: in.print("-(A%d)", number); break;
        case 5: print_displaced(in, field); break;
        case 6: print_indexed(in, field); break;
        default: print_special_mode(in, field, width); break;
    }
}

void print_general_register(instruction& in, uint16_t word) {
    in.print("%c%d", bit(word, 15) ? 'A' : 'D', bits(word, 12, 3));
}

void print_register_list(instruction& in, uint16_t mask) {
    const char* separator = "";
    for (const char group : {'D', 'A'}) {
        const int members = bits(mask, group == 'D' ? 0 : 8, 8);
        for (int number = 0; number < 8; ++number) {
            if (!bit(members, number))
                continue;
            const int first = number;
            // The mask was cut to eight bits, so bit 8 reads as clear and ends a run at register
            // 7. Runs therefore do not cross from D7 to A0: $030F gives "D0-D3/A0-A1". An empty
            // mask writes nothing.
            while (bit(members, number + 1))
                ++number;
            in.print("%s%c%d", std::exchange(separator, "/"), group, first);
            if (number > first)
                in.print("-%c%d", group, number);
        }
    }
}

}  // namespace dasm
