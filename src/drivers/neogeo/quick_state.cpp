/*
 * Copies registers and RAMs to and from one flat image by way of a single list of spans, which
 * both directions walk in the same order. Saving fills the register values first and then joins
 * the spans; loading copies into the same spans and afterwards hands the register values back to
 * the CPUs.
 */
#include "drivers/neogeo/quick_state.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "core/cpu_queries.h"
#include "core/memory.h"
#include "cpu/m68000/m68000.h"
#include "cpu/z80/z80.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/combos.h"
#include "drivers/neogeo/video_memory.h"
#include "util/bytes.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr size_t image_size = 152'772;

/// What is not kept in a RAM. Registers count from 1.
struct registers {
    // With numbers counting from 1, the last register's number is also the length, and register n
    // lies at index n - 1.
    std::array<uint32_t, M68000_A7> main{};
    std::array<uint32_t, Z80_NMI_DEPTH> sound{};
    uint32_t palette_bank = 0;
};

/// The fields of the file, in order. They are little-endian, as they lie in memory.
std::array<std::span<uint8_t>, 8> fields(registers& values) {
    // The spans point into the live RAMs and into the caller's values, so copying into them
    // changes the machine at once, and values must outlive them. A change of order or size here
    // changes the file format.
    return {
        bytes_of(std::span(values.main)),
        bytes_of(std::span(values.sound)),
        bytes_of(std::span(neogeo_work_ram)),
        bytes_of(std::span(neogeo_vram).first(vram::words_in_use)),
        bytes_of(std::span(neogeo_palette_bank0)),
        bytes_of(std::span(neogeo_palette_bank1)),
        bytes_of(std::span(&values.palette_bank, 1)),
        region_from(REGION_SOUND, sound_ram_start).first(sound_ram_size),
    };
}

std::filesystem::path slot_path() {
    const std::string& game = current_machine.game->name;
    return host_path(format_text("%s\\%s.%d", options.savepath.c_str(), game.c_str(), neogeo_quick_slot));
}

void get_registers(int cpu, std::span<uint32_t> values) {
    for (int number = 1; uint32_t & value : values)
        value = cpu_get_reg(cpu, number++);
}

void set_registers(int cpu, std::span<const uint32_t> values) {
    for (int number = 1; const uint32_t value : values)
        cpu_set_reg(cpu, number++, value);
}

void restore_palette(bool second_bank) {
    neogeo_palette_bank_number = second_bank;
    for (uint32_t offset = 0; const uint16_t word : neogeo_palette()) {
        // Each word is written back over itself through the ordinary write handler, at byte
        // offsets 0, 2, 4 and so on, so that loaded colours take the same path as those a game
        // writes.
        neogeo_paletteram_w(offset, word);
        offset += 2;
    }
}

void restore(std::span<const uint8_t> image) {
    registers values;
    for (const std::span<uint8_t> field : fields(values)) {
        std::ranges::copy(image.first(field.size()), field.begin());
        image = image.subspan(field.size());
    }
    // This has to follow the loop, which fills both the palette RAMs and values.palette_bank.
    restore_palette(values.palette_bank == 1);
    set_registers(main_cpu, values.main);
    set_registers(sound_cpu, std::span(values.sound).first(Z80_NMI_DEPTH - 1));  // the depth only serves the log
    neogeo_combo_stop();
}

}  // namespace

void neogeo_quick_save() {
    registers values;
    get_registers(main_cpu, values.main);
    get_registers(sound_cpu, values.sound);
    values.palette_bank = neogeo_palette_bank_number;

    std::vector<uint8_t> image;
    for (const std::span<uint8_t> field : fields(values))
        image.insert(image.end(), field.begin(), field.end());
    replace_file(slot_path(), image);
}

void neogeo_quick_load() {
    const std::filesystem::path path = slot_path();
    const std::optional<std::vector<uint8_t>> image = read_file(path);
    if (!image) {
        report_read_failure(path);  // the player pressed the key and must learn why nothing happened
        return;
    }
    // restore cuts the image up with first and subspan, which require enough bytes to be there, so
    // the length is tested before anything is changed. A longer file is accepted.
    if (image->size() < image_size) {
        report_failure(format_text("%s is too short to be a quick state.", escaped(path.native()).c_str()));
        return;
    }
    // Sound is off only while the state is being replaced; the early returns above come before
    // this, so they never leave it off.
    osd_sound_enable(false);
    restore(*image);
    osd_sound_enable(true);
}
