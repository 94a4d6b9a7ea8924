// The run loop, and the timers that make a frame.

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/cpu_slot.h"
#include "core/input_ports.h"
#include "core/machine.h"
#include "core/upcalls.h"
#include "util/log.h"

namespace {

constexpr int watchdog_off = -1;

// cpu_reset_machine clears all of this at once, so anything that must be acted on, such as saving
// the stored data, has to happen before that.
struct run_state {
    bool quit = false;
    bool reset_requested = false;
    bool stored_data_loaded = false;
    int watchdog = watchdog_off;  // frames left
    int slice_budget = 0;
} run;

struct frame_state {
    timer_entry* timeslice_timer = nullptr;
    timer_entry* vblank_timer = nullptr;
    timer_entry* stopwatch = nullptr;  // started when the frame began
    double period = 0;
    double scanline_period = 0;
    double scanline_rate = 0;
    int ticks_per_frame = 0;  // of the vertical-blank timer
    int ticks_left = 0;
    bool in_vblank = false;
    int count = 0;
} frame;

const machine_driver& board() {
    return *current_machine.machine;
}

const cpu_slot& active_slot() {
    return cpu_slots[cpu_active_index()];
}

/// `seconds` in cycles of the active CPU.
int in_cycles(double seconds) {
    return static_cast<int>(seconds * active_slot().config->clock);
}

// The one-shot is never due and has no callback; it exists so that timer_elapsed can tell how long
// ago it was started or restarted.
timer_entry* start_stopwatch() {
    return timer_start_oneshot(time_never, 0, nullptr);
}

// The flag falls before the hook is called, so a second call without a load in between saves
// nothing. Nothing is saved either if loading never succeeded.
void save_stored_data() {
    if (std::exchange(run.stored_data_loaded, false) && current_machine.game->hiscore_save_hook)
        current_machine.game->hiscore_save_hook();
}

/// Makes everything ready for a frame; also the last step of a reset.
void cpu_vblank_reset() {
    if (!run.stored_data_loaded && current_machine.game->hiscore_load_hook)
        run.stored_data_loaded = current_machine.game->hiscore_load_hook();
    input_ports_update_frame();

    // A CPU that only waits for a trigger will be running again for the frame's interrupts.
    for (int cpu = 0; cpu < cpu_total_count(); ++cpu) {
        cpu_slot& slot = cpu_slots[cpu];
        // The count is lowered after the hook has run, so with four interrupts a frame the hook
        // finds 3, 2, 1 and 0 here.
        slot.interrupt_loops = timer_cpu_is_stopped(cpu) ? -1 : slot.config->vblank_irqs_per_frame - 1;
    }
    frame.ticks_left = frame.ticks_per_frame;
}

// The frame's stopwatch starts again here, at the end of the blank, so scanline 0 is the first
// line after the blank.
void cpu_vblank_end_callback(int /*param*/) {
    if (!(board().video_attributes & VIDEO_UPDATE_AT_VBLANK_START))
        run.quit = screen_update();
    frame.in_vblank = false;
    input_port_vblank_end();

    // At 0 or below the watchdog rests, so it fires once and then waits for watchdog_reset_write
    // to arm it again.
    if (run.watchdog > 0 && --run.watchdog == 0) {
        log_error("reset caused by the watchdog\n");
        machine_reset_request();
    }
    ++frame.count;
    timer_restart(frame.stopwatch, time_never);
}

void tick_vblank_interrupt(int cpu) {
    cpu_slot& slot = cpu_slots[cpu];
    if (slot.vblank_interval < 0) {
        // On the last tick this is still 1, because cpu_vblank_callback lowers it after its loop
        // over the CPUs. So the stopwatch of a CPU without interrupts restarts once a frame.
        if (frame.ticks_left == 1)
            timer_restart(slot.vblank_stopwatch, time_never);
        return;
    }
    if (--slot.vblank_countdown > 0)
        return;

    if (slot.config->vblank_irq_hook)
        cpu_interrupt_generate(cpu, slot.config->vblank_irq_hook, 0);
    --slot.interrupt_loops;
    slot.vblank_countdown = slot.vblank_interval;
    timer_restart(slot.vblank_stopwatch, time_never);
}

/// Ticks as often as the CPUs' interrupts need; the frame's last tick begins the vertical blank.
void cpu_vblank_callback(int /*param*/) {
    for (int cpu = 0; cpu < cpu_total_count(); ++cpu)
        tick_vblank_interrupt(cpu);
    if (--frame.ticks_left > 0)
        return;

    if (board().video_attributes & VIDEO_UPDATE_AT_VBLANK_START)
        run.quit = screen_update();
    timer_start_oneshot(board().vblank_duration * microsecond, 0, cpu_vblank_end_callback);
    frame.in_vblank = true;
    cpu_vblank_reset();
}

void cpu_timeslice_callback(int /*param*/) {
    timer_trigger_fire(trigger_timeslice);
}

void cpu_timed_interrupt_callback(int cpu) {
    if (const interrupt_hook hook = cpu_slots[cpu].config->timed_irq_hook)
        cpu_interrupt_generate(cpu, hook, 0);
}

void start_cpu_timers(int cpu) {
    cpu_slot& slot = cpu_slots[cpu];
    const int per_frame = slot.config->vblank_irqs_per_frame;
    // ticks_per_frame is a multiple of each CPU's count, so the division leaves no remainder: with
    // 6 ticks, a CPU with 2 interrupts gets one at every third tick.
    slot.vblank_interval = slot.vblank_countdown = per_frame > 0 ? frame.ticks_per_frame / per_frame : -1;
    slot.vblank_period = 1.0 / (board().frames_per_second * std::max(per_frame, 1));

    timer_free(slot.vblank_stopwatch);
    // This one must become null, because a new timer is started below only if the CPU asks for
    // timed interrupts.
    timer_free(std::exchange(slot.timed_timer, nullptr));
    slot.vblank_stopwatch = start_stopwatch();

    constexpr int first_period_in_nanoseconds = 50000;
    if (const int timed = slot.config->timed_irqs_per_second; timed > 0) {
        // A small setting is a rate and a large one a period: 120 gives 1/120 second, 100000 gives
        // 100 microseconds.
        const double timed_period = timed < first_period_in_nanoseconds ? 1.0 / timed : timed * 1e-9;
        slot.timed_timer = timer_start_periodic(timed_period, cpu, cpu_timed_interrupt_callback);
    }
}

void cpu_frame_timing_init() {
    // The handles live in `frame`, so the timers are freed before it is cleared.
    timer_free(frame.timeslice_timer);
    timer_free(frame.stopwatch);
    timer_free(frame.vblank_timer);
    frame = {};

    const int rate = board().frames_per_second;
    frame.period = 1.0 / rate;
    // With a blank of 2500 microseconds at 60 frames per second, 224 visible lines share 14167
    // microseconds, about 63.2 each. Without a blank, the whole frame is shared among the full
    // screen height.
    frame.scanline_period = board().vblank_duration != 0
                                ? (frame.period - board().vblank_duration * microsecond) / board().visible_area.height()
                                : frame.period / board().screen_height;
    frame.scanline_rate = 1 / frame.scanline_period;
    frame.ticks_per_frame = 1;
    // The least common multiple lets one timer serve all CPUs: 2 and 3 interrupts a frame make 6
    // ticks. A CPU with none counts as 1, or the result would be 0 ticks.
    for (const machine_cpu& cpu : board().cpus())
        frame.ticks_per_frame = std::lcm(frame.ticks_per_frame, std::max(cpu.vblank_irqs_per_frame, 1));

    const int slices = std::max(board().cpu_slices_per_frame, 1);
    frame.timeslice_timer = timer_start_periodic(1.0 / (rate * slices), 0, cpu_timeslice_callback);
    frame.stopwatch = start_stopwatch();
    frame.vblank_timer = timer_start_periodic(1.0 / (rate * frame.ticks_per_frame), 0, cpu_vblank_callback);
    for (int cpu = 0; cpu < cpu_total_count(); ++cpu)
        start_cpu_timers(cpu);
}

int execute(cpu_slice slice) {
    const cpu_context_scope context(slice.cpu);
    const cpu_interface& row = cpu_row(slice.cpu);
    row.bus_set_opbase(row.get_pc());
    // Set before the core runs, since cpu_cycles_run is worked out from it while the slice is
    // under way.
    run.slice_budget = slice.cycles;

    const profiler_scope profile(static_cast<activity>(slice.cpu));
    return row.execute(slice.cycles);
}

}  // namespace

