/*
 * Checks when the Z80 takes an IRQ or NMI, where it goes, what it pushes and how many cycles that
 * costs. A test loads a few opcodes at `origin`, raises a line directly or from a read or write
 * within an instruction, and then looks at PC, the stack and the cycles returned by execute(). A
 * step is execute(0), which runs one instruction, or two when the first is EI. The daisy chain
 * tests go through the same IRQ line, but the value handed over on acknowledgement then reports
 * the state of one device.
 */
#include "cpu/z80/z80_fixture.h"

namespace {

using testing::ElementsAre;

constexpr uint8_t nop = 0x00, halt = 0x76, ret = 0xC9, di = 0xF3, ei = 0xFB;
const bytes retn = {0xED, 0x45};
const bytes reti = {0xED, 0x4D};

class z80_interrupts : public z80_test {
protected:
    // Only the rising edge counts, so the line has to drop before the next pulse can be seen.
    void pulse_nmi() {
        z80.set_nmi_line(1);
        z80.set_nmi_line(0);
    }
};

TEST_F(z80_interrupts, each_mode_finds_its_routine_and_owes_its_cycles) {
    // clang-format off
    constexpr struct { int mode, vector; uint32_t target; bool pushes; int cycles; } cases[] = {
        {0, 0x0000FF, 0x0038, true,  13},
        {0, 0x0000D7, 0x0010, true,  13},
        {0, 0xCD4321, 0x4321, true,  17},
        {0, 0xC34321, 0x4321, false, 12},
        {1, 0xC34321, 0x0038, true,  13},
        {2, 0x000035, 0x5678, true,  19},  // bit 0 of the vector does not count
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        load({});
        put(0x1234, {0x78, 0x56});
        z80.set_reg(Z80_I, 0x12);
        z80.set_reg(Z80_IM, test.mode);
        enable_interrupts();
        vector = test.vector;
        // Taken at once, before any instruction has run, so the address pushed is `origin` itself.
        z80.set_irq_line(0, 1);

        EXPECT_EQ(z80.get_pc(), test.target);
        EXPECT_EQ(z80.get_sp(), stack_top - 2 * test.pushes);
        EXPECT_EQ(top_of_stack(), test.pushes ? origin : 0);
        EXPECT_EQ(reg(Z80_IFF1) | reg(Z80_IFF2) | reg(Z80_R), 0);
        EXPECT_EQ(reg(Z80_PREVIOUS_PC), 0xFFFF);
        // The cycles of the interrupt are owed to the next slice. In mode 1, 13 + 8 cycles leave
        // room for just two NOPs of 4, hence PC at the target + 2.
        EXPECT_EQ(z80.execute(test.cycles + 8), test.cycles + 8);
        EXPECT_EQ(z80.get_pc(), test.target + 2);
    }
}

TEST_F(z80_interrupts, one_raised_within_a_slice_is_charged_on_top_of_it) {
    load({0x3E, 1, 0xD3, 0});  // LD A,1; OUT (0),A
    enable_interrupts();
    // The port write raises the line after 18 cycles. The other 8 still go to two NOPs at 0x38,
    // and the 13 of the interrupt are added to the result: 39 for a slice of 26.
    EXPECT_EQ(z80.execute(7 + 11 + 8), 7 + 11 + 8 + 13);
    EXPECT_EQ(z80.get_pc(), 0x38 + 2);
    EXPECT_EQ(top_of_stack(), origin + 4);
}

TEST_F(z80_interrupts, a_line_raised_within_an_instruction_is_taken_once_the_instruction_is_over) {
    constexpr auto irq = raised_line::irq, nmi = raised_line::nmi;
    const bytes inir = {0xED, 0xB2};
    // clang-format off
    const struct { const char* name; raised_line line; bytes code; uint16_t bc, sp; uint32_t routine, returns_to; int cycles; } cases[] = {
        {"RET, IRQ",             irq, {ret}, 0x0000, raising_memory,     0x38, 0x2000,     10 + 13},
        {"RET, NMI",             nmi, {ret}, 0x0000, raising_memory,     0x66, 0x2000,     10 + 11},
        {"INIR, its last pass",  irq, inir,  0x0180, raising_memory - 2, 0x38, origin + 2, 16 + 13},
        {"INIR, to be resumed",  irq, inir,  0x0380, raising_memory - 2, 0x38, origin,     21 + 13},
        {"INIR, NMI",            nmi, inir,  0x0380, raising_memory - 2, 0x66, origin,     21 + 11},
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        load(test.code);
        put(raising_memory, {0x00, 0x20});
        // RET pops from the address that raises the line, so the line goes up while the return
        // address is still being read. The interrupt must then push the popped 0x2000, not an
        // address near `origin`.
        z80.set_sp(raising_memory);
        z80.set_reg(Z80_BC, test.bc);
        z80.set_reg(Z80_HL, 0x2000);
        enable_interrupts();
        raised_by_reads = test.line;
        EXPECT_EQ(step(), test.cycles);
        // Switched off before the checks, since the stack they look at may lie in the raising
        // memory.
        raised_by_reads = raised_line::none;

        EXPECT_EQ(z80.get_pc(), test.routine);
        EXPECT_EQ(z80.get_sp(), test.sp);
        EXPECT_EQ(top_of_stack(), test.returns_to);
        EXPECT_EQ(reg(Z80_IFF1), 0);
        EXPECT_EQ(reg(Z80_BC), test.bc ? test.bc - 0x100 : 0);  // one pass of INIR, each reading port 0x80
        // The first pass stores at 0x2000. A zero behind it shows that no second pass ran before
        // the interrupt.
        EXPECT_EQ(ram[0x2001], 0);
    }
}

TEST_F(z80_interrupts, a_waiting_one_is_taken_after_the_instruction_behind_ei) {
    // clang-format off
    const struct { bytes code; uint32_t returns_to; int cycles; } cases[] = {
        {{ei, nop},              origin + 2, 4 + 4},
        {{ei, 0xDD, 0x21, 0, 0}, origin + 5, 4 + 14},  // LD IX,0: a prefixed instruction stays whole
        {{ei, ret},              0x2000,     4 + 10},
        {{ei, halt},             origin + 2, 4 + 4},   // neither of these two gives up the slice
        {{ei, 0x18, 0xFE},       origin + 1, 4 + 12},  // JR to itself
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        load(test.code);
        put(stack_top, {0x00, 0x20});
        z80.set_irq_line(0, 1);
        // The spare 40 cycles are ten NOPs at 0x38, so PC shows that the interrupt came right
        // after the second instruction. For RET the sum is 4 + 10 + 40 + 13 = 67.
        EXPECT_EQ(z80.execute(test.cycles + 40), test.cycles + 40 + 13);
        EXPECT_EQ(z80.get_pc(), 0x38 + 10);
        EXPECT_EQ(top_of_stack(), test.returns_to);
    }
}

TEST_F(z80_interrupts, none_is_taken_when_di_follows_ei_or_the_line_has_dropped) {
    load({ei, di, ei, nop});
    z80.set_irq_line(0, 1);
    // Runs EI and DI together. DI has closed the mask again by the time the waiting line is looked
    // at.
    step();
    EXPECT_EQ(z80.get_pc(), origin + 2);
    z80.set_irq_line(0, 0);
    step();
    EXPECT_EQ(z80.get_pc(), origin + 4);
}

TEST_F(z80_interrupts, halt_uses_up_every_slice_until_either_line_ends_it) {
    for (const bool nmi : {false, true}) {
        load({halt});
        enable_interrupts();
        EXPECT_EQ(z80.execute(1000), 1000);
        EXPECT_EQ(z80.execute(500), 500);
        EXPECT_EQ(z80.get_pc(), origin);
        // One for each of the two slices, not one for every 4 cycles spent halted.
        EXPECT_EQ(reg(Z80_R), 2);
        nmi ? pulse_nmi() : z80.set_irq_line(0, 1);
        EXPECT_EQ(reg(Z80_HALT), 0);
        EXPECT_EQ(top_of_stack(), origin + 1);
    }
}

TEST_F(z80_interrupts, an_nmi_is_taken_on_the_edge_and_retn_restores_the_mask) {
    for (const int enabled : {0, 1}) {
        load({});
        put(0x66, retn);
        // IFF2 stays 0 here. RETN can only bring the mask back if the NMI has first saved IFF1
        // there.
        z80.set_reg(Z80_IFF1, enabled);
        z80.set_nmi_line(1);
        z80.set_nmi_line(1);
        EXPECT_EQ(z80.get_sp(), stack_top - 2);
        z80.set_irq_line(0, 1);
        EXPECT_EQ(z80.get_pc(), 0x66);

        // 11 cycles owed by the NMI and 14 for RETN, then 13 more if the restored mask lets the
        // waiting IRQ in: 38 or 25.
        EXPECT_EQ(step(), 11 + 14 + (enabled ? 13 : 0));
        EXPECT_EQ(z80.get_pc(), enabled ? 0x38 : origin);
        EXPECT_EQ(reg(Z80_NMI_DEPTH), 0);
    }
}

TEST_F(z80_interrupts, an_nmi_within_another_is_logged_unless_ei_came_between) {
    log_capture log;
    load({});
    put(0x66, {ei});
    pulse_nmi();
    // EI sets the nesting count back, so the next NMI counts as the first again and the one after
    // it as number 2. All three still push an address.
    step();
    pulse_nmi();
    EXPECT_EQ(log.text(), "");
    pulse_nmi();
    EXPECT_EQ(log.text(), "Z80#0 nested NMI 2 detected!\n");
    EXPECT_EQ(z80.get_sp(), stack_top - 6);
}

/// Devices that only tell what is asked of them. Device n has the parameter 10 + n and restarts at 8 * n.
class z80_daisy_chain : public z80_test {
protected:
    z80_daisy_chain() { events.clear(); }

