// The processor from outside: its bus calls, where it fetches from, and its registers by number.

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "core/memory.h"
#include "support/m68000_machine.h"
#include "util/text.h"

namespace {

using testing::ElementsAre;

// Runs small programs on the fixture's machine and checks what a caller can observe: the accesses
// a device receives, the memory that opcodes are fetched from, and the registers, contexts and
// texts handed out. A test boots its code, sets registers after that, steps, and reads the outcome
// through get() or the recorded accesses. boot_at() moves execution from the entry point into the
// device or the switched bank, whose content switch_to() replaces, even in the middle of an
// instruction.
constexpr int D0 = M68000_D0, A0 = M68000_A0, SP = M68000_A7, PC = M68000_PC, SR = M68000_SR;
constexpr uint16_t jmp_a0 = 0x4ED0, move_long_to_d0 = 0x203C;

class m68000_bus : public testing::Test, protected m68000_machine {
protected:
    /// Each access as direction, offset and the PC's distance from the entry point: "r10@6".
    std::string traffic() const {
        std::string text;
        for (const device_access& access : accesses)
            text += format_text(" %c%X@%X", access.direction, access.offset, access.pc - entry);
        return std::string(trim(text));
    }

    void switch_to(std::vector<uint16_t>& words) { cpu_bank_set(2, bytes_of(std::span(words))); }

