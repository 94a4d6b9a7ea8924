/*
 * Stores what is written to the VGA's ports and works out the picture that the CRTC registers
 * describe. An even port selects a register of its group and the odd port after it reaches that
 * register, while the attribute port takes both in turn. `picture` reads the stored values afresh,
 * so the order in which they were written does not matter to it.
 */
#include "host/vga.h"

vga_registers::vga_registers() {
    crtc.values[CRTC_HORIZONTAL_DISPLAY_END] = 0x4F;
    crtc.values[CRTC_OVERFLOW] = 0x1F;
    crtc.values[CRTC_MAXIMUM_SCAN_LINE] = 0x41;
    crtc.values[CRTC_VERTICAL_RETRACE_END] = 0x8E;
    crtc.values[CRTC_VERTICAL_DISPLAY_END] = 0x8F;
    crtc.values[CRTC_OFFSET] = 0x28;
}

vga_registers::indexed* vga_registers::group_at(uint16_t index_port) {
    switch (index_port) {
        case VGA_SEQUENCER: return &sequencer;
        case VGA_GRAPHICS: return &graphics;
        case VGA_CRTC: return &crtc;
        default: return nullptr;
    }
}

void vga_registers::write(uint16_t port, uint8_t value) {
    if (port == VGA_MISC_OUTPUT) {
        misc_output = value;
    } else if (port == VGA_ATTRIBUTE) {
        (attribute_expects_value ? attribute.selected() : attribute.index) = value;
        attribute_expects_value = !attribute_expects_value;
    } else if (indexed* group = group_at(port & ~1)) {
        // The protect bit is in register 0x11, outside the locked range, so a program can clear it
        // and then change registers 0 to 7.
        const bool locked = group == &crtc && crtc.index <= CRTC_OVERFLOW &&
                            crtc.values[CRTC_VERTICAL_RETRACE_END] & crtc_write_protect;
        if (port % 2 == 0)
            group->index = value;
        else if (!locked)
            group->selected() = value;
    }
}

uint8_t vga_registers::read(uint16_t port) {
    if (port == VGA_STATUS)
        attribute_expects_value = false;
    if (indexed* group = group_at(port & ~1))
        return port % 2 == 0 ? group->index : group->selected();
    return 0;
}

vga_picture vga_registers::picture() const {
    constexpr int pixels_per_character_clock = 4;
    constexpr int fewest_lines_that_touch = 300;

    const int overflow = crtc.values[CRTC_OVERFLOW];
    // The overflow register holds bits 8 and 9. At the start 0x8F | 0x100 is 399, which makes 400
    // lines, and at 2 lines a row a height of 200.
    const int lines = (crtc.values[CRTC_VERTICAL_DISPLAY_END] | (overflow & 0x02) << 7 | (overflow & 0x40) << 3) + 1;
    const int lines_per_row = (crtc.values[CRTC_MAXIMUM_SCAN_LINE] & 0x1F) + 1;
    return {
        .width = (crtc.values[CRTC_HORIZONTAL_DISPLAY_END] + 1) * pixels_per_character_clock,
        .height = lines / lines_per_row,
        .pitch = crtc.values[CRTC_OFFSET] * 8,
        .scanlines = lines < fewest_lines_that_touch,
    };
}
