// "neogeo.drv": its first section is read, and the game that it defines is loaded and played for a moment.
// A comment before the section may ask for "altloader" and for "sound".

#include <algorithm>

#include "core/machine.h"
#include "core/roms.h"
#include "dos/audio.h"
#include "dos/fileio.h"
#include "drivers/neogeo/definitions.h"
#include "fuzz/harness.h"
#include "support/rom_files.h"

namespace {

// Takes what stands between the first "[" and the next "]", so "sound\n[odd]\nNOCLONE" gives
// "odd". Without a "[", npos + 1 wraps to 0 and the name starts with the text; without a "]", the
// length is so large that substr stops at the end of the text. Neither case throws.
std::string first_section_name(const std::string& text) {
    const size_t start = text.find('[') + 1;
    return text.substr(start, text.find(']', start) - start);
}

/// Larger games are sound, but too slow to be tried by the thousand.
bool is_small(const game_driver& game) {
    // One region above 0x280000 bytes rules the game out; a region of just that length passes.
    return std::ranges::all_of(rom_list_regions(game.roms),
                               [](const rom_entry* region) { return region->length <= 0x280000; });
}

void play(const game_driver& game, const std::string& text) {
    static const byte_vector rom = rom_like_bytes(0x400);
    put_file("roms/set/a", rom);
    // The second file holds only the first 0x81 bytes of the first, an odd length, so that
    // definitions meet a short file too.
    put_file("roms/set/b", fuzz_input(rom).first(0x81));
    fileio_set_paths("roms", "");
    fileio_clear_cache();
    directories.romdir = "set";

    options.no_prompts = true;
    // Both words are looked for in the whole text, so they count inside the section as well.
    options.altloader = text.find("altloader") != std::string::npos;
    options.samplerate = text.find("sound") != std::string::npos ? 11025 : 0;
    audio_options.soundcard = options.samplerate != 0;
    // Must exist before game_run, since its step hook presses the keys and asks for the close that
    // ends the game.
    const brief_player player(1);
    static_cast<void>(seal_start() && game_run(game));
}

void run(fuzz_input input) {
    const std::string text(input.begin(), input.end());
    put_file("neogeo.drv", input);
    // Stands before drvdef_load, so that the list is copied before the definition can change it,
    // and is put back on each way out, the early return included.
    const game_list_scope games;
    const game_driver* game = drvdef_load(first_section_name(text));
    if (!game)
        return;
    require(game->name.find_first_of("/\\") == std::string::npos, "a game's files stay in their directories");
    if (is_small(*game))
        play(*game, text);
}

seed_list seeds() {
    return text_seeds({
        tiny_definition,
        "sound\n[odd]\nNOCLONE\nOdd\n1\n2\nRASTER\n17\nROM_REGION 100003\nROM_LOAD_WIDE a 1 81 0\n"
        "ROM_LOAD_EVEN b 0 40 1\nROM_LOAD_ODD a 0 40 2\nROM_RELOAD 100000 1\nROM_REGION_DISPOSE 40001\n"
        "ROM_LOAD a 0 200 3\nROM_CONTINUE 20000 200\nROM_REGION_DISPOSE 180\nROM_LOAD a 0 180 0\nROM_REGION 180\n"
        "ROM_REGION 20001\nROM_LOAD_WIDE_SWAP a 0 400 0\nROM_REGION 40001\nROM_LOAD a 0 400 0\nROM_REGION 1\n"
        "ROM_REGION_DISPOSE 3\nSRAMHACK 100\n",
        "altloader\n[kof95]\nNOCLONE\nA\nB\nC\nMVS\n9\nROM_REGION 1\nROM_REGION 40000\nROM_REGION 400\n"
        "ROM_LOAD a 200 200 0\nROM_CONTINUE 0 200\nROM_REGION 400\nROM_LOAD b 0 400 0\nROM_REGION 20000\n"
        "ROM_REGION 40000\nEND\n",
        "sound\n[planes]\nCLONE dummy\nA\nB\nC\nMGD2\n6\nROM_REGION 3\nROM_REGION 40000\nROM_REGION 280\n"
        "ROM_REGION 280\nROM_REGION 20000\nROM_REGION 40000\nEND\n",
        "[short]\nNOCLONE\nA\nB\nC\nMVS\n5\nROM_REGION 100\nNEO_SFIX_32K a 0\nROM_REGION 80\nROM_REGION 80\n"
        "NEO_BIOS_SOUND_64K a 0\nEND\n",
        "[patched]\nCLONE dummy\nA\nB\nC\nMVS\n0\nabsent.rom 1234\n-1\nEND\n",
    });
}

}  // namespace

const fuzz_target definitions_target = {"definitions", run, seeds};
