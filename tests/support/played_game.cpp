/*
 * Runs the program on a thread of its own and passes control to and fro through two semaphores.
 * The step hook hands over to the test when `steps_left` is used up, and `run` gives the program
 * its next turn and blocks until it comes back. The other shared state has no lock, because the
 * two sides take turns.
 */
#include "support/played_game.h"

#include <fstream>

#include "core/crc32.h"
#include "core/timer.h"
#include "dos/fileio.h"
#include "dos/program.h"
#include "drivers/neogeo/board.h"

namespace {

std::vector<uint8_t> picture_bytes() {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < host.picture->height; ++y) {
        for (int x = 0; x < host.picture->width; ++x) {
            const rgb colour = host.pixel(x, y);
            bytes.insert(bytes.end(), {colour.r, colour.g, colour.b});
        }
    }
    return bytes;
}

}  // namespace

void install_cartridge() {
    const std::filesystem::path cartridge = VEXO_CARTRIDGE_DIR;
    copy_file(cartridge / "neogeo.drv", "neogeo.drv");
    create_directory_symlink(cartridge / "roms", "roms");
}

played_game::played_game(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-soundcard", "0", "-frameskip", "0"});
    fileio_clear_cache();
    host.close_requested = false;
    host.hold({});
    // The hook has to be in place before the thread starts, since the first step already hands
    // over.
    host.on_step = [this] {
        if (--steps_left > 0)
            return;
        // Once the test has its turn it may replace this very function, so nothing of it is read after that.
        std::binary_semaphore& wait_for_turn = programs_turn;
        tests_turn.release();
        wait_for_turn.acquire();
    };
    program = std::thread([this, arguments = std::move(arguments)] {
        exit_code = program_run(arguments);
        // The last hand-over: it wakes a test that waits for a step the ended program will not
        // take.
        tests_turn.release();
    });
    tests_turn.acquire();
}

played_game::~played_game() {
    // The program may be blocked waiting for its turn, so it must be run to its end before the
    // join. The hook captures `this` and is cleared after that.
    quit();
    program.join();
    host.on_step = nullptr;
}

void played_game::pass_startup_screens() {
    // Types O and K by turns, at most ten keys, until the timer leaves 0.
    for (int tries = 0; tries < 10 && !has_ended() && timer_now() == 0; ++tries)
        type({tries % 2 == 0 ? scancode::o : scancode::k});
}

void played_game::run(int steps) {
    // An ended program would never give the turn back, and the test would block for good.
    if (steps <= 0 || has_ended())
        return;
    steps_left = steps;
    programs_turn.release();
    tests_turn.acquire();
}

void played_game::hold(const std::set<int>& keys, int steps) {
    host.hold(keys);
    run(steps);
    host.hold({});
}

void played_game::type(const std::vector<int>& keys) {
    for (const int key : keys) {
        hold({key}, 2);
        run(2);
    }
}

int played_game::quit() {
    host.close_requested = true;
    while (!exit_code)
        run(1);
    return *exit_code;
}

uint16_t& work_ram_word(uint32_t address) {
    // Memory is held as words, so a byte address is halved: 6 bytes past the start is word 3.
    return neogeo_work_ram.at((address - work_ram_start) / 2);
}

uint32_t picture_hash() {
    return crc32_update(0, picture_bytes());
}

void save_picture(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = picture_bytes();
    std::ofstream(path, std::ios::binary) << "P6 " << host.picture->width << ' ' << host.picture->height << " 255\n"
                                          << std::string(bytes.begin(), bytes.end());
}
