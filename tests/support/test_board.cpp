/*
 * Loads a game into the emulator and lets a test run it, reach its memory and take its picture.
 * The constructor selects the game and sets up the machine, `power_on` adds video, sound and a
 * reset, and the destructor undoes what was started. A failed step aborts the test program.
 */
#include "support/test_board.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/cpu.h"
#include "core/geometry.h"
#include "core/input_ports.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/roms.h"
#include "core/upcalls.h"
#include "dos/fileio.h"

namespace {

void require(bool succeeded, const char* step) {
    if (!succeeded) {
        std::fprintf(stderr, "test_board: %s failed\n", step);
        std::abort();
    }
}

}  // namespace

game_driver blank_cartridge::record() const {
    // Whatever is not replaced below comes from the last driver in the list.
    game_driver game = *driver_list().back();
    game.name = name;
    game.machine = machine;
    game.roms = {ROM_REGION(program_size), ROM_REGION(0x40000), ROM_REGION(sprites_size), ROM_REGION(sprites_size),
                 ROM_REGION(0x20000),      ROM_REGION(0x40000), ROM_REGION(samples_size)};
    return game;
}

test_board::test_board(const game_driver& game) : game(game), machine(*game.machine) {
    // The game and its machine are copies, so a test can change them without touching the driver's
    // own records. `this->` is needed because the parameter hides the member.
    this->game.machine = &machine;
    options.no_prompts = true;
    fileio_set_paths("roms;" VEXO_CARTRIDGE_DIR "/roms", "");
    fileio_clear_cache();
    require(game_select(this->game) && machine_init(), "loading");
}

test_board::~test_board() {
    // Stops things in the reverse order of their start. The flags let a board that never had video
    // or sound be destroyed too.
    if (sound_started)
        sound_stop();
    if (video_started) {
        machine.video_stop_hook();
        display_close();
    }
    machine_shutdown();
}

void test_board::start_video() {
    video_started = display_open() && machine.video_start_hook();
    require(video_started, "the video start");
}

void test_board::power_on() {
    start_video();
    sound_started = sound_start();
    require(sound_started, "the sound start");
    // The processors are reset last, once video and sound are running.
    cpu_reset_machine();
}

void test_board::run_frames(int count) {
    // The target is fixed once, before the first slice, and a count of 0 runs nothing.
    for (const int last = cpu_frame_count() + count; cpu_frame_count() < last;)
        cpu_run_slice();
}

void test_board::program(uint32_t address, std::initializer_list<uint16_t> words) {
    for (const uint16_t word : words) {
        // Goes straight into the program region, not over the bus, so ROM can be written. An
        // address past the end throws.
        store(&current_machine.regions[REGION_PROGRAM].at(address), word);
        address += 2;
    }
}

uint16_t test_board::read(uint32_t address) {
    // The access has to happen while this object lives, in the context of the main processor.
    const cpu_context_scope context(main_cpu);
    return memory_read16_bus24(address);
}

void test_board::write(uint32_t address, uint16_t value) {
    const cpu_context_scope context(main_cpu);
    memory_write16_bus24(address, value);
}

void test_board::set_switch(const std::string& name, uint16_t value) {
    for (input_port_entry& entry : current_machine.input_ports) {
        // Every DIP switch entry of that name is changed; an unknown name changes nothing.
        if (input_code(entry) == IPT_DIP_SWITCH && entry.name == name)
            entry.default_value = value;
    }
    // Brings the new setting into the ports without waiting for a frame.
    input_ports_update_frame();
}

std::vector<rgb> test_board::picture() {
    const osd_bitmap& screen = *current_machine.screen_bitmap;
    const rectangle area = current_machine.machine->visible_area;
    std::vector<rgb> pixels;
    for (int y = area.min_y; y <= area.max_y; ++y) {
        for (int x = area.min_x; x <= area.max_x; ++x) {
            // A rectangle of one pixel is turned to where the display's orientation puts it, so
            // the picture comes out upright.
            const rectangle at = oriented({x, x, y, y}, current_machine.orientation, screen.width, screen.height);
            const rgb colour = osd_pen_read(screen.depth == 16 ? screen.row<uint16_t>(at.min_y)[at.min_x]
                                                               : screen.row<uint8_t>(at.min_y)[at.min_x]);
            // Cut to five bits a colour, 255 to 31, the scale `naive_screen` uses.
            pixels.push_back({uint8_t(colour.r >> 3), uint8_t(colour.g >> 3), uint8_t(colour.b >> 3)});
        }
    }
    return pixels;
}

void write_blank_roms(const game_driver& game) {
    const std::filesystem::path directory = "roms/" + game.name;
    std::filesystem::create_directories(directory);
    for (const listed_rom& rom : rom_list_files(game.roms)) {
        std::ofstream(directory / rom.name()).close();
        // The new file is empty, and growing it to the listed length fills it with zeros.
        std::filesystem::resize_file(directory / rom.name(), rom.length());
    }
}
