| The fixed places of the system ROM.

        .include "common/vectors.inc"

        .section .vectors, "a"
        exception_vectors system_ignore_interrupt

        .org    0x400
        .globl  machine_kind
machine_kind:
        .word   0x8002                  | arcade, Europe

| The entry points that common/memory.ld names, six bytes each.
        .section .text.entry, "ax"
        jmp     reset:l
        jmp     on_vblank:l
        jmp     ignore_interrupt:l
        jmp     save_best_score:l

reset:
        move.w  #0x2700, %sr
        lea     stack_top, %sp
        lea     0x100000, %a0           | both programs count on work RAM that starts as zeros
        move.w  #0x10000 / 4 - 1, %d0
1:      clr.l   (%a0)+
        move.b  %d0, 0x300001           | the watchdog
        dbra    %d0, 1b
        jmp     boot

ignore_interrupt:
        move.w  #3, 0x3c000c            | acknowledge the reset and raster interrupts
        rte
