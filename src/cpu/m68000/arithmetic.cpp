// Arithmetic, decimal arithmetic and logic. What an operation computes stands apart from where its operands are.

#include "cpu/m68000/encodings.h"

namespace m68000 {
namespace {

// ---- The operations: each takes the destination and the source, sets the flags and answers the result. ----

/// C tells that the result is wrong for unsigned operands, and V that it is wrong for signed ones.
template <typename T>
T sum(T destination, T source, bool carry = false) {
    const T result = destination + source + carry;
    // With a carry in, equality counts as a carry too: for bytes, 0x10 + 0xFF + 1 gives 0x10
    // again, although the true sum is 0x110.
    cpu.c = carry ? result <= destination : result < destination;
    // Bytes and words are promoted to int, so the right side is the true signed sum: 0x7F + 0x01
    // gives 0x80, and -128 is not 128, so V is set.
    cpu.v = as_signed(result) != as_signed(destination) + as_signed(source) + carry;
    return result;
}

template <typename T>
T difference(T destination, T source, bool borrow = false) {
    const T result = destination - source - borrow;
    // The borrow turns equality into a borrow out: 5 - 5 - 1 wraps to 0xFF in a byte.
    cpu.c = borrow ? destination <= source : destination < source;
    cpu.v = as_signed(result) != as_signed(destination) - as_signed(source) - borrow;
    return result;
}

/// The flags that are left after an addition or subtraction whose carry is kept in X.
template <typename T>
T extending(T result) {
    // C must already be that of this operation. It is, because the call to sum() or difference()
    // is the argument and runs before this body.
    cpu.x = cpu.c;
    return with_nz(result);
}

/// One step of a long number: Z can only be cleared, so that at the end it tells of all the steps.
template <typename T>
T chained(T result) {
    // The old Z is read before it is replaced. If the low part of a long number gives 1 and the
    // high part 0, Z stays clear; a program therefore sets Z before the first step.
    cpu.set_nz(is_negative(result), cpu.z() && result == 0);
    cpu.x = cpu.c;
    return result;
}

constexpr auto op_add = []<typename T>(T to, T value) { return extending(sum(to, value)); };
constexpr auto op_sub = []<typename T>(T from, T value) { return extending(difference(from, value)); };
// X is passed by value into the sum and is overwritten only afterwards, in chained().
constexpr auto op_addx = []<typename T>(T to, T value) { return chained(sum(to, value, cpu.x)); };
constexpr auto op_subx = []<typename T>(T from, T value) { return chained(difference(from, value, cpu.x)); };
// Goes round extending(), so a comparison leaves X alone. It returns nothing, and only_compares
// recognises it by that.
constexpr auto op_cmp = []<typename T>(T with, T value) { with_nz(difference(with, value)); };
// The explicit T matters here and in the next two: byte and word operands are promoted to int, and
// the flags have to come from the operand's own size.
constexpr auto op_and = []<typename T>(T to, T value) { return test<T>(to & value); };
constexpr auto op_or = []<typename T>(T to, T value) { return test<T>(to | value); };
constexpr auto op_eor = []<typename T>(T to, T value) { return test<T>(to ^ value); };

/// The manual leaves N and V undefined after decimal arithmetic. V stays; N is cleared, except by NBCD.
byte decimal_result(byte result) {
    // Accumulates Z and copies C to X, so C must be final before this call. The N it sets is
    // dropped by the next line.
    chained(result);
    cpu.set_nz(false, cpu.z());
    return result;
}

// Adds in binary and then corrects each digit that passed 9. 0x19 + 0x28 is 0x41 in binary; the
// low digits make 17, so 6 is added and the result is 0x47.
constexpr auto op_abcd = [](byte to, byte value) {
    const unsigned binary = to + value + cpu.x;
    const bool half_carry = to % 16 + value % 16 + cpu.x > 9;
    // The limit is 0x99 and not 0x9F, because a carry out of the low digit can push the high one
    // over: 0x99 + 0x01 is 0x9A, and adding 0x66 leaves 0x00 with C set.
    cpu.c = binary > 0x99;
    return decimal_result(binary + (half_carry ? 0x06 : 0) + (cpu.c ? 0x60 : 0));
};

// Subtracts in binary and takes 6 off each digit that borrowed. 0x42 - 0x15 is 0x2D, corrected to
// 0x27; 0x00 - 0x01 is -1, corrected by 0x66 to 0x99 with C set.
constexpr auto op_sbcd = [](byte from, byte value) {
    const int binary = from - value - cpu.x;
    const bool adjust_low = (binary & 0x0F) > 9 || from % 16 < value % 16 + cpu.x;
    const bool adjust_high = binary < 0 || binary > 0x99;
    // The second case needs a digit above 9 in an operand: 0x10 - 0x0F is 1, and the low
    // correction itself then goes below zero. With proper digits a low borrow leaves at least 6.
    cpu.c = adjust_high || (adjust_low && binary < 6);
    return decimal_result(binary - (adjust_low ? 0x06 : 0) - (adjust_high ? 0x60 : 0));
};

constexpr auto op_neg = []<typename T>(T value) { return op_sub(T{0}, value); };
constexpr auto op_negx = []<typename T>(T value) { return op_subx(T{0}, value); };
constexpr auto op_not = []<typename T>(T value) { return test<T>(~value); };
// The flags describe the value before bit 7 is set, so a program can see whether the byte was
// already taken.
constexpr auto op_tas = [](byte value) { return static_cast<byte>(test(value) | 0x80); };
// The second pass through chained() brings back the N that decimal_result() cleared. Z and X come
// out the same as after the first pass.
constexpr auto op_nbcd = [](byte value) { return chained(op_sbcd(0, value)); };

// ---- The forms ----

template <auto Op, typename T>
constexpr bool only_compares = std::is_void_v<decltype(Op(T{}, T{}))>;

// Reads the destination, computes, and writes back through the same operand object. A comparison
// has no result to store, so its destination is never written; without the branch at compile time,
// set() would be handed a void expression.
template <auto Op, typename T, mode M>
void apply(const operand<T, M>& destination, T value) {
    if constexpr (only_compares<Op, T>)
        Op(destination.get(), value);
    else
        destination.set(Op(destination.get(), value));
}

// The second figure of by_size is for longwords: a long operation into a register costs 8 if the
// source is a register too and 6 otherwise, before the cost of the operand.
template <typename T, mode M>
constexpr int into_register_cycles = by_size<T>(4, is_register(M) ? 8 : 6) + operand_cycles<T, M>;

template <auto Op>
struct into_register {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // The source is an argument, so it has been read before apply() looks at the register.
        apply<Op>(data_register<T>(upper_field(opcode)), source<T, M>(opcode));
        return into_register_cycles<T, M>;
    }
};

template <auto Op>
struct from_register {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // Only the low byte or word of the register takes part when the size is smaller than a
        // longword.
        apply<Op>(operand<T, M>(lower_field(opcode)), static_cast<T>(d(upper_field(opcode))));
        return by_size<T>(8, 12) + operand_cycles<T, M>;
    }
};

