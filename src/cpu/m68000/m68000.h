// The Motorola 68000, the board's main processor. The core drives it through `m68000_interface`.
//
// It is an interpreter with one handler for each operation, size and addressing mode. Where it knowingly departs
// from the chip:
//  - Some cycle counts differ from the manual's: an immediate operand is free, and multiplication, division and the
//    bit instructions take the same time for every value.
//  - There are no bus errors, address errors or traces, and every interrupt takes its autovector.
//  - A few undefined opcode words execute; each list of encodings says which.
#pragma once

#include <cstdint>

/// For `cpu_get_reg` and `cpu_set_reg`. Numbers from -2 down are the longs on the supervisor stack.
enum m68000_register : int {
    M68000_PREVIOUS_PC = -1,
    M68000_PC = 1,
    M68000_ISP,
    M68000_USP,
    M68000_SR,
    M68000_VBR,
    M68000_SFC,
    M68000_DFC,
    M68000_D0,
    M68000_A0 = M68000_D0 + 8,
    M68000_A7 = M68000_A0 + 7,
};
