#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "core/cpu.h"
#include "core/memory.h"
#include "core/upcalls.h"
#include "cpu/z80/context.h"
#include "support/test_machine.h"

using bytes = std::vector<uint8_t>;

/// A Z80 with 64 KB of RAM, which starts out full of NOPs. A write to any port sets its IRQ line.
/// Like a chip's register, a read of memory from `raising_memory` up or of a port from 0x80 up raises a line: the
/// one that `raised_by_reads` names. Such a port reads as its number.
class z80_test : public testing::Test {
protected:
    static constexpr uint16_t origin = 0x1000;
    static constexpr uint16_t stack_top = 0x8000;
    static constexpr uint16_t raising_memory = 0xF000;

    enum class raised_line { none, irq, nmi };

    z80_test() {
        static constexpr memory_read_entry reads[] = {{0, raising_memory - 1, map_code::ram},
                                                      {raising_memory, 0xFFFF, read_raising_memory}};
        static constexpr memory_write_entry writes[] = {{0, 0xFFFF, map_code::ram}};
        static constexpr port_entry<read_handler> inputs[] = {{0x80, 0xFF, read_raising_port}};
        static constexpr port_entry<write_handler> outputs[] = {
            {0, 0xFF, [](uint32_t, uint32_t data) { z80_interface.set_irq_line(0, data != 0); }}};
        ram = machine.add_region(0x10000);
        machine.board.cpu[0] = {.cpu_type = CPU_Z80,
                                .clock = 4'000'000,
                                .read_map = reads,
                                .write_map = writes,
                                .port_read_map = inputs,
                                .port_write_map = outputs};
        machine.start();
        raised_by_reads = raised_line::none;
        raising_ram = ram.subspan(raising_memory);
    }

    /// Starts afresh, in interrupt mode 1 with interrupts disabled, about to run `code` at `origin`.
    void load(const bytes& code, const z80_daisy_entry* chain = nullptr) {
        std::ranges::fill(ram, 0);
        put(origin, code);
        z80::cpu = {};
        z80.reset(chain);
        z80.set_irq_callback([](int) { return vector; });
        z80.set_pc(origin);
        z80.set_sp(stack_top);
        z80.set_reg(Z80_IM, 1);
    }

    void put(uint16_t address, const bytes& code) { std::ranges::copy(code, &ram[address]); }
    int step() { return z80.execute(0); }
    uint32_t reg(int number) { return z80.get_reg(number); }
    uint32_t top_of_stack() { return reg(-2); }

    void enable_interrupts() {
        z80.set_reg(Z80_IFF1, 1);
        z80.set_reg(Z80_IFF2, 1);
    }

    /// What the CPU is given when it acknowledges its IRQ line.
    static inline int vector = 0xFF;
    static inline raised_line raised_by_reads = raised_line::none;
    static inline std::span<uint8_t> raising_ram;

    static void raise_line() {
        if (raised_by_reads == raised_line::nmi)
            z80_interface.set_nmi_line(1);
        else if (raised_by_reads == raised_line::irq)
            z80_interface.set_irq_line(0, 1);
    }

    static uint32_t read_raising_memory(uint32_t offset) {
        raise_line();
        return raising_ram[offset];
    }

    static uint32_t read_raising_port(uint32_t offset) {
        raise_line();
        return 0x80 + offset;
    }

    const cpu_interface& z80 = z80_interface;
    test_machine machine;
    std::span<uint8_t> ram;
};
