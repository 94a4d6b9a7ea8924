#include "core/cpu.h"
#include "cpu/m68000/m68000.h"
#include "cpu/vectors/vectors.h"
#include "support/test_machine.h"

namespace {

enum column { d0 = 0, a0 = 8, usp = 15, ssp, sr, pc, column_count };
enum status_bits : uint32_t { carry = 1, overflow = 2, zero = 4, negative = 8, extend = 0x10, supervisor = 0x2000 };

uint32_t read_word(uint32_t address) {
    return byte_at(case_memory, address) << 8 | byte_at(case_memory, address + 1);
}

void write_word(uint32_t address, uint32_t data) {
    if (!(data & 0xFF000000))
        case_memory[address] = data >> 8;
    if (!(data & 0x00FF0000))
        case_memory[address + 1] = data;
}

void start_machine() {
    static constexpr memory_read_entry reads[] = {{0, 0xFFFFFF, read_word}};
    static constexpr memory_write_entry writes[] = {{0, 0xFFFFFF, write_word}};
    static test_machine machine;
    machine.board.cpu[0] = {.cpu_type = CPU_M68000, .clock = 1, .read_map = reads, .write_map = writes};
    machine.start();
}

machine_state run(const vector_case& test) {
    const cpu_interface& core = cpu_row(0);
    const std::vector<uint32_t>& before = test.before.registers;
    case_memory = test.before.memory;
    core.reset(nullptr);
    for (int i = 0; i < usp; ++i)
        core.set_reg(M68000_D0 + i, before[i]);
    core.set_reg(M68000_A7, before[before[sr] & supervisor ? ssp : usp]);
    constexpr int specials[] = {M68000_USP, M68000_ISP, M68000_SR, M68000_PC};
    for (int i = usp; i < column_count; ++i)
        core.set_reg(specials[i - usp], before[i]);

    core.execute(-1);  // one instruction, even one that costs nothing

    machine_state after;
    for (int i = 0; i < column_count; ++i)
        after.registers.push_back(core.get_reg(i < usp ? M68000_D0 + i : specials[i - usp]));
    after.memory = case_memory;
    return after;
}

unsigned opcode(const vector_case& test) {
    const uint32_t address = test.before.registers[pc];
    return byte_at(test.before.memory, address) << 8 | byte_at(test.before.memory, address + 1);
}

template <unsigned Mask, unsigned... Values>
bool opcode_is(const vector_case& test) {
    return (((opcode(test) & Mask) == Values) || ...);
}

bool is_decimal(const vector_case& test) {
    return opcode_is<0xF1F0, 0xC100, 0x8100>(test) || opcode_is<0xFFC0, 0x4800>(test);
}

/// The bytes that a decimal instruction reads: its registers, or what the case lists apart from the code.
std::vector<uint8_t> decimal_operands(const vector_case& test) {
    const unsigned word = opcode(test);
    const bool is_nbcd = word >> 12 == 4;
    if (is_nbcd ? (word & 0x38) == 0 : (word & 8) == 0)
        return {uint8_t(test.before.registers[word & 7]), uint8_t(is_nbcd ? 0 : test.before.registers[word >> 9 & 7])};
    std::vector<uint8_t> operands;
    for (const auto& [address, value] : test.before.memory) {
        if (address - test.before.registers[pc] >= 12)
            operands.push_back(value);
    }
    return operands;
}

bool has_digit_above_9(const vector_case& test) {
    bool found = false;
    for (const uint8_t value : is_decimal(test) ? decimal_operands(test) : std::vector<uint8_t>())
        found |= value % 16 > 9 || value / 16 > 9;
    return found;
}

template <column Column, uint32_t Bits>
void ignore_bits(const vector_case& /*test*/, machine_state& expected, machine_state& found) {
    expected.registers[Column] &= ~Bits;
    found.registers[Column] &= ~Bits;
}

/// The addresses are still compared.
void ignore_decimal_result(const vector_case& test, machine_state& expected, machine_state& found) {
    ignore_bits<sr, extend | zero | carry>(test, expected, found);
    for (int i = d0; i < a0; ++i)
        found.registers[i] = (found.registers[i] & ~0xFFU) | (expected.registers[i] & 0xFF);
    for (const auto& [address, value] : test.before.memory)
        found.memory[address] = expected.memory[address];
}

void ignore_chk_flags(const vector_case& test, machine_state& expected, machine_state& found) {
    constexpr uint32_t undefined = zero | overflow | carry;
    const bool trapped = expected.registers[pc] - test.before.registers[pc] > 8;
    if (!trapped) {
        ignore_bits<sr, undefined | negative>(test, expected, found);
        return;
    }
    ignore_bits<sr, undefined>(test, expected, found);
    const uint32_t stacked_ccr = (expected.registers[ssp] + 1) & 0xFFFFFF;
    expected.memory[stacked_ccr] &= ~undefined;
    found.memory[stacked_ccr] &= ~undefined;
}

bool divide_overflows(const vector_case& test) {
    return opcode_is<0xF0C0, 0x80C0>(test) && test.after.registers[sr] & overflow;
}

}  // namespace

vector_suite m68000_suite() {
    start_machine();
    // clang-format off
    return {column_count, run, {
        {"jumps keep only the 24 bits that the bus has",     every_case,                ignore_bits<pc, 0xFF000000>},
        {"the unused bits of SR keep what was written",      every_case,                ignore_bits<sr, ~0xA71FU>},
        {"N and V are undefined after ABCD, SBCD and NBCD",  is_decimal,                ignore_bits<sr, negative | overflow>},
        {"their result is undefined for digits above 9",     has_digit_above_9,         ignore_decimal_result},
        {"CHK leaves Z, V, C and, with no trap, N undefined", opcode_is<0xF1C0, 0x4180>, ignore_chk_flags},
        {"N and Z are undefined after a divide overflow",    divide_overflows,          ignore_bits<sr, negative | zero>},
        {"a displacement byte of FF announces a long one",   opcode_is<0xF0FF, 0x60FF>, nullptr},
        {"LINK and UNLK take their steps with A7 in another order", opcode_is<0xFFF7, 0x4E57>, nullptr},
    }};
    // clang-format on
}