template <auto Op, int LongRegisterCycles = 16>
struct immediate {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // The immediate value stands before any extension words of the destination in the
        // instruction stream, so it must be fetched before the operand is made.
        const T value = fetch<T>();
        apply<Op>(operand<T, M>(lower_field(opcode)), value);
        // A comparison with memory is cheaper because nothing is written back: 8 against 12 for a
        // byte or word.
        constexpr int memory_cycles = only_compares<Op, T> ? by_size<T>(8, 12) : by_size<T>(12, 20);
        return is_register(M) ? by_size<T>(8, LongRegisterCycles) : memory_cycles + operand_cycles<T, M>;
    }
};

/// An address register changes as a whole and sets no flags, whatever the size.
template <auto Op, int Sign>
struct quick {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        if constexpr (M == mode::address_register) {
            // Op is not used on this path, so Sign has to agree with it: 1 goes with op_add and -1
            // with op_sub.
            a(lower_field(opcode)) += Sign * quick_field(opcode);
            return 8;
        } else {
            apply<Op>(operand<T, M>(lower_field(opcode)), static_cast<T>(quick_field(opcode)));
            return (is_register(M) ? by_size<T>(4, 8) : by_size<T>(8, 12)) + operand_cycles<T, M>;
        }
    }
};

template <int Sign>
struct add_address {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // A word source is widened with its sign, so adding 0xFFFE lowers the address by 2. It is
        // read in a statement of its own, which puts whatever it does to an address register
        // before the sum.
        const uint32_t value = sign_extend(source<T, M>(opcode));
        // Unsigned arithmetic wraps modulo 2^32, so multiplying by -1 turns the addition into a
        // subtraction. No flags are touched.
        a(upper_field(opcode)) += Sign * value;
        return into_register_cycles<T, M>;
    }
};

struct compare_address {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        const uint32_t value = sign_extend(source<T, M>(opcode));
        // All 32 bits are compared even for a word source: 0x8000 is compared as 0xFFFF8000.
        op_cmp(a(upper_field(opcode)), value);
        return into_register_cycles<T, M>;
    }
};

