/*
 * Runs one Z80 instruction per case on the real core and adjusts the chip's outcome where the core
 * is known to differ. `z80_suite` starts the machine and returns `run` with the allowances. `run`
 * fills `ram`, the registers and the value that ports return, steps the core, and collects
 * registers, memory, port traffic and cycles. The handlers behind the memory and port maps record
 * into `case_memory` and `port_traffic`, which `run` renews for each case. The predicates decode
 * the bytes at the starting PC, and most of the excuses change just the expected state.
 */
#include <algorithm>

#include "core/cpu.h"
#include "cpu/vectors/vectors.h"
#include "cpu/z80/z80.h"
#include "support/test_machine.h"
#include "util/text.h"

namespace {

// This is the order of the registers in a line of the data; `numbers` has to follow it, since
// `run` pairs the two by index.
enum column { af, bc, de, hl, af2, bc2, de2, hl2, ix, iy, sp, pc, i, r, im, iff1, iff2, column_count };
constexpr int numbers[column_count] = {Z80_AF, Z80_BC, Z80_DE, Z80_HL, Z80_AF2, Z80_BC2, Z80_DE2,  Z80_HL2, Z80_IX,
                                       Z80_IY, Z80_SP, Z80_PC, Z80_I,  Z80_R,   Z80_IM,  Z80_IFF1, Z80_IFF2};

/// Read as plain memory, so that code comes through the opcode window. Writes also go to `case_memory`.
std::span<uint8_t> ram;
std::string port_traffic;
// What a port read returns during the current case.
uint8_t port_value = 0;

// Entries are separated by one space, with numbers in lower-case hex: a write of 7 to port 0x12FE
// is noted as "w12fe=7". The whole string is compared with the data, so the format matters.
void note_port(char direction, uint32_t port, uint32_t value) {
    port_traffic += format_text("%s%c%x=%x", port_traffic.empty() ? "" : " ", direction, port, value);
}

void start_machine() {
    static constexpr memory_read_entry reads[] = {{0, 0xFFFF, map_code::ram}};
    static constexpr memory_write_entry writes[] = {
        {0, 0xFFFF, +[](uint32_t at, uint32_t data) { case_memory[at] = ram[at] = data; }}};
    static constexpr port_entry<read_handler> inputs[] = {{0, 0xFFFF, [](uint32_t port) {
                                                               note_port('r', port, port_value);
                                                               return uint32_t{port_value};
                                                           }}};
    static constexpr port_entry<write_handler> outputs[] = {
        {0, 0xFFFF, [](uint32_t port, uint32_t data) { note_port('w', port, data); }}};
    static test_machine machine;
    ram = machine.add_region(0x10000);
    machine.board.cpu[0] = {CPU_Z80, false, true, 1, 0, reads, writes, inputs, outputs};
    machine.start();
}

// The address wraps at 64 KB, so an instruction that starts at 0xFFFF goes on at 0.
uint8_t code(const vector_case& test, int offset) {
    return byte_at(test.before.memory, (test.before.registers[pc] + offset) & 0xFFFF);
}

bool is_indexed(const vector_case& test) {
    return code(test, 0) == 0xDD || code(test, 0) == 0xFD;
}

/// The opcode behind a DD or FD, if there is one.
uint8_t opcode(const vector_case& test) {
    // The bool serves as the offset: 1 steps over the prefix, 0 stays on the first byte.
    return code(test, is_indexed(test));
}

/// The two 8-bit operands that an opcode may name, as register numbers; B where it names none.
std::pair<int, int> operands(const vector_case& test) {
    // The opcode splits into fields of 2, 3 and 3 bits. 0x66 gives {4, 6}, H and (HL); 0x26 gives
    // {4, 0}, as its source is an immediate byte; 0x84 gives {0, 4}, because y selects the
    // operation there.
    const int x = opcode(test) >> 6;
    const int y = opcode(test) >> 3 & 7;
    const int z = opcode(test) & 7;
    return {x == 1 || (x == 0 && z >= 4 && z <= 6) ? y : 0, x == 1 || x == 2 ? z : 0};
}

// Numbers 4 and 5 are H and L, which a prefix turns into halves of IX or IY. Not so when the other
// operand is 6, the memory operand: DD 66 loads the real H.
bool is_on_index_half(const vector_case& test) {
    const auto [target, source] = operands(test);
    return is_indexed(test) && target != 6 && source != 6 && (target / 2 == 2 || source / 2 == 2);
}

// The prefix is idle when no operand is H, L or (HL) and the opcode is none of `others`, which use
// HL in another way or start a further table. Both operands are 6 for 0x76 alone, and that is
// HALT, not a memory access, hence the comparison of the two tests.
bool has_idle_prefix(const vector_case& test) {
    constexpr uint8_t others[] = {0x09, 0x19, 0x21, 0x22, 0x23, 0x29, 0x2A, 0x2B,
                                  0x39, 0xCB, 0xE1, 0xE3, 0xE5, 0xE9, 0xF9};
    const auto [target, source] = operands(test);
    return is_indexed(test) && !is_on_index_half(test) && (target == 6) == (source == 6) &&
           std::ranges::count(others, opcode(test)) == 0;
}

machine_state run(const vector_case& test) {
    const cpu_interface& core = cpu_row(0);
    case_memory = test.before.memory;
    for (const auto& [address, value] : case_memory)
        ram[address & 0xFFFF] = value;
    port_traffic.clear();
    // The value that the chip read comes from the expected traffic: "r12=34" makes the port return
    // 0x34. In a case that just writes, nothing asks for it.
    port_value = parse_hex(split(test.after.ports, '=').back()).value_or(0);
    core.reset(nullptr);
    for (int column = 0; column < column_count; ++column)
        core.set_reg(numbers[column], test.before.registers[column]);

    machine_state after;
    // A budget of 0 still runs one step.
    after.cycles = core.execute(0);
    // The first step got no further than the prefix; the second runs the instruction itself.
    if (has_idle_prefix(test))
        after.cycles += core.execute(0);
    for (const int number : numbers)
        after.registers.push_back(core.get_reg(number));
    after.memory = case_memory;
    after.ports = port_traffic;
    // `case_memory` names the loaded bytes and the written ones, so this leaves `ram` all zero for
    // the next case.
    for (const auto& [address, value] : case_memory)
        ram[address & 0xFFFF] = 0;
    return after;
}

// The mask decides which forms match: 0xE6 with 0xA2 takes A2, A3, AA, AB, B2, B3, BA and BB, the
// whole of block I/O.
template <unsigned Mask, unsigned Value>
bool is_extended(const vector_case& test) {
    return code(test, 0) == 0xED && (code(test, 1) & Mask) == Value;
}

bool is_bit_test(const vector_case& test) {
    // Behind DD CB or FD CB the displacement comes before the opcode, which is therefore at offset
    // 3 rather than 1.
    return opcode(test) == 0xCB && code(test, is_indexed(test) ? 3 : 1) >> 6 == 1;
}

bool is_indexed_bit_with_register(const vector_case& test) {
    // The low three bits are 6 in the ordinary form; any other value names a register.
    return is_indexed(test) && is_bit_test(test) && code(test, 3) % 8 != 6;
}

bool repeats(const vector_case& test) {
    // In the data, 21 cycles mark a pass that will repeat; the last pass takes 16.
    return is_extended<0xF4, 0xB0>(test) && test.after.cycles == 21;
}

bool is_halt(const vector_case& test) {
    return opcode(test) == 0x76;
}

bool is_enabling(const vector_case& test) {
    // Bytes that a case does not list are 0, a NOP. Hence the entry for EI adds one byte, one
    // fetch and 4 cycles.
    return opcode(test) == 0xFB && test.before.registers[iff1] == 0;
}

template <uint32_t Bits>
void ignore_flags(const vector_case& /*test*/, machine_state& expected, machine_state& found) {
    expected.registers[af] &= ~Bits;
    found.registers[af] &= ~Bits;
}

void expect_byte_loaded(const vector_case& test, machine_state& expected, machine_state& /*found*/) {
    constexpr column pairs[] = {bc, de, hl, af};
    // The low three bits count B, C, D, E, H, L and, as 7, A. Even numbers are high halves, and so
    // is A: 1 gives the low half of BC, 7 the high half of AF. 6 cannot occur, as
    // `is_indexed_bit_with_register` rules it out.
    const int number = code(test, 3) % 8;
    const int shift = number % 2 == 0 || number == 7 ? 8 : 0;
    const uint32_t base = test.before.registers[code(test, 0) == 0xDD ? ix : iy];
    // The displacement is signed, so 0xFF means the byte just below the index register.
    const uint8_t value = byte_at(test.before.memory, (base + static_cast<int8_t>(code(test, 2))) & 0xFFFF);
    uint32_t& pair = expected.registers[pairs[number / 2]];
    pair = (pair & ~(0xFF << shift)) | value << shift;
}

/// The core goes this much further than the chip.
template <int Pc, int Refresh, int Cycles>
void expect_more(const vector_case& /*test*/, machine_state& expected, machine_state& /*found*/) {
    expected.registers[pc] = (expected.registers[pc] + Pc) & 0xFFFF;
    // R counts in its low seven bits and keeps bit 7: one more than 0xFF is 0x80.
    expected.registers[r] = (expected.registers[r] & 0x80) | ((expected.registers[r] + Refresh) & 0x7F);
    expected.cycles += Cycles;
}

void expect_iff1_kept(const vector_case& test, machine_state& expected, machine_state& /*found*/) {
    expected.registers[iff1] = test.before.registers[iff1];
}

void expect_nine_cycles(const vector_case& /*test*/, machine_state& expected, machine_state& /*found*/) {
    // This sets the total, where `expect_more` adds to it.
    expected.cycles = 9;
}

}  // namespace

