/*
 * Prints operands and whole instructions of the 68000 family as assembler text. The functions
 * share one `instruction`: they append to its text and take further words from its stream, so the
 * order of calls must follow the order of the words. Several of them read `in.extension`, which
 * has to be loaded beforehand, either by the function that calls them or by an earlier step.
 * Branch targets are printed as a signed displacement, with the resulting address in a remark.
 */
#include "otherboards/dasm/formatters.h"

namespace dasm {
namespace {

// clang-format off
/// The predicates of the MC68881 and MC68882. The upper half of the six-bit field has no meaning.
constexpr std::array m68000_dasm_cpcc_names = {
    "f",  "eq",  "ogt", "oge", "olt", "ole", "ogl", "or",  "un",   "ueq", "ugt", "uge", "ult", "ule", "ne",  "t",
    "sf", "seq", "gt",  "ge",  "lt",  "le",  "gl",  "gle", "ngle", "ngl", "nle", "nlt", "nge", "ngt", "sne", "st",
};

struct control_register {
    int code;
    const char* name;
    const char* models;
};

constexpr control_register control_registers[] = {
    {0x000, "SFC",  "1+"}, {0x800, "USP",   "1+"},
    {0x001, "DFC",  "1+"}, {0x801, "VBR",   "1+"},
    {0x002, "CACR", "2+"}, {0x802, "CAAR",  "2,3"},
    {0x003, "TC",   "4+"}, {0x803, "MSP",   "2+"},
    {0x004, "ITT0", "4+"}, {0x804, "ISP",   "2+"},
    {0x005, "ITT1", "4+"}, {0x805, "MMUSR", "4+"},
    {0x006, "DTT0", "4+"}, {0x806, "URP",   "4+"},
    {0x007, "DTT1", "4+"}, {0x807, "SRP",   "4+"},
};
// clang-format on

void print_target(instruction& in, uint32_t origin, int32_t displacement) {
    in.print("#");
    print_signed(in, displacement);
    in.remark();
    // The sum is unsigned and wraps, so a displacement of -2 from 1000 hex gives ffe.
    in.print("%x", origin + displacement);
}

void read_target(instruction& in, size width) {
    // Saved before `next` moves on, because the displacement counts from the address of its own
    // first word.
    const uint32_t origin = in.pc;
    print_target(in, origin, sign_extended(in.next(width), width));
}

/// Answers the models that have the register.
const char* print_control_register(instruction& in) {
    const int code = bits(in.extension, 0, 12);
    for (const control_register& known : control_registers) {
        if (known.code == code) {
            in.print("%s", known.name);
            return known.models;
        }
    }
    // An unknown code is shown as a number, and the listing goes on.
    in.print("$%x", code);
    return "?";
}

/// The extension word of the long multiplications and divisions.
struct long_arithmetic {
    // For example, 1c02 hex is signed and 64 bits wide, with `high` 2 and `low` 1.
    explicit long_arithmetic(uint16_t word)
        : sign(bit(word, 11) ? 's' : 'u'), is_64_bit(bit(word, 10)), high(bits(word, 0, 3)), low(bits(word, 12, 3)) {}

