// One instruction on its way to text, and the operands that many forms share.
#pragma once

#include <cstdint>
#include <span>

namespace dasm {

enum class size { byte, word, longword };

constexpr char suffix_of(size width) {
    return "bwl"[static_cast<int>(width)];
}

constexpr int bits(uint32_t value, int lowest, int count) {
    return static_cast<int>(value >> lowest & ((1U << count) - 1));
}

constexpr bool bit(uint32_t value, int number) {
    return bits(value, number, 1) != 0;
}

/// Words are consumed and text is added in one pass, so operands are written in the order of their words.
class instruction {
public:
    /// Takes the opcode word.
    instruction(std::span<char> output, uint32_t address);

    uint16_t next_word();
    uint32_t next_long();
    /// A byte takes up a whole word.
    uint32_t next(size width);

    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);
    /// Fills the mnemonic's column.
    void pad();
    /// Starts a remark: the first follows a semicolon, the others a space.
    void remark();

    int rx() const { return bits(opcode, 9, 3); }
    int ry() const { return bits(opcode, 0, 3); }

    uint32_t pc;  ///< of the next word; not cut to the width of the bus
    uint16_t opcode = 0;
    uint16_t extension = 0;  ///< the word behind the opcode, in the forms that have one
    const char* mnemonic = "";
    size operand_size = size::byte;

private:
    std::span<char> output;
    size_t length = 0;
    bool has_remark = false;
};

int32_t sign_extended(uint32_t value, size width);

/// "$12" or "-$12".
void print_signed(instruction& in, int32_t value);

/// These two read an immediate and write it with its "#".
void m68000_dasm_signed_hex(instruction& in, size width);
void m68000_dasm_unsigned_hex(instruction& in, size width);

/// An effective address with all its extension words. `field` is mode * 8 + register.
void m68000_dasm_ea(instruction& in, int field, size width);

/// D0 to A7, by bits 12-15 of an extension word.
void print_general_register(instruction& in, uint16_t word);

/// Bits 0-7 of `mask` are D0-D7 and bits 8-15 are A0-A7.
void print_register_list(instruction& in, uint16_t mask);

}  // namespace dasm
