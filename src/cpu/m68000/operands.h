// The twelve addressing modes.
#pragma once

#include "cpu/m68000/context.h"

namespace m68000 {

/// In the order of their encodings.
enum class mode {
    data_register,
    address_register,
    indirect,
    postincrement,
    predecrement,
    displacement,
    indexed,
    absolute_word,
    absolute_long,
    pc_displacement,
    pc_indexed,
    immediate,
};

inline constexpr int mode_count = 12;

constexpr bool is_register(mode m) {
    return m <= mode::address_register;
}

/// The register field of the effective address, and the one in bits 11-9.
constexpr unsigned lower_field(unsigned opcode) {
    return opcode & 7;
}

constexpr unsigned upper_field(unsigned opcode) {
    return opcode >> 9 & 7;
}

/// The upper field as a number from 1 to 8.
constexpr unsigned quick_field(unsigned opcode) {
    return (upper_field(opcode) + 7) % 8 + 1;
}

inline uint32_t& d(unsigned number) {
    return cpu.r[number];
}

inline uint32_t& a(unsigned number) {
    return cpu.r[8 + number];
}

/// What forming an address and moving its operand add to an instruction.
template <typename T, mode M>
inline constexpr int operand_cycles = [] {
    constexpr int byte_or_word[mode_count] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 0};
    constexpr int cycles = byte_or_word[static_cast<int>(M)];
    return cycles == 0 ? 0 : by_size<T>(cycles, cycles + 4);
}();

/// The same for the instructions that only form an address.
template <mode M>
inline constexpr int address_cycles = [] {
    constexpr int cycles[mode_count] = {0, 0, 0, 0, 0, 8, 14, 8, 12, 8, 10, 0};
    return cycles[static_cast<int>(M)];
}();

inline uint32_t displaced(const uint32_t& base) {
    const word extension = fetch();
    return base + sign_extend(extension);
}

inline uint32_t indexed(const uint32_t& base) {
    constexpr word long_index = 0x0800;
    const word extension = fetch();
    const uint32_t index = cpu.r[extension >> 12];
    return base + (extension & long_index ? index : sign_extend<word>(index)) + sign_extend<byte>(extension);
}

/// Takes the mode's extension words and steps its register. A byte keeps the stack pointer even.
template <typename T, mode M>
uint32_t effective_address(unsigned number) {
    [[maybe_unused]] const uint32_t step = sizeof(T) == 1 && number == 7 ? 2 : sizeof(T);
    [[maybe_unused]] const uint32_t extension_address = cpu.pc;
    switch (M) {
        case mode::indirect: return a(number);
        case mode::postincrement: return (a(number) += step) - step;
        case mode::predecrement: return a(number) -= step;
        case mode::displacement: return displaced(a(number));
        case mode::indexed: return indexed(a(number));
        case mode::absolute_word: return sign_extend(fetch());
        case mode::absolute_long: return fetch<longword>();
        case mode::pc_displacement: return displaced(extension_address);
        case mode::pc_indexed: return indexed(extension_address);
        default: return 0;
    }
}

/// An operand whose place has been worked out, once, so that it can be read and then written.
template <typename T, mode M>
class operand {
public:
    explicit operand(unsigned number) {
        if constexpr (is_register(M))
            place = M == mode::address_register ? 8 + number : number;
        else if constexpr (M == mode::immediate)
            place = fetch<T>();
        else
            place = effective_address<T, M>(number);
    }

    T get() const {
        if constexpr (is_register(M))
            return cpu.r[place];
        else if constexpr (M == mode::immediate)
            return place;
        else
            return read<T>(place);
    }

    /// A byte or a word leaves the rest of a register alone; the host keeps the low part first.
    void set(T value) const {
        if constexpr (is_register(M))
            std::memcpy(&cpu.r[place], &value, sizeof value);
        else if constexpr (M != mode::immediate)
            write<T>(place, value);
    }

private:
    uint32_t place;  // a register's number, an address, or the immediate value
};

template <typename T>
using data_register = operand<T, mode::data_register>;

/// The value of the operand in the opcode's effective-address field.
template <typename T, mode M>
T source(unsigned opcode) {
    return operand<T, M>(lower_field(opcode)).get();
}

}  // namespace m68000
