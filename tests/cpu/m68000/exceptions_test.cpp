// Traps, user mode, interrupts and STOP.

#include <gmock/gmock.h>

#include "core/memory.h"
#include "support/m68000_machine.h"

namespace {

using testing::ElementsAre;

// Checks how the processor enters and leaves exceptions: the handler chosen, the frame on the
// supervisor's stack, the status afterwards and the cycles charged. start() boots the code and
// sets the status and both stacks, a test then steps or raises interrupt lines, and the expect_
// helpers compare the frame and the PC. The interrupt callback captures nothing, so it appends to
// a list at namespace scope, which start() empties.
constexpr int SP = M68000_A7, PC = M68000_PC, SR = M68000_SR;
constexpr uint16_t nop = 0x4E71, rte = 0x4E73, stop = 0x4E72;
// Level n goes to vector 24 + n, so level 5 uses the handler of vector 29.
constexpr unsigned autovectors = 24;

std::vector<int> acknowledged;

class m68000_exceptions : public testing::Test, protected m68000_machine {
protected:
    static constexpr uint32_t user_stack = ram_start + 0x8000;

    // The status is set before SP because its supervisor bit, 0x2000, decides which stack SP
    // names. The callback is installed after boot(), whose reset drops it.
    void start(const std::vector<uint16_t>& code, uint16_t status) {
        boot(code);
        set(SR, status);
        set(M68000_USP, user_stack);
        set(SP, status & 0x2000 ? supervisor_stack : user_stack);
        acknowledged.clear();
        cpu.set_irq_callback([](int level) {
            acknowledged.push_back(level);
            return 0x40;  // a vector, which is not used
        });
    }

    // Expects exactly one frame of six bytes: the status word at SP and the PC as a long behind
    // it. The processor must still be in supervisor mode, or SP would name the user's stack.
    void expect_frame(uint16_t status, uint32_t pc) const {
        EXPECT_EQ(get(SP), supervisor_stack - 6);
        EXPECT_EQ(memory_read16_bus24(get(SP)), status);
        EXPECT_EQ(memory_read32_bus24(get(SP) + 2), pc);
    }

    /// The handler's first instruction, a NOP, has run too.
    void expect_in_interrupt(unsigned level) const { EXPECT_EQ(get(PC), handler_of(autovectors + level) + 2); }
};

TEST_F(m68000_exceptions, each_kind_from_user_mode) {
    // D0 is 0 and A0 points at the device, which a refused instruction must not touch.
    // clang-format off
    const struct { const char* name; std::vector<uint16_t> code; unsigned vector; uint32_t stacked; int cycles; } rows[] = {
        {"illegal",      {0x4AFC},         4,  0,  38},
        {"line A",       {0xA123},         10, 0,  38},
        {"line F",       {0xF000},         11, 0,  38},
        {"trap #3",      {0x4E43},         35, 2,  38},
        {"trapv",        {0x4E76},         7,  2,  42},
        {"chk #-1,d0",   {0x41BC, 0xFFFF}, 6,  4,  54},
        {"divu d0,d0",   {0x80C0},         5,  2,  80},
        {"divs #0,d0",   {0x81FC, 0x0000}, 5,  4,  84},
        {"move (a0),sr", {0x46D0},         8,  0,  54},
        {"ori #,sr",     {0x007C, 0x0700}, 8,  0,  58},
        {"andi #,sr",    {0x027C, 0x0000}, 8,  0,  58},
        {"eori #,sr",    {0x0A7C, 0x2000}, 8,  0,  58},
        {"cmpi #,sr",    {0x0C7C, 0x0000}, 8,  0,  58},
        {"move a0,usp",  {0x4E60},         8,  0,  42},
        {"move usp,a0",  {0x4E68},         8,  0,  42},
        {"reset",        {0x4E70},         8,  0, 170},
        {"stop",         {stop, 0x2700},   8,  0,  42},
        {"rte",          {rte},            8,  0,  58},
    };
    // clang-format on
    constexpr uint16_t status = 0x8317;  // T, mask 3, X, Z, V and C
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.code, status);
        set(M68000_A0, device_start);
        // A privileged instruction pays its own cost and 38 for the exception: reset takes 132 +
        // 38 = 170.
        EXPECT_EQ(step(), row.cycles);
        expect_frame(status, entry + row.stacked);
        EXPECT_EQ(get(PC), handler_of(row.vector));
        // The old status stays, T included, and the supervisor bit joins it: 0x8317 becomes
        // 0xA317.
        EXPECT_EQ(get(SR), status | 0x2000U);
        EXPECT_EQ(get(M68000_USP), user_stack);
        EXPECT_EQ(get(M68000_A0), device_start);
        EXPECT_TRUE(accesses.empty());
    }
}

TEST_F(m68000_exceptions, user_mode_may_read_the_status_and_write_the_flags) {
    start({0x44FC, 0xFF01, 0x003C, 0xFF10, 0x40C0}, 0x0200);  // move #,ccr; ori #,ccr; move sr,d0
    // The first two instructions use up the slice exactly. At 0 it still goes on, so the move from
    // SR runs too.
    cpu.execute(12 + 20);
    // The 0xFF in the upper bytes must not reach the status: 0x01 | 0x10 below the old mask gives
    // 0x0211.
    EXPECT_EQ(get(M68000_D0), 0x0211U);
    EXPECT_EQ(get(SP), user_stack);
}