    void load_with_devices(int count, const bytes& code) {
        // One entry more than there are devices: the blank one at the end closes the chain.
        std::vector<z80_daisy_entry> chain(count + 1);
        for (int device = 0; device < count; ++device) {
            chain[device] = {[](int param) { note("reset", param); },
                             [](int param) { return note("acknowledge", param) * 8; },
                             [](int param) { note("return", param); }, 10 + device};
        }
        load(code, chain.data());
        // In mode 1, which load() sets, the vector would be ignored and every device would end up
        // at 0x38.
        z80.set_reg(Z80_IM, 0);
    }

    // The CPU fetches the report when the line goes up. Dropping the line afterwards lets the next
    // report be fetched too, and does not withdraw a request.
    void report(int device, int state) {
        vector = z80_daisy_report(device, state);
        z80.set_irq_line(0, 1);
        z80.set_irq_line(0, 0);
    }

    static int note(const std::string& what, int param) {
        events.push_back(what + " " + std::to_string(param - 10));
        return param - 10;
    }

    // Static because the callbacks are plain function pointers and cannot capture the test.
    static inline std::vector<std::string> events;
};

TEST_F(z80_daisy_chain, has_four_devices_at_most) {
    load_with_devices(5, {});
    EXPECT_THAT(events, ElementsAre("reset 0", "reset 1", "reset 2", "reset 3"));
}

TEST_F(z80_daisy_chain, a_device_in_service_holds_back_those_before_it_and_the_last_request_wins) {
    load_with_devices(3, reti);
    put(stack_top, {0x00, 0x20});
    events.clear();
    enable_interrupts();
    report(2, z80_in_service);
    report(0, z80_requesting);
    report(1, z80_requesting);
    // RETI tells device 2 that its routine is over, but the device still counts as in service
    // until it reports so itself. No request is let through yet, and PC is the popped 0x2000.
    step();
    EXPECT_EQ(z80.get_pc(), 0x2000);
    // Now the way is free. Device 1 asked after device 0, so it is the one acknowledged, and it
    // restarts at 8 * 1.
    report(2, 0);
    EXPECT_EQ(z80.get_pc(), 8);
    EXPECT_THAT(events, ElementsAre("return 2", "acknowledge 1"));

    enable_interrupts();
    report(1, z80_requesting);  // no change, so no new request
    EXPECT_EQ(events.size(), 2);
}

TEST_F(z80_daisy_chain, a_request_waits_for_ei_even_after_the_line_has_dropped) {
    load_with_devices(3, {ei, nop});
    report(2, z80_requesting);
    EXPECT_EQ(z80.get_pc(), origin);
    step();
    EXPECT_EQ(z80.get_pc(), 16);
}

TEST_F(z80_daisy_chain, a_report_from_outside_the_chain_is_ignored) {
    load_with_devices(2, {});
    enable_interrupts();
    for (const int device : {-1, 2, 4, 0x7FFF})
        report(device, z80_requesting);
    EXPECT_EQ(z80.get_pc(), origin);
    for (int device = 0; device < 4; ++device)
        EXPECT_EQ(reg(Z80_DEVICE0 + device), 0);
}

}  // namespace
