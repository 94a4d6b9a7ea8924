// What a sample of single-instruction vectors cannot show: rare operands, runs of many steps, and the places where
// the core is not the chip.

#include "cpu/z80/z80_fixture.h"

namespace {

using z80_instructions = z80_test;

// `before` and `after` are AF, with A in the high byte. ADD A,n makes 0x7F + 0x29 = 0xA8 and sets
// S, H and V, hence 0x94, with bits 5 and 3 of the old F gone.
TEST_F(z80_instructions, flags_that_the_manual_leaves_open_have_fixed_values) {
    // clang-format off
    const struct { const char* name; bytes code; uint32_t before, after; } cases[] = {
        {"ADD A,n",   {0xC6, 0x29}, 0x7F28, 0xA894},  // most operations clear bits 5 and 3,
        {"ADD HL,BC", {0x09},       0x00FF, 0x00C4},
        {"RLCA",      {0x07},       0x80FF, 0x01ED},  // some keep them,
        {"SCF",       {0x37},       0x00FF, 0x00ED},
        {"CCF",       {0x3F},       0x0029, 0x0038},
        {"CPL",       {0x2F},       0x0028, 0xFF3A},
        {"LDI",       {0xED, 0xA0}, 0x00FF, 0x00ED},
        {"DAA",       {0x27},       0x9920, 0x998C},  // and one takes them from its result
        {"BIT 7,A",   {0xCB, 0x7F}, 0x80FF, 0x8091},
        {"BIT 0,A",   {0xCB, 0x47}, 0x0000, 0x0050},
        {"INI",       {0xED, 0xA2}, 0x00FF, 0x0042},
        {"OUTD",      {0xED, 0xAB}, 0x00FF, 0x0042},
    };
    // clang-format on
    for (const auto& test : cases) {
        load(test.code);
        z80.set_reg(Z80_AF, test.before);
        // With B at 1, INI and OUTD bring it to 0 and so set Z. LDI leaves BC at 0x00FF, not 0, so
        // P/V stays set.
        z80.set_reg(Z80_BC, 0x0100);
        step();
        EXPECT_EQ(reg(Z80_AF), test.after) << test.name;
    }
}

/// The result with F below it, for a sum or difference of `bits` bits, worked out with plain integers.
uint32_t arithmetic(int bits, int sign, int left, int right, int carry) {
    // Flags are found by range checks instead of bit tricks, so an error in the core is unlikely
    // to be repeated here. For 0x7F + 0x29: the sum 168 is below 256, so no C; 15 + 9 reaches 16,
    // so H; 127 + 41 reaches 128, so V; with S the result is 0xA894.
    const int range = 1 << bits;
    const auto outside = [](int value, int low, int end) { return value < low || value >= end; };
    const auto as_signed = [&](int value) { return value < range / 2 ? value : value - range; };
    const int sum = left + sign * (right + carry);
    const int result = sum & (range - 1);
    // The split is at `range / 16`: the low 4 bits of a byte, the low 12 of a word.
    const bool half_carry = outside(left % (range / 16) + sign * (right % (range / 16) + carry), 0, range / 16);
    const bool overflow = outside(as_signed(left) + sign * (as_signed(right) + carry), -range / 2, range / 2);
    return result << 8 | (as_signed(result) < 0) << 7 | (result == 0) << 6 | half_carry << 4 | overflow << 2 |
           (sign < 0) << 1 | outside(sum, 0, range);
}

TEST_F(z80_instructions, adc_and_sbc_agree_with_integers_on_every_pair_of_bytes) {
    for (const int sign : {1, -1}) {
        load(sign > 0 ? bytes{0x89} : bytes{0x99});  // with C
        // Bits 0 to 7 hold the left operand, 8 to 15 the right one and bit 16 the carry, so
        // 0x20000 values cover all combinations.
        for (int inputs = 0; inputs < 0x20000; ++inputs) {
            const int left = inputs & 0xFF, right = inputs >> 8 & 0xFF, carry = inputs >> 16;
            // The code is loaded once per sign, so the PC has to be put back before each step.
            z80.set_pc(origin);
            z80.set_reg(Z80_AF, left << 8 | carry);
            z80.set_reg(Z80_BC, right);
            step();
            ASSERT_EQ(reg(Z80_AF), arithmetic(8, sign, left, right, carry)) << std::hex << inputs;
        }
    }
}

TEST_F(z80_instructions, adc_and_sbc_agree_with_integers_at_the_edges_of_words) {
    // The values lie around the points where a carry leaves the low byte or bit 11, where the sign
    // changes and where the word wraps.
    constexpr int edges[] = {0, 1, 0x00FF, 0x0100, 0x0FFF, 0x1000, 0x7FFF, 0x8000, 0x8001, 0xFF00, 0xFFFF};
    for (const auto& [sign, carry] : {std::pair{1, 0}, {1, 1}, {-1, 0}, {-1, 1}}) {
        for (const int left : edges) {
            for (const int right : edges) {
                load(sign > 0 ? bytes{0xED, 0x4A} : bytes{0xED, 0x42});  // HL with BC
                // This also sets A to 0, which the comparison needs: in `reg(Z80_HL) << 8 |
                // reg(Z80_AF)`, A shares its bits with L.
                z80.set_reg(Z80_AF, carry);
                z80.set_reg(Z80_HL, left);
                z80.set_reg(Z80_BC, right);
                step();
                ASSERT_EQ(reg(Z80_HL) << 8 | reg(Z80_AF), arithmetic(16, sign, left, right, carry));
            }
        }
    }
}

TEST_F(z80_instructions, daa_makes_every_sum_and_difference_decimal) {
    // Packs two decimal digits into a byte: 47 becomes 0x47.
    const auto decimal = [](int number) { return static_cast<uint8_t>(number / 10 << 4 | number % 10); };
    load({});
    for (const int sign : {1, -1}) {
        for (int pair = 0; pair < 100 * 100; ++pair) {
            // LD A,n; ADD or SUB n; DAA. The two operands are the quotient and the remainder of
            // `pair` by 100, so 4758 stands for 47 and 58.
            put(origin, {0x3E, decimal(pair / 100), uint8_t(sign > 0 ? 0xC6 : 0xD6), decimal(pair % 100), 0x27});
            z80.set_pc(origin);
            z80.execute(7 + 7 + 4);
            const int result = pair / 100 + sign * (pair % 100);
            const bool carry = result < 0 || result > 99;
            // Just A and C are compared. 47 + 58 = 105 gives 0x05 with carry; 47 - 58 = -11 gives
            // 0x89 with carry. The sign of the number printed on failure tells the operation.
            ASSERT_EQ(reg(Z80_AF) & 0xFF01, decimal((result + 100) % 100) << 8 | carry) << sign * pair;
        }
    }
}

TEST_F(z80_instructions, a_block_instruction_repeats_until_it_is_done) {
    // clang-format off
    constexpr struct { const char* name; uint8_t opcode; uint32_t count, passes, bc, hl; } cases[] = {
        {"LDIR",           0xB0, 3,      3,       0,      0x2003},
        {"LDDR of 64 KB",  0xB8, 0,      0x10000, 0,      0x2000},
        {"CPIR, found",    0xB1, 9,      3,       6,      0x2003},
        {"CPDR, in vain",  0xB9, 9,      9,       0,      0x1FF7},
        {"INIR",           0xB2, 0x0407, 4,       0x0007, 0x2004},
        {"OTDR of 256",    0xBB, 0x0007, 256,     0x0007, 0x1F00},
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        load({0xED, test.opcode});
        put(0x2000, {1, 2, 3});
        // A is 3, which CPIR meets in the third byte, leaving BC at 9 - 3 = 6. CPDR goes down from
        // 0x2000 and does not meet it.
        z80.set_reg(Z80_AF, 0x0300);
        z80.set_reg(Z80_BC, test.count);
        // Source and destination are the same, so the copy of 64 KB writes each byte back onto
        // itself and does not destroy the code it runs from.
        z80.set_reg(Z80_DE, 0x2000);
        z80.set_reg(Z80_HL, 0x2000);
        // Each pass that repeats takes 21 cycles and the last one 16. The 8 cycles added to the
        // budget are two NOPs behind the instruction, which also account for the second 2 in the
        // PC.
        const int cycles = 21 * test.passes - 5;
        EXPECT_EQ(z80.execute(cycles + 8), cycles + 8);
        EXPECT_EQ(z80.get_pc(), origin + 2 + 2);
        EXPECT_EQ(reg(Z80_BC), test.bc);
        EXPECT_EQ(reg(Z80_HL), test.hl);
        // The core adds one to R for each pass and one more for the instruction as a whole; the
        // two NOPs add the rest.
        EXPECT_EQ(reg(Z80_R), (test.passes + 1 + 2) & 0x7F);
    }
}

// The handler is a bare RET, so interrupts stay off after the first one and the line, which is
// never lowered, cannot interrupt again.
TEST_F(z80_instructions, a_block_copy_cut_short_goes_on_after_an_interrupt) {
    load({0xED, 0xB0, 0x76});  // LDIR; HALT
    put(0x38, {0xC9});         // RET
    put(0x2000, bytes(100, 0x55));
    z80.set_reg(Z80_BC, 99);
    z80.set_reg(Z80_DE, 0x3000);
    z80.set_reg(Z80_HL, 0x2000);
    enable_interrupts();
    z80.execute(210);
    // 210 cycles pay for ten passes, but nine have run: a repeat is charged for its next pass at
    // once. So 99 - 9 = 90 are left.
    EXPECT_EQ(reg(Z80_BC), 90);
    z80.set_irq_line(0, 1);
    // The return address is that of LDIR itself, so RET resumes the copy with the counts still in
    // the registers.
    EXPECT_EQ(top_of_stack(), origin);
    z80.execute(10'000);
    // A hundred bytes are looked at and 99 copied, so a pass too many would show as well as one
    // too few.
    EXPECT_EQ(std::ranges::count(ram.subspan(0x3000, 100), 0x55), 99);
}

TEST_F(z80_instructions, only_a_loop_that_does_nothing_gives_up_its_slice) {
    // clang-format off
    const struct { const char* name; bytes code; bool idle; uint32_t ends_at; } cases[] = {
        {"JR to itself", {0x18, 0xFE},                   true,  0},
        {"JP to itself", {0xC3, 0x00, 0x10},             true,  0},
        {"NOP; JR",      {0x00, 0x18, 0xFD},             true,  1},
        {"EI; JP",       {0xFB, 0xC3, 0x00, 0x10},       true,  1},
        {"LD SP,nn; JR", {0x31, 0x00, 0x80, 0x18, 0xFB}, true,  3},
        {"INC A; JR",    {0x3C, 0x18, 0xFD},             false, 0},
        {"LD A,(nn); JP",{0x3A, 0, 0, 0xC3, 0x00, 0x10}, false, 0},
        {"JR NZ",        {0x20, 0xFE},                   false, 0},
    };
    // clang-format on
    constexpr int budget = 12 * 4 * 23;  // whole passes of each of the busy loops
    // All loops have to use the exact budget. The busy ones take 16, 23 and 12 cycles per pass,
    // which divide 1104 evenly, so they end back at their start.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        load(test.code);
        EXPECT_EQ(z80.execute(budget), budget);
        EXPECT_EQ(z80.get_pc(), origin + test.ends_at);
        // R counts fetches: a value of at most 3 shows that an idle loop spent its slice without
        // going round.
        EXPECT_EQ(reg(Z80_R) <= 3, test.idle);
    }
}

TEST_F(z80_instructions, a_skipped_delay_loop_ends_like_one_that_ran_pass_by_pass) {
    const struct {
        bytes code;
        bool skipped;
    } loops[] = {
        {{0x0B, 0x78, 0xB1, 0x20, 0xFB}, true},        {{0x0B, 0x79, 0xB0, 0x20, 0xFB}, true},
        {{0x0B, 0x78, 0xB1, 0xC2, 0x00, 0x10}, true},  {{0x0B, 0x79, 0xB0, 0xC2, 0x00, 0x10}, true},
        {{0x0B, 0x78, 0xB1, 0xC2, 0xFF, 0x0F}, false},  // a longer loop
        {{0x0B, 0x78, 0xB0, 0x20, 0xFB}, false},        // it looks at B alone
    };
    for (const auto& loop : loops) {
        // BC is decremented before it is tested, so a count of 0 means 65536 passes.
        for (const uint32_t count : {1, 2, 3, 20, 0x1000, 0}) {
            SCOPED_TRACE(testing::Message() << "loop " << &loop - loops << " from " << count);
            // Repeats slices until `cycles` are used. `run(1, 1000)` is a single slice of 1000, in
            // which the core may skip passes; `run(1000, 0)` takes one step at a time and so shows
            // the state to be matched.
            const auto run = [&](int cycles, int slice) {
                load(loop.code);
                z80.set_reg(Z80_BC, count);
                int used = 0;
                while (used < cycles)
                    used += z80.execute(slice);
                return std::tuple(used, z80.get_pc(), reg(Z80_AF), reg(Z80_BC));
            };
            const auto at_once = run(1, 1000);
            // Saved now, because the second run overwrites R.
            const uint32_t fetches = reg(Z80_R);
            EXPECT_EQ(at_once, run(1000, 0));
            if (count == 20) {
                // R is the one visible trace of skipping: it differs between the two runs if
                // passes were left out and agrees if they all ran.
                EXPECT_EQ(fetches != reg(Z80_R), loop.skipped);
            }
        }
    }
}

TEST_F(z80_instructions, undefined_opcodes_are_logged_and_passed_over) {
    log_capture log;
    load({0xED, 0x77, 0xFD, 0xDD, 0x21, 0x34, 0x12});
    // ED 77 is passed over as a whole in 8 cycles. FD before DD is a step of its own in 4, and DD
    // then applies, so IX is loaded and IY stays 0.
    EXPECT_EQ(step(), 8);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(step(), 14);
    EXPECT_EQ(reg(Z80_IX), 0x1234);
    EXPECT_EQ(reg(Z80_IY), 0);
    EXPECT_EQ(log.text(), "Z80#0 ill. opcode $ed $77\nZ80#0 ill. opcode $fd $dd\n");
}

TEST_F(z80_instructions, memory_full_of_any_one_byte_still_ends_the_slice) {
    for (int filler = 0; filler < 256; ++filler) {
        load({});
        // The fill covers code, stack and interrupt handler alike, so 0xDD becomes an endless row
        // of prefixes and 0xFB one of EIs, with an interrupt waiting. The slice has to end all the
        // same, even if late.
        std::ranges::fill(ram, filler);
        z80.set_irq_line(0, 1);
        EXPECT_LT(z80.execute(1000), 3000) << filler;  // a row of EIs adds an interrupt to every pair
    }
}

}  // namespace