/// Both operands in the same mode, for numbers of many bytes.
template <auto Op, int Cycles, int LongCycles = Cycles>
struct paired {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // The source is read in a separate statement because C++ does not fix the order of
        // function arguments. With predecrement or postincrement on both sides, and perhaps the
        // same register twice, the order decides which addresses are used.
        const T value = source<T, M>(opcode);
        apply<Op>(operand<T, M>(upper_field(opcode)), value);
        return by_size<T>(Cycles, LongCycles);
    }
};

template <auto Op, int RegisterCycles = 4, int MemoryCycles = 4>
struct unary {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        const operand<T, M> target(lower_field(opcode));
        target.set(Op(target.get()));
        // A longword costs 2 more than the other sizes, in a register as in memory.
        return by_size<T>(0, 2) + (is_register(M) ? RegisterCycles : MemoryCycles + operand_cycles<T, M>);
    }
};

struct clear {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // Writes zero without reading the old value first; the flags are those of a zero.
        operand<T, M>(lower_field(opcode)).set(test(T{0}));
        return by_size<T>(4, 6) + operand_cycles<T, M>;
    }
};

struct test_operand {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // Only the flags are wanted, so the value that test() returns is dropped.
        test(source<T, M>(opcode));
        return 4 + operand_cycles<T, M>;
    }
};

template <typename Factor>
struct multiply {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // The operands are words whatever T is, and Factor decides their sign. 64 bits hold every
        // product without overflow: 0xFFFF times 2 is 0x1FFFE as uint16_t, but -2, stored as
        // 0xFFFFFFFE, as int16_t.
        const int64_t factor = static_cast<Factor>(source<word, M>(opcode));
        uint32_t& product = d(upper_field(opcode));
        // The cast takes the low word of the register as the other factor; the product then
        // replaces all 32 bits.
        product = test<longword>(factor * static_cast<Factor>(product));
        return 70 + operand_cycles<word, M>;
    }
};

/// The only instructions that are charged before they read their source.
template <typename Dividend, typename Quotient, int Cycles>
struct divide {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        constexpr int cycles_before_trap = 38;
        // The full price is taken here, which is why both exits return 0.
        charge(Cycles + operand_cycles<word, M> + (M == mode::immediate ? 4 : 0) + (M == mode::indexed ? 2 : 0));
        const int64_t divisor = static_cast<Quotient>(source<word, M>(opcode));
        if (divisor == 0) {
            // A negative charge gives back what the division did not use: for 133 cycles it is
            // -95, which leaves 38 and the operand's cost. The register keeps its value.
            charge(cycles_before_trap - Cycles);
            m68000_exception(zero_divide);
            return 0;
        }

        uint32_t& target = d(upper_field(opcode));
        // In 64 bits even -2^31 / -1 has a quotient, 2^31, which then simply fails the range
        // check. In 32 bits that division would be undefined.
        const int64_t dividend = static_cast<Dividend>(target);
        const int64_t quotient = dividend / divisor;
        test<word>(quotient);
        // Set after test(), so that the overflow has the last word on V. On overflow the register
        // is left unchanged.
        cpu.v = quotient != static_cast<Quotient>(quotient);
        // The remainder goes into the high word and the quotient into the low one: 100000 / 7 is
        // 14285 with 5 left over, stored as 0x000537CD. C++ rounds towards zero, so a remainder
        // has the sign of the dividend.
        if (!cpu.v)
            target = static_cast<uint32_t>(dividend % divisor) << 16 | static_cast<word>(quotient);
        return 0;
    }
};

}  // namespace

