/*
 * Holds the RAM as 16-bit words, which the CPU reaches by byte offset through the read and write
 * handlers. The lock stops only the CPU's writes; loading and saving go past it. Starting clears
 * everything, so it has to come before loading.
 */
#include "drivers/neogeo/backup_ram.h"

#include <array>
#include <span>

#include "core/cpu.h"
#include "util/bytes.h"
#include "util/log.h"

namespace {

constexpr size_t stored_size = 0x2000;

struct backup_ram {
    std::array<uint16_t, 0x8000> words{};
    bool locked = false;  // the system ROM unlocks around its own writes
} sram;

// A word write of 1 has no keep bits; a byte write to the odd address keeps the high byte, hence
// 0xFF in the top. With no filter offset set, nothing matches.
bool is_filtered(uint32_t offset, uint32_t data) {
    constexpr uint32_t one_as_word = 1;
    constexpr uint32_t one_as_odd_byte = 0xFF000001;
    return offset == neogeo_sram_filter_offset && (data == one_as_word || data == one_as_odd_byte);
}

// A view into `sram`, so loading fills the RAM directly.
std::span<uint8_t> stored_bytes() {
    return bytes_of(std::span(sram.words)).first(stored_size);
}

osd_file_ptr open_stored_data(file_mode mode) {
    return osd_fopen(current_machine.game->name, "", file_type::hiscore, mode);
}

}  // namespace

void neogeo_sram_start() {
    sram = {};
}

uint32_t neogeo_sram_r(uint32_t offset) {
    return sram.words[offset / 2];
}

void neogeo_sram_w(uint32_t offset, uint32_t data) {
    if (sram.locked) {
        log_error("PC %06x: warning: write %02x to SRAM %04x while it was protected\n", cpu_active_pc(), data, offset);
        return;
    }
    if (!is_filtered(offset, data))
        combine_word(sram.words[offset / 2], data);
}

void neogeo_sram_lock_w(uint32_t /*offset*/, uint32_t /*data*/) {
    sram.locked = true;
}

void neogeo_sram_unlock_w(uint32_t /*offset*/, uint32_t /*data*/) {
    sram.locked = false;
}

bool neogeo_sram_load() {
    sram.words = {};
    if (const osd_file_ptr file = open_stored_data(file_mode::read))
        osd_file_read_byteswap(*file, stored_bytes());
    // True even without a file, so the core does not ask again every frame.
    return true;
}

void neogeo_sram_save() {
    if (const osd_file_ptr file = open_stored_data(file_mode::write))
        osd_file_write_byteswap(*file, stored_bytes());
}
