// Exceptions, interrupts, the dispatch loop, and the row through which the core reaches them.

#include "cpu/m68000/m68000.h"

#include <bit>
#include <cstring>
#include <optional>

#include "core/upcalls.h"
#include "cpu/m68000/encodings.h"
#include "util/text.h"

namespace m68000 {

word code_word_far(uint32_t address) {
    address &= address_mask;
    if (!opcode_base.contains(address, 2))
        memory_set_opbase_bus24(address);
    if (opcode_base.contains(address, 2))
        return load<word>(opcode_base.opcodes + (address - opcode_base.start));
    return read<word>(address);
}

namespace {

constexpr int m68000_exception_cycles(unsigned vector) {
    if (vector >= autovectors && vector < traps)
        return 46;
    return vector == chk_failed ? 44 : vector == zero_divide ? 42 : 38;
}

}  // namespace

void m68000_exception(unsigned vector) {
    charge(m68000_exception_cycles(vector));
    const word status = cpu.sr();
    if (!(cpu.system & supervisor)) {
        cpu.system |= supervisor;
        cpu.usp = std::exchange(cpu.sp(), cpu.isp);
    }
    cpu.sp() -= 6;
    write(cpu.sp(), status);
    write(cpu.sp() + 2, cpu.pc);
    jump(read<longword>(4 * vector));
}

void refuse_instruction(unsigned vector) {
    cpu.pc -= 2;
    m68000_exception(vector);
}

void load_sr(word value) {
    cpu.system = value >> 8;
    cpu.set_ccr(value);
    if (!(cpu.system & supervisor))
        cpu.isp = std::exchange(cpu.sp(), cpu.usp);
}

namespace {

/// A request is used up when it is taken.
[[gnu::noinline]] void take_interrupt() {
    const int level = std::bit_width(cpu.pending);
    cpu.pending &= ~(1 << (level - 1));
    cpu.stopped = false;
    if (cpu.acknowledge)
        cpu.acknowledge(level);
    m68000_exception(autovectors + level);
    cpu.system = (cpu.system & ~interrupt_mask) | level;
}

void m68000_run() {
    do {
        if (interrupt_allowed()) [[unlikely]]
            take_interrupt();
        const word opcode = fetch();
        m68000_jump_table[opcode](opcode);
    } while (m68000_icount >= 0);
    (cpu.system & supervisor ? cpu.isp : cpu.usp) = cpu.sp();
}

int m68000_execute(int cycles) {
    if (cpu.stopped && !interrupt_allowed())
        return cycles;
    m68000_icount = cycles;
    m68000_run();
    return cycles - m68000_icount;
}

void m68000_reset(const void* /*param*/) {
    if (!m68000_jump_table[0])
        m68000_build_jump_table();
    cpu = {};
    cpu.system = supervisor | interrupt_mask;
    cpu.sp() = cpu.isp = read<longword>(0);
    jump(read<longword>(4));
}

size_t m68000_get_context(void* buffer) {
    if (buffer)
        std::memcpy(buffer, &cpu, sizeof cpu);
    return sizeof cpu;
}

void m68000_set_context(const void* buffer) {
    if (buffer)
        std::memcpy(&cpu, buffer, sizeof cpu);
}

/// Null for the status register, which is kept in pieces, and for a number that is no register.
uint32_t* register_field(m68000_context& context, int number) {
    uint32_t* const special[] = {&context.pc,  &context.isp, &context.usp, nullptr,
                                 &context.vbr, &context.sfc, &context.dfc};
    if (number < M68000_PC || number > M68000_A7)
        return nullptr;
    return number < M68000_D0 ? special[number - M68000_PC] : &context.r[number - M68000_D0];
}

std::optional<uint32_t> stack_entry(int number) {
    const int64_t address = cpu.isp + 4 * (-2 - int64_t{number});
    return number <= -2 && address <= address_mask - 3 ? std::optional<uint32_t>(address) : std::nullopt;
}

uint32_t m68000_get_reg(int number) {
    if (const uint32_t* field = register_field(cpu, number))
        return *field;
    if (const auto address = stack_entry(number))
        return read<longword>(*address);
    if (number == M68000_SR)
        return cpu.sr();
    return number == M68000_PREVIOUS_PC ? cpu.previous_pc : 0;
}

/// Setting the status register exchanges no stack pointers: whoever sets it sets those too.
void m68000_set_reg(int number, uint32_t value) {
    if (uint32_t* field = register_field(cpu, number)) {
        *field = value;
    } else if (const auto address = stack_entry(number)) {
        write(*address, value);
    } else if (number == M68000_SR) {
        cpu.system = value >> 8;
        cpu.set_ccr(value);
    }
}

void m68000_set_irq_line(int line, int state) {
    if (line < 1 || line > 7)
        return;
    const int bit = 1 << (line - 1);
    cpu.pending = state ? cpu.pending | bit : cpu.pending & ~bit;
}

std::string m68000_info(const void* saved, int query) {
    m68000_context context = cpu;
    if (saved)
        std::memcpy(&context, saved, sizeof context);

    constexpr const char* names[] = {"PC", "ISP", "USP", "SR", "VBR", "SFC", "DFC", "D0", "D1", "D2", "D3", "D4",
                                     "D5", "D6",  "D7",  "A0", "A1",  "A2",  "A3",  "A4", "A5", "A6", "A7"};
    if (const uint32_t* field = register_field(context, query))
        return format_text("%s:%0*X", names[query - M68000_PC], query == M68000_PC ? 6 : 8, *field);

    constexpr char end = static_cast<char>(register_layout_break);
    switch (query) {
        case M68000_SR: return format_text("SR:%08X", context.sr());
        case CPU_QUERY_FLAGS: return flag_letters(context.sr(), "T?S??III???XNZVC");
        case CPU_QUERY_NAME: return "68000";
        case CPU_QUERY_FAMILY: return "Motorola 68K";
        case CPU_QUERY_VERSION: return "0.11";
        case CPU_QUERY_SOURCE_FILE: return "src/cpu/m68000/asmintf";
        case CPU_QUERY_CREDITS: return "The VEXO developers";
        case CPU_QUERY_REGISTER_LAYOUT:
            return {1,  2,  end, 4,  3,  end, 8,  16, end, 9,  17, end, 10, 18, end,
                    11, 19, end, 12, 20, end, 13, 21, end, 14, 22, end, 15, 23};
        case CPU_QUERY_WINDOW_LAYOUT: return {48, 0, 32, 13, 0, 0, 47, 13, 0, 14, 47, 8, 48, 14, 32, 8, 0, 23, 80, 1};
        default: return "";
    }
}

disassembly m68000_dasm(uint32_t address) {
    return {format_text("$%04X", code_word(address)), 2};
}

}  // namespace
}  // namespace m68000

