/*
 * Takes one game from selection to shutdown and does the work at the end of each frame. `game_run`
 * nests the stages: selection and set-up, devices, display, video and sound, then the CPU loop,
 * with the state they share in `current_machine`. A stage that cannot start returns false to the
 * one around it, and `machine_shutdown` follows in every case. Set-up order matters, since later
 * steps keep views into what earlier ones allocated: graphics sets into the colour table, the
 * opcode image into a region.
 */
#include "core/machine.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <utility>

#include "core/cpu.h"
#include "core/gfx.h"
#include "core/input_ports.h"
#include "core/memory.h"
#include "core/palette.h"
#include "core/roms.h"
#include "core/samples.h"
#include "core/tilemap.h"
#include "core/upcalls.h"

namespace {

/// Without one this is the game's first run, which opens with the agreement and the credits.
bool had_settings_file = false;

// Lets a caller report and give up in one return statement. `fputs` adds no newline, so the
// message carries its own.
bool fail(const char* message) {
    std::fputs(message, stdout);
    return false;
}

/// A quarter turn exchanges the axes, and with them the meaning of a single flip.
unsigned turned(unsigned orientation, unsigned flip) {
    constexpr unsigned both_flips = ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y;
    // True for exactly one flip; none or both look the same after the axes are exchanged. Four
    // turns to the right from 0 give SWAP_XY|FLIP_X, then FLIP_X|FLIP_Y, then SWAP_XY|FLIP_Y, then
    // 0 again.
    if (std::has_single_bit(orientation & both_flips))
        orientation ^= both_flips;
    return orientation ^ ORIENTATION_SWAP_XY ^ flip;
}

// The flips come after the turns, so they mirror the picture as already turned. With both `ror`
// and `rol` set, the turns cancel out.
unsigned with_user_rotation(unsigned orientation) {
    if (options.ror)
        orientation = turned(orientation, ORIENTATION_FLIP_X);
    if (options.rol)
        orientation = turned(orientation, ORIENTATION_FLIP_Y);
    if (options.flipx)
        orientation ^= ORIENTATION_FLIP_X;
    if (options.flipy)
        orientation ^= ORIENTATION_FLIP_Y;
    return orientation;
}

/// The decoded opcodes of the first CPU take the lowest free region.
bool make_opcode_image() {
    auto& regions = current_machine.regions;
    const auto free_region = std::ranges::find_if(regions, [](const auto& region) { return region.empty(); });
    // The image matches region 0 in size, so `readroms` must have filled that region before.
    if (free_region == regions.end() || !try_resize(*free_region, regions[0].size()))
        return false;
    current_machine.region_lengths[free_region - regions.begin()] = free_region->size();
    // Only a view of the region is handed over, still without decoded content:
    // `opcode_decode_hook` runs after this. The region must not be resized from here on.
    memory_set_opcode_image(*free_region);
    return true;
}

bool decode_gfx_sets() {
    const auto list = current_machine.machine->gfx_decode_list;
    const std::span<const uint16_t> colortable = current_machine.remapped_colortable;
    for (size_t i = 0; i < std::min<size_t>(list.size(), max_gfx_sets); ++i) {
        const gfx_decode_entry& entry = list[i];
        gfx_element_ptr set = gfx_element_create(region_from(entry.region, entry.start), *entry.layout);
        if (!set)
            return false;
        // The start is clamped because `subspan` past the end is undefined. With 256 entries and a
        // `first_colour` of 300, the set gets an empty table.
        set->colortable = colortable.subspan(std::min<size_t>(entry.first_colour, colortable.size()));
        set->colour_codes = entry.colour_codes;
        current_machine.gfx[i] = std::move(set);
    }
    return true;
}

bool create_screen_and_font() {
    const machine_driver& board = *current_machine.machine;
    current_machine.screen_bitmap = osd_display_create(board.screen_width, board.screen_height, board.video_attributes);
    if (current_machine.screen_bitmap)
        current_machine.ui_font = ui_font_build();
    // Covers both failures: without a bitmap the font is never built and stays null.
    return current_machine.ui_font != nullptr;
}

// Runs once the graphics are decoded and video and sound have started, so those steps can still
// read every region.
void dispose_of_regions() {
    const auto cpus = current_machine.machine->cpus();
    int region = 0;
    for (const rom_entry& entry : current_machine.game->roms) {
        if (entry.kind != rom_kind::region)
            continue;
        // `region` counts only the entries that open a region, which makes it the index into
        // `regions`. One that a CPU uses as its memory is kept whatever its flag says, because the
        // bus reads from it.
        const bool on_a_bus = std::ranges::count(cpus, region, &machine_cpu::memory_region) > 0;
        // Assigning a new vector gives the storage back; `clear` would keep the capacity.
        if (entry.flags & REGION_FLAG_DISPOSE && !on_a_bus)
            current_machine.regions[region] = std::vector<uint8_t>();
        ++region;
    }
}

/// False when the user refuses one of them.
bool show_start_up_screens() {
    if (!had_settings_file) {
        // `no_prompts` skips the disclaimer alone; the credits and the warnings still appear.
        if (!options.no_prompts && !ui_show_disclaimer())
            return false;
        ui_show_driver_credits();
    }
    return ui_show_warnings();
}

void emulate() {
    ui_sliders_init();
    if (options.cheat)
        cheat_init();
    cpu_run_loop();
    if (options.cheat)
        cheat_stop();
    // Reached only after the start-up screens were accepted, so a refusal does not save settings
    // here.
    input_port_save_settings();
}

bool run_on_display() {
    const machine_driver& board = *current_machine.machine;
    if (board.video_start_hook && !board.video_start_hook())
        return fail("Unable to start video emulation\n");
    if (!sound_start())
        return fail("Unable to start audio emulation\n");

    dispose_of_regions();
    if (show_start_up_screens())
        emulate();

    sound_stop();
    if (board.video_stop_hook)
        board.video_stop_hook();
    // A refused start-up screen also ends here: it is the user's choice, not a failure to start.
    return true;
}

bool run_on_devices() {
    if (!osd_start_devices())
        return fail("Unable to initialize system\n");
    const bool ran = machine_run();
    osd_stop_devices();
    return ran;
}

}  // namespace

