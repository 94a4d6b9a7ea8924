// Two CPUs with RAM on the real bus, and a started cheat engine in a directory of its own.
#pragma once

#include <gmock/gmock.h>

#include "cheat/active.h"
#include "cheat/database.h"
#include "core/upcalls.h"
#include "support/temp_directory.h"
#include "support/test_machine.h"

class cheat_machine : public testing::Test {
protected:
    /// Both CPUs have 256 bytes of RAM here, and ROM below.
    static constexpr uint32_t ram = 0x8000;

    cheat_machine() {
        machine.game.name = "game";
        machine.add_region(0x10000);
        machine.add_region(0x10000);
        machine.board.cpu[0] = {.cpu_type = CPU_M68000, .clock = 1'000'000, .read_map = reads, .write_map = writes};
        machine.board.cpu[1] = {
            .cpu_type = CPU_Z80, .clock = 1'000'000, .memory_region = 1, .read_map = reads, .write_map = writes};
        machine.start();
        options.cheatfile = "CHEAT.DAT";
        cheat_init();
    }

    static int peek(uint32_t offset = 0, int cpu = 0) { return cheat_read_byte(cpu, ram + offset); }
    static void poke(uint32_t offset, int value) { cheat_write_byte(0, ram + offset, static_cast<uint8_t>(value)); }

    std::vector<memory_read_entry> reads = {{0, ram - 1, map_code::rom}, {ram, ram + 0xFF, map_code::ram}};
    std::vector<memory_write_entry> writes = {{0, ram - 1, map_code::rom}, {ram, ram + 0xFF, map_code::ram}};
    temp_directory directory;
    test_machine machine;
};
