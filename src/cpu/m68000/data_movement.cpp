#include <bit>

#include "cpu/m68000/encodings.h"

namespace m68000 {
namespace {

template <mode Destination>
struct move_to {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const T value = test(source<T, M>(opcode));
        operand<T, Destination>(upper_field(opcode)).set(value);
        charge(4 + operand_cycles<T, M> + operand_cycles<T, Destination>);
    }
};

struct movea {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        a(upper_field(opcode)) = sign_extend(source<T, M>(opcode));
        charge(4 + operand_cycles<T, M>);
    }
};

void moveq(unsigned opcode) {
    d(upper_field(opcode)) = test(sign_extend<byte>(opcode));
    charge(4);
}

/// MOVEP reaches every second byte, for a device that sits on one half of the data bus.
template <typename T>
void movep_load(unsigned opcode) {
    const uint32_t address = effective_address<T, mode::displacement>(lower_field(opcode));
    T value = 0;
    for (uint32_t i = 0; i < sizeof(T); ++i)
        value = value << 8 | read<byte>(address + 2 * i);
    data_register<T>(upper_field(opcode)).set(value);
    charge(by_size<T>(28, 36));
}

template <typename T>
void movep_store(unsigned opcode) {
    const uint32_t address = effective_address<T, mode::displacement>(lower_field(opcode));
    for (uint32_t i = 0; i < sizeof(T); ++i)
        write<byte>(address + 2 * i, d(upper_field(opcode)) >> (bits_in<T> - 8 - 8 * i));
    charge(by_size<T>(28, 36));
}

template <mode M>
constexpr int movem_cycles = [] {
    constexpr int cycles[mode_count] = {0, 0, 16, 0, 8, 24, 28, 24, 28, 24, 26, 0};
    return cycles[static_cast<int>(M)];
}();

struct movem_store {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        constexpr bool downwards = M == mode::predecrement;  // its list is in the reverse order
        unsigned list = fetch();
        uint32_t address = downwards ? a(lower_field(opcode)) : effective_address<T, M>(lower_field(opcode));
        for (; list != 0; list &= list - 1) {
            const int bit = std::countr_zero(list);
            if constexpr (downwards)
                write<T>(address -= sizeof(T), cpu.r[15 - bit]);
            else
                write<T>(std::exchange(address, address + sizeof(T)), cpu.r[bit]);
            charge(by_size<T>(4, 8));
        }
        if constexpr (downwards)
            a(lower_field(opcode)) = address;
        charge(movem_cycles<M>);
    }
};

struct movem_load {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        unsigned list = fetch();
        uint32_t address = effective_address<T, M>(lower_field(opcode));
        for (; list != 0; list &= list - 1, address += sizeof(T)) {
            cpu.r[std::countr_zero(list)] = sign_extend(read<T>(address));
            charge(by_size<T>(4, 8));
        }
        if constexpr (M == mode::postincrement)
            a(lower_field(opcode)) = address;
        charge(movem_cycles<M>);
    }
};

struct lea {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        a(upper_field(opcode)) = effective_address<T, M>(lower_field(opcode));
        charge(12 + address_cycles<M>);
    }
};

struct pea {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        push(effective_address<T, M>(lower_field(opcode)));
        charge(20 + address_cycles<M>);
    }
};

void link_frame(unsigned opcode) {
    uint32_t& frame = a(lower_field(opcode));
    cpu.sp() -= 4;
    write(cpu.sp(), frame);
    frame = cpu.sp();
    cpu.sp() += sign_extend(fetch());
    charge(16);
}

void unlink_frame(unsigned opcode) {
    const uint32_t frame = a(lower_field(opcode));
    a(lower_field(opcode)) = read<longword>(frame);
    cpu.sp() = frame + 4;
    charge(12);
}

template <uint32_t& (*Upper)(unsigned), uint32_t& (*Lower)(unsigned)>
void exchange(unsigned opcode) {
    std::swap(Upper(upper_field(opcode)), Lower(lower_field(opcode)));
    charge(6);
}

void swap_halves(unsigned opcode) {
    d(lower_field(opcode)) = test(std::rotl(d(lower_field(opcode)), 16));
    charge(4);
}

template <typename From, typename To>
void extend(unsigned opcode) {
    data_register<To>(lower_field(opcode)).set(test<To>(sign_extend<From>(d(lower_field(opcode)))));
    charge(4);
}

}  // namespace

void add_data_movement() {
    using namespace modes;
    constexpr unsigned stored = (control & alterable) | only(mode::predecrement);
    constexpr unsigned loaded = control | only(mode::postincrement);

    // Unlike the chip, MOVE.B takes an address register as its source, and MOVEQ ignores bit 8.
    // clang-format off
    add_sized<move_to<mode::data_register>, any>("00zz ddd 000 eeeeee");
    add_sized<move_to<mode::indirect>,      any>("00zz aaa 010 eeeeee");
    add_sized<move_to<mode::postincrement>, any>("00zz aaa 011 eeeeee");
    add_sized<move_to<mode::predecrement>,  any>("00zz aaa 100 eeeeee");
    add_sized<move_to<mode::displacement>,  any>("00zz aaa 101 eeeeee");
    add_sized<move_to<mode::indexed>,       any>("00zz aaa 110 eeeeee");
    add_sized<move_to<mode::absolute_word>, any>("00zz 000 111 eeeeee");
    add_sized<move_to<mode::absolute_long>, any>("00zz 001 111 eeeeee");
    add<movea,       any,    word>              ("0011 aaa 001 eeeeee");
    add<movea,       any,    longword>          ("0010 aaa 001 eeeeee");
    add<movem_store, stored, word>              ("0100 100 010 eeeeee");
    add<movem_store, stored, longword>          ("0100 100 011 eeeeee");
    add<movem_load,  loaded, word>              ("0100 110 010 eeeeee");
    add<movem_load,  loaded, longword>          ("0100 110 011 eeeeee");
    add<lea,         control>                   ("0100 aaa 111 eeeeee");
    add<pea,         control>                   ("0100 100 001 eeeeee");

    add("0111 ddd xii iiiiii", moveq);
    add("0000 ddd 100 001aaa", movep_load<word>);
    add("0000 ddd 101 001aaa", movep_load<longword>);
    add("0000 ddd 110 001aaa", movep_store<word>);
    add("0000 ddd 111 001aaa", movep_store<longword>);
    add("0100 111 001 010aaa", link_frame);
    add("0100 111 001 011aaa", unlink_frame);
    add("1100 ddd 101 000ddd", exchange<d, d>);
    add("1100 aaa 101 001aaa", exchange<a, a>);
    add("1100 ddd 110 001aaa", exchange<d, a>);
    add("0100 100 001 000ddd", swap_halves);
    add("0100 100 010 000ddd", extend<byte, word>);
    add("0100 100 011 000ddd", extend<word, longword>);
    // clang-format on
}

}  // namespace m68000