// Enters each instruction under its bit pattern, with the addressing modes it accepts. Several
// patterns overlap, and only the mode masks keep their opcodes apart, so widening a mask can claim
// another instruction's opcodes.
void add_arithmetic_and_logic() {
    using namespace modes;
    // The forms with two like operands spell their mode in the pattern, as 000 or 001, so each
    // takes a mask of one mode.
    constexpr unsigned registers = only(mode::data_register);
    constexpr unsigned falling = only(mode::predecrement);
    constexpr unsigned rising = only(mode::postincrement);

    // Unlike the chip, CMP.B, ADDQ.B and SUBQ.B take an address register, and NBCD takes every data mode.
    // clang-format off
    add_sized<into_register<op_add>,   any, data>       ("1101 ddd 0ss eeeeee");  // ADD
    add_sized<into_register<op_sub>,   any, data>       ("1001 ddd 0ss eeeeee");  // SUB
    add_sized<into_register<op_cmp>,   any>             ("1011 ddd 0ss eeeeee");  // CMP
    add_sized<into_register<op_and>,   data>            ("1100 ddd 0ss eeeeee");  // AND
    add_sized<into_register<op_or>,    data>            ("1000 ddd 0ss eeeeee");  // OR
    // Memory only: with a register mode, the same bits are ADDX further down. SUB likewise leaves
    // room for SUBX, AND for ABCD and OR for SBCD.
    add_sized<from_register<op_add>,   memory_alterable>("1101 ddd 1ss eeeeee");  // ADD
    add_sized<from_register<op_sub>,   memory_alterable>("1001 ddd 1ss eeeeee");  // SUB
    add_sized<from_register<op_and>,   memory_alterable>("1100 ddd 1ss eeeeee");  // AND
    add_sized<from_register<op_or>,    memory_alterable>("1000 ddd 1ss eeeeee");  // OR
    // Data registers are allowed here, but address registers are not, since mode 001 under these
    // bits is CMPM.
    add_sized<from_register<op_eor>,   data_alterable>  ("1011 ddd 1ss eeeeee");  // EOR
    add_sized<immediate<op_or>,        data_alterable>  ("0000 000 0ss eeeeee");  // ORI
    add_sized<immediate<op_and, 14>,   data_alterable>  ("0000 001 0ss eeeeee");  // ANDI
    add_sized<immediate<op_sub>,       data_alterable>  ("0000 010 0ss eeeeee");  // SUBI
    add_sized<immediate<op_add>,       data_alterable>  ("0000 011 0ss eeeeee");  // ADDI
    add_sized<immediate<op_eor>,       data_alterable>  ("0000 101 0ss eeeeee");  // EORI
    add_sized<immediate<op_cmp, 14>,   data_alterable>  ("0000 110 0ss eeeeee");  // CMPI
    add_sized<quick<op_add, 1>,        alterable>       ("0101 qqq 0ss eeeeee");  // ADDQ
    add_sized<quick<op_sub, -1>,       alterable>       ("0101 qqq 1ss eeeeee");  // SUBQ
    add_sized<paired<op_addx, 4, 8>,   registers>       ("1101 ddd 1ss 000ddd");  // ADDX
    add_sized<paired<op_addx, 18, 30>, falling>         ("1101 aaa 1ss 001aaa");
    add_sized<paired<op_subx, 4, 8>,   registers>       ("1001 ddd 1ss 000ddd");  // SUBX
    add_sized<paired<op_subx, 18, 30>, falling>         ("1001 aaa 1ss 001aaa");
    add_sized<paired<op_cmp, 12, 20>,  rising>          ("1011 aaa 1ss 001aaa");  // CMPM
    add_sized<unary<op_negx>,          data_alterable>  ("0100 000 0ss eeeeee");  // NEGX
    add_sized<clear,                   data_alterable>  ("0100 001 0ss eeeeee");  // CLR
    add_sized<unary<op_neg>,           data_alterable>  ("0100 010 0ss eeeeee");  // NEG
    add_sized<unary<op_not>,           data_alterable>  ("0100 011 0ss eeeeee");  // NOT
    add_sized<test_operand,            data_alterable>  ("0100 101 0ss eeeeee");  // TST

    // Word and longword differ in bit 8 here. The size bits are 11, a value the sized rows above
    // do not use.
    add<add_address<1>,                  any, word>           ("1101 aaa 011 eeeeee");  // ADDA
    add<add_address<1>,                  any, longword>       ("1101 aaa 111 eeeeee");
    add<add_address<-1>,                 any, word>           ("1001 aaa 011 eeeeee");  // SUBA
    add<add_address<-1>,                 any, longword>       ("1001 aaa 111 eeeeee");
    add<compare_address,                 any, word>           ("1011 aaa 011 eeeeee");  // CMPA
    add<compare_address,                 any, longword>       ("1011 aaa 111 eeeeee");
    add<multiply<uint16_t>,              data>                ("1100 ddd 011 eeeeee");  // MULU
    add<multiply<int16_t>,               data>                ("1100 ddd 111 eeeeee");  // MULS
    add<divide<uint32_t, uint16_t, 133>, data>                ("1000 ddd 011 eeeeee");  // DIVU
    add<divide<int32_t, int16_t, 150>,   data>                ("1000 ddd 111 eeeeee");  // DIVS
    add<paired<op_abcd, 6>,              registers, byte>     ("1100 ddd 100 000ddd");  // ABCD
    add<paired<op_abcd, 18>,             falling, byte>       ("1100 aaa 100 001aaa");
    add<paired<op_sbcd, 6>,              registers, byte>     ("1000 ddd 100 000ddd");  // SBCD
    add<paired<op_sbcd, 18>,             falling, byte>       ("1000 aaa 100 001aaa");
    add<unary<op_nbcd, 6, 8>,            data, byte>          ("0100 100 000 eeeeee");  // NBCD
    add<unary<op_tas, 4, 14>,            data_alterable, byte>("0100 101 011 eeeeee");  // TAS
    // clang-format on
}

}  // namespace m68000
