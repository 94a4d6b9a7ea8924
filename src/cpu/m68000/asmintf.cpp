// The row through which the core reaches the processor: its registers, its interrupt lines and its texts.

#include <cstring>
#include <optional>

#include "core/upcalls.h"
#include "cpu/m68000/context.h"
#include "cpu/m68000/m68000.h"
#include "util/text.h"

namespace m68000 {
namespace {

void m68000_exit() {}

// A call with null only asks for the size, so a caller can make room first and then call again for
// the copy. The copy takes in the pending interrupt lines and the callback as well as the
// registers.
size_t m68000_get_context(void* buffer) {
    if (buffer)
        std::memcpy(buffer, &cpu, sizeof cpu);
    return sizeof cpu;
}

// The buffer must hold a whole context as m68000_get_context() wrote it. Null leaves the processor
// as it is.
void m68000_set_context(const void* buffer) {
    if (buffer)
        std::memcpy(&cpu, buffer, sizeof cpu);
}

uint32_t m68000_get_pc() {
    return cpu.pc;
}

// Changes this one field; previous_pc keeps its value.
void m68000_set_pc(uint32_t value) {
    cpu.pc = value;
}

/// The supervisor's stack pointer, whatever the mode.
uint32_t m68000_get_sp() {
    return cpu.isp;
}

void m68000_set_sp(uint32_t value) {
    cpu.isp = value;
}

/// Null for the status register, which is kept in pieces, and for a number that is no register.
uint32_t* register_field(m68000_context& context, int number) {
    // The order must follow the register numbers from M68000_PC up to M68000_D0, as the names in
    // m68000_info() do. The null keeps the place of the status register.
    uint32_t* const special[] = {&context.pc,  &context.isp, &context.usp, nullptr,
                                 &context.vbr, &context.sfc, &context.dfc};
    if (number < M68000_PC || number > M68000_A7)
        return nullptr;
    // The pointer leads into the context that was passed, so the same lookup serves the live
    // processor and a saved copy.
    return number < M68000_D0 ? special[number - M68000_PC] : &context.r[number - M68000_D0];
}

// Numbers from -2 downwards mean longwords on the supervisor's stack: -2 is the one at the stack
// pointer, -3 the one 4 bytes above it, -5 the one 12 above.
std::optional<uint32_t> stack_entry(int number) {
    // Computed in 64 bits, so that neither a very low number nor a high stack pointer can wrap
    // round.
    const int64_t address = cpu.isp + 4 * (-2 - int64_t{number});
    // All four bytes must lie within the address space, hence the 3. Otherwise there is no entry,
    // and a read gives 0 while a write does nothing.
    return number <= -2 && address <= address_mask - 3 ? std::optional<uint32_t>(address) : std::nullopt;
}

uint32_t m68000_get_reg(int number) {
    if (const uint32_t* field = register_field(cpu, number))
        return *field;
    if (const auto address = stack_entry(number))
        return read<longword>(*address);
    if (number == M68000_SR)
        return cpu.sr();
    // An unknown number reads as 0, which a caller cannot tell from a register that holds 0.
    return number == M68000_PREVIOUS_PC ? cpu.previous_pc : 0;
}

/// Setting the status register exchanges no stack pointers: whoever sets it sets those too.
void m68000_set_reg(int number, uint32_t value) {
    if (uint32_t* field = register_field(cpu, number)) {
        *field = value;
    } else if (const auto address = stack_entry(number)) {
        // The value is a uint32_t, so a whole longword is written.
        write(*address, value);
    } else if (number == M68000_SR) {
        // The high byte goes to the system part and the rest to the condition codes: 0x2704 is
        // split into 0x27 and 0x04.
        cpu.system = value >> 8;
        cpu.set_ccr(value);
    }
}

/// Level 7 arrives on an IRQ line like the others.
void m68000_set_nmi_line(int /*state*/) {}

void m68000_set_irq_line(int line, int state) {
    if (line < 1 || line > 7)
        return;
    const int bit = 1 << (line - 1);
    cpu.pending = state ? cpu.pending | bit : cpu.pending & ~bit;
}

// Kept inside the context, so m68000_set_context() replaces it too.
void m68000_set_irq_callback(irq_callback callback) {
    cpu.acknowledge = callback;
}

std::string m68000_info(const void* saved, int query) {
    // Works on a copy, so that a saved context can be shown without disturbing the running one.
    // Without a saved context, the copy is of the live processor.
    m68000_context context = cpu;
    if (saved)
        std::memcpy(&context, saved, sizeof context);

    constexpr const char* names[] = {"PC", "ISP", "USP", "SR", "VBR", "SFC", "DFC", "D0", "D1", "D2", "D3", "D4",
                                     "D5", "D6",  "D7",  "A0", "A1",  "A2",  "A3",  "A4", "A5", "A6", "A7"};
    // The program counter gets 6 digits, enough for a 24-bit address; the others get 8.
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
        // The braces build the string from single characters, so its zeros are kept. A string
        // literal passed as a pointer would end at the first one.
        case CPU_QUERY_WINDOW_LAYOUT: return {48, 0, 32, 13, 0, 0, 47, 13, 0, 14, 47, 8, 48, 14, 32, 8, 0, 23, 80, 1};
        default: return "";
    }
}

// Decodes nothing: it shows the word at the address in hexadecimal and gives a length of 2, so a
// longer instruction takes several lines.
disassembly m68000_dasm(uint32_t address) {
    return {format_text("$%04X", code_at<word>(address)), 2};
}

}  // namespace
}  // namespace m68000

using namespace m68000;

// clang-format off
constinit const cpu_interface m68000_interface = {
    .type_id = CPU_M68000,
    .reset = m68000_reset,
    .exit = m68000_exit,
    .execute = m68000_execute,
    .get_context = m68000_get_context,
    .set_context = m68000_set_context,
    .get_pc = m68000_get_pc,
    .set_pc = m68000_set_pc,
    .get_sp = m68000_get_sp,
    .set_sp = m68000_set_sp,
    .get_reg = m68000_get_reg,
    .set_reg = m68000_set_reg,
    .set_nmi_line = m68000_set_nmi_line,
    .set_irq_line = m68000_set_irq_line,
    .set_irq_callback = m68000_set_irq_callback,
    .info = m68000_info,
    .disassemble = m68000_dasm,
    .irq_line_count = 8,
    .icount = &m68000_icount,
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
