// Reset, exceptions, interrupts and the dispatch loop.

#include "cpu/m68000/encodings.h"

namespace m68000 {

uint32_t code_outside_window(uint32_t address, unsigned size) {
    uint32_t code = 0;
    // Going word by word lets a long straddle the window's edge or wrap: at 0xFFFFFE its second
    // word comes from address 0.
    for (unsigned taken = 0; taken < size; taken += sizeof(word)) {
        const uint32_t at = (address + taken) & address_mask;
        if (!opcode_base.contains(at, sizeof(word)))
            memory_set_opbase_bus24(at);
        code = code << 16 | (opcode_base.contains(at, sizeof(word)) ? code_at<word>(at) : read<word>(at));
    }
    return code;
}

namespace {

constexpr int m68000_exception_cycles(unsigned vector) {
    switch (vector) {
        case zero_divide: return 42;
        case chk_failed: return 44;
        default: return vector >= autovectors && vector < traps ? 46 : 38;
    }
}

}  // namespace

void m68000_exception(unsigned vector) {
    charge(m68000_exception_cycles(vector));
    // Taken before the mode changes, so that the stacked copy can restore the old one.
    const word status = cpu.sr();
    if (!(cpu.system & supervisor)) {
        cpu.system |= supervisor;
        cpu.usp = std::exchange(cpu.sp(), cpu.isp);
    }
    cpu.sp() -= 6;
    write(cpu.sp(), status);
    write(cpu.sp() + 2, cpu.pc);
    jump(read<longword>(4 * vector));
}

void refuse_instruction(unsigned vector) {
    // Correct only while no extension word has been fetched.
    cpu.pc -= 2;
    m68000_exception(vector);
}

void load_sr(word value) {
    cpu.system = value >> 8;
    cpu.set_ccr(value);
    // Assumes supervisor mode until now; from user mode this would exchange the wrong stack
    // pointers.
    if (!(cpu.system & supervisor))
        cpu.isp = std::exchange(cpu.sp(), cpu.usp);
}

namespace {

/// Takes the highest pending level, if the mask allows it. A request is used up when it is taken.
[[gnu::noinline]] void take_interrupt() {
    if (!interrupt_allowed())
        return;
    // Pending bits 0010010 give level 5, and bit 4 is cleared.
    const int level = std::bit_width(cpu.pending);
    cpu.pending &= ~(1 << (level - 1));
    cpu.stopped = false;
    if (cpu.acknowledge)
        cpu.acknowledge(level);
    m68000_exception(autovectors + level);
    // Raised after the exception, so the stacked status keeps the old mask.
    cpu.system = (cpu.system & ~interrupt_mask) | level;
}

/// An instruction is charged after its last bus call, so a device that zeroes the counter makes it the slice's last.
[[gnu::noinline]] void m68000_run() {
    uint32_t pc = cpu.pc;
    do {
        if (cpu.pending) [[unlikely]] {
            take_interrupt();
            // The exception moved the PC, so the local copy is stale.
            pc = cpu.pc;
        }
        const unsigned opcode = code_at<word>(pc);
        const outcome done = m68000_jump_table[opcode](opcode, pc + 2);
        pc = done.pc;
        charge(done.cycles);
    } while (m68000_icount >= 0);
    (cpu.system & supervisor ? cpu.isp : cpu.usp) = cpu.sp();
}

}  // namespace

int m68000_execute(int cycles) {
    // A stopped processor uses up the whole slice.
    if (cpu.stopped && !interrupt_allowed())
        return cycles;
    m68000_icount = cycles;
    m68000_run();
    // May exceed the request: 100 cycles ending at -4 return 104.
    return cycles - m68000_icount;
}

void m68000_reset(const void* /*param*/) {
    // Entry 0 is null only until the first build.
    if (!m68000_jump_table[0])
        m68000_build_jump_table();
    // This also clears the `acknowledge` callback.
    cpu = {};
    cpu.system = supervisor | interrupt_mask;
    cpu.sp() = cpu.isp = read<longword>(0);
    jump(read<longword>(4));
}

}  // namespace m68000
