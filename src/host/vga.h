// The registers of a VGA, as far as they shape a chained 256-colour picture.
//
// Totals, sync positions and the dot clock are kept but change nothing: this monitor locks onto any mode and
// refreshes 60 times a second.
#pragma once

#include <array>
#include <cstdint>

enum vga_port : uint16_t {
    VGA_ATTRIBUTE = 0x3C0,  ///< takes an index and a value in turn
    VGA_MISC_OUTPUT = 0x3C2,
    VGA_ENABLE = 0x3C3,
    VGA_SEQUENCER = 0x3C4,  ///< these three take an index, and the port after each has the value
    VGA_GRAPHICS = 0x3CE,
    VGA_CRTC = 0x3D4,
    VGA_STATUS = 0x3DA,  ///< reading it makes the attribute port expect an index
};

enum crtc_register : uint8_t {
    CRTC_HORIZONTAL_TOTAL = 0x00,
    CRTC_HORIZONTAL_DISPLAY_END = 0x01,
    CRTC_VERTICAL_TOTAL = 0x06,
    CRTC_OVERFLOW = 0x07,
    CRTC_MAXIMUM_SCAN_LINE = 0x09,
    CRTC_VERTICAL_RETRACE_END = 0x11,
    CRTC_VERTICAL_DISPLAY_END = 0x12,
    CRTC_OFFSET = 0x13,
};

/// In `CRTC_VERTICAL_RETRACE_END`: registers 0 to 7 ignore writes.
inline constexpr uint8_t crtc_write_protect = 0x80;

struct vga_picture {
    int width = 0;
    int height = 0;
    int pitch = 0;
    bool scanlines = false;  ///< there are so few lines that the tube stays dark between them

    bool operator==(const vga_picture&) const = default;
};

class vga_registers {
public:
    /// The standard mode of 320 x 200, with the write protection on.
    vga_registers();

    void write(uint16_t port, uint8_t value);
    uint8_t read(uint16_t port);

    vga_picture picture() const;

private:
    struct indexed {
        uint8_t index = 0;
        std::array<uint8_t, 32> values{};

        uint8_t& selected() { return values[index % values.size()]; }
    };

    indexed* group_at(uint16_t index_port);

    indexed attribute, sequencer, graphics, crtc;
    bool attribute_expects_value = false;
    uint8_t misc_output = 0;
};
