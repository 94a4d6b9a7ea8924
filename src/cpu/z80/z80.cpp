// Interrupts, the daisy chain, and the row through which the core reaches the Z80.

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/cpu.h"
#include "core/state.h"
#include "core/upcalls.h"
#include "cpu/z80/context.h"
#include "util/log.h"
#include "util/text.h"

namespace z80 {

// Slow path of a fetch: it asks for the opcode window to be moved to the address, then indexes the
// wanted image relative to the window's start. If the window still does not cover the address, the
// byte comes over the bus, whichever image was asked for.
uint8_t code_byte_far(uint16_t address, code_image image) {
    memory_set_opbase_bus16(address);
    if (opcode_base.contains(address))
        return (opcode_base.*image)[address - opcode_base.start];
    return memory_read8_bus16(address);
}

namespace {

// Must run before pc is pushed. A halted CPU keeps pc on its HALT, so pc is stepped past it here;
// otherwise the handler would return to the HALT and stop again.
void leave_program() {
    cpu.previous_pc = 0xFFFF;
    if (std::exchange(cpu.halt, 0))
        ++cpu.pc;
}

// The cost goes to interrupt_cycles and not straight to z80_icount, because an interrupt can also
// be taken between slices, and z80_execute sets z80_icount afresh at its start.
void jump(uint16_t target, int cycles) {
    cpu.pc = target;
    cpu.interrupt_cycles += cycles;
}

void call(uint16_t target, int cycles) {
    push(cpu.pc);
    jump(target, cycles);
}

// Without a callback the answer is 0, which serves as a vector in z80_take_interrupt and as
// "device 0, state 0" in daisy_chain_changed.
int acknowledge(int line) {
    return cpu.acknowledge ? cpu.acknowledge(line) : 0;
}

// Expects a pending request, which z80_take_interrupt has checked. The request is dropped
// afterwards so that it is not taken twice.
int vector_from_chain() {
    const z80_daisy_entry& device = cpu.daisy[cpu.request_irq % max_daisy_devices];
    const int vector = device.acknowledge ? device.acknowledge(device.param) : 0;
    cpu.request_irq = -1;
    return vector;
}

/// In mode 0 the vector is an instruction: CALL or JP in bits 16-23 with its target below, or else a restart.
void execute_vector(int vector) {
    // For example, 0xCD1234 calls 0x1234, since the uint16_t parameter drops the opcode bits. 0xD7
    // has nothing in bits 16-23, so it is a restart at 0xD7 & 0x38 = 0x10.
    constexpr int call_opcode = 0xCD;
    constexpr int jump_opcode = 0xC3;
    switch (vector >> 16 & 0xFF) {
        case call_opcode: call(vector, 17); break;
        case jump_opcode: jump(vector, 12); break;
        default: call(vector & 0x38, 13); break;
    }
}

/// Taken whatever the mask says.
void take_nmi() {
    leave_program();
    // Nesting is only logged; the NMI is still taken.
    if (++cpu.nmi_depth > 1)
        log_error("Z80#%d nested NMI %d detected!\n", cpu_active_index(), static_cast<int>(cpu.nmi_depth));
    // iff2 keeps the old mask for RETN to restore, while iff1 = 0 holds off IRQs during the
    // handler.
    cpu.iff2 = std::exchange(cpu.iff1, 0);
    call(0x66, 11);
}

}  // namespace

void take_waiting_interrupts() {
    const uint8_t lines = std::exchange(lines_waiting, 0);
    // The NMI goes first and clears iff1, so an IRQ noted along with it is turned away below. Its
    // level stays in irq_state.
    if (lines & nmi_waiting)
        take_nmi();
    if (lines & irq_waiting)
        z80_take_interrupt();
}

// Does not look at irq_state: the caller must know that the line is up. With a chain, some device
// must also have an unsilenced request.
void z80_take_interrupt() {
    const bool chained = cpu.irq_max > 0;
    if (!cpu.iff1 || (chained && cpu.request_irq < 0))
        return;
    leave_program();
    // Masked before the acknowledge functions run, so a device that raises its line from inside
    // one cannot nest a second interrupt.
    cpu.iff1 = cpu.iff2 = 0;

    const int vector = chained ? vector_from_chain() : acknowledge(0);
    if (cpu.im == 2) {
        push(cpu.pc);
        // The vector picks an entry in a table of addresses, with its lowest bit dropped: i = 0x40
        // and vector 0x13 read the target from 0x4012.
        jump(read_word(cpu.i << 8 | (vector & 0xFE)), 19);
    } else if (cpu.im == 1) {
        call(0x38, 13);
    } else {
        execute_vector(vector);
    }
}

namespace {

/// Notes a device's new state. Later devices have priority; one in service silences those before it.
bool daisy_chain_changed(int report) {
    const int devices = std::min<int>(cpu.irq_max, max_daisy_devices);
    // The device is in the upper bits and its state in the low byte: 0x0201 says that device 2 is
    // requesting.
    const int reporter = report >> 8;
    const auto state = static_cast<uint8_t>(report);
    // The range tests come first, so a bad number never reaches int_state. A repeated state
    // answers false and causes no new interrupt.
    if (reporter < 0 || reporter >= devices || std::exchange(cpu.int_state[reporter], state) == state)
        return false;

    // Worked out afresh from all the states. With states 1, 2, 1, 0, device 0 requests, device 1
    // in service cancels that, and device 2 then requests: request_irq ends at 2 and service_irq
    // at 1.
    cpu.request_irq = cpu.service_irq = -1;
    for (int device = 0; device < devices; ++device) {
        if (cpu.int_state[device] & z80_in_service) {
            cpu.request_irq = -1;
            cpu.service_irq = static_cast<int8_t>(device);
        }
        if (cpu.int_state[device] & z80_requesting)
            cpu.request_irq = static_cast<int8_t>(device);
    }
    return true;
}

// With a chain, the callback's answer is a device's report and not a vector; the vector comes
// later from the device's own acknowledge.
void z80_set_irq_line(int line, int state) {
    cpu.irq_state = state;
    if (state == 0 || (cpu.irq_max > 0 && !daisy_chain_changed(acknowledge(line))))
        return;
    // Between slices the interrupt can be taken at once. While instructions run it is only noted,
    // so that pc and the stack do not change in the middle of one.
    if (!within_instructions)
        z80_take_interrupt();
    else if (cpu.iff1)  // with interrupts disabled, EI and RETN look at the line themselves
        lines_waiting |= irq_waiting;
}

void z80_set_nmi_line(int state) {
    // Only a change to a nonzero state counts, so holding the line up gives a single NMI. The cast
    // matches the byte that was stored.
    if (std::exchange(cpu.nmi_state, state) == static_cast<uint8_t>(state) || state == 0)
        return;
    if (within_instructions)
        lines_waiting |= nmi_waiting;
    else
        take_nmi();
}

// One callback serves both uses: it supplies the vector when there is no chain, and the device
// reports when there is one.
void z80_set_irq_callback(irq_callback callback) {
    cpu.acknowledge = callback;
}

// The list may be null, which means no chain. Entries are copied, and the callback set by
// z80_set_irq_callback stays in place.
void z80_reset(const void* daisy_list) {
    cpu.pc = cpu.i = cpu.r = cpu.r2 = cpu.im = cpu.iff1 = cpu.iff2 = cpu.halt = 0;
    cpu.irq_max = cpu.nmi_state = cpu.irq_state = 0;
    cpu.request_irq = cpu.service_irq = -1;

    const auto* device = static_cast<const z80_daisy_entry*>(daisy_list);
    // The count is tested before param is read, so a full list of devices needs no end marker.
    for (; device && cpu.irq_max < max_daisy_devices && device->param != -1; ++device) {
        cpu.daisy[cpu.irq_max++] = *device;
        if (device->reset)
            device->reset(device->param);
    }
}

void z80_exit() {}

int z80_execute(int cycles) {
    // Cycles owed from interrupts between slices are paid first, those from this slice at the end.
    // With 100 cycles and 13 owed, 87 are left to run; if that ends at -3 and an NMI added 11, the
    // answer is 114.
    z80_icount = cycles - std::exchange(cpu.interrupt_cycles, 0);
    within_instructions = true;
    run_instructions();
    within_instructions = false;
    z80_icount -= std::exchange(cpu.interrupt_cycles, 0);
    return cycles - z80_icount;
}

// With a null buffer it only tells the size. The bytes include function pointers, so a copy is
// good only within this run of the program; state files go through for_each_saved.
size_t z80_get_context(void* buffer) {
    if (buffer)
        std::memcpy(buffer, &cpu, sizeof cpu);
    return sizeof cpu;
}

void z80_set_context(const void* buffer) {
    if (buffer)
        std::memcpy(&cpu, buffer, sizeof cpu);
}

// ---- Registers by number and by name ----

uint32_t z80_get_pc() {
    return cpu.pc;
}

/// The opcode window follows by itself, since every fetch checks it.
void z80_set_pc(uint32_t value) {
    cpu.pc = value;
}

uint32_t z80_get_sp() {
    return cpu.sp;
}

void z80_set_sp(uint32_t value) {
    cpu.sp = value;
}

// The key identifies the value in saved states, so changing one breaks the match with existing
// files; the label is only for display.
template <typename T>
struct named_field {
    const char* key;    // in the state section
    const char* label;  // in a register dump
    T z80_context::*field;
};

// clang-format off
/// Numbers 1 to 12.
constexpr named_field<uint16_t> pairs[] = {
    {"PC",  "PC:", &z80_context::pc},  {"SP",  "SP:", &z80_context::sp},  {"AF",  "AF:", &z80_context::af},
    {"BC",  "BC:", &z80_context::bc},  {"DE",  "DE:", &z80_context::de},  {"HL",  "HL:", &z80_context::hl},
    {"IX",  "IX:", &z80_context::ix},  {"IY",  "IY:", &z80_context::iy},  {"AF2", "AF'", &z80_context::af2},
    {"BC2", "BC'", &z80_context::bc2}, {"DE2", "DE'", &z80_context::de2}, {"HL2", "HL'", &z80_context::hl2},
};
/// Numbers 13 to 20.
constexpr named_field<uint8_t> bytes[] = {
    {"R",         "R:",    &z80_context::r},         {"I",         "I:",    &z80_context::i},
    {"IM",        "IM:",   &z80_context::im},        {"IFF1",      "IFF1:", &z80_context::iff1},
    {"IFF2",      "IFF2:", &z80_context::iff2},      {"HALT",      "HALT:", &z80_context::halt},
    {"nmi_state", "NMI:",  &z80_context::nmi_state}, {"irq_state", "IRQ:",  &z80_context::irq_state},
};
// clang-format on

uint32_t register_of(const z80_context& context, int number) {
    // Numbers outside the enum read as 0. Z80_R ends the first range and starts the second, and is
    // answered by visible_r rather than by the field alone.
    if (number < Z80_PC || number > Z80_NMI_DEPTH)
        return number == Z80_PREVIOUS_PC ? context.previous_pc : 0;
    if (number <= Z80_R)
        return number == Z80_R ? context.visible_r() : context.*pairs[number - Z80_PC].field;
    if (number < Z80_DEVICE0)
        return context.*bytes[number - Z80_R].field;
    return number == Z80_NMI_DEPTH ? context.nmi_depth : context.int_state[number - Z80_DEVICE0];
}

std::optional<uint16_t> stack_entry(int number) {
    // -2 is the word at sp, -3 the one above it. The sum is 64-bit so that extreme numbers cannot
    // overflow, and it stops at 0xFFFE so that no word wraps round: with sp = 0xFFFC, -4 has no
    // entry.
    const int64_t address = cpu.sp + 2 * (-2 - int64_t{number});
    return number <= -2 && address <= 0xFFFE ? std::optional<uint16_t>(address) : std::nullopt;
}

uint32_t z80_get_reg(int number) {
    const auto address = stack_entry(number);
    return address ? read_word(*address) : register_of(cpu, number);
}

// Writing the NMI or IRQ state acts like moving the line and can cause an interrupt. Numbers
// without a branch, such as Z80_PREVIOUS_PC, are ignored.
void z80_set_reg(int number, uint32_t value) {
    if (const auto address = stack_entry(number))
        write_word(*address, value);
    else if (number >= Z80_PC && number < Z80_R)
        cpu.*pairs[number - Z80_PC].field = value;
    else if (number == Z80_R)
        cpu.write_r(value);
    else if (number > Z80_R && number < Z80_NMI_STATE)
        cpu.*bytes[number - Z80_R].field = value;
    else if (number == Z80_NMI_STATE)
        z80_set_nmi_line(static_cast<int>(value));
    else if (number == Z80_IRQ_STATE)
        z80_set_irq_line(0, static_cast<int>(value));
    else if (number >= Z80_DEVICE0 && number < Z80_NMI_DEPTH)
        cpu.int_state[number - Z80_DEVICE0] = value;
    else if (number == Z80_NMI_DEPTH)
        cpu.nmi_depth = value;
}

/// Calls `visit(key, values)` for the variables of the state section, in order.
void for_each_saved(auto visit) {
    // A single variable is passed as a span of one, so visitors treat it just like the int_state
    // array.
    const auto one = [&](const char* key, auto& value) { visit(key, std::span(&value, 1)); };
    for (const int number :
         {Z80_AF, Z80_BC, Z80_DE, Z80_HL, Z80_IX, Z80_IY, Z80_PC, Z80_SP, Z80_AF2, Z80_BC2, Z80_DE2, Z80_HL2})
        one(pairs[number - Z80_PC].key, cpu.*pairs[number - Z80_PC].field);
    const auto byte = [&](int number) { one(bytes[number - Z80_R].key, cpu.*bytes[number - Z80_R].field); };
    byte(Z80_R);
    one("R2", cpu.r2);
    for (const int number : {Z80_IFF1, Z80_IFF2, Z80_HALT, Z80_IM, Z80_I})
        byte(number);
    // Only the chain's data is visited. The devices' functions come from the list given to
    // z80_reset.
    one("irq_max", cpu.irq_max);
    one("request_irq", cpu.request_irq);
    one("service_irq", cpu.service_irq);
    visit("int_state", std::span<uint8_t>(cpu.int_state));
    byte(Z80_NMI_STATE);
    byte(Z80_IRQ_STATE);
}

void z80_state_save(state_file& file) {
    for_each_saved([&]<typename T>(const char* key, std::span<T> values) {
        state_save<T>(file, "z80", cpu_active_index(), key, values);
    });
}

// Values go straight into the fields of cpu, so restoring the line states raises no interrupt,
// unlike z80_set_reg.
void z80_state_load(state_file& file) {
    for_each_saved([&](const char* key, auto values) { state_load(file, "z80", cpu_active_index(), key, values); });
}

std::string z80_info(const void* saved, int query) {
    z80_context context = cpu;
    if (saved)
        std::memcpy(&context, saved, sizeof context);

    const uint32_t value = register_of(context, query);
    if (query >= Z80_PC && query < Z80_R)
        return format_text("%s%04X", pairs[query - Z80_PC].label, value);
    if (query >= Z80_R && query < Z80_DEVICE0)
        return format_text("%s%0*X", bytes[query - Z80_R].label, query <= Z80_I ? 2 : 1, value);
    if (query >= Z80_DEVICE0 && query < Z80_NMI_DEPTH)
        return query - Z80_DEVICE0 < cpu.irq_max ? format_text("DC%d:%X", query - Z80_DEVICE0, value) : "";

    constexpr char end = static_cast<char>(register_layout_break);
    switch (query) {
        case Z80_NMI_DEPTH: return format_text("NMIN:%X", value);
        case CPU_QUERY_FLAGS: return flag_letters(context.af, "SZ?H?PNC");
        case CPU_QUERY_NAME: return "Z80";
        case CPU_QUERY_FAMILY: return "Zilog Z80";
        case CPU_QUERY_VERSION: return "1.5";
        case CPU_QUERY_SOURCE_FILE: return "src/cpu/z80/z80.cpp";
        case CPU_QUERY_CREDITS: return "The VEXO developers";
        case CPU_QUERY_REGISTER_LAYOUT:
            // These are z80_register numbers, with breaks between groups; 18, Z80_HALT, is left
            // out.
            return {1,  2,  3,  4,  5,  6,   end, 7,  8,  9,  10, 11, 12, end,
                    13, 14, 15, 16, 17, end, 19,  20, 21, 22, 23, 24, 25};
        // Built from a list because it contains zeros, at which a plain string literal would be
        // cut short.
        case CPU_QUERY_WINDOW_LAYOUT: return {27, 0, 53, 4, 0, 0, 26, 22, 27, 5, 53, 8, 27, 14, 53, 8, 0, 23, 80, 1};
        default: return "";
    }
}

// Nothing is decoded: each call shows one byte, such as $3E, with length 1, so a listing advances
// by bytes and not by instructions.
disassembly z80_dasm(uint32_t address) {
    return {format_text("$%02X", code_byte(address)), 1};
}

}  // namespace
}  // namespace z80

