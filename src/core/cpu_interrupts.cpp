// Interrupt lines and waiting. A request travels to its CPU packed in the parameter of a zero-delay timer.

#include <utility>

#include "core/cpu_slot.h"
#include "util/log.h"

namespace {

// The three groups must not overlap. CPU numbers are added to the first, and 8-bit counters to the
// other two, so timed yields use -3000 to -2745 and timed spins -4000 to -3745.
constexpr int trigger_interrupt = -2000;  // plus the CPU's number
constexpr int trigger_timed_yield = -3000;
constexpr int trigger_timed_spin = -4000;

constexpr int m68000_autovector = -1;
constexpr int z80_vector_from_register = -1000;

// The counters wrap from 255 to 0, which keeps the trigger numbers inside their groups. While
// `peeking` is set, every request to wait is ignored.
struct waiting_state {
    uint8_t next_timed_spin = 0;
    uint8_t next_timed_yield = 0;
    bool peeking = false;
} waiting;

/// A CPU or line number below 8, with a signed value above it.
constexpr int pack(int number, int value) {
    return (number & 7) | value << 3;
}

constexpr std::pair<int, int> unpack(int packed) {
    // The right shift keeps the sign, so negative values survive: CPU 1 with -1 packs to -7, which
    // unpacks to 1 and -1 again.
    return {packed & 7, packed >> 3};
}

// The core passes only the line to its callback, so the CPU's number is built into the function,
// with one instance for each CPU. A held line is released here; an asserted one stays up until it
// is cleared by request.
template <int Cpu>
int acknowledge(int line) {
    cpu_slot& slot = cpu_slots[Cpu];
    line &= max_irq_lines - 1;
    if (slot.irq_state[line] == line_state::hold) {
        slot.interface->set_irq_line(line, 0);
        slot.irq_state[line] = line_state::clear;
    }
    return slot.irq_vector[line];
}

constexpr std::array<irq_callback, max_cpus> cpu_irq_acknowledge_table = {acknowledge<0>, acknowledge<1>,
                                                                          acknowledge<2>, acknowledge<3>};

/// Drives one of a CPU's pins and wakes the CPU if it waits for an interrupt. False for an unknown state.
bool drive_line(int cpu, line_state state, auto set_pin) {
    const bool known = state >= line_state::clear && state <= line_state::pulse;
    if (known) {
        // The pin belongs to the core's live register file, so the CPU's own context must be in
        // while it is driven.
        const cpu_context_scope context(cpu);
        set_pin(state != line_state::clear);
        if (state == line_state::pulse)
            set_pin(false);
    }
    // Fired after the pin has changed, so that a CPU waiting in `cpu_spin_until_interrupt` or
    // `cpu_yield_until_interrupt` wakes with the request in place. Clearing a line wakes nobody.
    if (state != line_state::clear)
        timer_trigger_fire(trigger_interrupt + cpu);
    return known;
}

void set_nmi(int cpu, line_state state) {
    if (!drive_line(cpu, state, cpu_row(cpu).set_nmi_line))
        log_error("cpu_manualnmicallback cpu #%d unknown state %d\n", cpu, static_cast<int>(state));
}

void set_irq(int cpu, int line, line_state state) {
    // Recorded before the pin moves, because `acknowledge` looks here for `hold`. A core that
    // takes the interrupt while its line is being set must already find it.
    cpu_slots[cpu].irq_state[line] = state;
    if (!drive_line(cpu, state, [=](int level) { cpu_row(cpu).set_irq_line(line, level); }))
        log_error("cpu_manualirqcallback cpu #%d, line %d, unknown state %d\n", cpu, line, static_cast<int>(state));
}

// Also serves directly as a timer callback: `send` packs a value of 0 with it, and the packed
// number is then the CPU's number itself.
void cpu_clear_lines(int cpu) {
    const cpu_context_scope context(cpu);
    const cpu_interface& row = cpu_row(cpu);
    row.set_nmi_line(0);
    for (int line = 0; line < row.irq_line_count; ++line)
        row.set_irq_line(line, 0);
}

void cpu_manualnmicallback(int packed) {
    const auto [cpu, state] = unpack(packed);
    set_nmi(cpu, static_cast<line_state>(state));
}

void cpu_manualirqcallback(int packed) {
    const auto [cpu, line_and_state] = unpack(packed);
    const auto [line, state] = unpack(line_and_state);
    set_irq(cpu, line, static_cast<line_state>(state));
}

void cpu_interrupt_cause_callback(int packed) {
    const auto [cpu, value] = unpack(packed);
    // The null hook makes `cpu_interrupt_generate` use the value as it was given.
    cpu_interrupt_generate(cpu, nullptr, value);
}

void cpu_internal_interrupt_callback(int packed) {
    const auto [cpu, type] = unpack(packed);
    // A core may leave this operation null. The trigger below fires either way, so a waiting CPU
    // wakes.
    if (const auto interrupt = cpu_row(cpu).internal_interrupt) {
        const cpu_context_scope context(cpu);
        interrupt(type);
    }
    timer_trigger_fire(trigger_interrupt + cpu);
}

void send(int cpu, timer_callback callback, int value = 0) {
    // The check has to come before packing, which keeps only three bits: CPU 9 would otherwise
    // arrive as CPU 1.
    if (cpu_exists(cpu))
        timer_start_oneshot(0, pack(cpu, value), callback);
}

bool active_cpu_may_wait() {
    // Waiting is refused during a peek, since the access is not the CPU's own, and for a silenced
    // CPU. With no CPU active the index is 0, so the question is then about CPU 0.
    return !waiting.peeking && cpu_exists(cpu_active_index()) && !cpu_is_silenced(cpu_active_index());
}

cpu_slot& active_slot() {
    return cpu_slots[cpu_active_index()];
}

int if_enabled(int value, int otherwise) {
    return active_slot().interrupt_enable ? value : otherwise;
}

/// Lets someone other than the CPU use its bus. The handlers run as usual, but cannot make the CPU wait.
class peek_scope {
public:
    // The context comes in before the flag is set. At the end the flag is cleared first, and the
    // member's destructor then brings the previous CPU back.
    explicit peek_scope(int cpu) : context(cpu) { waiting.peeking = true; }
    ~peek_scope() { waiting.peeking = false; }

private:
    cpu_context_scope context;
};

bool is_on_bus(int cpu, uint32_t address) {
    // The mask is also the highest address: with 16 address bits, 0xFFFF is on the bus and 0x10000
    // is not.
    return cpu_exists(cpu) && address <= cpu_row(cpu).address_mask();
}

}  // namespace

