#pragma once

#include <span>

#include "driver.h"

/// A machine with the real scheduler and bus, but with no ROM files, display or user interface.
///
/// Fill in `board`, `game` and the regions, then `start()`. The board begins as 60 frames a second on a screen of
/// 320 x 256, with no CPU.
class test_machine {
public:
    test_machine();
    ~test_machine();
    test_machine(const test_machine&) = delete;
    test_machine& operator=(const test_machine&) = delete;

    /// Adds the next region, filled with zeros.
    std::span<uint8_t> add_region(size_t size);

    /// Binds the CPUs, starts time and builds the memory tables. The first CPU's context is left in.
    void start();

    /// Resets the CPUs and lets `run_for` run them. There are no frames, and so no vertical-blank interrupts.
    void reset_cpus();

    /// Runs the scheduler, with its timers and any CPU that is not suspended, for some emulated time.
    void run_for(double seconds);

    machine_driver board;
    game_driver game;

private:
    int regions_used = 0;
};

/// Everything written to the error log while it lives.
class log_capture {
public:
    log_capture();
    ~log_capture();
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    std::string text();

private:
    char* buffer = nullptr;
    size_t length = 0;
};
