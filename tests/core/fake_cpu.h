/*
 * Copies the table row of a real core, redirects the entries that tests care about to counters,
 * lists and a hook, and puts the copy in the table until the destructor restores the real row.
 */
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/cpu_interface.h"

/// Takes the place of one CPU core while it lives: every instruction costs the same and does what the test says.
template <cpu_type_id Type>
class fake_cpu {
public:
    explicit fake_cpu(int cycles_per_instruction) : cost(cycles_per_instruction), row(*cpu_interface_table[Type]) {
        // The row's functions cannot capture, so they find the object through this pointer. It is
        // kept per type, which allows one fake of each type at a time.
        self = this;
        row.icount = &icount;
        row.reset = [](const void*) { ++self->resets; };
        row.execute = [](int cycles) { return self->execute(cycles); };
        row.set_irq_callback = [](irq_callback callback) { self->acknowledge = callback; };
        row.set_irq_line = [](int line, int state) { self->irq_changes.emplace_back(line, state); };
        row.set_nmi_line = [](int state) { self->nmi_changes.push_back(state); };
        real_row = std::exchange(cpu_interface_table[Type], &row);
    }
    ~fake_cpu() { cpu_interface_table[Type] = real_row; }

    std::function<void()> instruction;
    int64_t cycles_run = 0;
    int resets = 0;
    irq_callback acknowledge = nullptr;
    std::vector<std::pair<int, int>> irq_changes;
    std::vector<int> nmi_changes;

private:
    int execute(int cycles) {
        icount = cycles;
        if (!instruction) {
            // Does the loop's work in one step, rounded up to whole instructions: 100 cycles at a
            // cost of 14 become 112.
            const int spent = (cycles + cost - 1) / cost * cost;
            icount -= spent;
            cycles_run += spent;
        }
        for (; icount > 0; icount -= cost, cycles_run += cost)
            instruction();
        // icount is 0 or negative here, so the result includes the overrun.
        return cycles - icount;
    }

    static inline fake_cpu* self = nullptr;
    int cost;
    int icount = 0;
    cpu_interface row;
    const cpu_interface* real_row = nullptr;
};
