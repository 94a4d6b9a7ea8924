// The table of CPU cores, and the binding of a machine's CPUs to them.

#include "core/cpu_interface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/cpu_queries.h"
#include "core/cpu_slot.h"
#include "core/memory.h"
#include "core/upcalls.h"

namespace {

constexpr int no_cpu = -1;
int active_cpu = no_cpu;

// The dummy row's `icount` needs a real counter to point at, because the scheduler reads and
// writes through that pointer.
int dummy_icount = 0;

std::string dummy_info(const void* context, int query) {
    if (!context)
        return "";
    switch (query) {
        case CPU_QUERY_NAME: return "Dummy";
        case CPU_QUERY_FAMILY: return "no CPU";
        case CPU_QUERY_VERSION: return "0.0";
        case CPU_QUERY_SOURCE_FILE: return "src/cpuintrf.cpp";
        case CPU_QUERY_CREDITS: return "The VEXO developers";
        default: return "";
    }
}

// clang-format off
constexpr cpu_interface dummy_interface = {
    .type_id = CPU_DUMMY,
    .reset = [](const void*) {},
    .exit = [] {},
    .execute = [](int cycles) { return cycles; },
    .get_context = [](void*) { return size_t{0}; },
    .set_context = [](const void*) {},
    .get_pc = [] { return 0U; },
    .set_pc = [](uint32_t) {},
    .get_sp = [] { return 0U; },
    .set_sp = [](uint32_t) {},
    .get_reg = [](int) { return 0U; },
    .set_reg = [](int, uint32_t) {},
    .set_nmi_line = [](int) {},
    .set_irq_line = [](int, int) {},
    .set_irq_callback = [](irq_callback) {},
    .info = dummy_info,
    .disassemble = [](uint32_t) { return disassembly{"???", 1}; },
    .irq_line_count = 1,
    .icount = &dummy_icount,
    .no_interrupt_value = 0,
    .irq_value = -1,
    .nmi_value = -1,
    .bus_read8 = memory_read8_bus16,
    .bus_write8 = memory_write8_bus16,
    .bus_set_opbase = memory_set_opbase_bus16,
    .address_bits = 16,
    .align_unit = 1,
    .max_instruction_length = 1,
    .table_bits_level1 = 12,
    .table_bits_level2 = 4,
};
// clang-format on

void check_table() {
    // `cpu_setup` picks a row by using the CPU type as an index, so each row must sit at the
    // position of its own type. A mismatch would run a machine on the wrong core, hence the exit.
    for (int type = 0; type < CPU_TYPE_COUNT; ++type) {
        if (const int id = cpu_interface_table[type]->type_id; id != type) {
            std::fprintf(stderr, "CPU #%d [%s] wrong ID %d: check enum CPU_... in src/driver.h!\n", type,
                         cpu_type_name(type).c_str(), id);
            std::exit(1);
        }
    }
}

void make_context_buffer(int cpu) {
    cpu_slot& slot = cpu_slots[cpu];
    // A null buffer copies nothing and only asks for the size. The dummy row answers 0, so a
    // machine CPU bound to it stops here.
    const size_t size = slot.interface->get_context(nullptr);
    if (size == 0) {
        std::fprintf(stderr, "CPU #%d claims to need no context buffer!\n", cpu);
        std::abort();
    }
    if (!try_resize(slot.context, size)) {
        std::fprintf(stderr, "CPU #%d failed to allocate context buffer (%d bytes)!\n", cpu, static_cast<int>(size));
        std::abort();
    }
    // Cores are compared by source file and not by type, since two types can be served by the same
    // core. This reads the other CPUs' slots, so all of them must be in the list already.
    for (int other = 0; other < cpu_total_count(); ++other)
        slot.save_context |= other != cpu && cpu_source_file(other) == cpu_source_file(cpu);
}

/// Each core keeps one live register file, so it is exchanged only between CPUs that share a core.
void switch_to(int cpu) {
    // Nested scopes for the same CPU cost nothing and leave its live registers alone.
    if (cpu == active_cpu)
        return;
    // The outgoing CPU is put away first, while `active_cpu` still names it and its registers are
    // still the live ones. A CPU that shares its core with no other skips the copy, because its
    // registers simply stay in the core.
    if (active_cpu != no_cpu) {
        if (cpu_slot& slot = cpu_slots[active_cpu]; slot.save_context)
            slot.interface->get_context(slot.context.data());
        memory_context_out();
    }
    active_cpu = cpu;
    if (cpu != no_cpu) {
        memory_context_in(cpu);
        if (const cpu_slot& slot = cpu_slots[cpu]; slot.save_context)
            slot.interface->set_context(slot.context.data());
    }
}

}  // namespace

std::array<const cpu_interface*, CPU_TYPE_COUNT> cpu_interface_table = {&dummy_interface, &z80_interface,
                                                                        &m68000_interface};
std::vector<cpu_slot> cpu_slots;

void cpu_setup() {
    check_table();
    // Clearing first lets setup run again for another machine without appending to the old slots.
    cpu_shutdown();
    for (const machine_cpu& config : current_machine.machine->cpus())
        cpu_slots.push_back({.config = &config, .interface = cpu_interface_table[config.cpu_type], .context = {}});
    // A second loop, because `make_context_buffer` compares each CPU with all the others.
    for (int cpu = 0; cpu < cpu_total_count(); ++cpu)
        make_context_buffer(cpu);
    timer_init();
    cpu_frame_state_clear();
}

void cpu_shutdown() {
    active_cpu = no_cpu;
    cpu_slots.clear();
}

int cpu_total_count() {
    return static_cast<int>(cpu_slots.size());
}

bool cpu_exists(int cpu) {
    return cpu >= 0 && cpu < cpu_total_count();
}

int cpu_active_index() {
    // With no CPU active, -1 becomes 0, so callers get a usable index; `cpu_any_active` tells the
    // two cases apart.
    return std::max(active_cpu, 0);
}

bool cpu_any_active() {
    return active_cpu != no_cpu;
}

void cpu_active_set(int cpu) {
    // Registers and memory tables stay as they are, so a later `switch_to` will save the live
    // registers into the slot of the number set here.
    active_cpu = cpu_exists(cpu) ? cpu : no_cpu;
}

const cpu_interface& cpu_row(int cpu) {
    return cpu_exists(cpu) ? *cpu_slots[cpu].interface : dummy_interface;
}

// The previous CPU is noted before the switch. An unknown number switches nothing, and the
// destructor then finds the same CPU still active.
cpu_context_scope::cpu_context_scope(int cpu) : previous(active_cpu) {
    if (cpu_exists(cpu))
        switch_to(cpu);
}

cpu_context_scope::~cpu_context_scope() {
    // When no CPU was active before, this puts the current one away and leaves none active. Scopes
    // must therefore end in the reverse order of their start, as blocks do.
    switch_to(previous);
}

uint32_t cpu_active_pc() {
    return cpu_row(cpu_active_index()).get_pc();
}

std::string flag_letters(uint32_t flags, std::string_view letters) {
    std::string text;
    // The first letter belongs to the highest bit: flags 5 with letters "SZC" shift by 2, 1 and 0,
    // which gives "S.C".
    for (size_t i = 0; i < letters.size(); ++i)
        text += flags >> (letters.size() - 1 - i) & 1 ? letters[i] : '.';
    return text;
}
