// Sizes that no VGA was sold with, reached from its 320 x 200 mode by reprogramming the CRT controller.

#include <algorithm>
#include <cstdio>
#include <optional>

#include "dos/video/display.h"
#include "host/vga.h"
#include "host/video_card.h"

namespace {

struct vga_register_entry {
    // `index` has no effect for ports written directly, such as the miscellaneous output.
    uint16_t port = 0;
    uint8_t index = 0;
    uint8_t value = 0;
};

/// The registers in which the modes differ.
struct vga_timing {
    // The position in this array is the register number, which `tweaked_mode_set` relies on when
    // it replaces the totals.
    std::array<uint8_t, 8> crtc_00_to_07;
    uint8_t crtc_09;
    std::array<uint8_t, 4> crtc_10_to_13;
    uint8_t crtc_15, crtc_16, clocking;
};

// clang-format off
//                                          00    01    02    03    04    05    06    07     09     10    11    12    13     15    16    SR01
constexpr vga_timing t200x320          = {{0x5F, 0x31, 0x38, 0x82, 0x4A, 0x9A, 0x4E, 0x1F}, 0x40, {0x40, 0x90, 0x3F, 0x19}, 0x80, 0x40, 0x01};
constexpr vga_timing t224x288          = {{0x5F, 0x37, 0x38, 0x82, 0x4A, 0x9A, 0x53, 0xF0}, 0x61, {0x40, 0xAC, 0x3F, 0x1C}, 0x40, 0x4A, 0x01};
constexpr vga_timing t224x288_lines    = {{0x5F, 0x37, 0x38, 0x82, 0x4A, 0x9A, 0x43, 0x1F}, 0x60, {0x2A, 0xAC, 0x1F, 0x1C}, 0x27, 0x3A, 0x01};
constexpr vga_timing t256x256          = {{0x62, 0x3F, 0x40, 0x82, 0x4A, 0x9A, 0x42, 0xB2}, 0x61, {0x14, 0xAC, 0xFF, 0x20}, 0x07, 0x1A, 0x01};
constexpr vga_timing t256_wide         = {{0x55, 0x3F, 0x80, 0x90, 0x49, 0x80, 0x42, 0xB2}, 0x61, {0x20, 0xAC, 0xFF, 0x20}, 0x07, 0x1A, 0x01};
constexpr vga_timing t256_wide57       = {{0x55, 0x3F, 0x80, 0x90, 0x49, 0x80, 0x61, 0xB2}, 0x61, {0x20, 0xAC, 0xFF, 0x20}, 0x07, 0x1A, 0x01};
constexpr vga_timing t256x256_lines    = {{0x5F, 0x3F, 0x40, 0x82, 0x4A, 0x9A, 0x23, 0x1D}, 0x60, {0x0A, 0xAC, 0xFF, 0x20}, 0x07, 0x1A, 0x01};
constexpr vga_timing t256_wide_lines   = {{0x52, 0x3F, 0x80, 0x90, 0x49, 0x80, 0x2B, 0x1D}, 0x60, {0x0A, 0xAC, 0xFF, 0x20}, 0x07, 0x1A, 0x01};
constexpr vga_timing t256_wide57_lines = {{0x54, 0x3F, 0x80, 0x90, 0x49, 0x80, 0x33, 0x1D}, 0x60, {0x0A, 0xAC, 0xFF, 0x20}, 0x07, 0x1A, 0x01};
constexpr vga_timing t288x224          = {{0x56, 0x47, 0x80, 0x90, 0x50, 0x80, 0x3F, 0x3E}, 0x41, {0xDA, 0x9C, 0xBF, 0x24}, 0xC7, 0x04, 0x01};
constexpr vga_timing t288x224_lines    = {{0x5F, 0x47, 0x47, 0x82, 0x50, 0x9A, 0x0B, 0x19}, 0x40, {0xF5, 0xAC, 0xDF, 0x24}, 0xC7, 0x04, 0x01};
constexpr vga_timing t320x204          = {{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F}, 0x41, {0x9C, 0x8E, 0x97, 0x28}, 0x96, 0xB9, 0x01};
constexpr vga_timing t288x224_ntsc     = {{0x5D, 0x47, 0x47, 0x90, 0x4C, 0x16, 0x09, 0x11}, 0x40, {0xEB, 0xA2, 0xDF, 0x24}, 0xE2, 0x02, 0x09};
constexpr vga_timing t256_turned57     = {{0x5F, 0x3F, 0x40, 0x82, 0x4A, 0x9A, 0x23, 0xB2}, 0x61, {0x14, 0xAC, 0xFF, 0x20}, 0x07, 0x1A, 0x01};
// clang-format on

struct clocked_timing {
    vga_timing timing;
    // The dot clock to use when the user asks for -1. A -1 here too ends up as clock 0 through the
    // clamp in `tweaked_mode_set`.
    int vgafreq;
};

// Both searches through the list take the first match, so its order matters. Rows with scanlines
// stand before the plain rows of the same size; otherwise the plain one would be chosen even when
// scanlines are wanted.
struct tweaked_mode {
    tweaked_size size;
    clocked_timing registers;
};

// clang-format off
constexpr tweaked_mode tweaked_modes[] = {
    {{256, 256, true},  {t256x256_lines, 1}},
    {{288, 224, true},  {t288x224_lines, 0}},
    {{224, 288, true},  {t224x288_lines, 2}},
    {{320, 204, false}, {t320x204,      -1}},
    {{256, 256, false}, {t256x256,       1}},
    {{288, 224, false}, {t288x224,       0}},
    {{224, 288, false}, {t224x288,       1}},
    {{200, 320, false}, {t200x320,      -1}},
};
// clang-format on

bool is_size(int width, int height) {
    return display.mode.gfx_width == width && display.mode.gfx_height == height;
}

bool game_is_turned() {
    return current_machine.orientation & ORIENTATION_SWAP_XY;
}

bool game_is_57hz() {
    return current_machine.machine->frames_per_second == 57;
}

// The special cases come first and the list last. NTSC wins whatever the size is, and the 256 x
// 256 cases below it fix the clock at 0, ignoring the one the user asked for.
std::optional<clocked_timing> choose_timing() {
    const bool lines = display.mode.scanlines;
    const int asked = video_options.vgafreq;
    if (video_options.ntsc)
        return clocked_timing{t288x224_ntsc, asked};
    // Needs vsync as well as a 57 Hz game. A turned game gets the same timing with or without
    // scanlines.
    if (is_size(256, 256) && video_options.vsync && game_is_57hz())
        return clocked_timing{game_is_turned() ? t256_turned57 : lines ? t256_wide57_lines : t256_wide57, 0};
    // After this line only turned games can still have 256 x 256, so the rows of that size in the
    // list serve them alone.
    if (is_size(256, 256) && !game_is_turned())
        return clocked_timing{lines ? t256_wide_lines : t256_wide, 0};

    // With scanlines on, a size that has no such row still finds its plain one: 200 x 320 does.
    // With scanlines off, rows that have them are skipped.
    for (const auto& [size, registers] : tweaked_modes)
        if (is_size(size.width, size.height) && (lines || !size.scanlines))
            return clocked_timing{registers.timing, asked == -1 ? registers.vgafreq : asked};
    return std::nullopt;
}

// Finds the user's horizontal and vertical totals for the current size. Null means that the timing
// keeps its own. The pointer leads into `video_options`, so nothing is copied here.
const tweak_settings::mode* configured_totals() {
    const tweak_settings& tweaks = video_options.tweaks;
    if (is_size(224, 288))
        return &tweaks.upright;
    if (is_size(288, 224))
        return &tweaks.wide;
    if (!is_size(256, 256))
        return nullptr;
    if (game_is_turned())
        return game_is_57hz() ? &tweaks.square_turned_57 : &tweaks.square_turned;
    return game_is_57hz() ? &tweaks.square_57 : &tweaks.square;
}

// Lists the writes in the order in which they reach the card. `add` gives successive values
// successive indexes: the four values from 0x10 land in registers 0x10 to 0x13.
std::vector<vga_register_entry> register_table(const vga_timing& timing, uint8_t misc_output) {
    std::vector<vga_register_entry> table{{VGA_MISC_OUTPUT, 0, misc_output}};
    const auto add = [&table](uint16_t port, uint8_t index, std::span<const uint8_t> values) {
        for (const uint8_t value : values)
            table.push_back({port, index++, value});
    };
    // These have to precede register 0x11, which holds their write protection and may switch it on
    // again.
    add(VGA_CRTC, 0x00, timing.crtc_00_to_07);
    add(VGA_CRTC, 0x08, {{0x00, timing.crtc_09}});
    add(VGA_CRTC, 0x10, timing.crtc_10_to_13);
    add(VGA_CRTC, 0x14, {{0x40, timing.crtc_15, timing.crtc_16, 0xA3}});  // double words
    add(VGA_SEQUENCER, 0x01, {{timing.clocking}});
    add(VGA_SEQUENCER, 0x04, {{0x0E}});       // chained planes
    add(VGA_GRAPHICS, 0x05, {{0x40, 0x05}});  // 256 colours, at 0xA0000
    add(VGA_ATTRIBUTE, 0x10, {{0x41}});
    add(VGA_ATTRIBUTE, 0x13, {{0x00}});
    return table;
}

void vga_write_register(const vga_register_entry& entry) {
    // While this bit of the attribute index is clear, the VGA blanks the screen.
    constexpr uint8_t keep_picture_on = 0x20;
    if (entry.port == VGA_ATTRIBUTE) {
        // The attribute controller takes index and value in turn through one port. Reading the
        // status makes it expect an index next; without that, the two could be taken the wrong way
        // round.
        card_port_read(VGA_STATUS);
        card_port_write(entry.port, entry.index | keep_picture_on);
        card_port_write(entry.port, entry.value);
    } else if (entry.port == VGA_MISC_OUTPUT || entry.port == VGA_ENABLE) {
        card_port_write(entry.port, entry.value);
    } else {
        // The other controllers have an index port with the data port right after it.
        card_port_write(entry.port, entry.index);
        card_port_write(entry.port + 1, entry.value);
    }
}

// CRTC registers 0 to 7 ignore writes while the protect bit in the vertical retrace end register
// is set. Only that bit is cleared; the rest is read back and kept.
void vga_unlock_crtc() {
    card_port_write(VGA_CRTC, CRTC_VERTICAL_RETRACE_END);
    card_port_write(VGA_CRTC + 1, card_port_read(VGA_CRTC + 1) & ~crtc_write_protect);
}

// Unlocking comes first, or the horizontal and most vertical timings in the table would be lost.
void vga_write_registers(std::span<const vga_register_entry> table) {
    vga_unlock_crtc();
    std::ranges::for_each(table, vga_write_register);
}

}  // namespace

