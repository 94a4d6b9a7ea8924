#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/cpu_interface.h"
#include "cpu/m68000/m68000.h"
#include "support/test_machine.h"

/// An M68000 on the real bus: ROM, RAM in a bank, a second bank to switch, and a device that records its accesses.
class m68000_machine {
public:
    static constexpr int clock = 12'000'000;

    static constexpr uint32_t rom_size = 0x20000;
    static constexpr uint32_t ram_start = 0x100000;
    static constexpr uint32_t ram_size = 0x10000;
    static constexpr uint32_t switched_start = 0x200000;  ///< bank 2, read only; empty at first
    static constexpr uint32_t device_start = 0x300000;

    static constexpr uint32_t entry = 0x1000;
    static constexpr uint32_t supervisor_stack = ram_start + ram_size;

    /// Where the vector table points. A NOP lies there.
    static constexpr uint32_t handler_of(unsigned vector) { return 0x400 + 4 * vector; }

    struct device_access {
        char direction;  ///< 'r' or 'w'
        uint32_t offset;
        uint32_t pc;
    };

    m68000_machine();

    /// Resets the processor, with `code` at the entry point.
    void boot(const std::vector<uint16_t>& code);

    /// Stores words in ROM or RAM.
    void place(uint32_t address, const std::vector<uint16_t>& words);

    /// Runs one instruction, even one that costs nothing, and answers its cycles.
    int step() const { return cpu.execute(-1); }

    uint32_t get(int number) const { return cpu.get_reg(number); }
    void set(int number, uint32_t value) const { cpu.set_reg(number, value); }

    const cpu_interface& cpu;
    std::span<uint8_t> rom;
    std::vector<uint8_t> ram = std::vector<uint8_t>(ram_size);

    std::vector<device_access> accesses;
    uint16_t device_word = 0;         ///< what the device answers
    std::function<void()> on_access;  ///< called from inside the bus call

private:
    static uint32_t access_device(char direction, uint32_t offset);

    test_machine machine;
};
