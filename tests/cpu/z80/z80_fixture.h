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
class z80_test : public testing::Test {
protected:
    static constexpr uint16_t origin = 0x1000;
    static constexpr uint16_t stack_top = 0x8000;

    z80_test() {
        static constexpr memory_read_entry reads[] = {{0, 0xFFFF, map_code::ram}};
        static constexpr memory_write_entry writes[] = {{0, 0xFFFF, map_code::ram}};
        static constexpr port_entry<write_handler> outputs[] = {
            {0, 0xFF, [](uint32_t, uint32_t data) { z80_interface.set_irq_line(0, data != 0); }}};
        ram = machine.add_region(0x10000);
        machine.board.cpu[0] = {
            .cpu_type = CPU_Z80, .clock = 4'000'000, .read_map = reads, .write_map = writes, .port_write_map = outputs};
        machine.start();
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

    const cpu_interface& z80 = z80_interface;
    test_machine machine;
    std::span<uint8_t> ram;
};
