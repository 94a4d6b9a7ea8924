// Arithmetic, decimal arithmetic and logic. What an operation computes stands apart from where its operands are.

#include "cpu/m68000/encodings.h"

namespace m68000 {
namespace {

// ---- The operations: each takes the destination and the source, sets the flags and answers the result. ----

template <typename T>
T sum(T destination, T source, bool carry = false) {
    const uint64_t wide = uint64_t{destination} + source + carry;
    const T result = wide;
    cpu.n = is_negative(result);
    cpu.v = is_negative<T>((destination ^ result) & (source ^ result));
    cpu.c = wide >> bits_in<T>;
    return result;
}

template <typename T>
T difference(T destination, T source, bool borrow = false) {
    const uint64_t wide = uint64_t{destination} - source - borrow;
    const T result = wide;
    cpu.n = is_negative(result);
    cpu.v = is_negative<T>((destination ^ source) & (destination ^ result));
    cpu.c = is_negative(wide);
    return result;
}

template <typename T>
T with_zero_and_extend(T result) {
    cpu.z = result == 0;
    cpu.x = cpu.c;
    return result;
}

/// One step of a long number: Z can only be cleared, so that at the end it tells of all the steps.
template <typename T>
T chained(T result) {
    cpu.z &= result == 0;
    cpu.x = cpu.c;
    return result;
}

constexpr auto op_add = []<typename T>(T to, T value) { return with_zero_and_extend(sum(to, value)); };
constexpr auto op_sub = []<typename T>(T from, T value) { return with_zero_and_extend(difference(from, value)); };
constexpr auto op_addx = []<typename T>(T to, T value) { return chained(sum(to, value, cpu.x)); };
constexpr auto op_subx = []<typename T>(T from, T value) { return chained(difference(from, value, cpu.x)); };
constexpr auto op_cmp = []<typename T>(T with, T value) { cpu.z = difference(with, value) == 0; };
constexpr auto op_and = []<typename T>(T to, T value) { return test<T>(to & value); };
constexpr auto op_or = []<typename T>(T to, T value) { return test<T>(to | value); };
constexpr auto op_eor = []<typename T>(T to, T value) { return test<T>(to ^ value); };

constexpr auto op_abcd = [](byte to, byte value) {
    const unsigned binary = to + value + cpu.x;
    const bool half_carry = to % 16 + value % 16 + cpu.x > 9;
    cpu.c = binary > 0x99;
    cpu.n = false;
    return chained<byte>(binary + (half_carry ? 0x06 : 0) + (cpu.c ? 0x60 : 0));
};

constexpr auto op_sbcd = [](byte from, byte value) {
    const int binary = from - value - cpu.x;
    const bool adjust_low = (binary & 0x0F) > 9 || from % 16 < value % 16 + cpu.x;
    const bool adjust_high = binary < 0 || binary > 0x99;
    cpu.c = adjust_high || (adjust_low && binary < 6);
    cpu.n = false;
    return chained<byte>(binary - (adjust_low ? 0x06 : 0) - (adjust_high ? 0x60 : 0));
};

constexpr auto op_neg = []<typename T>(T value) { return op_sub(T{0}, value); };
constexpr auto op_negx = []<typename T>(T value) { return op_subx(T{0}, value); };
constexpr auto op_not = []<typename T>(T value) { return test<T>(~value); };
constexpr auto op_tas = [](byte value) { return static_cast<byte>(test(value) | 0x80); };
constexpr auto op_nbcd = [](byte value) {
    const byte result = op_sbcd(0, value);
    cpu.n = is_negative(result);
    return result;
};

// ---- The forms ----

template <auto Op, typename T>
constexpr bool only_compares = std::is_void_v<decltype(Op(T{}, T{}))>;

template <auto Op, typename T, mode M>
[[gnu::always_inline]] inline void apply(const operand<T, M>& destination, T value) {
    if constexpr (only_compares<Op, T>)
        Op(destination.get(), value);
    else
        destination.set(Op(destination.get(), value));
}

template <typename T, mode M>
constexpr int into_register_cycles = by_size<T>(4, is_register(M) ? 8 : 6) + operand_cycles<T, M>;

template <auto Op>
struct into_register {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        apply<Op>(data_register<T>(upper_field(opcode)), source<T, M>(opcode));
        charge(into_register_cycles<T, M>);
    }
};

template <auto Op>
struct from_register {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        apply<Op>(operand<T, M>(lower_field(opcode)), static_cast<T>(d(upper_field(opcode))));
        charge(by_size<T>(8, 12) + operand_cycles<T, M>);
    }
};