// clang-format off
constinit const cpu_interface z80_interface = {
    .type_id = CPU_Z80,
    .reset = z80::z80_reset,
    .exit = z80::z80_exit,
    .execute = z80::z80_execute,
    .get_context = z80::z80_get_context,
    .set_context = z80::z80_set_context,
    .get_pc = z80::z80_get_pc,
    .set_pc = z80::z80_set_pc,
    .get_sp = z80::z80_get_sp,
    .set_sp = z80::z80_set_sp,
    .get_reg = z80::z80_get_reg,
    .set_reg = z80::z80_set_reg,
    .set_nmi_line = z80::z80_set_nmi_line,
    .set_irq_line = z80::z80_set_irq_line,
    .set_irq_callback = z80::z80_set_irq_callback,
    .state_save = z80::z80_state_save,
    .state_load = z80::z80_state_load,
    .info = z80::z80_info,
    .disassemble = z80::z80_dasm,
    .irq_line_count = 1,
    .icount = &z80::z80_icount,
    .no_interrupt_value = -1,
    .irq_value = -1000,
    .nmi_value = -2,
    .bus_read8 = memory_read8_bus16,
    .bus_write8 = memory_write8_bus16,
    .bus_set_opbase = memory_set_opbase_bus16,
    .address_bits = 16,
    .align_unit = 1,
    .max_instruction_length = 4,
    .table_bits_level1 = 12,
    .table_bits_level2 = 4,
};
// clang-format on
