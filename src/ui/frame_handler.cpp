// The interface's one entry during emulation: its keys, the pause and the message line.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cpu.h"
#include "core/machine.h"
#include "core/upcalls.h"
#include "drivers/neogeo/combos.h"
#include "drivers/neogeo/quick_state.h"
#include "ui/gfx_viewer.h"
#include "ui/screen.h"
#include "ui/setup_menu.h"
#include "ui/sliders.h"
#include "ui/text.h"
#include "ui/upcalls.h"
#include "ui/windows.h"
#include "util/text.h"
#include "util/upcalls.h"

namespace {

constexpr int last_quick_slot = 999;
constexpr int slot_text_frames = 9;
constexpr int paused_brightness_percent = 65;

/// The menu and the sliders exclude each other.
enum class overlay { none, menu, sliders };

struct interface_state {
    overlay shown = overlay::none;
    int slot_text_frames_left = 0;
    std::string ui_message_text;
    int ui_message_frames = 0;
} ui;

void show(overlay next) {
    screen_clear_request |= ui.shown != overlay::none;
    ui.shown = next;
}

/// With Shift, the key steps the slot instead.
void handle_quick_key(int code, int slot_step, void (*action)()) {
    if (!osd_key_pressed_once(code))
        return;
    if (!ui_shift_held()) {
        action();
        return;
    }
    neogeo_quick_slot = std::clamp(neogeo_quick_slot + slot_step, 0, last_quick_slot);
    ui.slot_text_frames_left = slot_text_frames;
}

void handle_quick_states() {
    if (ui.slot_text_frames_left > 0) {
        --ui.slot_text_frames_left;
        ui_text(format_text("Save Slot %d", neogeo_quick_slot), 0, 0);
    }
    handle_quick_key(UI_KEY_QUICK_SAVE, -1, neogeo_quick_save);
    handle_quick_key(UI_KEY_QUICK_LOAD, 1, neogeo_quick_load);
}

/// True when the user asks to quit.
bool handle_menu_and_sliders() {
    if (ui.shown != overlay::menu) {
        if (osd_key_pressed_once(UI_KEY_CANCEL))
            return true;
        if (osd_key_pressed_once(UI_KEY_MENU))
            show(overlay::menu);
    }
    if (ui.shown == overlay::menu && !ui_setup_menu_handle())
        show(overlay::none);

    if (osd_key_pressed_once(UI_KEY_SLIDERS))
        show(ui.shown == overlay::sliders ? overlay::none : overlay::sliders);
    if (ui.shown == overlay::sliders)
        ui_sliders_handle();
    return false;
}

/// The longest run of the text without a space or a line end: in a failure, the name of the file.
std::pair<size_t, size_t> longest_word(std::string_view text) {
    std::pair<size_t, size_t> longest{0, 0};
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find_first_of(" \n", start), text.size());
        if (end - start > longest.second)
            longest = {start, end - start};
        start = end + 1;
    }
    return longest;
}

/// The message in at most `rows` lines. Where it takes more, a name longer than a line, such as a deep path, gives up
/// its middle to "..." until it fits, so that what follows the name, the reason for a failure, stays in view. A text
/// that is long for other reasons loses its last lines.
std::vector<std::string> message_lines(std::string text, int columns, size_t rows) {
    constexpr std::string_view dots = "...";
    const size_t line = std::max<size_t>(columns, dots.size());
    std::vector<std::string> lines = ui_wrap_lines(text, columns);
    while (lines.size() > rows) {
        const auto [start, length] = longest_word(text);
        if (length <= line)
            break;
        // At least what the lines past the last hold, and never so much that the name becomes shorter than a line.
        const size_t cut = std::min((lines.size() - rows) * line + dots.size() + 1, length - line + dots.size());
        // A quoted name may hold escapes such as \x1b, which go or stay whole, as its characters do.
        const size_t first = (length - cut) / 2;
        const auto [from, to] = whole_escapes_around(std::string_view(text).substr(start, length), first, first + cut);
        text.replace(start + from, to - from, dots);
        lines = ui_wrap_lines(text, columns);
    }
    lines.resize(std::min(lines.size(), rows));
    return lines;
}

/// A message wider than the screen, such as a failure that names a file and then says why, is broken at spaces, or
/// inside a name longer than a line, with the box growing upwards from where a one-line box stands until it reaches
/// the top. The console has the whole text.
void draw_message() {
    if (ui.ui_message_frames == 0)
        return;
    std::vector<std::string> lines =
        message_lines(ui.ui_message_text, ui_columns() - 2, std::max(ui_height() / ui_cell_height() - 2, 1));
    if (lines.empty())
        lines.emplace_back();  // an empty message still has its box
    const int rows = static_cast<int>(lines.size());
    const int width = ui_text_width(*std::ranges::max_element(lines, {}, &std::string::size)) + 2 * ui_cell_width();
    const int raised = (rows - 1) * ui_cell_height();
    ui_draw_box((ui_width() - width) / 2, ui_height() - 3 * ui_cell_height() - raised, width,
                2 * ui_cell_height() + raised);
    for (int row = 0; row < rows; ++row)
        ui_text_centred(lines[row], ui_height() - 5 * ui_cell_height() / 2 - raised + row * ui_cell_height());
}

/// Holds the machine by not returning. The menu and the sliders work on the frozen picture. True for a quit.
bool pause_game() {
    const ui_mute_scope mute;
    const int brightness = osd_brightness_get();
    osd_brightness_set(brightness * paused_brightness_percent / 100);

    bool quit = false;
    while (!osd_key_pressed_once(UI_KEY_UNPAUSE)) {
        if (screen_clear_request || screen_full_refresh) {
            screen_clear_request = true;
            screen_draw_game();
        }
        quit = handle_menu_and_sliders() || osd_quit_requested();
        if (quit)
            break;
        draw_message();
        osd_frame_update();
    }
    osd_brightness_set(brightness);
    return quit;
}

}  // namespace

void ui_sliders_init() {
    ui.shown = overlay::none;
    ui_setup_menu_build();
    ui_sliders_build();
}

void ui_message_show(std::string_view text) {
    ui.ui_message_text = text;
    ui.ui_message_frames = 2 * current_machine.machine->frames_per_second;
}

void ui_failure_show(std::string_view text) {
    if (current_machine.screen_bitmap)
        ui_message_show(text);
}

bool ui_frame_handler() {
    handle_quick_states();
    if (osd_key_pressed_repeat(UI_KEY_SNAPSHOT, 1))
        osd_snapshot_save();
    if (options.cheat)
        cheat_do_frame();
    if (handle_menu_and_sliders())
        return true;
    if (osd_key_pressed_once(UI_KEY_RESET))
        machine_reset_request();
    if (osd_key_pressed_once(UI_KEY_PAUSE) && pause_game())
        return true;

    draw_message();
    if (ui.ui_message_frames > 0 && --ui.ui_message_frames == 0)
        screen_clear_request = true;

    if (osd_key_pressed_once(UI_KEY_GFX_VIEWER)) {
        const ui_mute_scope mute;
        ui_gfx_viewer();
    }
    neogeo_combo_settings_read();
    return false;
}
