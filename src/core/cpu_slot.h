// What the core keeps of each CPU. Private to the cpu_*.cpp files.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/cpu.h"
#include "core/timer.h"

inline constexpr int max_irq_lines = 8;

/// Fires whenever all CPUs are brought to the same time.
inline constexpr int trigger_timeslice = -1000;

struct cpu_slot {
    const machine_cpu* config = nullptr;
    const cpu_interface* interface = nullptr;
    std::vector<uint8_t> context;
    bool save_context = false;  ///< another CPU of the machine runs on the same core
    int64_t total_cycles = 0;

    int interrupt_loops = 0;   ///< calls of the vertical-blank function still to come in this frame
    int vblank_interval = -1;  ///< in ticks of the vertical-blank timer; -1 when the CPU wants none
    int vblank_countdown = -1;
    double vblank_period = 0;
    timer_entry* vblank_stopwatch = nullptr;
    timer_entry* timed_timer = nullptr;

    std::array<line_state, max_irq_lines> irq_state{};
    std::array<int, max_irq_lines> irq_vector{};
    bool interrupt_enable = true;  ///< these two serve the ready-made interrupt functions
    int interrupt_vector = 0xFF;
};

/// One for each CPU of the machine.
extern std::vector<cpu_slot> cpu_slots;

/// Resets a CPU in its own context and gives it its acknowledge callback.
void cpu_reset_one(int cpu);

/// Raises, at once, the interrupt that `hook` answers in the CPU's context; without a hook, `value`.
void cpu_interrupt_generate(int cpu, interrupt_hook hook, int value);

/// Forgets the frame timers and the flags of an earlier run.
void cpu_frame_state_clear();

/// An audio CPU has nothing to do while sound is off.
bool cpu_is_silenced(int cpu);
