/*
 * Answers questions about a CPU by finding its cpu_interface row, through the active index, a CPU
 * number or a type, and reading a field or calling a function of that row. A CPU number or type
 * that does not exist leads row_of_cpu and row_of_type to an all-zero row, so the getters built on
 * them need no check of their own. What depends on a given CPU's registers is read inside a
 * cpu_context_scope; fixed facts are read without one. The dumps combine the calls for the active
 * CPU within such a scope.
 */
#include "core/cpu_queries.h"

#include <cstdio>

#include "core/cpu_slot.h"
#include "util/text.h"

namespace {

/// All zeros: the numbers of a CPU that is not there.
constexpr cpu_interface no_row;

const cpu_interface& active_row() {
    return cpu_row(cpu_active_index());
}

const cpu_interface& row_of_cpu(int cpu) {
    return cpu_exists(cpu) ? cpu_row(cpu) : no_row;
}

// Works for types that the running machine does not use, since the table is indexed by type and
// not by slot.
const cpu_interface& row_of_type(int type) {
    return type >= 0 && type < CPU_TYPE_COUNT ? *cpu_interface_table[type] : no_row;
}

// A row without `info`, such as no_row, gives an empty text instead of a call through null.
std::string text_of(const cpu_interface& row, cpu_query query) {
    return row.info ? row.info(nullptr, query) : "";
}

/// The registers in the core's own layout, in lines that fit a text screen.
std::string register_lines() {
    constexpr size_t columns = 79;
    std::string text;
    size_t line_start = 0;
    // The layout is a string whose bytes are register numbers; taken as uint8_t, those above 127
    // do not turn negative.
    for (const uint8_t number : cpu_active_register_layout()) {
        const std::string item = number == register_layout_break ? "" : cpu_active_info(number);
        // The 1 is for the space that follows the item: on a line of 70 characters, 8 more make 79
        // and fit, while 9 more start a new line.
        const bool overflows = !item.empty() && text.size() - line_start + item.size() + 1 > columns;
        if (number == register_layout_break || overflows) {
            text += '\n';
            line_start = text.size();
        }
        if (!item.empty())
            text += item + ' ';
    }
    return text;
}

}  // namespace

// `query` is a cpu_query or a register number from the layout. Without an active CPU the row would
// still be that of CPU 0, hence the check.
std::string cpu_active_info(int query) {
    return cpu_any_active() ? active_row().info(nullptr, query) : "";
}

disassembly cpu_active_disassemble(uint32_t pc) {
    return cpu_any_active() ? active_row().disassemble(pc) : disassembly{};
}

// The scope lasts until the result has been read, so the register comes from this CPU even when
// another one uses the same core.
uint32_t cpu_get_reg(int cpu, int number) {
    const cpu_context_scope context(cpu);
    return cpu_row(cpu).get_reg(number);
}

void cpu_set_reg(int cpu, int number, uint32_t value) {
    const cpu_context_scope context(cpu);
    cpu_row(cpu).set_reg(number, value);
}

disassembly cpu_disassemble(int cpu, uint32_t pc) {
    const cpu_context_scope context(cpu);
    return cpu_exists(cpu) ? cpu_row(cpu).disassemble(pc) : disassembly{};
}

std::string cpu_info(int cpu, int query) {
    const cpu_context_scope context(cpu);
    return cpu_row(cpu).info(nullptr, query);
}

std::string cpu_window_layout(int cpu) {
    // x, y, width and height of a debugger's register, disassembly, two memory and command windows
    constexpr char plain[] = {0, 0, 80, 5, 0, 6, 40, 16, 41, 6, 39, 8, 41, 15, 39, 7, 0, 23, 80, 1};
    // The length is passed because the bytes include zeros, at which a plain C string would end;
    // the very first one is 0.
    return cpu_exists(cpu) ? text_of(cpu_row(cpu), CPU_QUERY_WINDOW_LAYOUT) : std::string(plain, sizeof plain);
}

// A view into the slot's own vector, not a copy: it stops being valid when the slots are rebuilt
// or the vector is resized.
std::span<const uint8_t> cpu_context_buffer(int cpu) {
    return cpu_exists(cpu) ? cpu_slots[cpu].context : std::span<const uint8_t>();
}

bool cpu_context_saved(int cpu) {
    return cpu_exists(cpu) && cpu_slots[cpu].save_context;
}

std::string cpu_state_dump() {
    const cpu_interface& row = active_row();
    const uint32_t pc = row.get_pc();
    // The address is padded to the hex digits its bits need, rounded up: 16 bits give 4 digits, 20
    // give 5 and 21 give 6.
    return format_text("CPU #%d [%s]\n", cpu_active_index(), cpu_type_name(row.type_id).c_str()) + register_lines() +
           format_text("\n%0*X: ", (row.address_bits + 3) / 4, pc) + cpu_active_disassemble(pc).text + "\n\n";
}

// cpu_state_dump knows just the active CPU, so the scope makes this one active while the dump is
// built.
std::string cpu_dump_state(int cpu) {
    const cpu_context_scope context(cpu);
    return cpu_exists(cpu) ? cpu_state_dump() : "";
}

