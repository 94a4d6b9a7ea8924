/*
 * Decodes the addresses of the M68000 and the ports of the Z80, and keeps the small registers that
 * lie between the two. A command from the M68000 goes through the sound latch and raises an NMI.
 * The Z80 takes it from port 0x00 and answers on port 0x0C, and the M68000 finds that answer in
 * the upper byte of the word that also carries the coins. The tables name banks by number, so
 * neogeo_maps_start has to point each bank at its memory before either CPU runs.
 */
#include "drivers/neogeo/maps.h"

#include "core/cpu.h"
#include "core/input_ports.h"
#include "core/memory.h"
#include "core/timer.h"
#include "drivers/neogeo/backup_ram.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/calendar.h"
#include "drivers/neogeo/controls.h"
#include "drivers/neogeo/interrupts.h"
#include "drivers/neogeo/video_memory.h"
#include "sound/latches.h"
#include "sound/ym2610.h"
#include "util/log.h"

namespace {

// These numbers must agree with the map_code::bank entries in main_reads and main_writes. Banks 5
// to 8 belong to the Z80's windows.
constexpr int work_ram_bank = 1;
constexpr int system_rom_bank = 3;
constexpr int program_bank = 4;
constexpr size_t program_bank_size = 0x100000;

// The handlers of both CPUs share this state, and neogeo_maps_start puts it back to the initial
// values given here.
struct board_registers {
    bool trackball_x_selected = true;
    bool command_pending = false;  // until the Z80 has read it
    uint8_t sound_reply = 0;
} registers;

// ---- The M68000's side ----

uint32_t neogeo_controller1_r(uint32_t /*offset*/) {
    const int trackball_axis = registers.trackball_x_selected ? PORT_TRACKBALL_X : PORT_TRACKBALL_Y;
    const uint8_t controller = input_port_read(options.trackball ? trackball_axis : PORT_PLAYER1);
    // The controls fill the upper byte and the DIP switches the lower one: 0xFE and 0xFF read as
    // 0xFEFF.
    return controller << 8 | input_port_read(PORT_DIP_SWITCHES);
}

/// A trackball takes up the first connector, so its buttons go to the second.
uint32_t neogeo_controller2_r(uint32_t /*offset*/) {
    return input_port_read(options.trackball ? PORT_PLAYER1 : PORT_PLAYER2) << 8 & 0xFF00;
}

void neogeo_controller_select_w(uint32_t /*offset*/, uint32_t data) {
    // Each non-zero write flips the axis that neogeo_controller1_r returns next, whatever the
    // value written, so two of them in a row bring the first axis back.
    if (data != 0)
        registers.trackball_x_selected = !registers.trackball_x_selected;
}

uint32_t neogeo_start_select_r(uint32_t /*offset*/) {
    return input_port_read(PORT_START_SELECT) << 8 & 0xFF00;
}

uint32_t neogeo_test_switch_r(uint32_t /*offset*/) {
    return input_port_read(PORT_TEST_SWITCH);
}

uint8_t sound_status() {
    constexpr uint8_t all_is_well = 0x01;  // the answer that a system ROM waits for, when there is no Z80 to give it
    if (current_machine.sample_rate == 0)
        return all_is_well;
    // Bit 7 is held at zero until the Z80 has read the command, so a reply of 0x81 shows as 0x01
    // while the command is pending and as 0x81 afterwards. A reply left from an earlier command
    // can thus be told from a new state.
    return registers.command_pending ? registers.sound_reply & 0x7F : registers.sound_reply;
}

uint32_t neogeo_coin_sound_r(uint32_t /*offset*/) {
    // The calendar's two bits are put at bits 6 and 7 and combined with the coin port by exclusive
    // or, so a set calendar bit inverts the port's bit there rather than replacing it.
    const uint32_t calendar = calendar_pulse_bit_r() << 6 | calendar_data_bit_r() << 7;
    return sound_status() << 8 | (input_port_read(PORT_COINS) ^ calendar);
}

void neogeo_sound_command_w(uint32_t /*offset*/, uint32_t data) {
    // The command is the upper byte of the word: 0x0300 sends 0x03. Latch and flag are set before
    // the NMI is raised, so that the Z80's handler finds the new command and its read can clear
    // the flag.
    soundlatch_write(0, data >> 8 & 0xFF);
    registers.command_pending = true;
    cpu_interrupt_cause(sound_cpu, cpu_row(sound_cpu).nmi_value);
    cpu_spin_until_time(50 * microsecond);  // lets the Z80 take the command before another can follow
}

void neogeo_bankswitch_w(uint32_t /*offset*/, uint32_t data) {
    const size_t length = current_machine.region_lengths[REGION_PROGRAM];
    // The first megabyte is mapped for good at address 0, so a program that is no longer than that
    // has nothing to switch to, and the bank stays where neogeo_maps_start put it.
    if (length <= program_bank_size) {
        log_error("warning: bankswitch to %02x but no banks available\n", data);
        return;
    }
    const uint32_t bank = data & 7;
    // Bank 0 is the second megabyte. In a program of 0x300000 bytes, banks 0 and 1 start at
    // 0x100000 and 0x200000; bank 2 would start at 0x300000, which is past the end, and falls back
    // to 0x100000.
    size_t start = (bank + 1) * program_bank_size;
    if (start >= length) {
        log_error("warning: bankswitch to empty bank %02x\n", bank);
        start = program_bank_size;
    }
    cpu_bank_set(program_bank, region_from(REGION_PROGRAM, start));
}

// clang-format off
constexpr memory_read_entry main_reads[] = {
    {0x000000, 0x0FFFFF, map_code::rom},
    {0x100000, 0x10FFFF, map_code::bank1},  // work RAM
    {0x200000, 0x2FFFFF, map_code::bank4},  // a megabyte of the program
    {0x300000, 0x300001, neogeo_controller1_r},
    {0x300080, 0x300081, neogeo_test_switch_r},
    {0x320000, 0x320001, neogeo_coin_sound_r},
    {0x340000, 0x340001, neogeo_controller2_r},
    {0x380000, 0x380001, neogeo_start_select_r},
    {0x3C0000, 0x3C0001, neogeo_vram_data_r},
    {0x3C0002, 0x3C0003, neogeo_vram_data_r},
    {0x3C0004, 0x3C0005, neogeo_vram_modulo_r},
    {0x3C0006, 0x3C0007, neogeo_raster_counter_r},
    {0x3C000A, 0x3C000B, neogeo_vram_data_r},
    {0x400000, 0x401FFF, neogeo_paletteram_r},
    {0x600000, 0x61FFFF, neogeo_vram_window_r},
    {0xC00000, 0xC1FFFF, map_code::bank3},  // system ROM
    {0xD00000, 0xD0FFFF, neogeo_sram_r},
};

// The bank register at 0x2FFFF0 lies within the window that main_reads gives to bank 4: writes
// there switch the bank, while reads still return program data.
constexpr memory_write_entry main_writes[] = {
    {0x000000, 0x0FFFFF, map_code::rom},
    {0x100000, 0x10FFFF, map_code::bank1},
    {0x2FFFF0, 0x2FFFFF, neogeo_bankswitch_w},
    {0x300000, 0x300001, watchdog_reset_write},
    {0x320000, 0x320001, neogeo_sound_command_w},
    {0x380000, 0x380001, neogeo_controller_select_w},
    {0x380030, 0x380031, map_code::nop},
    {0x380040, 0x380041, map_code::nop},
    {0x380050, 0x380051, calendar_control_w},
    {0x380060, 0x380063, map_code::nop},
    {0x3800E0, 0x3800E3, map_code::nop},
    {0x3A0000, 0x3A0001, map_code::nop},
    {0x3A0010, 0x3A0011, map_code::nop},
    {0x3A0002, 0x3A0003, map_code::nop},
    {0x3A0012, 0x3A0013, map_code::nop},
    {0x3A000A, 0x3A000B, neogeo_select_fix_set1_w},
    {0x3A001A, 0x3A001B, neogeo_select_fix_set0_w},
    {0x3A000C, 0x3A000D, neogeo_sram_lock_w},
    {0x3A001C, 0x3A001D, neogeo_sram_unlock_w},
    {0x3A000E, 0x3A000F, neogeo_palette_bank1_w},
    {0x3A001E, 0x3A001F, neogeo_palette_bank0_w},
    {0x3C0000, 0x3C0001, neogeo_vram_offset_w},
    {0x3C0002, 0x3C0003, neogeo_vram_data_w},
    {0x3C0004, 0x3C0005, neogeo_vram_modulo_w},
    {0x3C0006, 0x3C0007, neogeo_irq2_control_w},
    {0x3C0008, 0x3C000B, neogeo_irq2pos_w},
    {0x3C000C, 0x3C000D, map_code::nop},
    {0x400000, 0x401FFF, neogeo_paletteram_w},
    {0x600000, 0x61FFFF, neogeo_vram_window_w},
    {0xD00000, 0xD0FFFF, neogeo_sram_w},
};
// clang-format on

// ---- The Z80's side ----

/// A window onto the sound ROM. Reading its port moves it, to the page that the upper address lines name.
struct sound_window {
    // The bank must be the one that sound_reads maps at this window's address.
    int bank;
    // Both the window's place in the Z80's address space and the offset in the sound ROM that it
    // shows at the start.
    uint32_t address;
    uint32_t size;
};

// The table is indexed by port number less this one, so its order is that of ports 0x08 to 0x0B.
constexpr uint32_t first_window_port = 0x08;
constexpr sound_window sound_windows[] = {
    {8, 0xF000, 0x0800},
    {7, 0xE000, 0x1000},
    {6, 0xC000, 0x2000},
    {5, 0x8000, 0x4000},
};

void move_sound_window(const sound_window& window, uint32_t page) {
    constexpr uint32_t reach = 0x40000;
    // The page counts in units of the window's own size, and the offset wraps at 0x40000. For the
    // 0x4000 window, page 0x02 gives 0x8000, and page 0x12 gives 0x48000, which wraps to 0x8000 as
    // well.
    cpu_bank_set(window.bank, region_from(REGION_SOUND, page * window.size % reach));
}

uint32_t neogeo_z80_port_r(uint32_t port) {
    switch (const uint32_t number = port & 0xFF) {
        // Reading the command is also what acknowledges it: from here on sound_status lets bit 7
        // of the reply through.
        case 0x00: registers.command_pending = false; return soundlatch_read(0);
        case 0x04: return ym2610_status_port_a_read(0);
        case 0x05: return ym2610_data_port_a_read(0);
        case 0x06: return ym2610_status_port_b_read(0);
        case 0x08:
        case 0x09:
        case 0x0A:
        case 0x0B: move_sound_window(sound_windows[number - first_window_port], port >> 8); return 0;
        default: log_error("CPU #1 PC %04x: read unmapped port %02x\n", cpu_active_pc(), number); return 0;
    }
}

void neogeo_z80_port_w(uint32_t port, uint32_t data) {
    switch (const uint32_t number = port & 0xFF) {
        case 0x04: ym2610_control_port_a_write(0, data); break;
        case 0x05: ym2610_data_port_a_write(0, data); break;
        case 0x06: ym2610_control_port_b_write(0, data); break;
        case 0x07: ym2610_data_port_b_write(0, data); break;
        case 0x0C: registers.sound_reply = data; break;
        // Writes to these two ports are accepted without effect, which keeps them out of the log.
        case 0x08:
        case 0x18: break;
        default: log_error("CPU #1 PC %04x: write %02x to unmapped port %02x\n", cpu_active_pc(), data, number);
    }
}

// clang-format off
constexpr memory_read_entry sound_reads[] = {
    {0x0000, 0x7FFF, map_code::rom},
    {0x8000, 0xBFFF, map_code::bank5},
    {0xC000, 0xDFFF, map_code::bank6},
    {0xE000, 0xEFFF, map_code::bank7},
    {0xF000, 0xF7FF, map_code::bank8},
    {0xF800, 0xFFFF, map_code::ram},
};

constexpr memory_write_entry sound_writes[] = {
    {0x0000, 0xF7FF, map_code::rom},
    {0xF800, 0xFFFF, map_code::ram},
};
// clang-format on

constexpr port_entry<read_handler> sound_port_reads[] = {{0x0000, 0xFFFF, neogeo_z80_port_r}};
// The range covers all 16 bits because the handlers decode the low byte themselves, and reads of
// the window ports need the high byte as the page.
constexpr port_entry<write_handler> sound_port_writes[] = {{0x0000, 0xFFFF, neogeo_z80_port_w}};

}  // namespace

