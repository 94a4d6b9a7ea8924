// What happens once when a game starts, and again at every reset.

#include <algorithm>
#include <span>

#include "core/input_ports.h"
#include "drivers/neogeo/backup_ram.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/calendar.h"
#include "drivers/neogeo/combos.h"
#include "drivers/neogeo/controls.h"
#include "drivers/neogeo/game_setup.h"
#include "drivers/neogeo/interrupts.h"
#include "drivers/neogeo/maps.h"
#include "sound/ym2610.h"
#include "util/bytes.h"
#include "util/log.h"

namespace {

// ---- Sample ROMs ----

bool odd_bytes_are_blank(std::span<const uint8_t> block) {
    for (size_t i = 1; i < block.size(); i += 2) {
        if (block[i] != 0xFF)
            return false;
    }
    return true;
}

/// Some dumps lack every second byte. As ADPCM, 0xFF is two full steps down; 0x80 is two small ones that cancel.
void repair_samples(std::span<uint8_t> region) {
    constexpr size_t block_size = 0x200000;
    for (; region.size() >= block_size; region = region.subspan(block_size)) {
        if (!odd_bytes_are_blank(region.first(block_size)))
            continue;
        log_error("improving bad sample ROM...\n");
        for (size_t i = 1; i < block_size; i += 2)
            region[i] = 0x80;
    }
}

void prepare_samples() {
    repair_samples(current_machine.regions[REGION_ADPCM_A]);
    repair_samples(current_machine.regions[REGION_ADPCM_B]);
    const int region = current_machine.regions[REGION_ADPCM_B].empty() ? REGION_ADPCM_A : REGION_ADPCM_B;
    log_error("using memory region %d for Delta T samples\n", region);
    neogeo_ym2610_interface.chips[0].adpcm_b_region = region;
}

// ---- The system ROM ----

constexpr uint16_t opcode_nop = 0x4E71;
constexpr uint16_t opcode_jsr_relative = 0x4EBA;
constexpr uint16_t opcode_jmp_absolute = 0x4EF9;

/// What is taken out of the system ROM: a call, a stretch that is jumped over, and three more pairs of words.
struct system_rom_patch {
    uint32_t call;
    uint32_t jump_from;
    uint32_t jump_to;
    std::array<uint32_t, 3> dropped;
};

/// There are two layouts of the ROM. The first is known by its call.
constexpr system_rom_patch first_layout = {0x11B00, 0x11B16, 0xC11B6A, {0x11C14, 0x11C1C, 0x11C62}};
constexpr system_rom_patch second_layout = {0x10C2A, 0x10C40, 0xC10C94, {0x10D3E, 0x10D46, 0x10D8C}};

constexpr uint32_t territory_offset = 0x400;
constexpr uint16_t arcade_mode = 0x8000;

void write_system_rom(uint32_t offset, std::initializer_list<uint16_t> words) {
    for (const uint16_t word : words) {
        store(&current_machine.regions[REGION_SYSTEM][offset], word);
        offset += 2;
    }
}

void patch_system_rom() {
    const auto telltale = load<uint16_t>(&current_machine.regions[REGION_SYSTEM][first_layout.call]);
    const system_rom_patch& patch = telltale == opcode_jsr_relative ? first_layout : second_layout;
    write_system_rom(patch.call, {opcode_nop, opcode_nop});
    write_system_rom(patch.jump_from, {opcode_jmp_absolute, uint16_t(patch.jump_to >> 16), uint16_t(patch.jump_to)});
    for (const uint32_t offset : patch.dropped)
        write_system_rom(offset, {opcode_nop, opcode_nop});
}

void write_territory() {
    const uint16_t settings = input_port_read(PORT_TERRITORY);
    const uint16_t word = (settings & TERRITORY_MASK) | (settings & TERRITORY_ARCADE ? arcade_mode : 0);
    write_system_rom(territory_offset, {word});
}

}  // namespace

void neogeo_driver_init() {
    prepare_samples();
    neogeo_maps_start();
    neogeo_interrupts_start();
    neogeo_sram_start();
    calendar_start();
    patch_system_rom();
    neogeo_game_setup();
}

void neogeo_machine_reset() {
    neogeo_work_ram = {};
    neogeo_combo_settings_read();
    write_territory();
    calendar_set(osd_local_time());
}
