/*
 * Builds the texts about the program and the running game, and shows them in two ways. The
 * start-up screens hold the caller in show_until until a key answers or the program's window is
 * closed, and a false result tells the caller not to go on. The menu's screens draw once for each
 * call and return whether to stay. Both ways use the same text builders; the history alone keeps
 * its wrapped lines between calls.
 */
#include "ui/info_screens.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/cpu_queries.h"
#include "core/upcalls.h"
#include "sound/sound.h"
#include "ui/datafile.h"
#include "ui/text.h"
#include "util/text.h"

namespace {

constexpr std::string_view agreement =
    "Please do not pass on the source code or the executable of this program together with ROM images.\n"
    "Doing so harms the further development of vexo, and could bring legal action by those who hold the rights "
    "to the ROM images.\n"
    "\n"
    "IF YOU DON'T AGREE WITH THE ABOVE, PRESS ESC.\n"
    "If you agree, type OK.";

/// The wrapped text, from entering the history screen to leaving it.
std::vector<std::string> ui_history_text;

std::string credits_text() {
    return "The following people\ncontributed to this driver:\n\n" + current_machine.game->credits + "\n";
}

// Looks at the whole family, the parent and its clones, whichever of them is given. The game
// itself drops out when it carries the flag, as it does when warnings_text calls.
std::string working_clones_text(const game_driver& game) {
    const game_driver* main_game = game.parent ? game.parent : &game;
    std::string names;
    for (const game_driver* other : driver_list()) {
        if ((other == main_game || other->parent == main_game) && !(other->flags & GAME_NOT_WORKING))
            names += other->name + "\n";
    }
    return names.empty() ? "" : "\n\nThere are clones of this game which work. They are:\n\n" + names;
}

std::string warnings_text(const game_driver& game) {
    // This warning stands alone: smaller problems are not listed beside it.
    if (game.flags & GAME_NOT_WORKING)
        return "THIS GAME DOESN'T WORK PROPERLY" + working_clones_text(game);

    // Flags can be combined; the lines come out in this order.
    constexpr std::pair<game_flags, const char*> problems[] = {
        {GAME_COLOURS_IMPERFECT, "The colors aren't 100% accurate.\n"},
        {GAME_COLOURS_WRONG, "The colors are completely wrong.\n"},
        {GAME_SOUND_IMPERFECT, "The sound emulation isn't 100% accurate.\n"},
        {GAME_HAS_NO_SOUND, "The game lacks sound.\n"},
    };
    std::string text = "There are known problems with this game:\n\n";
    for (const auto& [flag, problem] : problems) {
        if (game.flags & flag)
            text += problem;
    }
    return text;
}

// The fraction is padded to six digits: 12,000,096 gives " 12.000096 MHz", which would otherwise
// read 12.96. The leading blank parts it from the chip's name.
std::string megahertz(int clock) {
    return format_text(" %d.%06d MHz", clock / 1'000'000, clock % 1'000'000);
}

std::string chips_text(const machine_driver& board) {
    std::string text = "CPU:\n";
    for (const machine_cpu& cpu : board.cpus())
        text += cpu_type_name(cpu.cpu_type) + megahertz(cpu.clock) + (cpu.audio ? " (sound)" : "") + "\n";

    text += board.sound_attributes & SOUND_STEREO ? "\nSound (stereo):\n" : "\nSound:\n";
    for (const machine_sound& chip : board.sound_chips()) {
        // A count or clock of 0 is left out instead of being printed.
        if (sound_num(chip) != 0)
            text += format_text("%dx", sound_num(chip));
        text += sound_name(chip);
        if (sound_clock(chip) != 0)
            text += megahertz(sound_clock(chip));
        text += "\n";
    }
    return text;
}

// The need for 16 bits outranks a changing palette when both flags are set.
const char* palette_kind(unsigned video_attributes) {
    if (video_attributes & VIDEO_NEEDS_16BIT)
        return "(16-bit required)\n";
    return video_attributes & VIDEO_MODIFIES_PALETTE ? "(dynamic)\n" : "(static)\n";
}

std::string display_text(const game_driver& game) {
    const machine_driver& board = *game.machine;
    // A vector game has no pixels to describe, so the size and colours are left out.
    if (board.video_attributes & VIDEO_VECTOR)
        return "\nVector Game\n";

    // The picture fills a 4:3 tube.
    const int width = board.visible_area.width();
    const int height = board.visible_area.height();
    // A pixel is 4/width wide and 3/height high, which makes 4 * height to 3 * width. For 320 by
    // 224 that is 896:960, and the common divisor 64 reduces it to 14:15.
    const int common = std::gcd(4 * height, 3 * width);
    return "\nScreen resolution:\n" +
           format_text("%d x %d (%s) %d Hz\npixel aspect ratio %d:%d\n", width, height,
                       game.orientation & ORIENTATION_SWAP_XY ? "V" : "H", board.frames_per_second, 4 * height / common,
                       3 * width / common) +
           format_text("%d colors ", board.total_colors) + palette_kind(board.video_attributes);
}

std::string game_info_text() {
    const game_driver& game = *current_machine.game;
    return game.description + "\n" + game.year + " " + game.manufacturer + "\n\n" + chips_text(*game.machine) +
           display_text(game);
}

/// Shows frames of a window until `answered` says so. False when the program's window is closed meanwhile.
bool show_until(auto draw, auto answered) {
    for (;;) {
        // The window goes out before the keys are read, so it is seen at least once. Closing the
        // program is checked ahead of an answer.
        draw();
        osd_frame_update();
        if (osd_quit_requested())
            return false;
        if (answered())
            break;
    }
    // Sends one cleared frame, so that the answered window does not linger on the display.
    ui_clear_screen();
    osd_frame_update();
    return true;
}

bool show_until_any_key(auto draw) {
    return show_until(draw, [] { return osd_key_pressed_once(UI_KEY_ANY); });
}

/// Takes O and then K, or left and then right for a player with only a stick. False for Esc.
bool show_until_ok(std::string_view text, std::string_view prompt = {}) {
    // Lives across frames, so O and K may come in different ones. A K before the O does not count.
    bool begun = false;
    bool refused = false;
    const auto answered = [&] {
        refused = osd_key_pressed_once(UI_KEY_CANCEL);
        // Read before the second key, so that both may fall into the same frame.
        begun |= osd_key_pressed_once(scancode::o) || osd_key_pressed_once(UI_KEY_LEFT);
        const bool ended = osd_key_pressed_once(scancode::k) || osd_key_pressed_once(UI_KEY_RIGHT);
        return refused || (begun && ended);
    };
    // Esc also ends show_until with true, hence the separate test. It runs after the window, when
    // `refused` has its final value.
    return show_until([&] { ui_message_window(text, prompt); }, answered) && !refused;
}

// Wrapping and scrolling both take their width from here and must agree, or the lines would not
// match the window.
int history_columns() {
    return ui_columns() - 3;
}

void scroll_history(int& position) {
    // The arrow takes the place of a line, so position 1 would look like position 0.
    constexpr int repeat_speed = 4;
    // Going up, the positions run 3, 2, 0; going down, 0, 2, 3.
    if (osd_key_pressed_repeat(UI_KEY_UP, repeat_speed))
        position = position <= 2 ? 0 : position - 1;
    if (osd_key_pressed_repeat(UI_KEY_DOWN, repeat_speed))
        position = position == 0 ? 2 : position + 1;
}

}  // namespace

