/*
 * Keeps one frame, which callers draw themselves in a VESA mode and which is filled from the VGA's
 * memory otherwise. Drawing, port and palette calls only leave their changes in the shared `card`;
 * `card_scan_out` brings them to the window and then clears the marks. Until a mode has been set
 * the frame is empty and nothing is shown.
 */
#include "host/video_card.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "host/vga.h"

namespace {

constexpr int refresh_rate = 60;
constexpr int largest_side = 4096;

struct vga_mode {
    vga_registers registers;
    vga_picture shown;  // what the window was opened for
};

struct vga_run {
    size_t offset = 0;
    int count = 0;
};

struct video_card {
    frame_buffer frame;                  // what the window gets
    std::vector<uint8_t> lines_written;  // one for each line of the frame
    std::optional<vga_mode> vga;
    std::array<uint8_t, 0x10000> vga_memory{};
    std::vector<vga_run> lit_between;  // asked for the next scan out
    std::vector<int> lines_lit;        // of the frame, between those of the VGA's picture, at the last scan out
    dac_palette palette{};
    bool palette_changed = false;
    std::string error;
} card;

bool open_window(int width, int height, int depth) {
    // Emptied before anything can fail, so that after a failure `card_scan_out` finds no bytes and
    // shows nothing.
    card.frame = {};
    card.lines_written.clear();
    card.lines_lit.clear();
    if (width <= 0 || height <= 0 || width > largest_side || height > largest_side) {
        card.error = "Resolution not supported";
        return false;
    }
    if (!window_open(width, height, depth)) {
        card.error = window_error();
        return false;
    }
    card.frame = {width, height, depth};
    card.frame.bytes.resize(card.frame.pitch() * height);
    card.lines_written.assign(height, 1);
    // A new 8-bit window gets the palette at its first scan out; deeper pixels are not pens and
    // need none.
    card.palette_changed = depth == 8;
    return true;
}

bool open_vga_window(vga_mode& vga) {
    // Noted before the window opens, so a size that fails is not tried again at every scan out,
    // only once the registers describe another.
    vga.shown = vga.registers.picture();
    return open_window(2 * vga.shown.width, 2 * vga.shown.height, 8);
}

/// The lines between go dark again where they are no longer asked for.
void light_between_lines(const vga_picture& picture) {
    for (const int y : card.lines_lit)
        std::fill_n(card.frame.line(y), card.frame.width, 0);
    card.lines_lit.clear();
    if (picture.pitch == 0)
        return;
    for (const auto [offset, count] : card.lit_between) {
        const size_t row = offset / picture.pitch;
        const int column = static_cast<int>(offset % picture.pitch);
        if (row >= static_cast<size_t>(card.frame.height / 2) || column >= picture.width || count <= 0)
            continue;
        const int y = 2 * static_cast<int>(row) + 1;
        const uint8_t* above = card.frame.line(y - 1) + 2 * column;
        std::copy_n(above, 2 * std::min(count, picture.width - column), card.frame.line(y) + 2 * column);
        if (card.lines_lit.empty() || card.lines_lit.back() != y)
            card.lines_lit.push_back(y);
    }
}

void enlarge_vga_picture(const vga_picture& picture) {
    // With scanlines the odd lines keep the zeros of a new frame, unless they are lit below. A
    // change of `scanlines` opens a new window, so no old picture stays in them.
    for (int y = 0; y < card.frame.height; y += picture.scanlines ? 2 : 1) {
        const int row_start = y / 2 * picture.pitch;
        uint8_t* line = card.frame.line(y);
        for (int x = 0; x < card.frame.width; ++x)
            line[x] = card.vga_memory[(row_start + x / 2) % card.vga_memory.size()];
    }
    if (picture.scanlines)
        light_between_lines(picture);
}

}  // namespace

bool card_set_vesa_mode(int width, int height, int depth) {
    card.vga.reset();
    card.lit_between.clear();
    return open_window(width, height, depth);
}

bool card_set_vga_mode() {
    card.vga_memory = {};
    card.lit_between.clear();
    return open_vga_window(card.vga.emplace());
}

std::string card_error() {
    return card.error;
}

void card_set_text_mode() {
    window_close();
    card = {};
}

frame_buffer& card_vesa_frame() {
    // The marks last until the next scan out, so a caller that keeps the reference has to ask
    // again before it writes more.
    std::ranges::fill(card.lines_written, 1);
    return card.frame;
}

uint8_t* card_vesa_line(int y) {
    card.lines_written[y] = 1;
    return card.frame.line(y);
}

std::span<uint8_t> card_vga_memory() {
    return card.vga_memory;
}

void card_vga_light_between(size_t offset, int count) {
    card.lit_between.push_back({offset, count});
}

void card_port_write(uint16_t port, uint8_t value) {
    if (card.vga)
        card.vga->registers.write(port, value);
}

uint8_t card_port_read(uint16_t port) {
    return card.vga ? card.vga->registers.read(port) : 0;
}

void card_set_colour(int pen, rgb six_bit_guns) {
    card.palette[pen] = six_bit_guns;
    card.palette_changed = true;
}

const dac_palette& card_palette() {
    return card.palette;
}

void card_scan_out() {
    if (card.vga) {
        if (card.vga->shown != card.vga->registers.picture())
            open_vga_window(*card.vga);
        enlarge_vga_picture(card.vga->shown);
        // The VGA's memory is written through a plain span, which leaves no marks, so every line
        // has to be compared.
        std::ranges::fill(card.lines_written, 1);
    }
    card.lit_between.clear();
    if (!card.frame.bytes.empty())
        window_show(card.frame, card.lines_written,
                    std::exchange(card.palette_changed, false) ? &card.palette : nullptr);
    std::ranges::fill(card.lines_written, 0);
}

int64_t card_wait_for_retrace() {
    const int64_t now = uclock();
    const int64_t next_field = now * refresh_rate / uclock_ticks_per_second + 1;
    // Rounded up, so that a call at the retrace itself moves on to the next. At 1000 ticks a
    // second, a time of 100 leads to field 7 and 117; from 116 the next call would find field 7
    // again.
    const int64_t retrace = (next_field * uclock_ticks_per_second + refresh_rate - 1) / refresh_rate;
    uclock_sleep(retrace - now);
    return retrace;
}
