// What each instruction costs. The test vectors hold no cycle counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "support/m68000_machine.h"

namespace {

// Measures the cycles that step() and execute() report and compares them with expected costs.
// cycles_of() boots an opcode followed by identical extension words, sets the registers that
// addresses, shift counts and loops depend on, and returns the cost of one step. The constructor
// fills the memory that operands are read from, and the tables rely on both. One table combines
// opcodes with addressing modes, the other holds complete opcodes. The last two tests look at a
// whole slice: when it ends, and how a device cuts it short through the processor's counter.
class m68000_timing : public testing::Test, protected m68000_machine {
protected:
    // The ROM from offset 0x0800 on is filled with bytes of 1, so a word there reads as 0x0101 and
    // a long as 0x01010101. With a divisor of 0 the division rows would measure the exception
    // instead.
    m68000_timing() { std::ranges::fill(rom.subspan(operands), 1); }

    /// D0 is 0, D1 is 3, D2 is 1 and the flags are clear. No operand in memory is 0, and as a list of registers
    /// an extension word names one.
    int cycles_of(uint16_t opcode) {
        // Four extension words cover the longest case, move.l #,abs.l, which takes two for each
        // operand. Just one instruction is stepped, so words it does not need are never run as
        // code.
        boot({opcode, operands, operands, operands, operands});
        set(M68000_D0 + 1, 3);
        set(M68000_D0 + 2, 1);
        set(M68000_A0 + 1, 0x4000);
        set(M68000_A0 + 2, 0x5000);
        return step();
    }

