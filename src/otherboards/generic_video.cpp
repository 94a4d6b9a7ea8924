/*
 * Keeps a board's tile memories and marks in one shared dirty list where the video or colour RAM
 * has changed, so that an update need redraw only those tiles. A start allocates the off-screen
 * bitmap and sets the marks, the write handlers add marks, and a full refresh copies the bitmap to
 * the screen. The memory spans must be set before the start, because the list takes its length
 * from the video RAM.
 */
#include "otherboards/generic_video.h"

#include <utility>

#include "core/drawing.h"
#include "driver.h"
#include "util/log.h"

namespace {

uint8_t read_byte(std::span<const uint8_t> memory, uint32_t offset) {
    return offset < memory.size() ? memory[offset] : 0;
}

/// True when the byte has changed.
bool write_byte(std::span<uint8_t> memory, uint32_t offset, uint8_t data) {
    return offset < memory.size() && std::exchange(memory[offset], data) != data;
}

void write_and_mark(std::span<uint8_t> memory, uint32_t offset, uint8_t data) {
    // Writing the same value again marks nothing. The bounds check also drops the mark when the
    // list is empty or shorter than the memory.
    if (write_byte(memory, offset, data))
        write_byte(generic_dirty, offset, 1);
}

}  // namespace

bool generic_vh_start() {
    generic_video_stop();
    if (videoram.empty()) {
        log_error("Error: generic_vh_start() called but videoram_size not initialized\n");
        return false;
    }
    if (!generic_vh_start_bitmap())
        return false;
    // Starts with every mark set, since the new bitmap holds none of the tiles yet.
    generic_dirty.assign(videoram.size(), 1);
    return true;
}

void generic_video_stop() {
    // Assigning a new vector gives the storage back, which clear() would keep.
    generic_dirty = std::vector<uint8_t>();
    generic_video_stop_bitmap();
}

bool generic_vh_start_bitmap() {
    const machine_driver& board = *current_machine.machine;
    generic_bitmap = osd_bitmap_create(board.screen_width, board.screen_height, current_machine.screen_bitmap->depth);
    return generic_bitmap != nullptr;
}

void generic_video_stop_bitmap() {
    generic_bitmap.reset();
}

void generic_video_refresh_bitmap(osd_bitmap& screen, bool full_refresh) {
    const rectangle& visible = current_machine.machine->visible_area;
    if (full_refresh && generic_bitmap)
        bitmap_copy(screen, *generic_bitmap, false, false, 0, 0, &visible, transparency::none, 0);
}

uint32_t generic_videoram_r(uint32_t offset) {
    return read_byte(videoram, offset);
}

uint32_t generic_colorram_r(uint32_t offset) {
    return read_byte(colorram, offset);
}

uint32_t generic_ram3_r(uint32_t offset) {
    return read_byte(generic_ram3, offset);
}

void generic_videoram_w(uint32_t offset, uint32_t data) {
    write_and_mark(videoram, offset, data);
}

void generic_colorram_w(uint32_t offset, uint32_t data) {
    write_and_mark(colorram, offset, data);
}

void generic_ram3_w(uint32_t offset, uint32_t data) {
    write_byte(generic_ram3, offset, data);
}
