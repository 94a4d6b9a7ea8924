// The CPUs of the running machine: the run loop, interrupts, waiting, and where the frame stands.
//
// The "active" CPU is the one whose context is in. Between slices there is none, and CPU 0 answers instead.
#pragma once

#include <cstdint>
#include <string>

#include "core/cpu_interface.h"

// ---- The run ----

/// Binds the machine's CPUs to their rows and starts time afresh.
void cpu_setup();
void cpu_shutdown();

/// Emulates until the user quits.
void cpu_run_loop();

/// The steps of `cpu_run_loop`: the reset point, and one slice or one pass over the timers.
void cpu_reset_machine();
void cpu_run_slice();

/// Saves the stored data and returns the run loop to its reset point.
void machine_reset_request();

/// Map handlers that give the program another second before the watchdog resets the machine.
uint32_t watchdog_reset_read(uint32_t offset);
void watchdog_reset_write(uint32_t offset, uint32_t data);

// ---- Which CPU ----

int cpu_total_count();
bool cpu_exists(int cpu);
int cpu_active_index();
bool cpu_any_active();
/// Changes only the number (-1 for none); `cpu_context_scope` also brings in the tables and the registers.
void cpu_active_set(int cpu);

/// The row of a CPU of the machine; the dummy row for any other number.
const cpu_interface& cpu_row(int cpu);

/// Makes a CPU the active one, with its memory tables and its registers, until the end of the block.
class cpu_context_scope {
public:
    explicit cpu_context_scope(int cpu);
    ~cpu_context_scope();
    cpu_context_scope(const cpu_context_scope&) = delete;
    cpu_context_scope& operator=(const cpu_context_scope&) = delete;

private:
    int previous;
};

uint32_t cpu_active_pc();

/// One byte over a CPU's bus, for someone other than that CPU. Handlers run as usual but cannot make the CPU wait.
/// For an absent CPU or an address beyond its bus, a read gives 0 and a write is dropped.
uint8_t cpu_peek(int cpu, uint32_t address);
void cpu_poke(int cpu, uint32_t address, uint8_t value);

// ---- Cycles of the active CPU ----

int cpu_cycles_run();
int cpu_cycles_left();
int64_t cpu_total_cycles();
int cpu_cycles_to_vblank_interrupt();
int cpu_cycles_to_frame_end();
int cpu_cycles_per_frame();
int cpu_cycles_since_frame_start();
int cpu_cycles_per_scanline();

/// How many calls of the CPU's vertical-blank function follow the current one in this frame.
int cpu_interrupt_loop_count();

// ---- The frame and the beam ----

/// `value` times the part of the frame that has passed.
int cpu_scale_by_frame_time(int value);
int cpu_current_scanline();
int cpu_beam_x();
double cpu_time_until_scanline(int line);
double cpu_scanline_period();
bool cpu_in_vblank();
int cpu_frame_count();

// ---- Waiting. The active CPU stops at once; a spin loses the time, a yield catches it up. ----

void cpu_spin_until_trigger(int trigger);
void cpu_yield_until_trigger(int trigger);
void cpu_spin_until_interrupt();
void cpu_yield_until_interrupt();
/// Until the end of the timeslice.
void cpu_spin();
void cpu_yield();
void cpu_spin_until_time(double seconds);
void cpu_yield_until_time(double seconds);
/// False when no timer is free.
bool cpu_trigger_at_time(double seconds, int trigger);

void cpu_halt_line_set(int cpu, bool running);
bool cpu_is_running(int cpu);

// ---- Interrupt requests. Each lands after the current instruction, in the context of its CPU. ----

enum class line_state {
    clear,
    asserted,
    hold,   ///< asserted until the CPU acknowledges it
    pulse,  ///< asserted and cleared at once
};

void cpu_irq_line_set(int cpu, int line, line_state state);
void cpu_nmi_line_set(int cpu, line_state state);
/// `value` is read like the result of an interrupt function.
void cpu_interrupt_cause(int cpu, int value);
void cpu_internal_interrupt(int cpu, int type);
void cpu_clear_pending_interrupts(int cpu);
void cpu_reset_request(int cpu);

/// The vector that a CPU is given when it acknowledges a line.
void cpu_irq_line_vector_set(int cpu, int line, int vector);

// ---- Ready-made interrupt functions and map handlers ----

int cpu_no_interrupt();
int cpu_standard_interrupt();
int cpu_nmi_interrupt();
int cpu_level_interrupt(int level);

inline constexpr interrupt_hook cpu_level1_interrupt = [] { return cpu_level_interrupt(1); };
inline constexpr interrupt_hook cpu_level2_interrupt = [] { return cpu_level_interrupt(2); };
inline constexpr interrupt_hook cpu_level3_interrupt = [] { return cpu_level_interrupt(3); };
inline constexpr interrupt_hook cpu_level4_interrupt = [] { return cpu_level_interrupt(4); };
inline constexpr interrupt_hook cpu_level5_interrupt = [] { return cpu_level_interrupt(5); };
inline constexpr interrupt_hook cpu_level6_interrupt = [] { return cpu_level_interrupt(6); };
inline constexpr interrupt_hook cpu_level7_interrupt = [] { return cpu_level_interrupt(7); };

void interrupt_enable_w(uint32_t offset, uint32_t data);
void interrupt_vector_w(uint32_t offset, uint32_t data);

/// The offset selects the line.
template <int Cpu>
void cpu_irq_line_vector_w(uint32_t offset, uint32_t data) {
    cpu_irq_line_vector_set(Cpu, static_cast<int>(offset), static_cast<int>(data));
}

inline constexpr write_handler cpu_0_irq_line_vector_w = cpu_irq_line_vector_w<0>;
inline constexpr write_handler cpu_1_irq_line_vector_w = cpu_irq_line_vector_w<1>;
inline constexpr write_handler cpu_2_irq_line_vector_w = cpu_irq_line_vector_w<2>;
inline constexpr write_handler cpu_3_irq_line_vector_w = cpu_irq_line_vector_w<3>;
