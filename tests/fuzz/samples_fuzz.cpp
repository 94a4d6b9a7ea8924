// A sample file, by itself and in an archive.

#include "core/samples.h"
#include "dos/fileio.h"
#include "fuzz/harness.h"
#include "support/rom_files.h"

namespace {

void run(fuzz_input input) {
    put_file("samples/game/loose.sam", input);
    put_file("samples/shared.zip", zip_archive_of({{"packed.sam", {input.begin(), input.end()}, false}}));
    fileio_set_paths("", "samples");
    fileio_clear_cache();

    // The entry with the star names the archive and fills no slot of its own, so slot 0 is the
    // loose file and slot 1 the packed one.
    constexpr const char* names[] = {"*shared", "loose.sam", "packed.sam"};
    const sample_set samples = samples_load(names, "game");
    // Both files hold the input's bytes, so input that is no valid sample must give equal data
    // too.
    require(samples.at(0).data == samples.at(1).data, "an archive makes no difference");
    require(samples[0].data.size() <= input.size(), "a sample is no longer than its file");
}

seed_list seeds() {
    return {{'V', 'E', 'X', 'O', 4, 0, 0, 0, 0x11, 0x2B, 0, 0, 8, 255, 0, 0, 1, 2, 3, 4}};
}

}  // namespace

const fuzz_target samples_target = {"samples", run, seeds};
