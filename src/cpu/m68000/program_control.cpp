// Branches, calls, traps, and the instructions that reach the status register.

#include <functional>

#include "cpu/m68000/encodings.h"

namespace m68000 {
namespace {

// ---- Conditions and branches ----

enum condition : unsigned { always, never, hi, ls, cc, cs, ne, eq, vc, vs, pl, mi, ge, lt, gt, le, condition_count };

/// Each odd condition is the opposite of the one before it.
inline bool holds(unsigned which) {
    const bool opposite = which & 1;
    switch (which & ~1U) {
        case hi: return (!cpu.c && !cpu.z()) != opposite;
        case cc: return cpu.c == opposite;
        case ne: return cpu.z() == opposite;
        case vc: return cpu.v == opposite;
        case pl: return cpu.n() == opposite;
        case ge: return (cpu.n() == cpu.v) != opposite;
        case gt: return (cpu.n() == cpu.v && !cpu.z()) != opposite;
        default: return !opposite;
    }
}

/// A displacement counts from the word behind the opcode. A byte lies in the opcode word itself.
template <typename T>
uint32_t branch_target(unsigned opcode) {
    const uint32_t base = cpu.pc;
    return base + sign_extend<T>(sizeof(T) == 1 ? opcode : fetch<T>());
}

/// "Branch never" is the encoding of BSR.
template <unsigned Condition, typename T>
int branch(unsigned opcode) {
    const uint32_t target = branch_target<T>(opcode);
    if constexpr (Condition == never) {
        push(cpu.pc);
        cpu.pc = target;
        return 18;
    }
    if (holds(Condition)) {
        cpu.pc = target;
        return 10;
    }
    return sizeof(T) == 2 ? 12 : 8;
}

template <unsigned Condition>
int decrement_and_branch(unsigned opcode) {
    const uint32_t target = branch_target<word>(opcode);
    if (holds(Condition))
        return 12;

    const data_register<word> counter(lower_field(opcode));
    const word count = counter.get();
    counter.set(count - 1);
    if (count == 0)
        return 12;
    cpu.pc = target;
    return 10;
}

struct set_on_condition {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        const bool met = holds(opcode >> 8 & 15);
        operand<T, M>(lower_field(opcode)).set(met ? 0xFF : 0);
        return is_register(M) ? 4 + 2 * met : 8 + operand_cycles<T, M>;
    }
};

// ---- Jumps, returns and traps ----

template <bool Call>
struct jump_to {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        const uint32_t target = effective_address<T, M>(lower_field(opcode));
        const uint32_t next = cpu.pc;
        jump(target);
        if constexpr (Call)
            push(next);
        return (Call ? 24 : 16) + (M == mode::indirect ? 0 : address_cycles<M> - 2);
    }
};

/// Its own address is the PC during the read, and stays behind as the previous PC.
int rts(unsigned /*opcode*/) {
    cpu.previous_pc = cpu.pc -= 2;
    jump(pop<longword>());
    return 16;
}

int rtr(unsigned /*opcode*/) {
    cpu.set_ccr(pop<word>());
    jump(pop<longword>());
    return 20;
}

int rte(unsigned /*opcode*/) {
    if (check_privilege()) {
        const word status = pop<word>();
        jump(pop<longword>());
        load_sr(status);
    }
    return 20;
}

int nop(unsigned /*opcode*/) {
    return 4;
}

int trap(unsigned opcode) {
    m68000_exception(traps + opcode % 16);
    return 0;
}

int trapv(unsigned /*opcode*/) {
    if (cpu.v)
        m68000_exception(trapv_taken);
    return 4;
}

struct check_bounds {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        const auto bound = static_cast<int16_t>(source<word, M>(opcode));
        const auto value = static_cast<int16_t>(d(upper_field(opcode)));
        if (value < 0 || value > bound) {
            cpu.set_nz(value < 0, cpu.z());
            m68000_exception(chk_failed);
        }
        return 10 + operand_cycles<word, M>;
    }
};

/// Ends the slice, unless the new mask lets a waiting interrupt in.
int stop(unsigned /*opcode*/) {
    if (check_privilege()) {
        load_sr(fetch());
        if (interrupt_allowed())
            return 0;
        cpu.stopped = true;
        m68000_icount = 0;
    }
    return 4;
}