    // One word has to serve in many roles. It is the short address 0x0800, and doubled it is the
    // long address 0x08000800, which 24 address bits reduce to 0x000800. Behind an indexed mode it
    // selects D0 as a long with displacement 0, and in a register list it has bit 11 alone set.
    static constexpr uint16_t operands = 0x0800;
};

TEST_F(m68000_timing, in_each_addressing_mode) {
    // The octal digits match the opcode's two fields of three bits: 031 is mode 3 with register 1,
    // or (a1)+. In mode 7 the second digit selects abs.W, abs.L, d(PC), d(PC,X) or an immediate.
    // The order is that of the table's columns.
    constexpr uint16_t mode_fields[] = {001, 011, 021, 031, 041, 051, 061, 070, 071, 072, 073, 074};
    // Marks a mode that the loop skips. No cost is negative, so it cannot be mistaken for one.
    constexpr int _ = -1;
    // clang-format off
    constexpr struct { const char* name; uint16_t opcode; std::array<int, 12> cycles; } rows[] = {
        //                              Dn  An (An) (An)+ -(An) d(An) d(An,X) abs.W abs.L d(PC) d(PC,X) #
        {"move.b ea,d2",      0x1400, {  4,  4,   8,   8,  10,  12,  14,  12,  16,  12,  14,   4}},
        {"move.w ea,-(a2)",   0x3500, { 10, 10,  14,  14,  16,  18,  20,  18,  22,  18,  20,  10}},
        {"move.l ea,abs.l",   0x23C0, { 20, 20,  28,  28,  30,  32,  34,  32,  36,  32,  34,  20}},
        {"movea.l ea,a2",     0x2440, {  4,  4,  12,  12,  14,  16,  18,  16,  20,  16,  18,   4}},
        {"lea ea,a2",         0x45C0, {  _,  _,  12,   _,   _,  20,  26,  20,  24,  20,  22,   _}},
        {"pea ea",            0x4840, {  _,  _,  20,   _,   _,  28,  34,  28,  32,  28,  30,   _}},
        {"movem.w list,ea",   0x4880, {  _,  _,  20,   _,  12,  28,  32,  28,  32,   _,   _,   _}},
        {"movem.l ea,list",   0x4CC0, {  _,  _,  24,   8,   _,  32,  36,  32,  36,  32,  34,   _}},
        {"add.w ea,d2",       0xD440, {  4,  4,   8,   8,  10,  12,  14,  12,  16,  12,  14,   4}},
        {"cmp.l ea,d2",       0xB480, {  8,  8,  14,  14,  16,  18,  20,  18,  22,  18,  20,   6}},
        {"and.l ea,d2",       0xC480, {  8,  _,  14,  14,  16,  18,  20,  18,  22,  18,  20,   6}},
        {"suba.w ea,a2",      0x94C0, {  4,  4,   8,   8,  10,  12,  14,  12,  16,  12,  14,   4}},
        {"cmpa.l ea,a2",      0xB5C0, {  8,  8,  14,  14,  16,  18,  20,  18,  22,  18,  20,   6}},
        {"sub.w d2,ea",       0x9540, {  _,  _,  12,  12,  14,  16,  18,  16,  20,   _,   _,   _}},
        {"eor.l d2,ea",       0xB580, { 12,  _,  20,  20,  22,  24,  26,  24,  28,   _,   _,   _}},
        {"ori.b #,ea",        0x0000, {  8,  _,  16,  16,  18,  20,  22,  20,  24,   _,   _,  20}},
        {"andi.l #,ea",       0x0280, { 14,  _,  28,  28,  30,  32,  34,  32,  36,   _,   _,   _}},
        {"addi.l #,ea",       0x0680, { 16,  _,  28,  28,  30,  32,  34,  32,  36,   _,   _,   _}},
        {"cmpi.w #,ea",       0x0C40, {  8,  _,  12,  12,  14,  16,  18,  16,  20,   _,   _,  20}},
        {"cmpi.l #,ea",       0x0C80, { 14,  _,  20,  20,  22,  24,  26,  24,  28,   _,   _,   _}},
        {"addq.b #2,ea",      0x5400, {  4,  8,  12,  12,  14,  16,  18,  16,  20,   _,   _,   _}},
        {"subq.l #2,ea",      0x5580, {  8,  8,  20,  20,  22,  24,  26,  24,  28,   _,   _,   _}},
        {"neg.w ea",          0x4440, {  4,  _,   8,   8,  10,  12,  14,  12,  16,   _,   _,   _}},
        {"not.l ea",          0x4680, {  6,  _,  14,  14,  16,  18,  20,  18,  22,   _,   _,   _}},
        {"clr.l ea",          0x4280, {  6,  _,  14,  14,  16,  18,  20,  18,  22,   _,   _,   _}},
        {"tst.l ea",          0x4A80, {  4,  _,  12,  12,  14,  16,  18,  16,  20,   _,   _,   _}},
        {"muls ea,d2",        0xC5C0, { 70,  _,  74,  74,  76,  78,  80,  78,  82,  78,  80,  70}},
        {"divu ea,d2",        0x84C0, {133,  _, 137, 137, 139, 141, 145, 141, 145, 141, 143, 137}},
        {"divs ea,d2",        0x85C0, {150,  _, 154, 154, 156, 158, 162, 158, 162, 158, 160, 154}},
        {"nbcd ea",           0x4800, {  6,  _,  12,  12,  14,  16,  18,  16,  20,  16,  18,   8}},
        {"tas ea",            0x4AC0, {  4,  _,  18,  18,  20,  22,  24,  22,  26,   _,   _,   _}},
        {"btst d2,ea",        0x0500, {  6,  _,   8,   8,  10,  12,  14,  12,  16,  12,  14,   4}},
        {"bchg d2,ea",        0x0540, {  8,  _,  12,  12,  14,  16,  18,  16,  20,   _,   _,   _}},
        {"btst #,ea",         0x0800, { 10,  _,  12,  12,  14,  16,  18,  16,  20,  16,  18,   _}},
        {"bclr #,ea",         0x0880, { 14,  _,  16,  16,  18,  20,  22,  20,  24,   _,   _,   _}},
        {"bset #,ea",         0x08C0, { 12,  _,  16,  16,  18,  20,  22,  20,  24,   _,   _,   _}},
        {"lsr ea",            0xE2C0, {  _,  _,  12,  12,  14,  16,  18,  16,  20,   _,   _,   _}},
        {"sne ea",            0x56C0, {  6,  _,  12,  12,  14,  16,  18,  16,  20,   _,   _,   _}},
        {"seq ea",            0x57C0, {  4,  _,  12,  12,  14,  16,  18,  16,  20,   _,   _,   _}},
        {"jmp ea",            0x4EC0, {  _,  _,  16,   _,   _,  22,  28,  22,  26,  22,  24,   _}},
        {"jsr ea",            0x4E80, {  _,  _,  24,   _,   _,  30,  36,  30,  34,  30,  32,   _}},
        {"chk ea,d2",         0x4580, { 10,  _,  14,  14,  16,  18,  20,  18,  22,  18,  20,  10}},
        {"move sr,ea",        0x40C0, {  6,  _,  12,  12,  14,  16,  18,  16,  20,   _,   _,   _}},
        {"move ea,ccr",       0x44C0, { 12,  _,  16,  16,  18,  20,  22,  20,  24,  20,  22,  12}},
    };
    // clang-format on
    for (const auto& row : rows) {
        // The index picks both the expected cost and the mode field, so the two arrays must keep
        // the same length and order.
        for (size_t mode = 0; mode < row.cycles.size(); ++mode) {
            if (row.cycles[mode] == _)
                continue;
            // The opcodes in the table have their lower six bits clear, which leaves room for the
            // mode field. For add.w and (a1), 0xD440 | 021 gives 0xD451, expected to cost 8
            // cycles.
            EXPECT_EQ(cycles_of(row.opcode | mode_fields[mode]), row.cycles[mode]) << row.name << " in mode " << mode;
        }
    }
}

// These opcodes name their registers themselves, and several costs rest on the values from
// cycles_of(). lsl.w d1 shifts by 3 and costs 6 + 2 * 3 = 12, while asl.l d2 shifts by 1 and costs
// 8 + 2 = 10. dbf loops on D1 = 3 but ends on D0 = 0. With the flags clear, bne branches and beq
// does not.
TEST_F(m68000_timing, without_an_effective_address) {
    // clang-format off
    constexpr struct { const char* name; uint16_t opcode; int cycles; } rows[] = {
        {"moveq",         0x7001,  4}, {"swap",          0x4841,  4}, {"ext.l",         0x48C1,   4},
        {"exg",           0xC342,  6}, {"movep.w load",  0x0509, 28}, {"movep.l store", 0x05C9,  36},
        {"link",          0x4E51, 16}, {"unlk",          0x4E59, 12}, {"move a1,usp",   0x4E61,   4},
        {"addx.w d1,d2",  0xD541,  4}, {"subx.l d1,d2",  0x9581,  8}, {"addx.b memory", 0xD509,  18},
        {"subx.l memory", 0x9589, 30}, {"cmpm.w",        0xB549, 12}, {"cmpm.l",        0xB589,  20},
        {"abcd d1,d2",    0xC501,  6}, {"sbcd memory",   0x8509, 18}, {"asr.l #8",      0xE082,  24},
        {"lsl.w d1",      0xE36A, 12}, {"ror.l d0",      0xE0BA,  8}, {"lsl.l #1",      0xE38A,  10},
        {"asl.l #1",      0xE382,  8}, {"asl.l #2",      0xE582, 12}, {"asl.l d2",      0xE5A1,  10},
        {"bra.s",         0x6002, 10}, {"bsr.w",         0x6100, 18}, {"bne.w taken",   0x6600,  10},
        {"beq.s passed",  0x6702,  8}, {"beq.w passed",  0x6700, 12}, {"beq.l passed",  0x67FF,   8},
        {"dbt",           0x50C9, 12}, {"dbf looping",   0x51C9, 10}, {"dbf ending",    0x51C8,  12},
        {"rts",           0x4E75, 16}, {"rtr",           0x4E77, 20}, {"rte",           0x4E73,  20},
        {"nop",           0x4E71,  4}, {"trapv passed",  0x4E76,  4}, {"reset",         0x4E70, 132},
    };
    // clang-format on
    for (const auto& row : rows)
        EXPECT_EQ(cycles_of(row.opcode), row.cycles) << row.name;
}

TEST_F(m68000_timing, a_slice_ends_with_the_instruction_that_overdraws_it) {
    boot({0x60FE});  // bra.s to itself, 10 cycles
    // An empty slice still runs one instruction, since a counter of 0 is not yet overdrawn.
    EXPECT_EQ(cpu.execute(0), 10);
    // Nine branches leave 9 cycles, and the tenth overdraws them by 1. The excess is not taken
    // from the next call, which counts its 100 afresh.
    EXPECT_EQ(cpu.execute(99), 100);
    // Ten branches bring the counter to exactly 0, so an eleventh runs.
    EXPECT_EQ(cpu.execute(100), 110);
}

TEST_F(m68000_timing, a_device_ends_the_slice_by_zeroing_the_counter) {
    // A division has been charged before its read, so the NOP behind it still runs.
    // clang-format off
    constexpr struct { const char* name; uint16_t opcode; int overrun; uint32_t length; } rows[] = {
        {"move.w (a0),d0", 0x3010,  8, 2},
        {"clr.w (a0)",     0x4250,  8, 2},
        {"mulu (a0),d0",   0xC0D0, 74, 2},
        {"divu (a0),d0",   0x80D0,  4, 4},
    };
    // clang-format on
    device_word = 1;
    // Drops what is left of the slice in the middle of the instruction that made the access.
    // Cycles charged after this point still come off the counter.
    on_access = [this] { *cpu.icount = 0; };
    for (const auto& row : rows) {
        // The device answers with 1, so the division has a valid divisor and raises no exception.
        boot({row.opcode, 0x4E71, 0x4E71});
        set(M68000_A0, device_start);
        // The dropped cycles count as used, so the result is 1000 plus what was charged after the
        // zeroing. For move.w that is its whole cost of 8. The charge for divu came earlier and is
        // wiped out, so the counter stands at 0, the NOP runs, and its 4 are the overrun.
        EXPECT_EQ(cpu.execute(1000), 1000 + row.overrun) << row.name;
        // A length of 2 means that the slice ended right behind the instruction, 4 that one NOP
        // followed it. The second NOP must not run in either case.
        EXPECT_EQ(get(M68000_PC), entry + row.length) << row.name;
    }
}

}  // namespace