    // Leaves the processor about to run the code at the address: the JMP (A0) at the entry point
    // has been stepped, so the next step() executes the first instruction there.
    void boot_at(uint32_t address) {
        boot({jmp_a0});
        set(A0, address);
        step();
    }
};

// The board knows a game's idle loop by the PC that its read handlers see.
TEST_F(m68000_bus, a_device_sees_each_access_in_order_with_the_pc_behind_the_words_fetched) {
    // A0 is 0x10 into the device, and the stack pointer 0x80.
    // clang-format off
    const struct { const char* name; std::vector<uint16_t> code; const char* traffic; } rows[] = {
        {"tst.b (a0)",             {0x4A10},                       "r10@2"},
        {"tst.w abs.l",            {0x4A79, 0x30, 0x20},           "r20@6"},
        {"move.w abs.l,abs.l",     {0x33F9, 0x30, 2, 0x30, 4},     "r2@6 w4@A"},
        {"move.l 4(a0),-(sp)",     {0x2F28, 4},                    "r14@4 r16@4 w7C@4 w7E@4"},
        {"move.w #,2(a0,d0.w)",    {0x31BC, 0, 0x0002},            "w12@6"},
        {"cmpi.l #,2(a0)",         {0x0CA8, 0, 0, 2},              "r12@8 r14@8"},
        {"btst #,2(a0)",           {0x0828, 0, 2},                 "r12@6"},
        {"bclr d0,(a0)",           {0x0190},                       "r10@2 w10@2"},
        {"addq.w #1,2(a0)",        {0x5268, 2},                    "r12@4 w12@4"},
        {"addx.w -(a0),-(sp)",     {0xDF48},                       "rE@2 r7E@2 w7E@2"},
        {"clr.w (a0)",             {0x4250},                       "w10@2"},
        {"st (a0)",                {0x50D0},                       "w10@2"},
        {"move sr,(a0)",           {0x40D0},                       "w10@2"},
        {"movep.w 2(a0),d0",       {0x0108, 2},                    "r12@4 r14@4"},
        {"movem.w 2(a0),d0-d1",    {0x4CA8, 3, 2},                 "r12@6 r14@6"},
        {"movem.w d0-d1,-(a0)",    {0x48A0, 0xC000},               "wE@4 wC@4"},
        {"link a1,#0",             {0x4E51, 0},                    "w7C@2 w7E@2"},
        {"bsr.w",                  {0x6100, 0x40},                 "w7C@4 w7E@4"},
        {"jsr: its target",        {0x4EB8, entry + 0x40},         "w7C@40 w7E@40"},
        {"rts: its own address",   {0x4E75},                       "r80@0 r82@0"},
        {"rte",                    {0x4E73},                       "r80@2 r82@2 r84@2"},
        {"trap: the PC to stack",  {0x4E40},                       "w7A@2 w7C@2 w7E@2"},
        {"illegal: the same",      {0x4AFC},                       "w7A@0 w7C@0 w7E@0"},
    };
    // clang-format on
    for (const auto& row : rows) {
        // In the fourth row, move.l 4(a0),-(sp) reads at 0x10 + 4 = 0x14 and at 0x16, then writes
        // at 0x80 - 4 = 0x7C and at 0x7E. Both of its words have been fetched by then, so each
        // access carries entry + 4.
        boot(row.code);
        set(A0, device_start + 0x10);
        set(SP, device_start + 0x80);
        step();
        EXPECT_EQ(traffic(), row.traffic) << row.name;
    }
}

TEST_F(m68000_bus, code_in_a_device_is_fetched_through_the_bus_word_for_word) {
    // The device answers the opcode fetch and both fetches of the immediate long with this same
    // word, hence three accesses.
    device_word = move_long_to_d0;
    boot_at(device_start);
    step();
    EXPECT_EQ(get(D0), 0x203C203CU);
    EXPECT_EQ(accesses.size(), 3U);
}

TEST_F(m68000_bus, an_instruction_may_run_off_the_end_of_its_memory) {
    // The bank ends after the upper half of the immediate long. The lower half lies past the end
    // and is expected to read as 0.
    std::vector<uint16_t> short_bank = {move_long_to_d0, 0x1234};
    switch_to(short_bank);
    boot_at(switched_start);
    step();
    EXPECT_EQ(get(D0), 0x12340000U);
}

TEST_F(m68000_bus, a_branch_reaches_other_memory_also_around_the_end_of_the_bus) {
    place(ram_start, {0x7005});  // moveq #5,d0
    for (const uint16_t turns : {0x0000, 0xFF00}) {
        // The displacement counts from entry + 2: 0x1002 + 0x000FEFFE = 0x00100000, where the RAM
        // starts. With 0xFF00 in the upper half the sum is 0xFF100000, which 24 address bits
        // reduce to the same place.
        boot({0x60FF, static_cast<uint16_t>(turns | 0x000F), 0xEFFE});  // bra.l to the RAM
        // A slice runs until it is overdrawn, so a branch of 10 cycles leaves the counter at 0 and
        // the moveq still runs.
        cpu.execute(10);
        EXPECT_EQ(get(D0), 5U);
    }
}

TEST_F(m68000_bus, the_program_can_switch_the_bank_that_it_runs_in) {
    // move.w (a1),0(a2); moveq: the displacement already comes from the second bank.
    std::vector<uint16_t> first = {0x3551, 0x0000, 0x7001};
    std::vector<uint16_t> second = {0x3551, 0x0002, 0x7002};
    switch_to(first);
    boot_at(switched_start);
    set(A0 + 1, device_start);
    set(A0 + 2, device_start);
    // Fires on the read from (a1), after the opcode came from the first bank and before the
    // displacement is fetched. Had the displacement been read ahead, the write would go to offset
    // 0.
    on_access = [&] { switch_to(second); };
    cpu.execute(16);
    EXPECT_EQ(accesses.back().offset, 2U);
    EXPECT_EQ(get(D0), 2U);
}

// For the sanitizers above all: odd addresses, wild jumps and a bank that is shorter than its range.
TEST_F(m68000_bus, random_bytes_run_as_code) {
    // The fixed seed repeats the same sequence in every run, so a failing round can be reproduced.
    std::mt19937 random(68000);
    std::vector<uint8_t> short_bank(0x1235);
    for (const std::span<uint8_t> memory : {rom, std::span(ram), std::span(short_bank)})
        std::ranges::generate(memory, std::ref(random));
    cpu_bank_set(2, short_bank);
    const std::vector<uint8_t> rom_before(rom.begin(), rom.end());

    const uint32_t ends[] = {rom_size, ram_start + ram_size, switched_start + 0x1235, device_start, 0x1000000, 0};
    // Half of the draws land 0 to 15 bytes below an end, the others up to 0xFFF below it. For the
    // end 0 the subtraction wraps to the top of the address range.
    const auto near_an_end = [&] { return ends[random() % 6] - random() % (random() % 2 ? 16 : 0x1000); };
    for (int round = 0; round < 30'000; ++round) {
        cpu.reset(nullptr);
        accesses.clear();
        device_word = random();
        // SR gets fully random bits, and so does about one in four of the other registers; the
        // rest point near an end.
        for (int number = M68000_PC; number <= M68000_A7; ++number)
            set(number, number == SR || random() % 4 == 0 ? random() : near_an_end());
        cpu.set_irq_line(static_cast<int>(random() % 32), 1);
        // The reset wakes the processor, and a slice begun awake ends by overdrawing, so a result
        // of exactly 300 fails too.
        ASSERT_GT(cpu.execute(300), 300);
    }
    EXPECT_TRUE(std::ranges::equal(rom, rom_before));
}

TEST_F(m68000_bus, the_registers_by_number_restore_a_processor_in_user_mode) {
    boot({0x46FC, 0x0315, 0x4E71});  // move #,sr
    set(M68000_USP, ram_start + 0x100);
    set(D0 + 7, 0xDEADBEEF);
    step();
    std::vector<uint32_t> saved;
    for (int number = M68000_PC; number <= M68000_A7; ++number)
        saved.push_back(get(number));

    cpu.reset(nullptr);
    // The reset put the processor in supervisor mode, and writing SR during this loop changes
    // which stack A7 stands for. Both stack pointers must come out right all the same.
    for (int number = M68000_PC; number <= M68000_A7; ++number)
        set(number, saved[number - M68000_PC]);
    step();
    EXPECT_EQ(get(PC), entry + 6);
    EXPECT_EQ(get(SR), 0x0315U);
    EXPECT_EQ(get(SP), ram_start + 0x100);
    EXPECT_EQ(cpu.get_sp(), supervisor_stack);
    EXPECT_EQ(get(D0 + 7), 0xDEADBEEFU);
}

TEST_F(m68000_bus, negative_numbers_reach_the_last_rts_and_the_stack) {
    boot({0x4E75});
    // Number -2 is the long at the stack pointer, and each number below it lies four bytes higher,
    // so -3 is ram_start + 4.
    cpu.set_sp(ram_start);
    set(-3, 0x12345678);
    EXPECT_EQ(memory_read32_bus24(ram_start + 4), 0x12345678U);
    EXPECT_EQ(get(-3), 0x12345678U);
    // A long at 0xFFFFFE would run past the end of the bus. It reads as 0, like the far INT32_MIN
    // and like 0 and 24, which name no register.
    cpu.set_sp(0xFFFFFE);
    for (const int number : {-2, INT32_MIN, 0, 24})
        EXPECT_EQ(get(number), 0U) << number;

    step();
    EXPECT_EQ(get(M68000_PREVIOUS_PC), entry);
}

TEST_F(m68000_bus, texts_describe_a_saved_context_or_the_live_one) {
    boot({0x4E71});
    set(SR, 0x8710);
    set(A0 + 6, 0x12);
    std::vector<uint8_t> saved(cpu.get_context(nullptr));
    cpu.get_context(saved.data());
    // Makes the live registers differ from the saved ones, so that a text taken from the wrong
    // context shows.
    cpu.reset(nullptr);

    const auto texts = [this](const void* context) {
        std::vector<std::string> found;
        // The braced list needs elements of one type, hence the int around CPU_QUERY_FLAGS.
        for (const int query : {PC, SR, A0 + 6, int{CPU_QUERY_FLAGS}, 24})
            found.push_back(cpu.info(context, query));
        return found;
    };
    EXPECT_THAT(texts(nullptr), ElementsAre("PC:001000", "SR:00002700", "A6:00000000", "..S..III........", ""));
    // The flags text has one place for each bit of SR, from 15 down: 0x8710 has bits 15, 10 to 8
    // and 4 set, which show as T, III and X.
    EXPECT_THAT(texts(saved.data()), ElementsAre("PC:001000", "SR:00008710", "A6:00000012", "T....III...X....", ""));
    cpu.set_context(saved.data());
    EXPECT_EQ(texts(nullptr), texts(saved.data()));
    EXPECT_EQ(cpu.disassemble(entry).text, "$4E71");
}

}  // namespace