/// No device of the board listens to the reset line.
int reset_devices(unsigned /*opcode*/) {
    check_privilege();
    return 132;
}

// ---- The status register and the user's stack pointer ----

enum class status_part { ccr, sr };

template <status_part Part>
bool may_write() {
    return Part == status_part::ccr || check_privilege();
}

template <status_part Part>
void write_status(word value) {
    if constexpr (Part == status_part::ccr)
        cpu.set_ccr(value);
    else
        load_sr(value);
}

template <status_part Part>
struct move_from_status {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        operand<word, M>(lower_field(opcode)).set(Part == status_part::ccr ? cpu.ccr() : cpu.sr());
        return is_register(M) ? 6 : 8 + operand_cycles<word, M>;
    }
};

template <status_part Part>
struct move_to_status {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        if (may_write<Part>())
            write_status<Part>(source<word, M>(opcode));
        return 12 + operand_cycles<word, M>;
    }
};

struct keep_status {
    word operator()(word status, word /*immediate*/) const { return status; }
};

template <status_part Part, typename Combine>
int immediate_to_status(unsigned /*opcode*/) {
    if (may_write<Part>())
        write_status<Part>(Combine()(cpu.sr(), fetch()));
    return 20;
}

int move_to_usp(unsigned opcode) {
    if (check_privilege())
        cpu.usp = a(lower_field(opcode));
    return 4;
}

int move_from_usp(unsigned opcode) {
    if (check_privilege())
        a(lower_field(opcode)) = cpu.usp;
    return 4;
}

/// Unlike the chip, a displacement byte of FF announces a long displacement.
template <unsigned Condition>
void add_conditional() {
    const auto filled = [](std::string_view pattern) { return with_field(pattern, "cccc", Condition); };
    // clang-format off
    add<branch<Condition, byte>>        (filled("0110 cccc iiiiiiii"));  // BRA, BSR, Bcc
    add<branch<Condition, word>>        (filled("0110 cccc 00000000"));
    add<branch<Condition, longword>>    (filled("0110 cccc 11111111"));
    add<decrement_and_branch<Condition>>(filled("0101 cccc 11001ddd"));  // DBcc
    // clang-format on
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
    add<set_on_condition,      data_alterable, byte>("0101 ccc c11 eeeeee");  // Scc
    add<jump_to<false>,        control>             ("0100 111 011 eeeeee");  // JMP
    add<jump_to<true>,         control>             ("0100 111 010 eeeeee");  // JSR
    add<check_bounds,          data>                ("0100 ddd 110 eeeeee");  // CHK
    add<move_from_status<sr>,  data_alterable>      ("0100 000 011 eeeeee");  // MOVE
    add<move_from_status<ccr>, data_alterable>      ("0100 001 011 eeeeee");
    add<move_to_status<ccr>,   data>                ("0100 010 011 eeeeee");
    add<move_to_status<sr>,    data>                ("0100 011 011 eeeeee");

    add<immediate_to_status<ccr, std::bit_or<>>> ("0000 0000 0011 1100");  // ORI
    add<immediate_to_status<sr,  std::bit_or<>>> ("0000 0000 0111 1100");
    add<immediate_to_status<ccr, std::bit_and<>>>("0000 0010 0011 1100");  // ANDI
    add<immediate_to_status<sr,  std::bit_and<>>>("0000 0010 0111 1100");
    add<immediate_to_status<ccr, std::bit_xor<>>>("0000 1010 0011 1100");  // EORI
    add<immediate_to_status<sr,  std::bit_xor<>>>("0000 1010 0111 1100");
    add<immediate_to_status<ccr, keep_status>>   ("0000 1100 0011 1100");  // CMPI
    add<immediate_to_status<sr,  keep_status>>   ("0000 1100 0111 1100");

    add<trap>         ("0100 1110 0100 vvvv");
    add<move_to_usp>  ("0100 1110 0110 0aaa");
    add<move_from_usp>("0100 1110 0110 1aaa");
    add<reset_devices>("0100 1110 0111 0000");
    add<nop>          ("0100 1110 0111 0001");
    add<stop>         ("0100 1110 0111 0010");
    add<rte>          ("0100 1110 0111 0011");
    add<rts>          ("0100 1110 0111 0101");
    add<trapv>        ("0100 1110 0111 0110");
    add<rtr>          ("0100 1110 0111 0111");
    // clang-format on
}

}  // namespace m68000
