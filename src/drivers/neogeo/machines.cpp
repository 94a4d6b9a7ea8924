// The four records by which the core knows the board.

#include <cstdio>
#include <limits>

#include "core/cpu.h"
#include "core/upcalls.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/combos.h"
#include "drivers/neogeo/interrupts.h"
#include "drivers/neogeo/maps.h"
#include "drivers/neogeo/screen.h"
#include "drivers/neogeo/sprite_tiles.h"
#include "drivers/neogeo/video_memory.h"
#include "sound/ym2610.h"

namespace {

constexpr int megahertz = 1'000'000;

// A tile takes 8 x 8 pixels of 4 bits, which is 256 bits or 32 bytes. The 4096 tiles of one set
// therefore fill 0x20000 bytes, and that is where the second set in the decode list begins.
constexpr gfx_layout neogeo_fix_layout = {
    .width = 8,
    .height = 8,
    .count = 4096,
    .planes = 4,
    .plane_offsets = {0, 1, 2, 3},
    .x_offsets = {132, 128, 196, 192, 4, 0, 68, 64},
    .y_offsets = {0, 8, 16, 24, 32, 40, 48, 56},
    .increment = 256,
};

/// A placeholder. The sprites are drawn straight from their regions, and take only colours from this set.
constexpr gfx_layout neogeo_sprite_layout = {
    .width = 16,
    .height = 16,
    .count = 20,
    .planes = 4,
    .plane_offsets = {8, 0, 8, 0},
    .x_offsets = {263, 262, 261, 260, 259, 258, 257, 256, 7, 6, 5, 4, 3, 2, 1, 0},
    .y_offsets = {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240},
    .increment = 512,
};

// clang-format off
constexpr gfx_decode_entry neogeo_gfxdecode[] = {
    {REGION_FIX, 0x00000, &neogeo_fix_layout,    0, fix_palette_count},
    {REGION_FIX, 0x20000, &neogeo_fix_layout,    0, fix_palette_count},
    {REGION_FIX, 0x00000, &neogeo_sprite_layout, 0, palette_count},
};
// clang-format on

machine_driver standard_machine() {
    // One interrupt a frame is the standard. The raster machine replaces both the hook and this
    // count.
    const machine_cpu m68000 = {
        .cpu_type = CPU_M68000,
        .clock = 12 * megahertz,
        .memory_region = REGION_PROGRAM,
        .read_map = neogeo_readmem,
        .write_map = neogeo_writemem,
        .vblank_irq_hook = neogeo_vblank_interrupt,
        .vblank_irqs_per_frame = 1,
    };
    const machine_cpu z80 = {
        .cpu_type = CPU_Z80,
        .audio = true,
        .wide_ports = true,
        .clock = 6 * megahertz,
        .memory_region = REGION_SOUND,
        .read_map = neogeo_sound_readmem,
        .write_map = neogeo_sound_writemem,
        .port_read_map = neogeo_sound_readport,
        .port_write_map = neogeo_sound_writeport,
        .vblank_irq_hook = cpu_no_interrupt,
    };
    return {
        .cpu = {m68000, z80},
        .frames_per_second = 60,
        .cpu_slices_per_frame = 1,
        .reset_hook = neogeo_machine_reset,
        .screen_width = 320,
        .screen_height = 256,
        .visible_area = neogeo_visible_area,
        .gfx_decode_list = neogeo_gfxdecode,
        .total_colors = colour_count,
        .colortable_length = colour_count,
        .video_attributes = VIDEO_MODIFIES_PALETTE,
        .video_start_hook = neogeo_vh_start,
        .video_stop_hook = neogeo_vh_stop,
        .video_update_hook = neogeo_vh_update,
        .sound_attributes = SOUND_STEREO,
        .sound = {machine_sound{SOUND_YM2610, &neogeo_ym2610_interface}},
    };
}

// Starts from a fresh standard record, so only the start of the video differs.
machine_driver mgd2_machine() {
    machine_driver machine = standard_machine();
    machine.video_start_hook = neogeo_mgd2_vh_start;
    return machine;
}

machine_driver many_coloured_machine() {
    machine_driver machine = standard_machine();
    // Adds the flag to VIDEO_MODIFIES_PALETTE, which has to stay set.
    machine.video_attributes |= VIDEO_NEEDS_16BIT;
    return machine;
}

machine_driver raster_machine() {
    machine_driver machine = standard_machine();
    machine.cpu[main_cpu].vblank_irq_hook = neogeo_raster_interrupt;
    // Must equal the number from which neogeo_raster_interrupt works out its line. With another
    // count it would miss lines or the end of the frame.
    machine.cpu[main_cpu].vblank_irqs_per_frame = raster_lines;
    machine.video_update_hook = neogeo_raster_vh_update;
    return machine;
}

}  // namespace

// These four are not constant, because neogeo_ext_start changes the one in use.
machine_driver neogeo_machine_driver = standard_machine();
machine_driver neogeo_mgd2_machine_driver = mgd2_machine();
machine_driver neogeo_16bit_machine_driver = many_coloured_machine();
machine_driver neogeo_raster_machine_driver = raster_machine();

// Defined after the machines that refer to it, which works because they store only its address.
ym2610_interface neogeo_ym2610_interface = {
    .num = 1,
    .clock = 8 * megahertz,
    .chips = {ym2610_config{
        .ssg = {.volume = 30, .gain = 48},
        .irq_handler = neogeo_sound_irq_handler,
        .adpcm_b_region = REGION_ADPCM_B,
        .adpcm_a_region = REGION_ADPCM_A,
        .outputs = {{{60, sound_pan::left}, {60, sound_pan::right}}},
    }},
};

// Applies the user's settings to the machine. False means that the clock setting was refused, and
// the machine record is then left unchanged.
bool neogeo_ext_start() {
    std::printf("Combos loaded : %d\n", neogeo_combo_file_load());

    // The largest setting whose product with a million still fits an int: 2147 gives
    // 2,147,000,000, while 2148 would overflow. The test therefore has to come before the
    // multiplication below.
    constexpr int fastest = std::numeric_limits<int>::max() / megahertz;
    if (options.clock < 1 || options.clock > fastest) {
        std::printf("The clock setting %d is not between 1 and %d MHz.\n", options.clock, fastest);
        return false;
    }
    machine_driver& machine = *current_machine.machine;
    // Replaces the 12 MHz of the standard record, whatever the game. The Z80 keeps its own clock.
    machine.cpu[main_cpu].clock = options.clock * megahertz;
    // Can only add the flag. Without the option, a machine that already has it keeps it.
    if (options.force16)
        machine.video_attributes |= VIDEO_NEEDS_16BIT;
    return true;
}
