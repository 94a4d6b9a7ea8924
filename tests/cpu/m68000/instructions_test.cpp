// Results and flags: whole ranges of operands against simple models, and what the test vectors leave out.

#include <gtest/gtest.h>

#include <map>

#include "support/m68000_machine.h"
#include "util/bytes.h"

namespace {

// Compares results and condition codes with expected ones. run_on() rewinds to the entry point,
// loads D0, D1 and the flags, runs one instruction and gives back D0 with the low byte of SR, so a
// test can boot an opcode once and repeat it over many operands. For whole ranges the expectation
// comes from plain integer arithmetic or from shifted(), which works bit by bit; a table holds
// single cases. The flag values are bits of the status register, so they combine with | and go to
// run_on() as they are.
enum flag : uint32_t { C = 1, V = 2, Z = 4, N = 8, X = 16 };
constexpr int D0 = M68000_D0, D1 = D0 + 1, A0 = M68000_A0, SP = M68000_A7, PC = M68000_PC, SR = M68000_SR;

// D0 is kept whole, so the bits that a byte or word operation must leave alone are compared too.
// The stream operator makes a failed comparison readable.
struct result {
    uint32_t value;
    uint32_t flags;
    bool operator==(const result&) const = default;
    friend std::ostream& operator<<(std::ostream& out, result r) { return out << r.value << " with CCR " << r.flags; }
};

class m68000_instructions : public testing::Test, protected m68000_machine {
protected:
    /// Runs the instruction at the entry point on D0 and D1.
    result run_on(uint32_t d0, uint32_t d1, uint32_t flags) {
        set(PC, entry);
        set(SR, 0x2700 | flags);
        set(D0, d0);
        set(D1, d1);
        step();
        return {get(D0), get(SR) & 0xFF};
    }
};

TEST_F(m68000_instructions, the_opcode_map_has_the_expected_shares) {
    std::map<uint32_t, int> arrivals;
    // The counter is wider than an opcode, since a 16-bit one would wrap after 0xFFFF and never
    // end the loop.
    for (uint32_t opcode = 0; opcode <= 0xFFFF; ++opcode) {
        boot({static_cast<uint16_t>(opcode)});
        step();
        ++arrivals[get(PC)];
    }
    // The PC after one step tells where an opcode led. Vectors 10 and 11 take the opcodes that
    // begin with the digit A or F, a sixteenth of 0x10000 each, or 4096.
    EXPECT_EQ(arrivals[handler_of(4)], 8834);
    EXPECT_EQ(arrivals[handler_of(10)], 4096);
    EXPECT_EQ(arrivals[handler_of(11)], 4096);
}

TEST_F(m68000_instructions, addx_and_subx_of_every_pair_of_bytes) {
    for (const int sign : {1, -1}) {
        boot({static_cast<uint16_t>(sign > 0 ? 0xD101 : 0x9101)});
        for (int i = 0; i < 0x20000; ++i) {
            // i packs the whole case: bits 0 to 7 are the destination, bits 8 to 15 the source and
            // bit 16 is X. Narrowing to uint8_t cuts off the rest.
            const uint8_t to = i, value = i >> 8;
            const int x = i >> 16;
            const int as_unsigned = to + sign * (value + x);
            const int as_signed = int8_t(to) + sign * (int8_t(value) + x);
            const uint8_t low = as_unsigned;
            // A carry is an unsigned result that does not fit into the byte, an overflow a signed
            // one. For 0x80 + 0x80 the exact values are 256 and -256 and the byte is 0, so X, C, V
            // and Z are expected.
            const uint32_t flags = (as_unsigned != low ? X | C : 0) | (as_signed != int8_t(low) ? +V : 0) |
                                   (low >= 0x80 ? +N : 0) | (low == 0 ? +Z : 0);
            // Z goes in set because these instructions can clear it but not set it. The 0xABCD
            // above the byte must survive.
            ASSERT_EQ(run_on(0xABCD00 | to, value, x * X | Z), (result{0xABCD00U | low, flags})) << i;
        }
    }
}

TEST_F(m68000_instructions, abcd_and_sbcd_of_every_pair_of_numbers) {
    // Packs two decimal digits: 42 becomes 4 * 16 + 2 = 0x42.
    const auto packed = [](int number) -> uint32_t { return number / 10 * 16 + number % 10; };
    for (const int sign : {1, -1}) {
        boot({static_cast<uint16_t>(sign > 0 ? 0xC101 : 0x8101)});
        for (int i = 0; i < 20000; ++i) {
            const int to = i % 100, value = i / 100 % 100, x = i / 10000;
            const int exact = to + sign * (value + x);
            // Adding 100 first keeps the remainder from being negative. 0 - (99 + 1) = -100
            // becomes 0, which differs from the exact number, so X and C are expected.
            const int kept = (exact + 100) % 100;
            // N and V both go in set. N must come out clear, even for results from 80 up, and V
            // must be left alone.
            const uint32_t flags = (exact != kept ? X | C : 0) | (kept == 0 ? +Z : 0) | V;
            ASSERT_EQ(run_on(packed(to), packed(value), x * X | N | Z | V), (result{packed(kept), flags})) << i;
        }
    }
}

// The order matters twice: the value goes into bits 3 and 4 of the opcode, and it selects the
// incoming bit in shifted().
enum shift_type { arithmetic, logical, through_x, rotate };

/// A shift as the manual draws it: one place at a time.
result shifted(shift_type type, bool left, int bits, uint32_t value, int count, bool x) {
    const uint32_t top = 1U << (bits - 1);
    // Built from the top bit because 1U << 32 would be undefined for a long.
    const uint32_t mask = top | (top - 1);
    // A count of 0 skips the loop. C then equals X for the rotate through X and is 0 for the other
    // types.
    bool carry = type == through_x && x;
    bool overflow = false;
    uint32_t part = value & mask;
    for (int i = 0; i < count; ++i) {
        const bool sign = part & top;
        carry = left ? sign : part & 1;
        // The bit that moves in, by type: the sign for an arithmetic right shift, 0, the old X, or
        // the bit that just moved out. It must be formed after carry and before x is updated.
        const bool incoming[] = {!left && sign, false, x, carry};
        part = left ? (part << 1 | incoming[type]) & mask : part >> 1 | (incoming[type] ? top : 0);
        // V records a sign change at any step: the byte 0x40 shifted left twice goes through 0x80
        // to 0 and sets it, though the first and last signs agree.
        overflow |= type == arithmetic && sign != bool(part & top);
        x = type == rotate ? x : carry;
    }
    return {(value & ~mask) | part, x * X | bool(part & top) * N | (part == 0) * Z | overflow * V | carry * C};
}

TEST_F(m68000_instructions, shifts_and_rotates_by_every_count) {
    constexpr uint32_t values[] = {0, 1, 0xFFFFFFFF, 0x80008080, 0x40004040, 0xE000E0E0, 0x12345678, 0x9E3779B9};
    for (int form = 0; form < 24; ++form) {
        const auto type = static_cast<shift_type>(form % 4);
        const int left = form / 4 % 2, size = form / 8;
        // A form is one of 4 types, 2 directions and 3 sizes. Form 13 is logical, left and word:
        // 0xE220 | 0x100 | 0x40 | 0x08 = 0xE368, lsl.w d1,d0.
        boot({static_cast<uint16_t>(0xE220 | left << 8 | size << 6 | type << 3)});
        for (const uint32_t value : values) {
            for (int count = 0; count < 128; ++count) {
                const bool x = count >= 64;  // the count is taken modulo 64
                ASSERT_EQ(run_on(value, count, x * X | V | C), shifted(type, left, 8 << size, value, count % 64, x))
                    << "form " << form << " on " << value << " by " << count;
            }
        }
    }
}

TEST_F(m68000_instructions, undefined_flags_extra_opcodes_and_limits) {
    // clang-format off
    const struct { const char* name; std::vector<uint16_t> code; uint32_t d0, d1, flags; result after; } rows[] = {
        {"divu",                    {0x80C1},         10,         3,      X | C, {0x00010003, X}},
        {"divu overflows",          {0x80C1},         0x00100000, 1,      C,     {0x00100000, Z | V}},
        {"divs rounds toward zero", {0x81C1},         0xFFFFFFF6, 3,      0,     {0xFFFFFFFD, N}},
        {"divs to -32768",          {0x81C1},         0xFFFF0000, 2,      0,     {0x00008000, N}},
        {"divs to 32768",           {0x81C1},         0x00010000, 2,      0,     {0x00010000, N | V}},
        {"divs of the least by -1", {0x81C1},         0x80000000, 0xFFFF, 0,     {0x80000000, Z | V}},
        {"mulu of the greatest",    {0xC0C1},         0x1234FFFF, 0xFFFF, V,     {0xFFFE0001, N}},
        {"muls of the least",       {0xC1C1},         0x8000,     0x8000, 0,     {0x40000000, 0}},
        {"add.l overflows to zero", {0xD081},         0x80000000, 1U << 31, 0,   {0,          X | Z | V | C}},
        {"subx.l never sets Z",     {0x9181},         1,          0,      X,     {0,          0}},
        {"abcd of a digit above 9", {0xC101},         0x0F,       0,      0,     {0x15,       0}},
        {"sbcd of a digit above 9", {0x8101},         0x10,       0x0B,   0,     {0xFF,       X | C}},
        {"nbcd sets N",             {0x4800},         0,          0,      X | Z, {0x99,       X | N | C}},
        {"nbcd #1",                 {0x483C, 0x0001}, 0,          0,      Z,     {0,          X | N | C}},
        {"btst d1,#4, bit set",     {0x033C, 0x0004}, 0,          10,     N | Z, {0,          N}},
        {"btst d1,#4, bit clear",   {0x033C, 0xFF04}, 0,          8,      N,     {0,          N | Z}},
        {"chk within bounds",       {0x4181},         4,          4,      N | V, {4,          N | V}},
        {"moveq with bit 8",        {0x71FF},         0,          0,      0,     {0xFFFFFFFF, N}},
        {"move.b sp,d0",            {0x100F},         0x1234,     0,      0,     {0x1200,     Z}},
        {"cmp.b sp,d0",             {0xB00F},         0x1200,     0,      X,     {0x1200,     X | Z}},
        {"move ccr,d0",             {0x42C0},         0xFFFFFFFF, 0,      X | V, {0xFFFF0012, X | V}},
        {"cmpi #,ccr",              {0x0C3C, 0xFFFF}, 0,          0,      V,     {0,          V}},
        {"cmpi #,sr",               {0x0C7C, 0x0000}, 0,          0,      V,     {0,          V}},
    };
    // clang-format on
    for (const auto& row : rows) {
        boot(row.code);
        // In the first row 10 / 3 gives quotient 3 in the lower word and remainder 1 in the upper
        // one, 0x00010003. Where a quotient does not fit, D0 is expected unchanged.
        EXPECT_EQ(run_on(row.d0, row.d1, row.flags), row.after) << row.name;
        // The PC must stand right behind the instruction's words, so an exception would show here.
        EXPECT_EQ(get(PC), entry + 2 * row.code.size()) << row.name;
    }
}

TEST_F(m68000_instructions, a_displacement_byte_of_ff_announces_a_long_one) {
    boot({0x61FF, 0x0001, 0x0000});  // bsr.l
    step();
    // The displacement counts from the word behind the opcode: entry + 2 + 0x10000.
    EXPECT_EQ(get(PC), entry + 0x10002);
    EXPECT_EQ(get(-2), entry + 6);

    boot({0x67FF, 0x0001, 0x0000});  // beq.l
    step();
    // Z is clear, so the branch is not taken and both displacement words must be skipped.
    EXPECT_EQ(get(PC), entry + 6);
}

TEST_F(m68000_instructions, link_and_unlk_of_the_stack_pointer_itself) {
    boot({0x4E57, 0x0000, 0x4E5F});
    step();
    EXPECT_EQ(get(SP), supervisor_stack - 4);
    // The long on the stack is SP after the decrement, not before it.
    EXPECT_EQ(get(-2), supervisor_stack - 4);
    step();
    // Reloading the stored long alone would give supervisor_stack - 4; the 4 bytes popped must
    // still be added.
    EXPECT_EQ(get(SP), supervisor_stack);
}

TEST_F(m68000_instructions, movem_of_its_own_address_register) {
    boot({0x48E0, 0x8080, 0x4C98, 0x0103, 0x4CD8, 0x0000});
    set(A0, ram_start + 8);
    set(D0, 0x12348765);
    step();  // movem.l d0/a0,-(a0) stores A0 as it was
    step();  // movem.w (a0)+,d0-d1/a0 extends signs, and the address wins over what was loaded
    EXPECT_EQ(get(D0), 0x00001234U);
    EXPECT_EQ(get(D1), 0xFFFF8765U);
    // The low half of the long stored for A0, with the 8 from before the decrement.
    EXPECT_EQ(load<uint16_t>(&ram[6]), 8);
    EXPECT_EQ(step(), 0);  // an empty list
    EXPECT_EQ(get(A0), ram_start + 6);
}

}  // namespace