template <auto Op, int LongRegisterCycles = 16>
struct immediate {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const T value = fetch<T>();
        apply<Op>(operand<T, M>(lower_field(opcode)), value);
        constexpr int memory_cycles = only_compares<Op, T> ? by_size<T>(8, 12) : by_size<T>(12, 20);
        charge(is_register(M) ? by_size<T>(8, LongRegisterCycles) : memory_cycles + operand_cycles<T, M>);
    }
};

/// An address register changes as a whole and sets no flags, whatever the size.
template <auto Op, int Sign>
struct quick {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        if constexpr (M == mode::address_register) {
            a(lower_field(opcode)) += Sign * quick_field(opcode);
            charge(8);
        } else {
            apply<Op>(operand<T, M>(lower_field(opcode)), static_cast<T>(quick_field(opcode)));
            charge((is_register(M) ? by_size<T>(4, 8) : by_size<T>(8, 12)) + operand_cycles<T, M>);
        }
    }
};

template <int Sign>
struct add_address {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const uint32_t value = sign_extend(source<T, M>(opcode));
        a(upper_field(opcode)) += Sign * value;
        charge(into_register_cycles<T, M>);
    }
};

struct compare_address {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const uint32_t value = sign_extend(source<T, M>(opcode));
        op_cmp(a(upper_field(opcode)), value);
        charge(into_register_cycles<T, M>);
    }
};

/// Both operands in the same mode, for numbers of many bytes.
template <auto Op, int Cycles, int LongCycles = Cycles>
struct paired {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const T value = source<T, M>(opcode);
        apply<Op>(operand<T, M>(upper_field(opcode)), value);
        charge(by_size<T>(Cycles, LongCycles));
    }
};

template <auto Op, int RegisterCycles = 4, int MemoryCycles = 4>
struct unary {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const operand<T, M> target(lower_field(opcode));
        target.set(Op(target.get()));
        charge((is_register(M) ? RegisterCycles : MemoryCycles) + by_size<T>(0, 2) + operand_cycles<T, M>);
    }
};

struct clear {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        operand<T, M>(lower_field(opcode)).set(test(T{0}));
        charge(by_size<T>(4, 6) + operand_cycles<T, M>);
    }
};

struct test_operand {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        test(source<T, M>(opcode));
        charge(4 + operand_cycles<T, M>);
    }
};

template <typename Factor>
struct multiply {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        const int64_t factor = static_cast<Factor>(source<word, M>(opcode));
        uint32_t& product = d(upper_field(opcode));
        product = test<longword>(factor * static_cast<Factor>(product));
        charge(70 + operand_cycles<word, M>);
    }
};

/// The only instructions that are charged before they read their source.
template <typename Dividend, typename Quotient, int Cycles>
struct divide {
    template <typename T, mode M>
    static void execute(unsigned opcode) {
        constexpr int cycles_before_trap = 38;
        charge(Cycles + operand_cycles<word, M> + (M == mode::immediate ? 4 : 0) + (M == mode::indexed ? 2 : 0));
        const int64_t divisor = static_cast<Quotient>(source<word, M>(opcode));
        if (divisor == 0) {
            charge(cycles_before_trap - Cycles);
            m68000_exception(zero_divide);
            return;
        }

        uint32_t& target = d(upper_field(opcode));
        const int64_t dividend = static_cast<Dividend>(target);
        const int64_t quotient = dividend / divisor;
        test<word>(quotient);
        cpu.v = quotient != static_cast<Quotient>(quotient);
        if (!cpu.v)
            target = static_cast<uint32_t>(dividend % divisor) << 16 | static_cast<word>(quotient);
    }
};

}  // namespace

