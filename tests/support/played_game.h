// The whole program on the test host, with the test in the player's seat.
#pragma once

#include <filesystem>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/test_host.h"

/// Puts the cartridge's ROMs and "neogeo.drv" into the working directory, which should be a `temp_directory`.
void install_cartridge();

/// Runs the program in the working directory, a step at a time: a step is a shown frame, or a moment of waiting for
/// a key. The program has a thread of its own, but it and the test take turns, so the test may look at anything.
class played_game {
public:
    /// Sound is off and no frame is skipped unless the arguments say otherwise. Returns after the first step.
    explicit played_game(std::vector<std::string> arguments);
    ~played_game();
    played_game(const played_game&) = delete;
    played_game& operator=(const played_game&) = delete;

    /// Answers the start-up screens, so that the machine runs.
    void pass_startup_screens();

    void run(int steps);
    void hold(const std::set<int>& keys, int steps);
    /// Each key in turn goes down for two steps and up for two.
    void type(const std::vector<int>& keys);

    /// Closes the window, unless the program has ended by itself, and answers the exit code.
    int quit();
    bool has_ended() const { return exit_code.has_value(); }

private:
    std::binary_semaphore programs_turn{0};
    std::binary_semaphore tests_turn{0};
    int steps_left = 1;
    std::optional<int> exit_code;
    std::thread program;
};

/// A word of the M68000's work RAM, by its address.
uint16_t& work_ram_word(uint32_t address);

/// The CRC-32 of the colours in the window.
uint32_t picture_hash();

/// Writes the window as a PPM file, for a person to look at.
void save_picture(const std::filesystem::path& path);