// Answers the first listed size that holds the picture, which need not be the tightest: 240 x 200
// gets 256 x 256, while 280 x 220 is too wide for that and gets 288 x 224.
tweaked_size tweaked_mode_for(int width, int height) {
    for (const tweaked_mode& mode : tweaked_modes)
        if (width <= mode.size.width && height <= mode.size.height)
            return mode.size;
    // Nothing fits, for example at a width above 320.
    return {};
}

// Chooses the timing before touching the card, so a size without one leaves the present mode as it
// is.
bool tweaked_mode_set() {
    std::optional<clocked_timing> chosen = choose_timing();
    if (!chosen) {
        std::printf("\nNo %dx%d tweaked VGA mode available.\n", display.mode.gfx_width, display.mode.gfx_height);
        return false;
    }
    // The table covers only some of the registers; the others keep what this mode gave them, so it
    // must be set before the table is written.
    if (!card_set_vga_mode())
        return false;

    // For the sizes served here, the totals in the timing constants never reach the card; changing
    // them there has no effect.
    if (const tweak_settings::mode* configured = configured_totals()) {
        const tweak_settings::totals totals = display.mode.scanlines ? configured->scanlines : configured->plain;
        chosen->timing.crtc_00_to_07[CRTC_HORIZONTAL_TOTAL] = totals.horizontal;
        chosen->timing.crtc_00_to_07[CRTC_VERTICAL_TOTAL] = totals.vertical;
    }
    const bool synced = video_options.vsync || video_options.always_synced || video_options.wait_vsync;
    // Without any kind of syncing the clock is 0, whatever was chosen. The clamp keeps the value
    // within the two bits it has in the register.
    const int dot_clock = synced ? std::clamp(chosen->vgafreq, 0, 3) : 0;
    // The clock goes into bits 2 and 3, which 0xE3 leaves clear: clock 1 gives 0xE7 and clock 2
    // gives 0xEB.
    vga_write_registers(register_table(chosen->timing, 0xE3 | dot_clock << 2));
    return true;
}