using m68000::cpu;

// clang-format off
constinit const cpu_interface m68000_interface = {
    .type_id = CPU_M68000,
    .reset = m68000::m68000_reset,
    .exit = [] {},
    .execute = m68000::m68000_execute,
    .get_context = m68000::m68000_get_context,
    .set_context = m68000::m68000_set_context,
    .get_pc = [] { return cpu.pc; },
    .set_pc = [](uint32_t value) { cpu.pc = value; },
    .get_sp = [] { return cpu.isp; },
    .set_sp = [](uint32_t value) { cpu.isp = value; },
    .get_reg = m68000::m68000_get_reg,
    .set_reg = m68000::m68000_set_reg,
    .set_nmi_line = [](int) {},  // level 7 arrives on an IRQ line like the others
    .set_irq_line = m68000::m68000_set_irq_line,
    .set_irq_callback = [](irq_callback callback) { cpu.acknowledge = callback; },
    .info = m68000::m68000_info,
    .disassemble = m68000::m68000_dasm,
    .irq_line_count = 8,
    .icount = &m68000::m68000_icount,
    .no_interrupt_value = 0,
    .irq_value = -1,
    .nmi_value = -1,
    .bus_read8 = memory_read8_bus24,
    .bus_write8 = memory_write8_bus24,
    .bus_set_opbase = memory_set_opbase_bus24,
    .address_bits = 24,
    .endianness = byte_order::big,
    .align_unit = 2,
    .max_instruction_length = 10,
    .table_bits_level1 = 15,
    .table_bits_level2 = 8,
    .table_bits_min = 1,
};
// clang-format on