    char sign;
    bool is_64_bit;
    int high;  ///< of the product, or the remainder
    int low;   ///< of the product, or the quotient
};

}  // namespace

// ---- Operands ----

void destination(instruction& in) {
    m68000_dasm_ea(in, destination_field(in.opcode), in.operand_size);
}

void low_byte(instruction& in) {
    in.print("#");
    print_signed(in, sign_extended(in.opcode, size::byte));
}

void reversed_registers(instruction& in) {
    // Predecrement lists store their registers backwards, with D0 in bit 15. The loop mirrors the
    // word, so 8000 hex becomes 0001, the order that `print_register_list` is given.
    uint16_t mask = 0;
    for (int number = 0; number < 16; ++number)
        mask |= bits(in.extension, 15 - number, 1) << number;
    print_register_list(in, mask);
}

void bit_field(instruction& in) {
    ea(in);
    // Bit 11 tells whether the offset is a data register or a number; bit 5 does the same for the
    // width.
    if (bit(in.extension, 11))
        in.print(" {D%d:", bits(in.extension, 6, 3));
    else
        in.print(" {%d:", bits(in.extension, 6, 5));

    // A literal width of 0 stands for 32, as five bits cannot hold that number. A register number
    // uses only the low three bits.
    const int width = bits(in.extension, 0, 5);
    if (bit(in.extension, 5))
        in.print("D%d}", width & 7);
    else
        in.print("%d}", width == 0 ? 32 : width);
}

void module_register(instruction& in) {
    // Moves the low four bits of the opcode to the top of a word, where an extension word keeps
    // its register.
    print_general_register(in, in.opcode << 12);
}

void near_target(instruction& in) {
    print_target(in, in.pc, sign_extended(in.opcode, size::byte));
}

void word_target(instruction& in) {
    read_target(in, size::word);
}

void long_target(instruction& in) {
    read_target(in, size::longword);
}

// ---- Whole instructions ----

void m68000_dasm_illegal(instruction& in) {
    in.print("dc.w $%04x; ILLEGAL", in.opcode);
}

void breakpoint(instruction& in) {
    in.print("%s #%d", in.mnemonic, in.ry());
}

void move_control(instruction& in) {
    const bool to_control = bit(in.opcode, 0);
    // Must be loaded first: `print_control_register` takes the register's code from it.
    in.extension = in.next_word();
    in.print("%s ", in.mnemonic);
    if (to_control) {
        rn(in);
        in.print(", ");
    }
    // The models are held back until both operands are out, since they end the line in either
    // direction.
    const char* models = print_control_register(in);
    if (!to_control) {
        in.print(", ");
        rn(in);
    }
    in.print("; (%s)", models);
}

void move_space(instruction& in) {
    in.extension = in.next_word();
    if (bit(in.extension, 11))
        form<rn, ea>(in);
    else
        form<ea, rn>(in);
}

void multiply_long(instruction& in) {
    // This word precedes any that the effective address takes, so it is read before `ea`.
    const long_arithmetic fields(in.next_word());
    in.print(fields.is_64_bit ? "mul%c.l " : "mul%c.l  ", fields.sign);
    ea(in);
    if (fields.is_64_bit)
        in.print(", D%d-D%d", fields.high, fields.low);
    else
        in.print(", D%d", fields.low);
}

void divide_long(instruction& in) {
    const long_arithmetic fields(in.next_word());
    // When both fields name one register, only the quotient is printed.
    const bool keeps_remainder = fields.high != fields.low;
    // The extra "l" marks a 32-bit dividend with a separate remainder: 0801 hex gives "divsl.l"
    // with D1:D0.
    in.print(keeps_remainder && !fields.is_64_bit ? "div%cl.l" : "div%c.l", fields.sign);
    operand_list<ea>(in);
    if (keeps_remainder)
        in.print(", D%d:D%d", fields.high, fields.low);
    else
        in.print(", D%d", fields.low);
}

void check_bounds(instruction& in) {
    in.extension = in.next_word();
    in.print("%s.%c", bit(in.extension, 11) ? "chk2" : "cmp2", suffix_of(in.operand_size));
    operand_list<ea, rn>(in);
}

void compare_and_swap2(instruction& in) {
    // The first extension word ends up in the upper half, so its fields are found 16 bits higher
    // than those of the second.
    const uint32_t words = in.next_long();
    in.print("%-8sD%d:D%d:D%d:D%d, (", in.mnemonic, bits(words, 16, 3), bits(words, 0, 3), bits(words, 22, 3),
             bits(words, 6, 3));
    // The shift brings the first word's register field to where the next call finds the second's.
    print_general_register(in, words >> 16);
    in.print("):(");
    print_general_register(in, words);
    in.print(")");
}

void cache_control(instruction& in) {
    enum scope { illegal, line, page, everything };
    const int reach = bits(in.opcode, 3, 2);
    // Scope 0 has to leave here, as the letter below is looked up with `reach - line`, which would
    // be -1. Scopes 1, 2 and 3 give l, p and a.
    if (reach == illegal) {
        in.print("%s (illegal scope)", in.mnemonic);
        return;
    }
    in.print("%s%c", in.mnemonic, "lpa"[reach - line]);
    in.pad();
    in.print("%d", bits(in.opcode, 6, 2));
    // Only a line or a page needs an address; the whole cache does not.
    if (reach != everything)
        in.print(", (A%d)", in.ry());
}

// ---- The coprocessor interface ----

void cp_begin(instruction& in, uint16_t condition) {
    // Six bits reach 63 but the table has 32 names, so higher values print as "?".
    const size_t predicate = bits(condition, 0, 6);
    // Stays in `in.extension` for `cp_end`, which prints it after the operands.
    in.extension = in.next_word();
    in.print("%d%s%-4s", in.rx(), in.mnemonic,
             predicate < m68000_dasm_cpcc_names.size() ? m68000_dasm_cpcc_names[predicate] : "?");
}

void cp_end(instruction& in) {
    in.remark();
    in.print("(extension = %x)", in.extension);
}

void cp_loop(instruction& in) {
    in.print("D%d,", in.ry());
    word_target(in);
}

}  // namespace dasm
