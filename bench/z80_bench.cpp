// Our Z80 on the real bus, side by side with libz80ex on a flat array. Both run one program to its end.

#include <benchmark/benchmark.h>
#include <z80ex/z80ex.h>

#include <algorithm>
#include <array>

#include "core/cpu.h"
#include "core/memory.h"
#include "cpu/z80/z80.h"
#include "side_by_side.h"
#include "support/test_machine.h"

namespace {

constexpr int rounds = 7;
constexpr int slice = 4'000'000 / 60 / 4;
constexpr uint32_t bank_start = 0x8000;
constexpr uint32_t ram_start = 0xF800;

/// What a sound driver does: it copies from banked ROM, works on channel records, and writes to a chip.
// clang-format off
constexpr uint8_t program[] = {
    0x31, 0x00, 0x00,        // 00        ld   sp,0
    0x01, 0x00, 0x10,        // 03        ld   bc,4096
    0xC5,                    // 06 frame: push bc
    0x26, 0x80,              // 07        ld   h,$80
    0x69,                    // 09        ld   l,c
    0x11, 0x00, 0xF8,        // 0A        ld   de,$F800
    0x01, 0x20, 0x00,        // 0D        ld   bc,32
    0xED, 0xB0,              // 10        ldir
    0xDD, 0x21, 0x00, 0xF9,  // 12        ld   ix,$F900
    0x21, 0x00, 0xF8,        // 16        ld   hl,$F800
    0x06, 0x20,              // 19        ld   b,32
    0x7E,                    // 1B voice: ld   a,(hl)
    0x23,                    // 1C        inc  hl
    0xDD, 0x86, 0x00,        // 1D        add  a,(ix+0)
    0xDD, 0x77, 0x00,        // 20        ld   (ix+0),a
    0xD9,                    // 23        exx
    0xCD, 0x48, 0x00,        // 24        call scale
    0xDD, 0x74, 0x01,        // 27        ld   (ix+1),h
    0x7D,                    // 2A        ld   a,l
    0xD9,                    // 2B        exx
    0xDD, 0xCB, 0x01, 0x4E,  // 2C        bit  1,(ix+1)
    0x28, 0x04,              // 30        jr   z,quiet
    0xE6, 0x3F,              // 32        and  $3F
    0xD3, 0x04,              // 34        out  (4),a
    0x11, 0x04, 0x00,        // 36 quiet: ld   de,4
    0xDD, 0x19,              // 39        add  ix,de
    0x10, 0xDE,              // 3B        djnz voice
    0xC1,                    // 3D        pop  bc
    0x0B,                    // 3E        dec  bc
    0xAF,                    // 3F        xor  a
    0xB0,                    // 40        or   b
    0xB1,                    // 41        or   c
    0xC2, 0x06, 0x00,        // 42        jp   nz,frame
    0x76, 0x00, 0x00,        // 45        halt
    0xED, 0x5B, 0x00, 0xFA,  // 48 scale: ld   de,($FA00)
    0x21, 0x01, 0x00,        // 4C        ld   hl,1
    0x06, 0x04,              // 4F        ld   b,4
    0x29,                    // 51 digit: add  hl,hl
    0x17,                    // 52        rla
    0x30, 0x01,              // 53        jr   nc,zero
    0x19,                    // 55        add  hl,de
    0xCB, 0x3B,              // 56 zero:  srl  e
    0x14,                    // 58        inc  d
    0x10, 0xF6,              // 59        djnz digit
    0xAD,                    // 5B        xor  l
    0x6F,                    // 5C        ld   l,a
    0x22, 0x00, 0xFA,        // 5D        ld   ($FA00),hl
    0xC9,                    // 60        ret
};
// clang-format on

/// All that a run leaves behind.
struct outcome {
    std::array<uint8_t, 0x10000> memory{};
    uint32_t output_hash = 0;

    outcome() {
        std::ranges::copy(program, memory.begin());
        for (uint32_t address = bank_start; address < ram_start; ++address)
            memory[address] = address * 2654435761U >> 24;
    }

    void output(uint8_t value) { output_hash = output_hash * 31 + value; }
};

outcome ours;
outcome theirs;

void run_ours() {
    static constexpr memory_read_entry reads[] = {{0, bank_start - 1, map_code::rom},
                                                  {bank_start, ram_start - 1, map_code::bank1},
                                                  {ram_start, 0xFFFF, map_code::ram}};
    static constexpr memory_write_entry writes[] = {{0, ram_start - 1, map_code::rom},
                                                    {ram_start, 0xFFFF, map_code::ram}};
    static constexpr port_entry<write_handler> outputs[] = {{4, 4, [](uint32_t, uint32_t data) { ours.output(data); }}};

    ours = {};
    test_machine machine;
    const std::span<uint8_t> region = machine.add_region(ours.memory.size());
    std::ranges::copy(ours.memory, region.begin());
    machine.board.cpu[0] = {
        .cpu_type = CPU_Z80, .clock = 4'000'000, .read_map = reads, .write_map = writes, .port_write_map = outputs};
    machine.start();
    cpu_bank_set(1, region.subspan(bank_start));

    const cpu_interface& core = cpu_row(0);
    core.reset(nullptr);
    while (!core.get_reg(Z80_HALT))
        core.execute(slice);
    std::ranges::copy(region, ours.memory.begin());
}

void run_theirs() {
    theirs = {};
    Z80EX_CONTEXT* core = z80ex_create(
        [](Z80EX_CONTEXT*, Z80EX_WORD address, int, void*) { return theirs.memory[address]; }, nullptr,
        [](Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE data, void*) { theirs.memory[address] = data; }, nullptr,
        nullptr, nullptr, [](Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE data, void*) { theirs.output(data); }, nullptr,
        nullptr, nullptr);
    while (!z80ex_doing_halt(core)) {
        int used = 0;
        while (used < slice)
            used += z80ex_step(core);
    }
    z80ex_destroy(core);
}

void z80_mixed_program(benchmark::State& state) {
    state.counters["z80_vs_z80ex"] = speed_ratio(state, run_theirs, run_ours);
    if (ours.memory != theirs.memory || ours.output_hash != theirs.output_hash)
        state.SkipWithError("the two cores disagree");
}

BENCHMARK(z80_mixed_program)->Iterations(rounds)->Unit(benchmark::kMillisecond);

}  // namespace