// Every entry has an excuse, so no case is skipped. Effects add up: DD 76 is both a HALT and an
// idle prefix, so the expected PC goes back by one and R goes up by one.
vector_suite z80_suite() {
    start_machine();
    // clang-format off
    return {column_count, run, {
        {"bits 5 and 3 of F are not modelled",                every_case,                   ignore_flags<0x28>},
        {"P/V is undocumented after BIT",                     is_bit_test,                  ignore_flags<0x04>},
        {"all flags but Z are undocumented after block I/O",  is_extended<0xE6, 0xA2>,      ignore_flags<0xBF>},
        {"RETI does not copy IFF2 to IFF1",                   is_extended<0xCF, 0x4D>,      expect_iff1_kept},
        {"indexed BIT loads the register in its opcode",      is_indexed_bit_with_register, expect_byte_loaded},
        {"a repeat charges and counts its next pass at once", repeats,                      expect_more<0, 1, 21>},
        {"a halted CPU keeps its PC on the HALT",             is_halt,                      expect_more<-1, 0, 0>},
        {"the forms on index halves all take 9 cycles",       is_on_index_half,             expect_nine_cycles},
        {"an idle DD or FD is a step, and one more fetch",    has_idle_prefix,              expect_more<0, 1, 0>},
        {"EI runs the next instruction too: here a NOP",      is_enabling,                  expect_more<1, 1, 4>},
    }};
    // clang-format on
}