TEST_F(m68000_exceptions, rte_returns_to_the_users_stack) {
    start({0x4E40}, 0x0004);
    place(handler_of(32), {rte});
    step();
    step();
    EXPECT_EQ(get(PC), entry + 2);
    EXPECT_EQ(get(SR), 0x0004U);
    EXPECT_EQ(get(SP), user_stack);
    // In user mode SP names the user's stack, so the supervisor's is read as ISP. The frame must
    // be gone from it.
    EXPECT_EQ(get(M68000_ISP), supervisor_stack);
}

TEST_F(m68000_exceptions, chk_of_a_negative_register_still_steps_its_operand) {
    start({0x4198}, 0x2700);  // chk (a0)+,d0
    set(M68000_D0, 0x8000);
    set(M68000_A0, ram_start);
    step();
    // 0x2708 is the old status with N set for the negative D0.
    expect_frame(0x2708, entry + 2);
    EXPECT_EQ(get(M68000_A0), ram_start + 2);
}

TEST_F(m68000_exceptions, a_level_is_taken_above_the_mask_and_level_7_always) {
    for (int mask = 0; mask <= 7; ++mask) {
        for (int line = -1; line <= 9; ++line) {
            SCOPED_TRACE(testing::Message() << "line " << line << " at mask " << mask);
            start({nop}, mask << 8);
            cpu.set_irq_line(line, 1);
            // Level 0 and numbers outside 1 to 7 request nothing, and at mask 7 just level 7 gets
            // through.
            const bool taken = line == 7 || (line > mask && line < 7);
            ASSERT_EQ(step(), taken ? 46 + 4 : 4);
            if (taken) {
                expect_in_interrupt(line);
                expect_frame(mask << 8, entry);
                EXPECT_EQ(get(SR), 0x2000U | line << 8);
            }
        }
    }
}

TEST_F(m68000_exceptions, the_highest_level_goes_first_and_the_others_wait) {
    start({nop}, 0x2000);
    place(handler_of(autovectors + 5), {nop, rte});
    for (const int line : {2, 3, 5})
        cpu.set_irq_line(line, 1);
    cpu.set_irq_line(3, 0);

    step();
    expect_in_interrupt(5);
    cpu.execute(20);  // the RTE, and what follows it at once
    expect_in_interrupt(2);
    expect_frame(0x2000, entry);
    // Level 3 was withdrawn before its turn. Level 5 appears once although its line was not
    // lowered, so taking a level uses up the request.
    EXPECT_THAT(acknowledged, ElementsAre(5, 2));
}

TEST_F(m68000_exceptions, an_interrupt_follows_the_instruction_that_raised_or_unmasked_it) {
    start({0x4250, nop}, 0x2000);  // clr.w (a0)
    set(M68000_A0, device_start);
    on_access = [this] { cpu.set_irq_line(1, 1); };
    // The clear spends the 8 cycles, and the request raised by its write is taken before the NOP.
    // 0x2004 includes the Z that the clear has set.
    cpu.execute(8);
    expect_frame(0x2004, entry + 2);

    start({nop, 0x027C, 0xF8FF, nop}, 0x2700);  // andi #,sr
    cpu.set_irq_line(1, 1);
    cpu.execute(4 + 20);
    expect_frame(0x2000, entry + 6);
}

TEST_F(m68000_exceptions, stop_waits_for_a_level_that_its_mask_allows) {
    start({stop, 0x0300}, 0x2700);
    cpu.set_irq_line(3, 1);
    // Mask 3 holds level 3 back, so the rest of the slice is slept through and the total is 4
    // over. A slice begun asleep returns exactly its length.
    EXPECT_EQ(cpu.execute(1000), 1004);
    EXPECT_EQ(cpu.execute(500), 500);
    EXPECT_EQ(get(PC), entry + 4);
    EXPECT_EQ(get(SP), user_stack);

    cpu.set_irq_line(4, 1);
    EXPECT_EQ(cpu.execute(0), 46 + 4);
    expect_frame(0x0300, entry + 4);
    // A processor still asleep would return 0 for an empty slice.
    EXPECT_GT(cpu.execute(0), 0);  // and it stays awake
}

TEST_F(m68000_exceptions, stop_costs_nothing_when_a_level_is_waiting) {
    start({stop, 0x2000}, 0x2700);
    cpu.set_irq_line(1, 1);
    EXPECT_EQ(cpu.execute(0), 46 + 4);
    expect_in_interrupt(1);
    expect_frame(0x2000, entry + 4);
}

TEST_F(m68000_exceptions, reset_forgets_stop_the_requests_and_the_callback) {
    start({stop, 0x2700}, 0x2700);
    cpu.set_irq_line(6, 1);
    step();

    boot({0x46FC, 0x2000, nop});  // move #,sr
    EXPECT_EQ(get(SR), 0x2700U);
    // The old level 6 would now pass the mask and add 46, and a processor still stopped would
    // return 12.
    EXPECT_EQ(cpu.execute(12), 12 + 4);
    cpu.set_irq_line(1, 1);
    step();
    expect_in_interrupt(1);
    // Level 1 was taken just now, so an empty list shows that the callback is gone.
    EXPECT_TRUE(acknowledged.empty());
}

}  // namespace
