// The Neo Geo board: an M68000 for the game, a Z80 with a YM2610 for the sound, and a video chip that draws
// 384 columns of sprite tiles under a fixed layer of characters.
//
//   machines     the records that describe it to the core      maps, controls    address decoding and inputs
//   startup      driver init and reset                         interrupts        vertical blank and raster
//   games        the built-in list, with rom_lists             calendar, backup_ram
//   definitions  games described in "neogeo.drv"               game_setup        what differs by game
//   video_memory, sprite_tiles, sprite_walk, tile_drawing and screen make the picture;
//   combos, quick_state and altloader are extras that the real board lacks.
#pragma once

#include <array>
#include <cstdint>

#include "driver.h"

enum neogeo_cpu : int { main_cpu, sound_cpu };

/// The order of every game's ROM list.
enum neogeo_region : int {
    REGION_PROGRAM,
    REGION_FIX,
    REGION_SPRITES_LOW,
    REGION_SPRITES_HIGH,
    REGION_SYSTEM,
    REGION_SOUND,
    REGION_ADPCM_A,
    REGION_ADPCM_B,
};

enum neogeo_gfx_set : int { GFX_GAME_FIX, GFX_SYSTEM_FIX, GFX_SPRITES };

inline constexpr uint32_t work_ram_start = 0x100000;
inline std::array<uint16_t, 0x8000> neogeo_work_ram;

/// The Z80's RAM lies in the sound region, at its own address.
inline constexpr uint32_t sound_ram_start = 0xF800;
inline constexpr uint32_t sound_ram_size = 0x800;

extern machine_driver neogeo_machine_driver;
extern machine_driver neogeo_mgd2_machine_driver;  ///< for sprite ROMs that were dumped one bit plane at a time
extern machine_driver neogeo_16bit_machine_driver;
extern machine_driver neogeo_raster_machine_driver;  ///< looks at the raster interrupt on every line

struct ym2610_interface;
extern ym2610_interface neogeo_ym2610_interface;

void neogeo_driver_init();
void neogeo_machine_reset();
