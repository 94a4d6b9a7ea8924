/*
 * Shows the game's graphics page by page in a loop of its own, which draws, hands the frame to the
 * platform and then reads the keys. The position is a set, a colour and the first code on the
 * page; the key handling keeps them within the set for the next drawing. Drawing a page claims
 * pens for its colour, so the palette state is saved before the loop and put back after it.
 */
#include "ui/gfx_viewer.h"

#include <algorithm>

#include "core/drawing.h"
#include "core/geometry.h"
#include "core/palette.h"
#include "drivers/neogeo/sprite_tiles.h"
#include "drivers/neogeo/tile_drawing.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "util/text.h"

namespace {

// `set` must name a loaded element set, since elements() dereferences it; the caller checks set 0
// and handle_keys the others.
struct viewer {
    int set = 0;
    int colour = 0;
    int first = 0;

    const gfx_element& elements() const { return *current_machine.gfx[set]; }

    /// The board keeps its sprites in a form of its own.
    bool shows_sprite_tiles() const { return set == GFX_SPRITES && neogeo_tile_count > 0; }

    int count() const { return static_cast<int>(shows_sprite_tiles() ? neogeo_tile_count : elements().count); }
    // At least one, also for elements wider than the screen, because draw divides by it.
    int columns() const { return std::max(ui_width() / elements().width, 1); }
    // One text row is kept for the caption. With 320 by 224 pixels, 8-pixel text and 16-pixel
    // elements, 20 columns by 13 rows make 260.
    int page() const { return columns() * std::max((ui_height() - ui_cell_height()) / elements().height, 1); }

    /// An 8-bit display has pens only for the colours that the game last showed, so the page must ask for its own.
    void take_pens() const {
        const size_t size = elements().colour_granularity;
        // With a first colour of 0 and 16 entries for each colour, colour 3 covers entries 48 to
        // 63.
        const size_t start = current_machine.machine->gfx_decode_list[set].first_colour + colour * size;
        for (size_t entry = start; entry < start + size; ++entry)
            palette_add_usage(entry, 1);
        palette_mark_used_from_counts();
        palette_recalc_pens();
        // Takes back what was added, so the game's own counts come out unchanged.
        for (size_t entry = start; entry < start + size; ++entry)
            palette_remove_usage(entry, 1);
    }

    void draw_element(int code, int x, int y) const {
        osd_bitmap& screen = *current_machine.screen_bitmap;
        const rectangle area =
            rectangle_at(current_machine.ui_x_min, current_machine.ui_y_min, ui_width(), ui_height());
        // Callers count from the corner of the interface's area, not of the bitmap.
        x += area.min_x;
        y += area.min_y;
        if (shows_sprite_tiles())
            neogeo_draw_sprite_tile(
                screen, {.number = static_cast<uint32_t>(code), .palette = colour, .x = x, .y = y + 1}, area);
        else
            gfx_draw(screen, elements(), code, colour, false, false, x, y, nullptr, transparency::none, 0);
    }

    void draw() const {
        take_pens();
        ui_clear_screen();
        const int shown = std::min(page(), count() - first);
        // With 20 columns, the element at index 23 lands in column 3 of the second row.
        for (int i = 0; i < shown; ++i)
            draw_element(first + i, i % columns() * elements().width,
                         ui_cell_height() + i / columns() * elements().height);
        ui_text(format_text("GFXSET %d COLOR %d CODE %x-%x", set, colour, first, std::max(first + shown - 1, 0)), 0, 0);
    }

    void handle_keys() {
        const int step = ui_shift_held() ? 1 : ui_control_held() ? columns() : page();
        const int next_set = set + ui_horizontal_step();
        // An empty slot stops the step, so sets behind a gap are not reached.
        if (next_set >= 0 && next_set < max_gfx_sets && current_machine.gfx[next_set])
            set = next_set;
        // The new set may have fewer colours: 20 becomes 4 in a set of 16. The 1 avoids a division
        // by zero.
        colour %= std::max(elements().colour_codes, 1);

        if (osd_key_pressed_repeat(scancode::page_down, 4) && first + step < count())
            first += step;
        if (osd_key_pressed_repeat(scancode::page_up, 4))
            first = std::max(first - step, 0);
        // After a change to a smaller set, falls back to its last full page, or to 0 if it fills
        // none.
        if (first >= count())
            first = std::max(count() - page(), 0);

        if (osd_key_pressed_repeat(UI_KEY_UP, 6) && colour + 1 < elements().colour_codes)
            ++colour;
        if (osd_key_pressed_repeat(UI_KEY_DOWN, 6) && colour > 0)
            --colour;
        if (osd_key_pressed_once(UI_KEY_SNAPSHOT))
            osd_snapshot_save();
    }
};

}  // namespace

void ui_gfx_viewer() {
    if (!current_machine.gfx[0])
        return;
    const ui_orientation_scope upright;
    // A copy, because take_pens marks the palette anew for each page.
    const std::vector<colour_state> games_colours = palette_colour_state;
    viewer view;
    do {
        view.draw();
        osd_frame_update();
        view.handle_keys();
    } while (!osd_key_pressed_once(UI_KEY_GFX_VIEWER) && !osd_key_pressed_once(UI_KEY_CANCEL) && !osd_quit_requested());
    palette_colour_state = games_colours;
    ui_clear_screen();
}
