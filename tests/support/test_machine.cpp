/*
 * Builds a small machine in the global current_machine and drives the real scheduler over it.
 * Regions are added before start, and run_for then runs slices until a timer says that the time is
 * up.
 */
#include "support/test_machine.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/cpu_slot.h"
#include "core/memory.h"
#include "core/timer.h"
#include "util/log.h"

namespace {

/// Set when the time is up. Due a moment later, it leaves the CPUs no room for one more slice.
timer_entry* barrier = nullptr;

}  // namespace

test_machine::test_machine() {
    board.frames_per_second = 60;
    board.screen_width = 320;
    board.screen_height = 256;
    board.visible_area = {0, 319, 0, 255};
    game.name = "test";
    game.machine = &board;

    current_machine = {};
    current_machine.game = &game;
    current_machine.machine = &board;
}

test_machine::~test_machine() {
    cpu_shutdown();
    memory_shutdown();
    current_machine = {};
}

std::span<uint8_t> test_machine::add_region(size_t size) {
    game.roms.push_back({.kind = rom_kind::region, .length = static_cast<uint32_t>(size)});
    // `at` throws once the table of regions is full, before the unchecked index below is used.
    current_machine.region_lengths.at(regions_used) = size;
    current_machine.regions[regions_used].assign(size, 0);
    return current_machine.regions[regions_used++];
}

void test_machine::start() {
    cpu_setup();
    if (!memory_init())
        std::abort();
}

void test_machine::reset_cpus() {
    for (int cpu = 0; cpu < cpu_total_count(); ++cpu) {
        cpu_reset_one(cpu);
        timer_cpu_suspend(cpu, false);
    }
    memory_context_in(0);
}

void test_machine::run_for(double seconds) {
    timer_start_oneshot(seconds, 0, [](int) { barrier = timer_start_oneshot(2e-9, 0, nullptr); });
    while (!barrier)
        cpu_run_slice();
    // Clears the pointer as well, or the next run_for would return without running a slice.
    timer_free(std::exchange(barrier, nullptr));
}

log_capture::log_capture() {
    error_log = open_memstream(&buffer, &length);
}

log_capture::~log_capture() {
    // The stream writes to the buffer until it is closed, so the buffer is freed after that.
    std::fclose(error_log);
    error_log = nullptr;
    std::free(buffer);
}

std::string log_capture::text() {
    // A memory stream brings its buffer pointer and length up to date when it is flushed.
    std::fflush(error_log);
    return {buffer, length};
}