void cpu_reset_one(int cpu) {
    const cpu_context_scope context(cpu);
    cpu_row(cpu).reset(cpu_slots[cpu].config->reset_param);
    // Installed after the reset, so that a core whose reset wipes its whole state still ends up
    // with its callback.
    cpu_row(cpu).set_irq_callback(cpu_irq_acknowledge_table[cpu]);
}

void cpu_interrupt_generate(int cpu, interrupt_hook hook, int value) {
    const cpu_context_scope context(cpu);
    const cpu_interface& row = cpu_row(cpu);
    // The hook runs inside the CPU's context, because the ready-made interrupt functions read the
    // settings of the active CPU. Its result replaces `value`.
    if (hook)
        value = hook();

    // These special values are sorted out first; whatever is left counts as a level or a vector.
    if (value == row.no_interrupt_value)
        return;
    if (value == row.nmi_value) {
        set_nmi(cpu, line_state::pulse);
        return;
    }
    // The M68000 has a line for each level; any other CPU has one, and takes the value as its vector.
    const bool has_levels = row.type_id == CPU_M68000;
    const int line = has_levels && value >= 1 && value <= 7 ? value : 0;
    // The vector must be in place before the line goes up, since `acknowledge` hands it out as
    // soon as the CPU takes the interrupt.
    cpu_irq_line_vector_set(cpu, line, has_levels ? m68000_autovector : value);
    set_irq(cpu, line, line_state::hold);
}

uint8_t cpu_peek(int cpu, uint32_t address) {
    if (!is_on_bus(cpu, address))
        return 0;
    const peek_scope scope(cpu);
    return cpu_row(cpu).bus_read8(address);
}

void cpu_poke(int cpu, uint32_t address, uint8_t value) {
    if (!is_on_bus(cpu, address))
        return;
    const peek_scope scope(cpu);
    cpu_row(cpu).bus_write8(address, value);
}

// ---- Waiting ----

void cpu_spin_until_trigger(int trigger) {
    if (active_cpu_may_wait())
        timer_cpu_suspend_until_trigger(cpu_active_index(), trigger);
}

void cpu_yield_until_trigger(int trigger) {
    if (active_cpu_may_wait())
        timer_cpu_hold_until_trigger(cpu_active_index(), trigger);
}

