// The video card and its monitor: VESA modes, the VGA's registers and frame, the palette and the retrace.
//
// A VESA mode is a window of that size. The VGA's picture is enlarged to twice its size, as a monitor would
// spread it over the tube. Nothing reaches the window before `card_scan_out`.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/window.h"

/// After a failure `card_error` tells why.
[[nodiscard]] bool card_set_vesa_mode(int width, int height, int depth);
/// The standard 320 x 200, from which the registers lead to other sizes.
[[nodiscard]] bool card_set_vga_mode();
std::string card_error();
void card_set_text_mode();

/// What a VESA mode shows. Taken whole, any of it may be written; a line taken by itself is the only one written. The
/// window compares only the lines written since the last scan out with what it shows.
frame_buffer& card_vesa_frame();
uint8_t* card_vesa_line(int y);
/// The 64 KB at 0xA0000.
std::span<uint8_t> card_vga_memory();
/// In a mode whose lines lie so far apart that the tube stays dark between them, the next scan out shows the line
/// below `count` pixels of the VGA's memory from `offset` as they are, and no other there. No VGA could; the window
/// can, and the interface asks it to under what it draws, which does not read with a dark line under every row.
void card_vga_light_between(size_t offset, int count);

void card_port_write(uint16_t port, uint8_t value);
uint8_t card_port_read(uint16_t port);

void card_set_colour(int pen, rgb six_bit_guns);
const dac_palette& card_palette();

void card_scan_out();
/// Answers the `uclock` time of the retrace itself, which the sleep may have overrun.
int64_t card_wait_for_retrace();