void add_arithmetic_and_logic() {
    using namespace modes;
    constexpr unsigned registers = only(mode::data_register);
    constexpr unsigned falling = only(mode::predecrement);
    constexpr unsigned rising = only(mode::postincrement);

    // Unlike the chip, CMP.B, ADDQ.B and SUBQ.B take an address register, and NBCD takes every data mode.
    // clang-format off
    add_sized<into_register<op_add>,    any, data>       ("1101 ddd 0ss eeeeee");
    add_sized<into_register<op_sub>,    any, data>       ("1001 ddd 0ss eeeeee");
    add_sized<into_register<op_cmp>,    any>             ("1011 ddd 0ss eeeeee");
    add_sized<into_register<op_and>,    data>            ("1100 ddd 0ss eeeeee");
    add_sized<into_register<op_or>,     data>            ("1000 ddd 0ss eeeeee");
    add_sized<from_register<op_add>,    memory_alterable>("1101 ddd 1ss eeeeee");
    add_sized<from_register<op_sub>,    memory_alterable>("1001 ddd 1ss eeeeee");
    add_sized<from_register<op_and>,    memory_alterable>("1100 ddd 1ss eeeeee");
    add_sized<from_register<op_or>,     memory_alterable>("1000 ddd 1ss eeeeee");
    add_sized<from_register<op_eor>,    data_alterable>  ("1011 ddd 1ss eeeeee");
    add_sized<immediate<op_or>,         data_alterable>  ("0000 000 0ss eeeeee");
    add_sized<immediate<op_and, 14>,    data_alterable>  ("0000 001 0ss eeeeee");
    add_sized<immediate<op_sub>,        data_alterable>  ("0000 010 0ss eeeeee");
    add_sized<immediate<op_add>,        data_alterable>  ("0000 011 0ss eeeeee");
    add_sized<immediate<op_eor>,        data_alterable>  ("0000 101 0ss eeeeee");
    add_sized<immediate<op_cmp, 14>,    data_alterable>  ("0000 110 0ss eeeeee");
    add_sized<quick<op_add, 1>,         alterable>       ("0101 qqq 0ss eeeeee");
    add_sized<quick<op_sub, -1>,        alterable>       ("0101 qqq 1ss eeeeee");
    add_sized<paired<op_addx, 4, 8>,    registers>       ("1101 ddd 1ss 000ddd");
    add_sized<paired<op_addx, 18, 30>,  falling>         ("1101 aaa 1ss 001aaa");
    add_sized<paired<op_subx, 4, 8>,    registers>       ("1001 ddd 1ss 000ddd");
    add_sized<paired<op_subx, 18, 30>,  falling>         ("1001 aaa 1ss 001aaa");
    add_sized<paired<op_cmp, 12, 20>,   rising>          ("1011 aaa 1ss 001aaa");
    add_sized<unary<op_negx>,           data_alterable>  ("0100 000 0ss eeeeee");
    add_sized<clear,                    data_alterable>  ("0100 001 0ss eeeeee");
    add_sized<unary<op_neg>,            data_alterable>  ("0100 010 0ss eeeeee");
    add_sized<unary<op_not>,            data_alterable>  ("0100 011 0ss eeeeee");
    add_sized<test_operand,             data_alterable>  ("0100 101 0ss eeeeee");

    add<add_address<1>,                 any, word>       ("1101 aaa 011 eeeeee");
    add<add_address<1>,                 any, longword>   ("1101 aaa 111 eeeeee");
    add<add_address<-1>,                any, word>       ("1001 aaa 011 eeeeee");
    add<add_address<-1>,                any, longword>   ("1001 aaa 111 eeeeee");
    add<compare_address,                any, word>       ("1011 aaa 011 eeeeee");
    add<compare_address,                any, longword>   ("1011 aaa 111 eeeeee");
    add<multiply<uint16_t>,             data>            ("1100 ddd 011 eeeeee");
    add<multiply<int16_t>,              data>            ("1100 ddd 111 eeeeee");
    add<divide<uint32_t, uint16_t, 133>, data>           ("1000 ddd 011 eeeeee");
    add<divide<int32_t, int16_t, 150>,  data>            ("1000 ddd 111 eeeeee");
    add<paired<op_abcd, 6>,             registers, byte> ("1100 ddd 100 000ddd");
    add<paired<op_abcd, 18>,            falling, byte>   ("1100 aaa 100 001aaa");
    add<paired<op_sbcd, 6>,             registers, byte> ("1000 ddd 100 000ddd");
    add<paired<op_sbcd, 18>,            falling, byte>   ("1000 aaa 100 001aaa");
    add<unary<op_nbcd, 6, 8>,           data, byte>      ("0100 100 000 eeeeee");
    add<unary<op_tas, 4, 14>,       data_alterable, byte>("0100 101 011 eeeeee");
    // clang-format on
}

}  // namespace m68000
