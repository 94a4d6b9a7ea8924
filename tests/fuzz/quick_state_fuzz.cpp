// A quick state, from which the board runs on. The input is repeated to the length of an image, so that a short
// one reaches every RAM.

#include "drivers/neogeo/quick_state.h"
#include "fuzz/harness.h"
#include "support/rom_files.h"
#include "util/files.h"

namespace {

constexpr size_t image_size = 152'772;

void run(fuzz_input input) {
    byte_vector image;
    while (!input.empty() && image.size() < image_size)
        image.insert(image.end(), input.begin(), input.end());
    put_file("sta/blank.0", image);

    options.samplerate = 11025;
    options.clock = 2;
    test_board board;
    board.power_on();
    neogeo_quick_load();
    board.run_frames(2);
}

seed_list seeds() {
    test_board board;
    board.power_on();
    neogeo_quick_save();
    byte_vector registers = read_file("sta/blank.0").value();
    registers.resize(0x100);
    return {registers, rom_like_bytes(0x400), byte_vector(0x100, 0xFF), {0x00, 0x00, 0x10, 0x00, 0x3F}};
}

}  // namespace

const fuzz_target quick_state_target = {"quick_state", run, seeds};
