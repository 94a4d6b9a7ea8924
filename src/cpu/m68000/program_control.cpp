// Branches, calls, traps, and the instructions that reach the status register.

#include <functional>

#include "cpu/m68000/encodings.h"

namespace m68000 {
namespace {

enum condition : unsigned { always, never, hi, ls, cc, cs, ne, eq, vc, vs, pl, mi, ge, lt, gt, le, condition_count };

/// Each odd condition is the opposite of the one before it.
[[gnu::always_inline]] inline bool holds(unsigned which) {
    const bool opposite = which & 1;
    switch (which & ~1U) {
        case hi: return (!cpu.c && !cpu.z) != opposite;
        case cc: return cpu.c == opposite;
        case ne: return cpu.z == opposite;
        case vc: return cpu.v == opposite;
        case pl: return cpu.n == opposite;
        case ge: return (cpu.n == cpu.v) != opposite;
        case gt: return (cpu.n == cpu.v && !cpu.z) != opposite;
        default: return !opposite;
    }
}

/// A displacement counts from the word behind the opcode. A byte lies in the opcode word itself.
template <typename T>
[[gnu::always_inline]] inline uint32_t branch_target(unsigned opcode) {
    const uint32_t base = cpu.pc;
    return base + sign_extend<T>(sizeof(T) == 1 ? opcode : fetch<T>());
}

/// "Branch never" is the encoding of BSR.
template <unsigned Condition, typename T>
void branch(unsigned opcode) {
    const uint32_t target = branch_target<T>(opcode);
    if constexpr (Condition == never) {
        push(cpu.pc);
        cpu.pc = target;
        charge(18);
    } else if (holds(Condition)) {
        cpu.pc = target;
        charge(10);
    } else {
        charge(sizeof(T) == 2 ? 12 : 8);
    }
}

template <unsigned Condition>
void decrement_and_branch(unsigned opcode) {
    const uint32_t target = branch_target<word>(opcode);
    if (!holds(Condition)) {
        const data_register<word> counter(lower_field(opcode));
        counter.set(counter.get() - 1);
        if (counter.get() != 0xFFFF) {
            cpu.pc = target;
            charge(10);
            return;
        }
    }
    charge(12);
}

struct set_on_condition {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const bool met = holds(opcode >> 8 & 15);
        operand<T, M>(lower_field(opcode)).set(met ? 0xFF : 0);
        charge(is_register(M) ? 4 + 2 * met : 8 + operand_cycles<T, M>);
    }
};

template <bool Call>
struct jump_to {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const uint32_t target = effective_address<T, M>(lower_field(opcode));
        const uint32_t next = cpu.pc;
        jump(target);
        if constexpr (Call)
            push(next);
        charge((Call ? 24 : 16) + (M == mode::indirect ? 0 : address_cycles<M> - 2));
    }
};

void rts(unsigned /*opcode*/) {
    cpu.previous_pc = cpu.pc -= 2;
    jump(pop<longword>());
    charge(16);
}

void rtr(unsigned /*opcode*/) {
    cpu.set_ccr(pop<word>());
    jump(pop<longword>());
    charge(20);
}

void rte(unsigned /*opcode*/) {
    if (check_privilege()) {
        const word status = pop<word>();
        jump(pop<longword>());
        load_sr(status);
    }
    charge(20);
}

void nop(unsigned /*opcode*/) {
    charge(4);
}

void trap(unsigned opcode) {
    m68000_exception(traps + opcode % 16);
}

void trapv(unsigned /*opcode*/) {
    if (cpu.v)
        m68000_exception(trapv_taken);
    charge(4);
}

struct check_bounds {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const auto bound = static_cast<int16_t>(source<word, M>(opcode));
        const auto value = static_cast<int16_t>(d(upper_field(opcode)));
        if (value < 0 || value > bound) {
            cpu.n = value < 0;
            m68000_exception(chk_failed);
        }
        charge(10 + operand_cycles<word, M>);
    }
};

void stop(unsigned /*opcode*/) {
    if (check_privilege()) {
        load_sr(fetch());
        if (interrupt_allowed())
            return;
        cpu.stopped = true;
        m68000_icount = 0;
    }
    charge(4);
}

