#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver.h"
#include "drivers/neogeo/board.h"
#include "support/temp_directory.h"

/// A game whose regions are all zeros, so that it needs no files.
struct blank_cartridge {
    std::string name = "blank";
    machine_driver* machine = &neogeo_machine_driver;
    uint32_t program_size = 0x100000;
    uint32_t sprites_size = 0x4000;  ///< of each region
    uint32_t samples_size = 0x1000;

    game_driver record() const;
};

/// The Neo Geo board, taken through the steps of `game_run` one by one, so that a test can act between them.
///
/// Set `options` first, and keep a `temp_directory` around it. Once it is constructed the ROMs are loaded and the
/// buses work; `start_video` decodes the graphics, and `power_on` also starts the sound and resets the machine.
class test_board {
public:
    explicit test_board(const game_driver& game = blank_cartridge().record());
    ~test_board();
    test_board(const test_board&) = delete;
    test_board& operator=(const test_board&) = delete;

    void start_video();
    void power_on();

    /// Stops after the first slice that follows the last frame, so the M68000 may be up to a frame further.
    void run_frames(int count);

    /// Puts M68000 words into the program ROM.
    static void program(uint32_t address, std::initializer_list<uint16_t> words);

    /// Over the M68000's bus.
    static uint16_t read(uint32_t address);
    static void write(uint32_t address, uint16_t value);

    /// Changes a DIP switch and rebuilds the port words.
    static void set_switch(const std::string& name, uint16_t value);

    /// The visible area, row by row in the game's own orientation, in the five bits a gun that the board has.
    static std::vector<rgb> picture();

private:
    game_driver game;
    machine_driver machine;  // the clock and force16 options change it
    bool video_started = false;
    bool sound_started = false;
};

/// Writes the files of a ROM list under roms/NAME/, filled with zeros.
void write_blank_roms(const game_driver& game);