bool game_run(const game_driver& game) {
    const bool ready = game_select(game) && machine_init();
    const bool ran = ready ? run_on_devices() : fail("Unable to initialize machine emulation\n");
    // Also runs when set-up stopped halfway, so the routines it calls have to cope with parts that
    // were never started.
    machine_shutdown();
    return ran;
}

bool game_select(const game_driver& game) {
    current_machine.game = &game;
    current_machine.machine = game.machine;
    current_machine.sample_rate = options.samplerate;
    current_machine.sample_bits = options.samplebits;
    // `norotate` drops the game's own orientation, but the user's turns and flips still apply. The
    // user interface gets those alone.
    current_machine.orientation = with_user_rotation(options.norotate ? 0 : game.orientation);
    current_machine.ui_orientation = with_user_rotation(0);
    return neogeo_ext_start();
}

bool machine_init() {
    const game_driver& game = *current_machine.game;
    current_machine.input_ports.assign(game.input_ports.begin(), game.input_ports.end());
    if (!readroms())
        return false;

    if (game.rom_decode_hook)
        game.rom_decode_hook();
    if (game.opcode_decode_hook) {
        if (!make_opcode_image())
            return false;
        game.opcode_decode_hook();
    }
    current_machine.samples = samples_load(game.sample_names, game.name);

    cpu_setup();
    had_settings_file = input_port_load_settings();
    if (!memory_init())
        return false;
    // Comes after `memory_init`, so the hook finds the bus tables built and can install handlers
    // in them.
    if (game.init_hook)
        game.init_hook();
    return true;
}

bool machine_run() {
    if (!display_open())
        return fail("Unable to initialize display\n");
    tilemap_reset_list();
    const bool ran = run_on_display();
    tilemap_dispose_all();
    display_close();
    return ran;
}

void machine_shutdown() {
    samples_free(current_machine.samples);
    cpu_shutdown();
    // The bus tables point into the regions, so they go before the regions are released.
    memory_shutdown();
    current_machine.regions = {};
    current_machine.region_lengths = {};
    current_machine.input_ports = {};
}

bool display_open() {
    // The order counts: the graphics sets take views of the colour table. `display_close` then
    // clears whatever part was completed.
    if (!palette_alloc_tables() || !decode_gfx_sets() || !create_screen_and_font()) {
        display_close();
        return false;
    }
    palette_init_pens();
    return true;
}

void display_close() {
    // The sets go before `palette_free_tables`, as they hold views of the colour table.
    current_machine.gfx = {};
    current_machine.ui_font = nullptr;
    osd_display_close();
    current_machine.screen_bitmap = nullptr;
    palette_free_tables();
}

void screen_draw_game() {
    const profiler_scope profile(activity::video);
    osd_bitmap& screen = *current_machine.screen_bitmap;
    if (std::exchange(screen_clear_request, false))
        osd_bitmap_clear(screen);
    if (const auto update = current_machine.machine->video_update_hook) {
        osd_interface_forget();
        update(screen, screen_full_refresh);
    }
    screen_full_refresh = false;
}

bool screen_update() {
    sound_update();
    // Sound advances on a skipped frame too. Clear and refresh requests then stay pending until a
    // frame is drawn.
    if (!osd_frame_is_skipped())
        screen_draw_game();
    if (ui_frame_handler() || osd_quit_requested())
        return true;
    osd_frame_update();
    return false;
}

bool game_hiscore_files_allowed() {
    return !options.record && !options.playback && !cheat_was_used;
}