void cpu_spin_until_interrupt() {
    // The same number that `drive_line` fires for this CPU.
    cpu_spin_until_trigger(trigger_interrupt + cpu_active_index());
}

void cpu_yield_until_interrupt() {
    cpu_yield_until_trigger(trigger_interrupt + cpu_active_index());
}

void cpu_spin() {
    cpu_spin_until_trigger(trigger_timeslice);
}

void cpu_yield() {
    cpu_yield_until_trigger(trigger_timeslice);
}

void cpu_spin_until_time(double seconds) {
    // Each wait takes the next number, so that a timer left from an earlier wait does not end this
    // one. Numbers repeat after 256 waits.
    const int trigger = trigger_timed_spin + waiting.next_timed_spin++;
    // Without a timer nothing would fire the trigger, and the CPU would never wake, so it does not
    // wait at all.
    if (cpu_trigger_at_time(seconds, trigger))
        cpu_spin_until_trigger(trigger);
}

void cpu_yield_until_time(double seconds) {
    const int trigger = trigger_timed_yield + waiting.next_timed_yield++;
    if (cpu_trigger_at_time(seconds, trigger))
        cpu_yield_until_trigger(trigger);
}

bool cpu_trigger_at_time(double seconds, int trigger) {
    return timer_start_oneshot(seconds, trigger, timer_trigger_fire) != nullptr;
}

void cpu_halt_line_set(int cpu, bool running) {
    // The line carries "running" and the timer wants "suspended", hence the negation. A silenced
    // CPU is left as it is.
    if (cpu_exists(cpu) && !cpu_is_silenced(cpu))
        timer_cpu_suspend(cpu, !running);
}

bool cpu_is_running(int cpu) {
    return cpu_exists(cpu) && !timer_cpu_is_suspended(cpu);
}

// ---- Requests ----

void cpu_irq_line_set(int cpu, int line, line_state state) {
    // The line and state are packed together first, and `send` then adds the CPU below them; the
    // callback unpacks in the opposite order.
    send(cpu, cpu_manualirqcallback, pack(line, static_cast<int>(state)));
}

void cpu_nmi_line_set(int cpu, line_state state) {
    send(cpu, cpu_manualnmicallback, static_cast<int>(state));
}

void cpu_interrupt_cause(int cpu, int value) {
    send(cpu, cpu_interrupt_cause_callback, value);
}

void cpu_internal_interrupt(int cpu, int type) {
    send(cpu, cpu_internal_interrupt_callback, type);
}

void cpu_clear_pending_interrupts(int cpu) {
    send(cpu, cpu_clear_lines);
}

void cpu_reset_request(int cpu) {
    send(cpu, cpu_reset_one);
}

void cpu_irq_line_vector_set(int cpu, int line, int vector) {
    line &= max_irq_lines - 1;
    // A vector for a line that the core does not have is dropped.
    if (cpu_exists(cpu) && line < cpu_row(cpu).irq_line_count)
        cpu_slots[cpu].irq_vector[line] = vector;
}

// ---- Ready-made interrupt functions and map handlers ----

int cpu_no_interrupt() {
    return active_slot().interface->no_interrupt_value;
}

int cpu_standard_interrupt() {
    const cpu_slot& slot = active_slot();
    const int irq = slot.interface->irq_value;
    // A core whose `irq_value` is this marker gets the vector last stored by `interrupt_vector_w`;
    // any other core gets its fixed value. While interrupts are disabled, the answer is the core's
    // own "nothing".
    return if_enabled(irq == z80_vector_from_register ? slot.interrupt_vector : irq, cpu_no_interrupt());
}

int cpu_nmi_interrupt() {
    return if_enabled(active_slot().interface->nmi_value, cpu_no_interrupt());
}

int cpu_level_interrupt(int level) {
    return if_enabled(level, 0);
}

void interrupt_enable_w(uint32_t /*offset*/, uint32_t data) {
    active_slot().interrupt_enable = data != 0;
    // Disabling also lowers the lines already raised. The clearing goes through a timer, like the
    // other requests.
    if (data == 0)
        cpu_clear_pending_interrupts(cpu_active_index());
}

void interrupt_vector_w(uint32_t /*offset*/, uint32_t data) {
    const int vector = static_cast<int>(data);
    // Only a changed vector drops what is pending; a program that keeps writing the same one loses
    // no interrupt.
    if (std::exchange(active_slot().interrupt_vector, vector) != vector)
        cpu_clear_pending_interrupts(cpu_active_index());
}