/// No device of the board listens to the reset line.
void reset_devices(unsigned /*opcode*/) {
    check_privilege();
    charge(132);
}

enum class status_part { ccr, sr };

template <status_part Part>
bool may_write() {
    return Part == status_part::ccr || check_privilege();
}

template <status_part Part>
void write_status(word value) {
    Part == status_part::ccr ? cpu.set_ccr(value) : load_sr(value);
}

template <status_part Part>
struct move_from_status {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        operand<word, M>(lower_field(opcode)).set(Part == status_part::ccr ? cpu.ccr() : cpu.sr());
        charge(is_register(M) ? 6 : 8 + operand_cycles<word, M>);
    }
};

template <status_part Part>
struct move_to_status {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        if (may_write<Part>())
            write_status<Part>(source<word, M>(opcode));
        charge(12 + operand_cycles<word, M>);
    }
};

struct keep_status {
    word operator()(word status, word /*immediate*/) const { return status; }
};

template <status_part Part, typename Combine>
void immediate_to_status(unsigned /*opcode*/) {
    if (may_write<Part>())
        write_status<Part>(Combine()(cpu.sr(), fetch()));
    charge(20);
}

void move_usp(unsigned opcode) {
    constexpr unsigned from_usp = 0x08;
    if (check_privilege())
        opcode& from_usp ? a(lower_field(opcode)) = cpu.usp : cpu.usp = a(lower_field(opcode));
    charge(4);
}

/// Unlike the chip, a displacement byte of FF announces a long displacement.
template <unsigned Condition>
void add_conditional() {
    add(with_field("0110 cccc iiiiiiii", "cccc", Condition), branch<Condition, byte>);
    add(with_field("0110 cccc 00000000", "cccc", Condition), branch<Condition, word>);
    add(with_field("0110 cccc 11111111", "cccc", Condition), branch<Condition, longword>);
    add(with_field("0101 cccc 11001ddd", "cccc", Condition), decrement_and_branch<Condition>);
    if constexpr (Condition + 1 < condition_count)
        add_conditional<Condition + 1>();
}

}  // namespace

void add_program_control() {
    using namespace modes;
    using enum status_part;
    add_conditional<always>();

    // Unlike the chip, there is a MOVE from CCR, and the two CMPI shapes execute and do nothing.
    // clang-format off
    add<set_on_condition,      data_alterable, byte>("0101 ccc c11 eeeeee");
    add<jump_to<false>,        control>             ("0100 111 011 eeeeee");
    add<jump_to<true>,         control>             ("0100 111 010 eeeeee");
    add<check_bounds,          data>                ("0100 ddd 110 eeeeee");
    add<move_from_status<sr>,  data_alterable>      ("0100 000 011 eeeeee");
    add<move_from_status<ccr>, data_alterable>      ("0100 001 011 eeeeee");
    add<move_to_status<ccr>,   data>                ("0100 010 011 eeeeee");
    add<move_to_status<sr>,    data>                ("0100 011 011 eeeeee");

    add("0000 0000 0011 1100", immediate_to_status<ccr, std::bit_or<word>>);
    add("0000 0000 0111 1100", immediate_to_status<sr,  std::bit_or<word>>);
    add("0000 0010 0011 1100", immediate_to_status<ccr, std::bit_and<word>>);
    add("0000 0010 0111 1100", immediate_to_status<sr,  std::bit_and<word>>);
    add("0000 1010 0011 1100", immediate_to_status<ccr, std::bit_xor<word>>);
    add("0000 1010 0111 1100", immediate_to_status<sr,  std::bit_xor<word>>);
    add("0000 1100 0011 1100", immediate_to_status<ccr, keep_status>);
    add("0000 1100 0111 1100", immediate_to_status<sr,  keep_status>);
    add("0100 1110 0100 vvvv", trap);
    add("0100 1110 0110 xaaa", move_usp);
    add("0100 1110 0111 0000", reset_devices);
    add("0100 1110 0111 0001", nop);
    add("0100 1110 0111 0010", stop);
    add("0100 1110 0111 0011", rte);
    add("0100 1110 0111 0101", rts);
    add("0100 1110 0111 0110", trapv);
    add("0100 1110 0111 0111", rtr);
    // clang-format on
}

}  // namespace m68000
