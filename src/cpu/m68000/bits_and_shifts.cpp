// The instructions on single bits, and the shifts and rotates.

#include <bit>

#include "cpu/m68000/encodings.h"

namespace m68000 {
namespace {

// ---- Single bits ----

enum class bit_action { test, change, clear, set };

/// A register has 32 bits to choose from, a byte of memory 8.
template <bit_action Action, bool NumberFollows>
struct bit_operation {
    // The size parameter has no name because the mode alone decides the width.
    template <typename, mode M>
    static int execute(unsigned opcode) {
        using T = std::conditional_t<is_register(M), longword, byte>;
        // The number wraps at the width: 35 means bit 3 of a register, and 10 means bit 2 of a
        // byte in memory. When it follows the opcode, it must be fetched before the operand is
        // made, whose extension words come after it.
        const T mask = T{1} << (NumberFollows ? fetch() : d(upper_field(opcode))) % bits_in<T>;
        const operand<T, M> target(lower_field(opcode));
        const T value = target.get();
        // Z tells of the bit as it was before the change. N is handed back as it stood, and C, V
        // and X are not touched.
        cpu.set_nz(cpu.n(), !(value & mask));
        switch (Action) {
            case bit_action::test: break;
            case bit_action::change: target.set(value ^ mask); break;
            case bit_action::clear: target.set(value & ~mask); break;
            case bit_action::set: target.set(value | mask); break;
        }

        // Indexed by bit_action, so the figures must keep the order of that enumeration.
        constexpr int register_cycles[] = {6, 8, 10, 8};
        constexpr int memory_cycles = (Action == bit_action::test ? 4 : 8) + operand_cycles<byte, M>;
        return (is_register(M) ? register_cycles[static_cast<int>(Action)] : memory_cycles) + (NumberFollows ? 4 : 0);
    }
};

// ---- Shifts and rotates ----
//
// Each takes a count from 1 to 63 and sets C. The shifts work in 64 bits, where no such count is too large.

constexpr auto op_lsl = []<typename T>(T value, unsigned count) {
    // The last bit to leave ends up just above the width of T: 0x81 shifted by 1 is 0x102, so bit
    // 8 gives C and 0x02 remains.
    const uint64_t wide = uint64_t{value} << count;
    cpu.x = cpu.c = wide >> bits_in<T> & 1;
    return static_cast<T>(wide);
};

constexpr auto op_lsr = []<typename T>(T value, unsigned count) {
    // The last bit to leave is bit count - 1, which is why a count of 0 must not come here: 0x05
    // shifted by 1 gives C set and 2.
    cpu.x = cpu.c = uint64_t{value} >> (count - 1) & 1;
    return static_cast<T>(uint64_t{value} >> count);
};

constexpr auto op_asr = []<typename T>(T value, unsigned count) {
    // The sign fills all 64 bits, so large counts go on shifting in copies of it. 0x81 shifted by
    // 1 gives 0xC0 with C set.
    const int64_t wide = as_signed(value);
    cpu.x = cpu.c = wide >> (count - 1) & 1;
    return static_cast<T>(wide >> count);
};

/// V tells that the sign changed on the way, which is when shifting back does not give the operand again.
constexpr auto op_asl = []<typename T>(T value, unsigned count) {
    const T result = op_lsl(value, count);
    // 0x40 shifted by 1 is 0x80, and shifting that back with its sign gives 0xC0, so V is set.
    // 0x20 comes back unchanged, so V stays clear.
    cpu.v = static_cast<T>(as_signed(result) >> count) != value;
    return result;
};

constexpr auto op_rol = []<typename T>(T value, unsigned count) {
    const T result = std::rotl(value, static_cast<int>(count));
    // The last bit carried round now stands at the bottom. X plays no part in a plain rotate.
    cpu.c = result & 1;
    return result;
};

constexpr auto op_ror = []<typename T>(T value, unsigned count) {
    const T result = std::rotr(value, static_cast<int>(count));
    cpu.c = is_negative(result);
    return result;
};

/// X is one more bit of the ring.
constexpr auto op_roxl = []<typename T>(T value, unsigned count) {
    constexpr unsigned ring_bits = bits_in<T> + 1;
    // X stands above the top bit, which makes rings of 9, 17 or 33 bits. With X set, a byte 0x80
    // turned by 1 becomes 0x01, and X is set again.
    const uint64_t ring = uint64_t{cpu.x} << bits_in<T> | value;
    // A full turn leaves the ring as it was, since the right-hand shift then gives 0. Bits pushed
    // above the ring are ignored.
    const uint64_t turned = ring << count % ring_bits | ring >> (ring_bits - count % ring_bits);
    cpu.x = cpu.c = turned >> bits_in<T> & 1;
    return static_cast<T>(turned);
};

constexpr auto op_roxr = []<typename T>(T value, unsigned count) {
    constexpr unsigned ring_bits = bits_in<T> + 1;
    // A turn to the right is the rest of a full turn to the left: for a byte, 1 to the right is 8
    // to the left.
    return op_roxl(value, ring_bits - count % ring_bits);
};

// Each lambda has a type of its own, so comparing types tells the operations apart.
template <auto Op, auto Other>
constexpr bool same_operation = std::is_same_v<decltype(Op), decltype(Other)>;

template <auto Op, typename T, mode M>
void shift(const operand<T, M>& target, unsigned count) {
    constexpr bool through_x = same_operation<Op, op_roxl> || same_operation<Op, op_roxr>;
    T value = target.get();
    // Cleared before the operation, which may set them again. With a count of 0, C and V thus end
    // up clear and X is kept.
    cpu.v = cpu.c = false;
    // The rotates through X run even for a count of 0, because they then copy X into C.
    if (count != 0 || through_x)
        value = Op(value, count);
    target.set(with_nz(value));
}

template <auto Op, bool CountInRegister>
struct shift_register {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        // A register can give 0 to 63; 65 counts as 1.
        const unsigned count = CountInRegister ? d(upper_field(opcode)) % 64 : quick_field(opcode);
        shift<Op>(operand<T, M>(lower_field(opcode)), count);
        // Makes a difference only for longwords, which would otherwise cost 10; the smaller sizes
        // come to 8 either way.
        const bool is_doubling = same_operation<Op, op_asl> && !CountInRegister && count == 1;
        return is_doubling ? 8 : by_size<T>(6, 8) + 2 * static_cast<int>(count);
    }
};

template <auto Op>
struct shift_memory {
    template <typename T, mode M>
    static int execute(unsigned opcode) {
        shift<Op>(operand<T, M>(lower_field(opcode)), 1);
        return 8 + operand_cycles<T, M>;
    }
};

// Enters one operation in its three forms: count in the opcode, count in a register, and memory.
// The type and direction are filled into each pattern, in different places for registers and
// memory.
template <auto Op>
void add_shift(unsigned type, unsigned left) {
    constexpr unsigned registers = modes::only(mode::data_register);
    const auto filled = [=](std::string_view pattern) {
        return with_field(with_field(pattern, "tt", type), "l", left);
    };
    // clang-format off
    add_sized<shift_register<Op, false>, registers>(filled("1110 qqq lss 0ttddd"));
    add_sized<shift_register<Op, true>,  registers>(filled("1110 ddd lss 1ttddd"));
    add<shift_memory<Op>, modes::memory_alterable> (filled("1110 0tt l11 eeeeee"));
    // clang-format on
}

}  // namespace

