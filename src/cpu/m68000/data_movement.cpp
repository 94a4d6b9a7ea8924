// The instructions that move data and addresses about.

#include <bit>

#include "cpu/m68000/encodings.h"

namespace m68000 {
namespace {

// The destination mode is a template parameter because each one has its own pattern in the list
// below. That leaves M to stand for the source.
template <mode Destination>
struct move_to {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // The source must come first, because its extension words lie ahead of the destination's
        // in the instruction stream. It also steps its register first: MOVE.W (A0)+,(A0)+ with A0
        // at 0x1000 reads 0x1000 and writes 0x1002.
        const T value = test(source<T, M>(opcode));
        operand<T, Destination>(upper_field(opcode)).set(value);
        return 4 + operand_cycles<T, M> + operand_cycles<T, Destination>;
    }
};

struct movea {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // A word fills the whole register, so 0x8000 becomes 0xFFFF8000. The flags stay as they
        // were, hence no `test` here.
        a(upper_field(opcode)) = sign_extend(source<T, M>(opcode));
        return 4 + operand_cycles<T, M>;
    }
};

int moveq(unsigned opcode) {
    // Only the low byte of the opcode is extended: 0x72FF puts 0xFFFFFFFF into D1 and sets N.
    d(upper_field(opcode)) = test(sign_extend<byte>(opcode));
    return 4;
}

/// MOVEP reaches every second byte, for a device that sits on one half of the data bus.
template <typename T>
int movep_load(unsigned opcode) {
    const uint32_t address = effective_address<T, mode::displacement>(lower_field(opcode));
    T value = 0;
    // The highest byte has the lowest address, so a long at 0x100 is gathered from 0x100, 0x102,
    // 0x104 and 0x106.
    for (uint32_t i = 0; i < sizeof(T); ++i)
        value = value << 8 | read<byte>(address + 2 * i);
    // The word form leaves the upper half of the register alone, and neither form touches the
    // flags.
    data_register<T>(upper_field(opcode)).set(value);
    return by_size<T>(28, 36);
}

template <typename T>
int movep_store(unsigned opcode) {
    const uint32_t address = effective_address<T, mode::displacement>(lower_field(opcode));
    // The shift brings the highest byte down first: 8 and 0 for a word, 24, 16, 8 and 0 for a
    // long.
    for (uint32_t i = 0; i < sizeof(T); ++i)
        write<byte>(address + 2 * i, d(upper_field(opcode)) >> (bits_in<T> - 8 - 8 * i));
    return by_size<T>(28, 36);
}

// The part of the cost that does not depend on the list; the loops charge each transfer
// themselves.
template <mode M>
constexpr int movem_cycles = [] {
    constexpr int cycles[mode_count] = {0, 0, 16, 0, 8, 24, 28, 24, 28, 24, 26, 0};
    return cycles[static_cast<int>(M)];
}();

/// MOVEM steps an address register only once, after its last transfer.
template <mode M>
uint32_t movem_start(unsigned opcode) {
    // A stepping mode is read as plain indirect, which leaves the register unchanged for the
    // caller to update. The list word must be fetched before this call, since the mode's extension
    // words follow it.
    constexpr bool steps = M == mode::postincrement || M == mode::predecrement;
    return effective_address < word, steps ? mode::indirect : M > (lower_field(opcode));
}

struct movem_store {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        constexpr bool downwards = M == mode::predecrement;  // its list is in the reverse order
        unsigned list = fetch();
        uint32_t address = movem_start<M>(opcode);
        // Each pass clears the lowest set bit, and an empty list transfers nothing. With
        // predecrement, a list of 0x8001 stores A7 first (bit 0) and then D0 (bit 15) below it, so
        // memory still runs from D0 up to A7.
        for (; list != 0; list &= list - 1) {
            const int bit = std::countr_zero(list);
            if constexpr (downwards)
                write<T>(address -= sizeof(T), cpu.r[15 - bit]);
            else
                write<T>(std::exchange(address, address + sizeof(T)), cpu.r[bit]);
            charge(by_size<T>(4, 8));
        }
        // Written back only now, so an address register that is in its own list was stored with
        // its value from before the instruction.
        if constexpr (downwards)
            a(lower_field(opcode)) = address;
        return movem_cycles<M>;
    }
};

struct movem_load {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        unsigned list = fetch();
        uint32_t address = movem_start<M>(opcode);
        for (; list != 0; list &= list - 1, address += sizeof(T)) {
            // A word is sign-extended over the whole register, data registers included.
            cpu.r[std::countr_zero(list)] = sign_extend(read<T>(address));
            charge(by_size<T>(4, 8));
        }
        // This comes after the loop, so the final address replaces whatever the list loaded into
        // the same register.
        if constexpr (M == mode::postincrement)
            a(lower_field(opcode)) = address;
        return movem_cycles<M>;
    }
};

struct lea {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // The operand itself is never read and no flag changes. T does not matter, as no control
        // mode steps a register.
        a(upper_field(opcode)) = effective_address<T, M>(lower_field(opcode));
        return 12 + address_cycles<M>;
    }
};

