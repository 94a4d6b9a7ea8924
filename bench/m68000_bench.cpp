// The M68000 on the real bus, running a program shaped like a game's: code in ROM, data and stack in a bank.

#include <benchmark/benchmark.h>

#include "support/m68000_machine.h"

namespace {

// clang-format off
const std::vector<uint16_t> mixed_program = {
    0x4BF9, 0x0010, 0x0000,  // start:  lea     ram,a5
    0x41FA, 0xFFF8,          // frame:  lea     start(pc),a0
    0x224D,                  //         movea.l a5,a1
    0x7E0F,                  //         moveq   #15,d7
    0x22D8,                  // copy:   move.l  (a0)+,(a1)+
    0x51CF, 0xFFFC,          //         dbf     d7,copy
    0x244D,                  //         movea.l a5,a2
    0x7E07,                  //         moveq   #7,d7
    0x3F07,                  // each:   move.w  d7,-(sp)
    0x4EBA, 0x0012,          //         jsr     update(pc)
    0x548F,                  //         addq.l  #2,sp
    0x508A,                  //         addq.l  #8,a2
    0x51CF, 0xFFF4,          //         dbf     d7,each
    0x52B9, 0x0010, 0x0100,  //         addq.l  #1,frames
    0x60D8,                  //         bra     frame
    0x48E7, 0x3000,          // update: movem.l d2-d3,-(sp)
    0x3012,                  //         move.w  (a2),d0
    0xD06A, 0x0002,          //         add.w   2(a2),d0
    0xD046,                  //         add.w   d6,d0
    0x0C40, 0x4000,          //         cmpi.w  #$4000,d0
    0x6D02,                  //         blt     1f
    0x4440,                  //         neg.w   d0
    0x3480,                  // 1:      move.w  d0,(a2)
    0x342F, 0x000C,          //         move.w  12(sp),d2
    0xE54A,                  //         lsl.w   #2,d2
    0x2635, 0x2000,          //         move.l  0(a5,d2.w),d3
    0xB786,                  //         eor.l   d3,d6
    0xE79E,                  //         rol.l   #3,d6
    0x0806, 0x0000,          //         btst    #0,d6
    0x6706,                  //         beq     2f
    0x0686, 0x9E37, 0x79B9,  //         addi.l  #$9E3779B9,d6
    0x122A, 0x0004,          // 2:      move.b  4(a2),d1
    0x0241, 0x003F,          //         andi.w  #$3F,d1
    0xE240,                  //         asr.w   #1,d0
    0x9041,                  //         sub.w   d1,d0
    0x4A2A, 0x0005,          //         tst.b   5(a2)
    0x6602,                  //         bne     3f
    0xC0C1,                  //         mulu    d1,d0
    0x3540, 0x0006,          // 3:      move.w  d0,6(a2)
    0x4CDF, 0x000C,          //         movem.l (sp)+,d2-d3
    0x4E75,                  //         rts
};
// clang-format on

void m68000_mixed_program(benchmark::State& state) {
    m68000_machine machine;
    machine.boot(mixed_program);

    double seconds = 0;
    while (state.KeepRunning())
        seconds += machine.cpu.execute(m68000_machine::clock / 60) / double{m68000_machine::clock};

    // A rate is divided by the CPU time that the loop took.
    state.counters["m68000_x_realtime"] = {seconds, benchmark::Counter::kIsRate};
    if (machine.get(M68000_PC) - m68000_machine::entry >= 2 * mixed_program.size())
        state.SkipWithError("the program went astray");
}

BENCHMARK(m68000_mixed_program)->Unit(benchmark::kMicrosecond);

}  // namespace