void cpu_dump_all_states() {
    // fputs writes the text as it is, so a % in a register text is not taken for a format.
    for (int cpu = 0; cpu < cpu_total_count(); ++cpu)
        std::fputs(cpu_dump_state(cpu).c_str(), stderr);
    std::fflush(stderr);
}

// The rest only pick one operation, number or text out of a row.
// clang-format off

void cpu_active_set_pc(uint32_t value)              { active_row().set_pc(value); }
uint32_t cpu_active_sp()                            { return active_row().get_sp(); }
void cpu_active_set_sp(uint32_t value)              { active_row().set_sp(value); }
size_t cpu_active_get_context(void* buffer)         { return active_row().get_context(buffer); }
void cpu_active_set_context(const void* buffer)     { active_row().set_context(buffer); }
uint32_t cpu_active_get_reg(int number)             { return active_row().get_reg(number); }
void cpu_active_set_reg(int number, uint32_t value) { active_row().set_reg(number, value); }

// These numbers are not guarded by cpu_any_active as the texts below are.
int cpu_active_address_shift()           { return active_row().address_shift; }
int cpu_active_address_bits()            { return active_row().address_bits; }
uint32_t cpu_active_address_mask()       { return active_row().address_mask(); }
byte_order cpu_active_endianness()       { return active_row().endianness; }
int cpu_active_align_unit()              { return active_row().align_unit; }
int cpu_active_max_instruction_length()  { return active_row().max_instruction_length; }
std::string cpu_active_flags()           { return cpu_active_info(CPU_QUERY_FLAGS); }
std::string cpu_active_name()            { return cpu_active_info(CPU_QUERY_NAME); }
std::string cpu_active_family()          { return cpu_active_info(CPU_QUERY_FAMILY); }
std::string cpu_active_version()         { return cpu_active_info(CPU_QUERY_VERSION); }
std::string cpu_active_source_file()     { return cpu_active_info(CPU_QUERY_SOURCE_FILE); }
std::string cpu_active_credits()         { return cpu_active_info(CPU_QUERY_CREDITS); }
std::string cpu_active_register_layout() { return cpu_active_info(CPU_QUERY_REGISTER_LAYOUT); }
std::string cpu_active_window_layout()   { return cpu_active_info(CPU_QUERY_WINDOW_LAYOUT); }

int cpu_address_bits(int cpu)            { return row_of_cpu(cpu).address_bits; }
uint32_t cpu_address_mask(int cpu)       { return row_of_cpu(cpu).address_mask(); }
byte_order cpu_endianness(int cpu)       { return row_of_cpu(cpu).endianness; }
int cpu_align_unit(int cpu)              { return row_of_cpu(cpu).align_unit; }
int cpu_max_instruction_length(int cpu)  { return row_of_cpu(cpu).max_instruction_length; }
// Flags change as the CPU runs, so they are read in its context; the texts below are asked for
// without a switch.
std::string cpu_flags(int cpu)           { return cpu_info(cpu, CPU_QUERY_FLAGS); }
std::string cpu_name(int cpu)            { return text_of(row_of_cpu(cpu), CPU_QUERY_NAME); }
std::string cpu_family(int cpu)          { return text_of(row_of_cpu(cpu), CPU_QUERY_FAMILY); }
std::string cpu_version(int cpu)         { return text_of(row_of_cpu(cpu), CPU_QUERY_VERSION); }
std::string cpu_source_file(int cpu)     { return text_of(row_of_cpu(cpu), CPU_QUERY_SOURCE_FILE); }
std::string cpu_credits(int cpu)         { return text_of(row_of_cpu(cpu), CPU_QUERY_CREDITS); }
std::string cpu_register_layout(int cpu) { return text_of(row_of_cpu(cpu), CPU_QUERY_REGISTER_LAYOUT); }

int cpu_type_address_shift(int type)           { return row_of_type(type).address_shift; }
int cpu_type_address_bits(int type)            { return row_of_type(type).address_bits; }
uint32_t cpu_type_address_mask(int type)       { return row_of_type(type).address_mask(); }
byte_order cpu_type_endianness(int type)       { return row_of_type(type).endianness; }
int cpu_type_align_unit(int type)              { return row_of_type(type).align_unit; }
int cpu_type_max_instruction_length(int type)  { return row_of_type(type).max_instruction_length; }
std::string cpu_type_name(int type)            { return text_of(row_of_type(type), CPU_QUERY_NAME); }
std::string cpu_type_family(int type)          { return text_of(row_of_type(type), CPU_QUERY_FAMILY); }
std::string cpu_type_version(int type)         { return text_of(row_of_type(type), CPU_QUERY_VERSION); }
std::string cpu_type_source_file(int type)     { return text_of(row_of_type(type), CPU_QUERY_SOURCE_FILE); }
std::string cpu_type_credits(int type)         { return text_of(row_of_type(type), CPU_QUERY_CREDITS); }
std::string cpu_type_register_layout(int type) { return text_of(row_of_type(type), CPU_QUERY_REGISTER_LAYOUT); }
std::string cpu_type_window_layout(int type)   { return text_of(row_of_type(type), CPU_QUERY_WINDOW_LAYOUT); }
// clang-format on
