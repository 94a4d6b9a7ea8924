// "vexo.cfg": the whole program starts a game with these options.

#include "dos/fileio.h"
#include "dos/program.h"
#include "fuzz/harness.h"
#include "util/bytes.h"

namespace {

void run(fuzz_input input) {
    put_file("vexo.cfg", input);
    put_file("neogeo.drv", bytes_of(tiny_definition));
    fileio_clear_cache();
    const game_list_scope games;
    const brief_player player(1);
    options.no_prompts = true;
    // The file must not choose where the program writes.
    program_run({"tiny", "-cfg", "CFG", "-hi", "HI"});
}

seed_list seeds() {
    return text_seeds({
        "[config]\nsoundcard=1\nsamplerate=11025\nsamplebits=16\nstereo=no\nvolume=-3\nclock=1\nframeskip=1\n",
        "[config]\nsoundcard=0\nresolution=640x480\nskiplines=9\nskipcolumns=9\ndepth=8\ngamma=0.5\nror=yes\n",
        "[config]\nsoundcard=0\nvesa=yes\nvesamode=vesa1\ndouble=yes\nscanlines=no\nstretch=800x600\nflipx=1\n",
        "[config]\nsoundcard=0\nvgafreq=2\nntsc=yes\nvsync=yes\ncheat=yes\n[tiny]\neagle=yes\njoystick=dual\n",
    });
}

}  // namespace

const fuzz_target options_target = {"options", run, seeds};