void cpu_frame_state_clear() {
    run = {};
    frame = {};
}

bool cpu_is_silenced(int cpu) {
    return cpu_slots[cpu].config->audio && current_machine.sample_rate == 0;
}

// A reset request ends the inner loop and leads back to cpu_reset_machine, which clears the
// request. If the screen update has asked to quit as well, quitting wins.
void cpu_run_loop() {
    while (!run.quit) {
        cpu_reset_machine();
        while (!run.quit && !run.reset_requested)
            cpu_run_slice();
    }

    save_stored_data();
    for (const cpu_slot& slot : cpu_slots) {
        if (slot.interface->exit)
            slot.interface->exit();
    }
}

void cpu_reset_machine() {
    run = {};
    cpu_frame_timing_init();
    sound_reset();
    // These defaults come before the board's hook; set after it, they would undo what it changes.
    for (int cpu = 0; cpu < cpu_total_count(); ++cpu) {
        cpu_halt_line_set(cpu, true);
        cpu_slots[cpu].interrupt_enable = true;
        cpu_slots[cpu].interrupt_vector = 0xFF;
    }

    log_error("Machine reset\n");
    if (board().reset_hook)
        board().reset_hook();
    for (int cpu = 0; cpu < cpu_total_count(); ++cpu) {
        cpu_reset_one(cpu);
        cpu_slots[cpu].total_cycles = 0;
    }
    cpu_vblank_reset();
}

