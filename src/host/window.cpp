#include "host/window.h"

#include <allegro.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/clock.h"

namespace {

std::atomic<bool> close_requested = false;  // set on the library's event thread

void send_palette(const dac_palette& palette) {
    PALETTE colours{};
    for (size_t pen = 0; pen < palette.size(); ++pen)
        colours[pen] = {palette[pen].r, palette[pen].g, palette[pen].b, 0};
    set_palette_range(colours, 0, PAL_SIZE - 1, FALSE);
}

}  // namespace

bool desktop_start() {
    if (install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) != 0) {
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        return false;
    }
    set_window_title("VEXO");
    set_close_button_callback([] { close_requested = true; });
    return true;
}

void desktop_stop() {
    allegro_exit();
}

bool window_open(int width, int height, int depth) {
    set_color_depth(depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) != 0)
        return false;
    set_display_switch_mode(SWITCH_BACKGROUND);
    return true;
}

std::string window_error() {
    return allegro_error;
}

void window_close() {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
}

// The library repaints the whole window for a new palette, and any row that is written through its bank function.
// With a new palette the rows are therefore written behind its back: pens and colours then change in one repaint.
void window_show(const frame_buffer& picture, const dac_palette* palette) {
    acquire_screen();
    for (int y = 0; y < picture.height; ++y) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the bank function answers an address as a number
        void* row = palette ? screen->line[y] : reinterpret_cast<void*>(bmp_write_line(screen, y));
        std::memcpy(row, picture.line(y), picture.pitch());
    }
    if (palette)
        send_palette(*palette);
    else
        bmp_unwrite_line(screen);
    release_screen();
}

void window_idle() {
    uclock_sleep(uclock_ticks_per_second / 200);
}

bool window_close_requested() {
    return close_requested;
}