// constinit makes these spans constant-initialised, so they are valid even for initialisers in
// other files that run before main.
constinit const std::span<const memory_read_entry> neogeo_readmem = main_reads;
constinit const std::span<const memory_write_entry> neogeo_writemem = main_writes;
constinit const std::span<const memory_read_entry> neogeo_sound_readmem = sound_reads;
constinit const std::span<const memory_write_entry> neogeo_sound_writemem = sound_writes;
constinit const std::span<const port_entry<read_handler>> neogeo_sound_readport = sound_port_reads;
constinit const std::span<const port_entry<write_handler>> neogeo_sound_writeport = sound_port_writes;

void neogeo_maps_start() {
    registers = {};
    // A banked program starts at its second megabyte, the same place as bank 0 of
    // neogeo_bankswitch_w; a smaller one shows its first megabyte again.
    const bool banked = current_machine.region_lengths[REGION_PROGRAM] > program_bank_size;
    cpu_bank_set(work_ram_bank, bytes_of(std::span(neogeo_work_ram)));
    cpu_bank_set(system_rom_bank, current_machine.regions[REGION_SYSTEM]);
    cpu_bank_set(program_bank, region_from(REGION_PROGRAM, banked ? program_bank_size : 0));
    for (const sound_window& window : sound_windows)
        cpu_bank_set(window.bank, region_from(REGION_SOUND, window.address));
}

void neogeo_sound_irq_handler(bool asserted) {
    // The line follows the level it is given: it stays asserted until a call with false clears it.
    cpu_irq_line_set(sound_cpu, 0, asserted ? line_state::asserted : line_state::clear);
}