void cpu_run_slice() {
    const profiler_scope profile(activity::extra);
    if (const std::optional<cpu_slice> slice = timer_schedule_next()) {
        const int used = execute(*slice);
        cpu_slots[slice->cpu].total_cycles += used;
        timer_cpu_advance(slice->cpu, used);
    }
}

// Saving happens here because cpu_reset_machine clears the flag that says there is something to
// save. The reset itself waits until the running slice has ended.
void machine_reset_request() {
    save_stored_data();
    run.reset_requested = true;
}

uint32_t watchdog_reset_read(uint32_t offset) {
    watchdog_reset_write(offset, 0);
    return 0;
}

// The first write also arms the watchdog. At 60 frames per second it then allows 60 ends of the
// vertical blank, about a second.
void watchdog_reset_write(uint32_t /*offset*/, uint32_t /*data*/) {
    run.watchdog = board().frames_per_second;
}

// The core counts down from the budget: 1000 granted and 400 left means 600 run.
int cpu_cycles_run() {
    return run.slice_budget - cpu_cycles_left();
}

int cpu_cycles_left() {
    return *active_slot().interface->icount;
}

int64_t cpu_total_cycles() {
    return active_slot().total_cycles + cpu_cycles_run();
}

int cpu_cycles_to_vblank_interrupt() {
    return std::max(in_cycles(active_slot().vblank_period - timer_elapsed(active_slot().vblank_stopwatch)), 0);
}

int cpu_cycles_to_frame_end() {
    return std::max(in_cycles(frame.period - timer_elapsed(frame.stopwatch)), 0);
}

int cpu_cycles_per_frame() {
    return in_cycles(frame.period);
}

int cpu_cycles_since_frame_start() {
    return in_cycles(timer_elapsed(frame.stopwatch));
}

int cpu_cycles_per_scanline() {
    return in_cycles(frame.scanline_period);
}

int cpu_interrupt_loop_count() {
    return active_slot().interrupt_loops;
}

// Grows from 0 to `value` over a frame and stays there: 256 gives 128 after half a frame. A
// negative value is limited from the other side.
int cpu_scale_by_frame_time(int value) {
    const double scaled = timer_elapsed(frame.stopwatch) * value * board().frames_per_second;
    return static_cast<int>(value >= 0 ? std::min<double>(scaled, value) : std::max<double>(scaled, value));
}

int cpu_current_scanline() {
    return static_cast<int>(timer_elapsed(frame.stopwatch) * frame.scanline_rate);
}

int cpu_beam_x() {
    const double into_line = timer_elapsed(frame.stopwatch) - cpu_current_scanline() * frame.scanline_period;
    return static_cast<int>(into_line * frame.scanline_rate * board().screen_width);
}

double cpu_time_until_scanline(int line) {
    double wait = line * frame.scanline_period - timer_elapsed(frame.stopwatch);
    if (wait <= 0)
        wait += frame.period;
    // A callback that asks for its own line again may find a tiny remainder left; it gets a whole
    // frame instead of firing again at once.
    return wait < 1e-9 ? frame.period : wait;
}

double cpu_scanline_period() {
    return frame.scanline_period;
}

bool cpu_in_vblank() {
    return frame.in_vblank;
}

int cpu_frame_count() {
    return frame.count;
}
