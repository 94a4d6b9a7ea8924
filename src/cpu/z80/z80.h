// The Zilog Z80, the board's sound processor. The core drives it through `z80_interface`.
//
// Where it knowingly departs from the chip:
//  - Bits 5 and 3 of F are 0 after most instructions, and the undocumented flags of BIT and block I/O are simple.
//  - An interrupt is taken when its line is raised (by a bus handler: once that instruction, or that pass of a
//    block instruction, is over), or after EI or RETN, not between any two instructions.
//  - A block instruction repeats inside one step, and a few idle loops give up the rest of their slice.
//  - The forms on the halves of IX and IY take 9 cycles; indexed BIT also loads the register in its opcode.
#pragma once

/// For `cpu_get_reg` and `cpu_set_reg`. Numbers from -2 down are the words on the stack.
// clang-format off
enum z80_register : int {
    Z80_PREVIOUS_PC = -1,
    Z80_PC = 1, Z80_SP, Z80_AF, Z80_BC, Z80_DE, Z80_HL, Z80_IX, Z80_IY, Z80_AF2, Z80_BC2, Z80_DE2, Z80_HL2,
    Z80_R, Z80_I, Z80_IM, Z80_IFF1, Z80_IFF2, Z80_HALT, Z80_NMI_STATE, Z80_IRQ_STATE,
    Z80_DEVICE0,  ///< the states of the four daisy-chain devices
    Z80_NMI_DEPTH = Z80_DEVICE0 + 4,
};
// clang-format on

/// One device of an interrupt daisy chain. A CPU's `reset_param` may point to up to four, ended by param -1.
struct z80_daisy_entry {
    void (*reset)(int param) = nullptr;
    int (*acknowledge)(int param) = nullptr;  ///< answers the vector
    void (*return_from_interrupt)(int param) = nullptr;
    int param = -1;
};

enum z80_daisy_state : int { z80_requesting = 1, z80_in_service = 2 };

/// The interrupt value with which a device of the chain reports its new state.
constexpr int z80_daisy_report(int device, int state) {
    return device << 8 | state;
}
