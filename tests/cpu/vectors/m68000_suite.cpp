/*
 * Runs one 68000 instruction per case on the real core and says where its outcome may differ from
 * the chip's. `m68000_suite` starts the machine, then hands out `run` with a list of allowances,
 * each a test on the case and a function that evens out the two states. `run` loads the memory and
 * registers of the case, executes once and reads everything back. Writes by the loader and by the
 * core both end in `write_byte`, which keeps `plain_memory` and `case_memory` in step, so the
 * machine has to be started before the first run.
 */
#include <algorithm>
#include <optional>

#include "core/cpu.h"
#include "cpu/m68000/m68000.h"
#include "cpu/vectors/vectors.h"
#include "support/test_machine.h"

namespace {

/// The data and address registers come first.
enum column { usp = 15, ssp, sr, pc, column_count };
// These are the bit values of the status register; `supervisor` is bit 13, which decides whether
// A7 stands for SSP or USP.
enum status_bits : uint32_t { carry = 1, overflow = 2, zero = 4, negative = 8, extend = 0x10, supervisor = 0x2000 };

/// The whole address space. Code and operands are read straight from it, as a game's are; writes go through a
/// handler, so that a stray one shows.
std::span<uint8_t> plain_memory;

// The XOR swaps the two bytes of each 16-bit word: address 0x1000 lands at index 0x1001 and 0x1001
// at 0x1000. `case_memory` is keyed by the address as given, without the swap.
void write_byte(uint32_t address, uint8_t value) {
    plain_memory[(address & 0xFFFFFF) ^ 1] = case_memory[address] = value;
}

// The upper half of `data` is a mask in which a set byte means "leave this one alone". 0x00001234
// writes 0x12 and 0x34, while 0xFF000034 writes just 0x34 at `address + 1`.
void write_word(uint32_t address, uint32_t data) {
    if (!(data & 0xFF000000))
        write_byte(address, data >> 8);
    if (!(data & 0x00FF0000))
        write_byte(address + 1, data);
}

// Zeroing the bytes that the last case touched is enough to make all 16 MB blank again.
void load_memory(const memory_list& memory) {
    // `write_byte` assigns to keys that exist already, so the map does not grow while it is
    // walked.
    for (const auto& [address, value] : case_memory)
        write_byte(address, 0);
    // Without this, addresses of the last case would turn up in the memory that `run` returns.
    case_memory.clear();
    for (const auto& [address, value] : memory)
        write_byte(address, value);
}

// `plain_memory` is a view of memory that belongs to the machine, so the machine is static and
// outlives the runs. The region of 0x1000000 bytes matches the 24-bit mask in `write_byte`.
void start_machine() {
    static constexpr memory_read_entry reads[] = {{0, 0xFFFFFF, map_code::ram}};
    static constexpr memory_write_entry writes[] = {{0, 0xFFFFFF, write_word}};
    static test_machine machine;
    plain_memory = machine.add_region(0x1000000);
    machine.board.cpu[0] = {.cpu_type = CPU_M68000, .clock = 1, .read_map = reads, .write_map = writes};
    machine.start();
}

machine_state run(const vector_case& test) {
    const cpu_interface& core = cpu_row(0);
    const std::vector<uint32_t>& before = test.before.registers;
    load_memory(test.before.memory);
    core.reset(nullptr);
    for (int i = 0; i < usp; ++i)
        core.set_reg(M68000_D0 + i, before[i]);
    // A7 has no column of its own: it gets SSP or USP, whichever the S bit of the starting SR
    // selects.
    core.set_reg(M68000_A7, before[before[sr] & supervisor ? ssp : usp]);
    // The order has to be that of the columns from `usp` on, as both loops index it with `i -
    // usp`.
    constexpr int specials[] = {M68000_USP, M68000_ISP, M68000_SR, M68000_PC};
    for (int i = usp; i < column_count; ++i)
        core.set_reg(specials[i - usp], before[i]);

    core.execute(-1);  // one instruction, even one that costs nothing

    // Ports and cycles stay at their defaults here, which is also what `parse_case` leaves for a
    // line of five or six fields.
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

// True when the masked opcode equals one of the values. For 0xC302, the mask 0xF1F0 drops both
// register numbers and leaves 0xC100, an ABCD.
template <unsigned Mask, unsigned... Values>
bool opcode_is(const vector_case& test) {
    return (((opcode(test) & Mask) == Values) || ...);
}

bool is_decimal(const vector_case& test) {
    return opcode_is<0xF1F0, 0xC100, 0x8100>(test) || opcode_is<0xFFC0, 0x4800>(test);
}

/// The data register that a decimal instruction writes; nothing when it works in memory.
std::optional<unsigned> decimal_register(const vector_case& test) {
    // NBCD on a data register has mode 0, and its low three bits name the register.
    if (opcode_is<0xFFF8, 0x4800>(test))
        return opcode(test) & 7;
    // Bit 3 is clear in the register form, and the destination is in bits 9 to 11: 0xC302 gives
    // D1.
    if (opcode_is<0xF1F8, 0xC100, 0x8100>(test))
        return opcode(test) >> 9 & 7;
    return std::nullopt;
}

/// In memory the operands are what the case lists apart from the code, and any byte of the code that changes.
bool has_digit_above_9(const vector_case& test) {
    constexpr uint32_t longest_code = 10;  // with the two words that the chip has fetched ahead
    const auto above_9 = [](uint8_t value) { return value % 16 > 9 || value / 16 > 9; };
    if (!is_decimal(test))
        return false;
    // `above_9` takes a `uint8_t`, so the upper 24 bits of a register play no part. For NBCD both
    // lookups name the same register.
    if (const auto number = decimal_register(test))
        return above_9(test.before.registers[*number]) || above_9(test.before.registers[opcode(test) & 7]);

    return std::ranges::any_of(test.before.memory, [&](const auto& listed) {
        const auto [address, value] = listed;
        const bool changes = test.after.memory.contains(address) && test.after.memory.at(address) != value;
        // The subtraction is unsigned, so a byte below the PC counts as an operand as well: 0x0FFE
        // - 0x1000 wraps to 0xFFFFFFFE, far above 10.
        return above_9(value) && (changes || address - test.before.registers[pc] >= longest_code);
    });
}

template <column Column, uint32_t Bits>
void ignore_bits(const vector_case& /*test*/, machine_state& expected, machine_state& found) {
    expected.registers[Column] &= ~Bits;
    found.registers[Column] &= ~Bits;
}

/// The addresses are still compared.
void ignore_decimal_result(const vector_case& test, machine_state& expected, machine_state& found) {
    // N and V are not masked here. Other entries cover both for ABCD and SBCD, and V for NBCD, and
    // `tally::run` applies each entry that matches.
    ignore_bits<sr, extend | zero | carry>(test, expected, found);
    if (const auto number = decimal_register(test)) {
        // The instruction works on a byte, so the upper 24 bits of the register are still
        // compared.
        expected.registers[*number] &= ~0xFFU;
        found.registers[*number] &= ~0xFFU;
        return;
    }
    // Just the addresses listed before the instruction are evened out; a write anywhere else still
    // fails the case. `complete_memory` has already given both states the same addresses.
    for (const auto& [address, value] : test.before.memory)
        found.memory[address] = expected.memory[address];
}

void ignore_chk_flags(const vector_case& test, machine_state& expected, machine_state& found) {
    constexpr uint32_t kept = zero | overflow | carry;
    // The longest CHK takes 6 bytes, so a PC further on than 8 has gone to the handler. A handler
    // below the code counts too, since the unsigned difference wraps to a large number.
    const bool trapped = expected.registers[pc] - test.before.registers[pc] > 8;
    if (!trapped) {
        ignore_bits<sr, kept | negative>(test, expected, found);
        return;
    }
    ignore_bits<sr, kept>(test, expected, found);
    // The trap leaves SR at the top of the supervisor stack, high byte first, so the flags are at
    // SSP + 1. They need the same masking as the live ones.
    const uint32_t stacked_ccr = (expected.registers[ssp] + 1) & 0xFFFFFF;
    expected.memory[stacked_ccr] &= ~kept;
    found.memory[stacked_ccr] &= ~kept;
}

/// JMP, JSR, RTS, RTR and RTE: they take a whole 32-bit address, from an operand or from the stack.
bool takes_a_whole_address(const vector_case& test) {
    return opcode_is<0xFFC0, 0x4EC0, 0x4E80>(test) || opcode_is<0xFFFF, 0x4E73, 0x4E75, 0x4E77>(test);
}

// The mask leaves out bit 8, so DIVU (0x80C0) and DIVS (0x81C0) both match. V is taken from the
// chip's result, not from the core's.
bool divide_overflows(const vector_case& test) {
    return opcode_is<0xF0C0, 0x80C0>(test) && test.after.registers[sr] & overflow;
}

}  // namespace

// Several entries may apply to one case, and their effects add up. The last two have no excuse, so
// their cases are skipped.
vector_suite m68000_suite() {
    start_machine();
    // clang-format off
    return {column_count, run, {
        {"JMP, JSR, RTS, RTR and RTE keep only the 24 bits of the target that the bus has",
         takes_a_whole_address, ignore_bits<pc, 0xFF000000>},
        {"SR bits 14, 12 and 11 keep what was last written, where the chip reads 0",
         every_case, ignore_bits<sr, 0x5800>},
        {"ABCD and SBCD clear N and keep V; the chip, whose manual leaves both undefined, sets them from its steps",
         opcode_is<0xF1F0, 0xC100, 0x8100>, ignore_bits<sr, negative | overflow>},
        {"V is undefined after NBCD",
         opcode_is<0xFFC0, 0x4800>, ignore_bits<sr, overflow>},
        {"for digits above 9 the two steps of our decimal adjust give a result that the chip's adjust does not",
         has_digit_above_9, ignore_decimal_result},
        {"CHK keeps Z, V and C, and N when it does not trap; the chip, whose manual leaves them undefined, changes them",
         opcode_is<0xF1C0, 0x4180>, ignore_chk_flags},
        {"after a divide overflow N and Z come from the low word of the quotient; the chip, whose manual leaves them "
         "undefined, sets them otherwise",
         divide_overflows, ignore_bits<sr, negative | zero>},
        {"a displacement byte of FF announces a long one",
         opcode_is<0xF0FF, 0x60FF>, nullptr},
        {"UNLK A7 leaves A7 at its old value + 4, where the chip leaves the long that it loaded",
         opcode_is<0xFFFF, 0x4E5F>, nullptr},
    }};
    // clang-format on
}
