/*
 * Allocates, frees and clears bitmaps, each one block of padded rows with a table of pointers into
 * them; clearing the screen bitmap also resets what the display remembers of it.
 */
#include <algorithm>
#include <new>

#include "core/machine.h"
#include "dos/video/display.h"

bitmap_ptr osd_bitmap_create(int width, int height, int depth) {
    if (width < 0 || height < 0)
        return nullptr;
    if (current_machine.orientation & ORIENTATION_SWAP_XY)
        std::swap(width, height);

    // The margin lets sprites be drawn over the edges without clipping. Sets of tiles are narrow and need none.
    const size_t margin = width > 64 ? 8 : 0;
    const size_t pixel_bytes = depth == 16 ? 2 : 1;
    // A width of 100 rounds up to 104 and gains 16 of margin: 120 bytes at depth 8, 240 at depth
    // 16.
    const size_t row_bytes = ((static_cast<size_t>(width) + 7) / 8 * 8 + 2 * margin) * pixel_bytes;

    bitmap_ptr bitmap;
    try {
        bitmap.reset(new osd_bitmap{width, height, depth == 16 ? 16 : 8, {}, {}});
        bitmap->pixels.resize(row_bytes * (height + 2 * margin));
        bitmap->line.resize(height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
        bitmap->line[y] = bitmap->pixels.data() + (margin + y) * row_bytes + margin;
    return bitmap;
}

void osd_bitmap_free(osd_bitmap* bitmap) {
    delete bitmap;
}

void osd_bitmap_clear(osd_bitmap& bitmap) {
    std::ranges::fill(bitmap.pixels, 0);
    if (&bitmap == current_machine.screen_bitmap) {
        // The whole picture has changed, so every shown cell must be copied again and the
        // interface's marks no longer hold.
        osd_dirty_mark(0, 0, bitmap.width - 1, bitmap.height - 1);
        osd_interface_forget();
        screen_full_refresh = true;
    }
}
