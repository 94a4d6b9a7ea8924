// Where the Z80's operations find their operands.
#pragma once

#include "cpu/z80/context.h"
#include "cpu/z80/opcodes.h"

namespace z80 {

using pair = uint16_t z80_context::*;
inline constexpr pair HL = &z80_context::hl;
inline constexpr pair IX = &z80_context::ix;
inline constexpr pair IY = &z80_context::iy;

// ---- The instruction stream ----

[[gnu::always_inline]] inline uint8_t fetch_opcode() {
    ++cpu.r;
    return code_byte(cpu.pc++);
}

[[gnu::always_inline]] inline uint8_t fetch_byte() {
    return code_byte(cpu.pc++, &opcode_window::arguments);
}

[[gnu::always_inline]] inline uint16_t fetch_word() {
    const uint8_t first = fetch_byte();
    return first | fetch_byte() << 8;
}

[[gnu::always_inline]] inline uint16_t displaced(const uint16_t& base) {
    const auto displacement = static_cast<int8_t>(fetch_byte());
    return base + displacement;
}

// ---- Registers by their number in an opcode ----

/// BC, DE, HL, and then SP or AF.
template <int P, pair Index = HL, pair Fourth = &z80_context::sp>
uint16_t& register_pair() {
    constexpr pair pairs[] = {&z80_context::bc, &z80_context::de, Index, Fourth};
    return cpu.*pairs[P];
}

/// B, C, D, E, H, L, the byte in memory, or A.
template <int R, pair Index = HL>
class operand {
public:
    [[gnu::always_inline]] operand() {
        if constexpr (R == in_memory)
            address = Index == HL ? cpu.hl : displaced(cpu.*Index);
    }

    [[gnu::always_inline]] uint8_t get() const { return R == in_memory ? memory_read8_bus16(address) : in_register(); }

    [[gnu::always_inline]] void set(uint8_t value) const {
        if constexpr (R == in_memory)
            memory_write8_bus16(address, value);
        else
            in_register() = value;
    }

private:
    static uint8_t& in_register() {
        uint16_t& both = register_pair<R / 2, Index, &z80_context::af>();
        return R % 2 == 0 || R == 7 ? high(both) : low(both);
    }

    uint16_t address = 0;
};

}  // namespace z80