void add_bits_and_shifts() {
    using namespace modes;
    // The form with a number in the instruction cannot test an immediate operand, whereas the form
    // with a register can.
    constexpr unsigned not_immediate = data & ~only(mode::immediate);

    // clang-format off
    add<bit_operation<bit_action::test,   false>, data>          ("0000 ddd 100 eeeeee");  // BTST Dn
    add<bit_operation<bit_action::change, false>, data_alterable>("0000 ddd 101 eeeeee");  // BCHG Dn
    add<bit_operation<bit_action::clear,  false>, data_alterable>("0000 ddd 110 eeeeee");  // BCLR Dn
    add<bit_operation<bit_action::set,    false>, data_alterable>("0000 ddd 111 eeeeee");  // BSET Dn
    add<bit_operation<bit_action::test,   true>,  not_immediate> ("0000 100 000 eeeeee");  // BTST #n
    add<bit_operation<bit_action::change, true>,  data_alterable>("0000 100 001 eeeeee");  // BCHG #n
    add<bit_operation<bit_action::clear,  true>,  data_alterable>("0000 100 010 eeeeee");  // BCLR #n
    add<bit_operation<bit_action::set,    true>,  data_alterable>("0000 100 011 eeeeee");  // BSET #n

    // The arguments are opcode bits: the type, then 0 for right or 1 for left. An operation paired
    // with the wrong bits would answer to another instruction's opcodes.
    add_shift<op_asr> (0b00, 0);
    add_shift<op_asl> (0b00, 1);
    add_shift<op_lsr> (0b01, 0);
    add_shift<op_lsl> (0b01, 1);
    add_shift<op_roxr>(0b10, 0);
    add_shift<op_roxl>(0b10, 1);
    add_shift<op_ror> (0b11, 0);
    add_shift<op_rol> (0b11, 1);
    // clang-format on
}

}  // namespace m68000