struct pea {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // The address is formed before `push` lowers the stack pointer, so PEA (A7) stacks the old
        // value of A7.
        push(effective_address<T, M>(lower_field(opcode)));
        return 20 + address_cycles<M>;
    }
};

// With the stack pointer at 0x2000 and a displacement of 0xFFF8, the old frame pointer goes to
// 0x1FFC, the register becomes 0x1FFC and the stack pointer ends at 0x1FF4.
int link_frame(unsigned opcode) {
    uint32_t& frame = a(lower_field(opcode));
    // `frame` is a reference, so when the register is A7 itself the value stored is the one
    // already lowered by 4.
    cpu.sp() -= 4;
    write(cpu.sp(), frame);
    frame = cpu.sp();
    cpu.sp() += sign_extend(fetch());
    return 16;
}

int unlink_frame(unsigned opcode) {
    // A copy, because the next line overwrites the register while its old value is still needed
    // for the stack pointer.
    const uint32_t frame = a(lower_field(opcode));
    a(lower_field(opcode)) = read<longword>(frame);
    cpu.sp() = frame + 4;
    return 12;
}

// Upper and Lower pick the register file for each field. Both return references, so the swap works
// in place on all 32 bits and leaves the flags alone.
template <uint32_t& (*Upper)(unsigned), uint32_t& (*Lower)(unsigned)>
int exchange(unsigned opcode) {
    std::swap(Upper(upper_field(opcode)), Lower(lower_field(opcode)));
    return 6;
}

int swap_halves(unsigned opcode) {
    d(lower_field(opcode)) = test(std::rotl(d(lower_field(opcode)), 16));
    return 4;
}

template <typename From, typename To>
int extend(unsigned opcode) {
    // `test<To>` cuts the extended value to the target size, so N and Z tell of that size. EXT.W
    // on 0x12345680 gives 0x1234FF80.
    data_register<To>(lower_field(opcode)).set(test<To>(sign_extend<From>(d(lower_field(opcode)))));
    return 4;
}

}  // namespace

void add_data_movement() {
    using namespace modes;
    // Stores cannot go to the PC-relative modes, which `alterable` removes; loads below may use
    // them.
    constexpr unsigned stored = (control & alterable) | only(mode::predecrement);
    constexpr unsigned loaded = control | only(mode::postincrement);

    // Unlike the chip, MOVE.B takes an address register as its source, and MOVEQ ignores bit 8.
    // clang-format off
    add_sized<move_to<mode::data_register>, any>             ("00zz ddd 000 eeeeee");  // MOVE
    add_sized<move_to<mode::indirect>,      any>             ("00zz aaa 010 eeeeee");
    add_sized<move_to<mode::postincrement>, any>             ("00zz aaa 011 eeeeee");
    add_sized<move_to<mode::predecrement>,  any>             ("00zz aaa 100 eeeeee");
    add_sized<move_to<mode::displacement>,  any>             ("00zz aaa 101 eeeeee");
    add_sized<move_to<mode::indexed>,       any>             ("00zz aaa 110 eeeeee");
    // In the two absolute modes these three bits select the mode, and the register number that
    // `move_to` passes on is ignored.
    add_sized<move_to<mode::absolute_word>, any>             ("00zz 000 111 eeeeee");
    add_sized<move_to<mode::absolute_long>, any>             ("00zz 001 111 eeeeee");
    add<movea,                              any, word>       ("0011 aaa 001 eeeeee");  // MOVEA
    add<movea,                              any, longword>   ("0010 aaa 001 eeeeee");
    add<movem_store,                        stored, word>    ("0100 100 010 eeeeee");  // MOVEM
    add<movem_store,                        stored, longword>("0100 100 011 eeeeee");
    add<movem_load,                         loaded, word>    ("0100 110 010 eeeeee");
    add<movem_load,                         loaded, longword>("0100 110 011 eeeeee");
    add<lea,                                control>         ("0100 aaa 111 eeeeee");  // LEA
    add<pea,                                control>         ("0100 100 001 eeeeee");  // PEA

    add<moveq>                 ("0111 ddd xii iiiiii");  // MOVEQ
    add<movep_load<word>>      ("0000 ddd 100 001aaa");  // MOVEP
    add<movep_load<longword>>  ("0000 ddd 101 001aaa");
    add<movep_store<word>>     ("0000 ddd 110 001aaa");
    add<movep_store<longword>> ("0000 ddd 111 001aaa");
    add<link_frame>            ("0100 111 001 010aaa");  // LINK
    add<unlink_frame>          ("0100 111 001 011aaa");  // UNLK
    add<exchange<d, d>>        ("1100 ddd 101 000ddd");  // EXG
    add<exchange<a, a>>        ("1100 aaa 101 001aaa");
    add<exchange<d, a>>        ("1100 ddd 110 001aaa");
    // SWAP and EXT use the data-register mode of the PEA and MOVEM words, which `control` and
    // `stored` leave out, so neither takes a word from the other.
    add<swap_halves>           ("0100 100 001 000ddd");  // SWAP
    add<extend<byte, word>>    ("0100 100 010 000ddd");  // EXT
    add<extend<word, longword>>("0100 100 011 000ddd");
    // clang-format on
}

}  // namespace m68000
