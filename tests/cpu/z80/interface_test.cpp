/*
 * Drives the Z80 core by register number, as text, through a reset and through a state file. The
 * fixture first gives each register pair its own value, so that two swapped ones would show. A
 * test then resets or clears the CPU and compares its text with what was there before. The last
 * test loads a state written by hand, to see what a request does with no device behind it.
 */
#include "core/state.h"
#include "cpu/z80/z80_fixture.h"
#include "support/temp_directory.h"
#include "util/files.h"

namespace {

class z80_registers : public z80_test {
protected:
    /// Pair n becomes 0x0n80 + n, so that no two hold the same.
    void fill_registers() {
        load({});
        // The high half must be dropped: PC is number 1 and is given 0xFFFF0181, which shows as
        // 0181. This comes after load(), which sets PC and SP itself.
        for (int number = Z80_PC; number <= Z80_HL2; ++number)
            z80.set_reg(number, 0xFFFF0080 + 0x101 * number);
        for (const auto& [number, value] : {std::pair{Z80_R, 0x1FF},
                                            {Z80_I, 0x0E},
                                            {Z80_IM, 2},
                                            {Z80_IFF2, 1},
                                            {Z80_HALT, 1},
                                            {Z80_IRQ_STATE, 1},
                                            {Z80_DEVICE0, 3}})
            z80.set_reg(number, value);
    }

    std::string dump(const void* context = nullptr) {
        std::string text;
        for (int number = 0; number <= Z80_NMI_DEPTH + 1; ++number) {
            if (const std::string one = z80.info(context, number); !one.empty())
                text += one + " ";
        }
        return text + z80.info(context, CPU_QUERY_FLAGS);
    }

    void load_state() {
        state_file file = state_open("game").value();
        z80.state_load(file);
    }
};

TEST_F(z80_registers, are_shown_from_a_saved_context_and_mostly_survive_a_reset) {
    fill_registers();
    // Given null, get_context returns the size, which makes the vector long enough for the second
    // call to fill.
    bytes saved(z80.get_context(nullptr));
    z80.get_context(saved.data());
    const z80_daisy_entry none[] = {{}};
    z80.reset(none);

    const std::string kept = "SP:0282 AF:0383 BC:0484 DE:0585 HL:0686 IX:0787 IY:0888 AF'0989 BC'0A8A DE'0B8B HL'0C8C ";
    EXPECT_EQ(dump(saved.data()),
              "PC:0181 " + kept + "R:FF I:0E IM:2 IFF1:0 IFF2:1 HALT:1 NMI:0 IRQ:1 NMIN:0 S.....NC");
    EXPECT_EQ(dump(), "PC:0000 " + kept + "R:00 I:00 IM:0 IFF1:0 IFF2:0 HALT:0 NMI:0 IRQ:0 NMIN:0 S.....NC");
}

TEST_F(z80_registers, negative_numbers_reach_the_stack_but_never_wrap) {
    load({});
    z80.set_sp(0xFFFB);
    // Number -2 is the word at SP, -3 the one above it. Here they fill FFFB to FFFE, while -4
    // would straddle FFFF and 0000, so neither of its bytes is written.
    for (const int number : {-2, -3, -4, INT32_MIN})
        z80.set_reg(number, 0x1200 | (-(number + 1) & 0xFF));
    EXPECT_THAT(ram.last(5), testing::ElementsAre(0x01, 0x12, 0x02, 0x12, 0));
    EXPECT_EQ(ram[0], 0);
    EXPECT_EQ(reg(-3), 0x1202);
    ram[0xFFFF] = 1;
    EXPECT_EQ(reg(-4), 0);
}

TEST_F(z80_registers, the_state_section_keeps_its_layout_and_comes_back_whole) {
    const temp_directory directory;
    fill_registers();
    const std::string before = dump();
    state_file file = state_create("game").value();
    z80.state_save(file);
    state_close(file);
    EXPECT_EQ(read_text_file("STA/game.sta"),
              "[z80.0]\nAF=0383\nBC=0484\nDE=0585\nHL=0686\nIX=0787\nIY=0888\nPC=0181\nSP=0282\n"
              "AF2=0989\nBC2=0A8A\nDE2=0B8B\nHL2=0C8C\nR=FF\nR2=80\nIFF1=00\nIFF2=01\nHALT=01\nIM=02\nI=0E\n"
              "irq_max=00\nrequest_irq=FF\nservice_irq=FF\nint_state=03 00 00 00\nnmi_state=00\nirq_state=01\n");

    // Clears the CPU, so that what matches below can only have come from the file.
    load({});
    load_state();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(reg(Z80_DEVICE0), 3);
}

TEST_F(z80_registers, a_state_that_names_absent_devices_calls_none) {
    const temp_directory directory;
    replace_text_file("STA/game.sta", "[z80.0]\nPC=1000\nSP=8000\nIM=01\nirq_max=FF\nrequest_irq=7F\nservice_irq=7F\n");
    load({0xFB, 0xED, 0x4D});  // EI; RETI
    load_state();
    step();
    // The request is still taken, in mode 1, although no device can be asked for a vector.
    EXPECT_EQ(z80.get_pc(), 0x38);
    vector = z80_daisy_report(100, z80_requesting);
    enable_interrupts();
    z80.set_irq_line(0, 1);
    EXPECT_EQ(reg(Z80_IFF1), 1);
}

}  // namespace