// False for Esc and for a closed window alike.
bool ui_show_disclaimer() {
    return show_until_ok(agreement);
}

void ui_show_driver_credits() {
    show_until_any_key([] { ui_message_window(credits_text(), "\n\tPress any key"); });
}

bool ui_show_warnings() {
    const game_driver& game = *current_machine.game;
    // A game without flags goes straight to its information. A refusal returns before that is
    // shown.
    if (game.flags != 0 && !show_until_ok(warnings_text(game), "\nType OK to continue"))
        return false;

    ui_clear_screen();
    // The box covers the whole screen and is drawn first, so that the message lies on top of it.
    const bool go_on = show_until_any_key([] {
        ui_draw_box(0, 0, ui_width(), ui_height());
        ui_message_window(game_info_text(), "\n\tVEXO Build 9\n\tPress any key");
    });
    // Three more frames follow a key press, and none follow a closed window.
    for (int frame = 1; go_on && frame < 4; ++frame)
        osd_frame_update();
    return go_on;
}

// Keeps nothing between calls, so the state is not needed; the same goes for the game information.
screen_result ui_show_credits(screen_state& /*state*/) {
    return ui_text_screen(credits_text());
}

screen_result ui_show_game_info(screen_state& /*state*/) {
    return ui_text_screen(game_info_text());
}

screen_result ui_show_history(screen_state& state) {
    // True from the second call on, so the files are read and wrapped once for each visit and not
    // in each frame.
    if (!std::exchange(state.waiting, true)) {
        const std::optional<std::string> text = datafile_load_driver_text(*current_machine.game);
        ui_history_text = ui_wrap_lines(text ? *text + std::string(ui_return_line) : "", history_columns());
    }

    screen_result result{};
    if (ui_history_text.empty()) {
        result = ui_text_screen("\tHistory not available\n");
    } else {
        // Eight rows less than the window holds, but at least three: 28 rows give 20, and 10 give
        // 3.
        ui_text_scroll(state.line, history_columns(), std::max(ui_window_rows() - 8, 3), ui_history_text);
        // Runs after the drawing, so a scroll shows in the next frame.
        scroll_history(state.line);
        result = ui_leave_keys(true);
    }
    // Leaving drops the lines and clears `waiting` and the position, so the next visit loads the
    // text anew and begins at the top.
    if (result != screen_result::stay) {
        ui_history_text = {};
        state = {};
    }
    return result;
}
