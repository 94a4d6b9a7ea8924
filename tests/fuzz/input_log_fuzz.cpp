// An input log: the whole program plays it back, on the game that its header names or else on the cartridge.

#include "dos/fileio.h"
#include "dos/program.h"
#include "fuzz/harness.h"
#include "support/played_game.h"
#include "support/rom_files.h"

namespace {

void run(fuzz_input input) {
    install_cartridge();
    put_file("INP/log.inp", input);
    fileio_clear_cache();
    const game_list_scope games;
    const brief_player player(3);
    options.no_prompts = true;
    program_run({"demo", "-playback", "log", "-ignorecfg", "-soundcard", "0", "-trackball", "-frameskip", "11"});
}

seed_list seeds() {
    const byte_vector frames = rom_like_bytes(0x100);
    byte_vector log = {'d', 'e', 'm', 'o', 'r', 'a', 's', 't'};
    log.resize(32);
    log.insert(log.end(), frames.begin(), frames.end());
    return {log, byte_vector(0x41, 0xFF)};
}

}  // namespace

const fuzz_target input_log_target = {"input_log", run, seeds};
