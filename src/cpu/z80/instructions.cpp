// The instruction set, decoded at compile time.
//
// Each handler is one template over the fields of the opcode, xx yyy zzz, where yyy is also pp q, and over the
// register that stands for HL. So the IX and IY forms are the same code, and nothing is decoded while it runs.

#include <algorithm>
#include <utility>

#include "core/cpu.h"
#include "cpu/z80/alu.h"
#include "cpu/z80/operands.h"
#include "util/log.h"

namespace z80 {
namespace {

using opcode_table = std::array<void (*)(), 256>;

/// Set while EI runs the instruction behind it with an interrupt waiting, which then must not give up the slice.
bool ei_delay = false;

inline void step();

template <pair Index>
void prefixed();
void bit_prefixed();
void extended_prefixed();
template <pair Index>
void indexed_bit_prefixed();

void charge(int cycles) {
    z80_icount -= cycles;
}

// ---- Idle loops. They leave the registers as if every pass had run, but for R. ----

/// Looks at code without side effects: only where it is plain memory.
bool code_is(uint16_t address, std::initializer_list<uint8_t> bytes, code_image image = &opcode_window::opcodes) {
    return opcode_base.contains(address, bytes.size()) &&
           std::equal(bytes.begin(), bytes.end(), opcode_base.*image + (address - opcode_base.start));
}

/// After DEC BC: LD A,B; OR C (or the other way round); then JR NZ or JP NZ back.
void skip_delay_loop() {
    if (cpu.bc <= 1 || (!code_is(cpu.pc, {0x78, 0xB1}) && !code_is(cpu.pc, {0x79, 0xB0})))
        return;
    uint16_t start = cpu.pc - 1;
    const bool relative = code_is(cpu.pc + 2, {0x20, 0xFB});
    if (!relative &&
        !(code_is(cpu.pc + 2, {0xC2}) && code_is(cpu.pc + 3, {low(start), high(start)}, &opcode_window::arguments)))
        return;
    const int pass = relative ? 26 : 24;
    const int passes = std::clamp<int>((z80_icount - 1) / pass, 0, cpu.bc);
    cpu.bc -= passes;
    charge(passes * pass);
}

/// A jump to itself, or over nothing but a NOP, an EI or a LD SP,nn, can only be left by an interrupt.
void jump_and_skip_idle_loop(uint16_t target, int length) {
    const int distance = cpu.pc - length - target;
    cpu.pc = target;
    if (ei_delay || distance < 0 || distance > 3)
        return;
    if (distance == 0)
        z80_icount = std::min(z80_icount, 0);
    else if (distance == 1 && (code_is(target, {0x00}) || code_is(target, {0xFB})))
        z80_icount = std::min(z80_icount, 4);
    else if (distance == 3 && code_is(target, {0x31}))
        z80_icount = std::min(z80_icount, 10);
}

// ---- Control ----

void halt() {
    --cpu.pc;
    cpu.halt = 1;
    if (!ei_delay)
        z80_icount = std::min(z80_icount, 0);
}

void leave_nmi() {
    cpu.nmi_depth -= cpu.nmi_depth > 0;
}

/// No interrupt comes between EI and the next instruction, so EI runs that one itself.
void enable_interrupts() {
    leave_nmi();
    cpu.iff2 = 1;
    if (std::exchange(cpu.iff1, 1))
        return;
    ei_delay = cpu.interrupt_pending();
    step();
    if (std::exchange(ei_delay, false))
        z80_take_interrupt();
}

void return_from_nmi() {
    cpu.pc = pop();
    leave_nmi();
    if (!std::exchange(cpu.iff1, cpu.iff2) && cpu.interrupt_pending())
        z80_take_interrupt();
}

void return_from_interrupt() {
    cpu.pc = pop();
    if (cpu.service_irq < 0 || cpu.service_irq >= max_daisy_devices)
        return;
    if (const z80_daisy_entry& device = cpu.daisy[cpu.service_irq]; device.return_from_interrupt)
        device.return_from_interrupt(device.param);
}

[[gnu::always_inline]] inline void jump_relative_if(bool taken) {
    const uint16_t target = displaced(cpu.pc);
    if (taken) {
        cpu.pc = target;
        charge(5);
    }
}

[[gnu::always_inline]] inline void call_if(bool taken) {
    const uint16_t target = fetch_word();
    if (taken) {
        push(cpu.pc);
        cpu.pc = target;
        charge(7);
    }
}

[[gnu::always_inline]] inline void return_if(bool taken) {
    if (taken) {
        cpu.pc = pop();
        charge(6);
    }
}

// ---- The unprefixed opcodes ----

template <int Y>
void relative_jumps() {
    switch (Y) {
        case 0: break;                                                 // NOP
        case 1: std::swap(cpu.af, cpu.af2); break;                     // EX AF,AF'
        case 2: jump_relative_if(--high(cpu.bc) != 0); break;          // DJNZ
        case 3: jump_and_skip_idle_loop(displaced(cpu.pc), 2); break;  // JR
        default: jump_relative_if(holds<Y % 4>()); break;              // JR cc
    }
}

/// A through (BC), A through (DE), HL through (nn), and A through (nn).
template <int P, bool Load, pair Index>
void indirect_loads() {
    const uint16_t address = P < 2 ? register_pair<P>() : fetch_word();
    if constexpr (P == 2 && Load)
        cpu.*Index = read_word(address);
    else if constexpr (P == 2)
        write_word(address, cpu.*Index);
    else if constexpr (Load)
        a() = memory_read8_bus16(address);
    else
        memory_write8_bus16(address, a());
}

template <int Y, int Z, pair Index>
void first_quarter() {
    constexpr bool q = Y % 2;
    [[maybe_unused]] uint16_t& both = register_pair<Y / 2, Index>();
    if constexpr (Z == 0) {
        relative_jumps<Y>();
    } else if constexpr (Z == 1 && q) {  // ADD HL,rr
        cpu.*Index = add_pair(cpu.*Index, both);
    } else if constexpr (Z == 1) {  // LD rr,nn
        both = fetch_word();
    } else if constexpr (Z == 2) {
        indirect_loads<Y / 2, q, Index>();
    } else if constexpr (Z == 3) {  // INC rr, DEC rr
        both += q ? -1 : 1;
        if constexpr (Y == 1)
            skip_delay_loop();
    } else if constexpr (Z == 7) {
        accumulator_operation<Y>();
    } else {  // INC r, DEC r, LD r,n
        const operand<Y, Index> target;
        target.set(Z == 6 ? fetch_byte() : count<(Z == 4 ? 1 : -1)>(target.get()));
    }
}

/// Beside an operand in memory, H and L are themselves and not the halves of the index register.
template <int Y, int Z, pair Index>
void load_register() {
    if constexpr (Y == in_memory && Z == in_memory) {
        halt();
    } else {
        const operand<Y, (Z == in_memory ? HL : Index)> target;
        target.set(operand<Z, (Y == in_memory ? HL : Index)>().get());
    }
}

void exchange_banks() {
    std::swap(cpu.bc, cpu.bc2);
    std::swap(cpu.de, cpu.de2);
    std::swap(cpu.hl, cpu.hl2);
}

void exchange_with_stack(uint16_t& both) {
    const uint16_t top = read_word(cpu.sp);
    write_word(cpu.sp, both);
    both = top;
}

/// The opcodes of the last quarter that belong to no row of eight or four.
template <int Opcode, pair Index>
void single_opcodes() {
    switch (Opcode) {
        case 0xC3: jump_and_skip_idle_loop(fetch_word(), 3); break;
        case 0xC9: return_if(true); break;
        case 0xCB: Index == HL ? bit_prefixed() : indexed_bit_prefixed<Index>(); break;
        case 0xCD: call_if(true); break;
        case 0xD3: port_write(a() << 8 | fetch_byte(), a()); break;
        case 0xD9: exchange_banks(); break;
        case 0xDB: a() = port_read(a() << 8 | fetch_byte()); break;
        case 0xDD: prefixed<IX>(); break;
        case 0xE3: exchange_with_stack(cpu.*Index); break;
        case 0xE9: cpu.pc = cpu.*Index; break;  // JP (HL)
        case 0xEB: std::swap(cpu.de, cpu.hl); break;
        case 0xED: extended_prefixed(); break;
        case 0xF3: cpu.iff1 = cpu.iff2 = 0; break;  // DI
        case 0xF9: cpu.sp = cpu.*Index; break;
        case 0xFB: enable_interrupts(); break;
        case 0xFD: prefixed<IY>(); break;
    }
}

template <int Y, int Z, pair Index>
void last_quarter() {
    [[maybe_unused]] uint16_t& stacked = register_pair<Y / 2, Index, &z80_context::af>();
    if constexpr (Z == 0) {  // RET cc
        return_if(holds<Y>());
    } else if constexpr (Z == 1 && Y % 2 == 0) {  // POP
        stacked = pop();
    } else if constexpr (Z == 2) {  // JP cc
        if (const uint16_t target = fetch_word(); holds<Y>())
            cpu.pc = target;
    } else if constexpr (Z == 4) {  // CALL cc
        call_if(holds<Y>());
    } else if constexpr (Z == 5 && Y % 2 == 0) {  // PUSH
        push(stacked);
    } else if constexpr (Z == 6) {  // ADD A,n to CP n
        accumulate<Y>(fetch_byte());
    } else if constexpr (Z == 7) {  // RST
        push(cpu.pc);
        cpu.pc = 8 * Y;
    } else {
        single_opcodes<0xC0 | Y << 3 | Z, Index>();
    }
}

/// The prefix is dropped, and the opcode runs next as an instruction of its own.
void z80_illegal_prefixed() {
    --cpu.pc;
    if (error_log)
        log_error("Z80#%d ill. opcode $%02x $%02x\n", cpu_active_index(), code_byte(cpu.pc - 1), code_byte(cpu.pc));
}

template <pair Index>
struct main_opcodes {
    template <int Opcode>
    static void execute() {
        constexpr fields op(Opcode);
        charge((Index == HL ? z80_cycle_tables.base : z80_cycle_tables.indexed)[Opcode]);
        if constexpr (Index != HL && index_use_of(Opcode) == index_use::none)
            z80_illegal_prefixed();
        else if constexpr (op.x == 0)
            first_quarter<op.y, op.z, Index>();
        else if constexpr (op.x == 1)
            load_register<op.y, op.z, Index>();
        else if constexpr (op.x == 2)
            accumulate<op.y>(operand<op.z, Index>().get());
        else
            last_quarter<op.y, op.z, Index>();
    }
};

// ---- CB: shifts, BIT, RES and SET ----

template <int Opcode>
uint8_t bit_operation(uint8_t value) {
    constexpr fields op(Opcode);
    constexpr uint8_t bit = 1 << op.y;
    switch (op.x) {
        case 0: return shift<op.y>(value);
        case 1: f() = (f() & CF) | HF | sign_zero(value & bit); return value;
        case 2: return value & ~bit;
        default: return value | bit;
    }
}

struct bit_opcodes {
    template <int Opcode>
    static void execute() {
        charge(z80_cycle_tables.bit[Opcode]);
        const operand<Opcode % 8> target;
        const uint8_t result = bit_operation<Opcode>(target.get());
        if constexpr (!is_bit_test(Opcode))
            target.set(result);
    }
};

/// Behind DD CB and FD CB the displacement comes before the opcode.
uint16_t z80_ea = 0;

/// These always work on memory; the register in the opcode is given a copy of the result.
struct indexed_bit_opcodes {
    template <int Opcode>
    static void execute() {
        charge(z80_cycle_tables.indexed_bit[Opcode]);
        const uint8_t result = bit_operation<Opcode>(memory_read8_bus16(z80_ea));
        if constexpr (Opcode % 8 != in_memory)
            operand<Opcode % 8>().set(result);
        if constexpr (!is_bit_test(Opcode))
            memory_write8_bus16(z80_ea, result);
    }
};

// ---- ED ----

void load_accumulator_with_iff2(uint8_t value) {
    a() = value;
    f() = (f() & CF) | sign_zero(value) | (cpu.iff2 ? PF : 0);
}

/// RRD and RLD turn three digits: the low one of A and the two of (HL).
void rotate_digits(bool left) {
    const uint8_t value = memory_read8_bus16(cpu.hl);
    memory_write8_bus16(cpu.hl, left ? value << 4 | a() % 16 : a() << 4 | value >> 4);
    a() = (a() & 0xF0) | (left ? value >> 4 : value % 16);
    f() = (f() & CF) | sign_zero_parity[a()];
}

/// LD I,A, LD R,A, LD A,I, LD A,R, RRD and RLD.
template <int Y>
void special_registers() {
    switch (Y) {
        case 0: cpu.i = a(); break;
        case 1: cpu.write_r(a()); break;
        case 2: load_accumulator_with_iff2(cpu.i); break;
        case 3: load_accumulator_with_iff2(cpu.visible_r()); break;
        default: rotate_digits(Y == 5); break;
    }
}

template <int Y, int Z>
void extended_operation() {
    constexpr uint8_t interrupt_modes[] = {0, 0, 1, 2};
    constexpr bool q = Y % 2;
    [[maybe_unused]] uint16_t& both = register_pair<Y / 2>();
    if constexpr (Z == 0) {  // IN r,(C)
        const uint8_t value = port_read(cpu.bc);
        f() = (f() & CF) | sign_zero_parity[value];
        if constexpr (Y != in_memory)
            operand<Y>().set(value);
    } else if constexpr (Z == 1) {  // OUT (C),r
        port_write(cpu.bc, Y == in_memory ? 0 : operand<Y>().get());
    } else if constexpr (Z == 2) {  // SBC HL,rr, ADC HL,rr
        cpu.hl = add_with_flags<(q ? 1 : -1)>(cpu.hl, both, f() & CF);
    } else if constexpr (Z == 3 && q) {  // LD rr,(nn)
        both = read_word(fetch_word());
    } else if constexpr (Z == 3) {  // LD (nn),rr
        write_word(fetch_word(), both);
    } else if constexpr (Z == 4) {  // NEG
        a() = add_with_flags<-1, uint8_t>(0, a(), 0);
    } else if constexpr (Z == 5) {  // RETN, RETI
        q ? return_from_interrupt() : return_from_nmi();
    } else if constexpr (Z == 6) {  // IM
        cpu.im = interrupt_modes[Y % 4];
    } else {
        special_registers<Y>();
    }
}

enum block_kind { block_load, block_compare, block_in, block_out };

/// One byte of a block instruction. True when its repeating form would go on.
template <int Kind, int Step>
bool block_step() {
    const uint16_t address = std::exchange(cpu.hl, cpu.hl + Step);
    if constexpr (Kind == block_load) {
        memory_write8_bus16(cpu.de, memory_read8_bus16(address));
        cpu.de += Step;
        f() = (f() & ~(HF | PF | NF)) | (--cpu.bc != 0 ? PF : 0);
        return cpu.bc != 0;
    } else if constexpr (Kind == block_compare) {
        const uint8_t carry = f() & CF;
        add_with_flags<-1>(a(), memory_read8_bus16(address), 0);
        f() = (f() & ~(PF | CF)) | carry | (--cpu.bc != 0 ? PF : 0);
        return cpu.bc != 0 && !(f() & ZF);
    } else {
        // An input puts B on the address lines before it counts, an output after.
        if constexpr (Kind == block_in)
            memory_write8_bus16(address, port_read(cpu.bc));
        --high(cpu.bc);
        if constexpr (Kind == block_out)
            port_write(cpu.bc, memory_read8_bus16(address));
        f() = high(cpu.bc) == 0 ? ZF | NF : NF;
        return high(cpu.bc) != 0;
    }
}

/// Repeats for as long as the slice lasts, and otherwise leaves the PC on the instruction. Each pass is paid for
/// beforehand as one that repeats, so the last gets the difference back. Each pass ends an instruction of its own
/// for an interrupt, which returns to the instruction.
template <int Kind, int Step>
void block_repeat() {
    charge(5);
    cpu.pc -= 2;
    while (block_step<Kind, Step>()) {
        if (lines_waiting)
            return;
        ++cpu.r;
        charge(21);
        if (z80_icount <= 0)
            return;
    }
    charge(-5);
    cpu.pc += 2;
}

void z80_illegal_ed(int opcode) {
    log_error("Z80#%d ill. opcode $ed $%02x\n", cpu_active_index(), opcode);
}

struct extended_opcodes {
    template <int Opcode>
    static void execute() {
        constexpr fields op(Opcode);
        constexpr int direction = op.y % 2 == 0 ? 1 : -1;
        charge(z80_cycle_tables.extended[Opcode]);
        if constexpr (is_extended_operation(Opcode))
            extended_operation<op.y, op.z>();
        else if constexpr (!is_block_operation(Opcode))
            z80_illegal_ed(Opcode);
        else if constexpr (op.y >= 6)
            block_repeat<op.z, direction>();
        else
            block_step<op.z, direction>();
    }
};

// ---- Dispatch ----

template <typename Opcodes>
constexpr opcode_table z80_opcode_tables = []<size_t... Opcode>(std::index_sequence<Opcode...>) {
    return opcode_table{Opcodes::template execute<Opcode>...};
}
(std::make_index_sequence<256>());

template <pair Index>
void prefixed() {
    z80_opcode_tables<main_opcodes<Index>>[fetch_opcode()]();
}

void bit_prefixed() {
    z80_opcode_tables<bit_opcodes>[fetch_opcode()]();
}

void extended_prefixed() {
    z80_opcode_tables<extended_opcodes>[fetch_opcode()]();
}

template <pair Index>
void indexed_bit_prefixed() {
    z80_ea = displaced(cpu.*Index);
    z80_opcode_tables<indexed_bit_opcodes>[fetch_byte()]();
}

inline void step() {
    cpu.previous_pc = cpu.pc;
    z80_opcode_tables<main_opcodes<HL>>[fetch_opcode()]();
}

}  // namespace

void run_instructions() {
    do {
        step();
        if (lines_waiting) [[unlikely]]
            take_waiting_interrupts();
    } while (z80_icount > 0);
}

}  // namespace z80
