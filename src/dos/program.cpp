/*
 * Carries one run from the arguments to the exit code: it opens the error log, starts the desktop
 * and the configuration, and offers the arguments to the front end before it plays a game. The
 * game comes from the header of an input log, from an exact name, or from the closest description.
 * `play` owns the input logs and `options` borrows them while the game runs. What was started is
 * stopped in the reverse order.
 */
#include "dos/program.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/cpu_queries.h"
#include "core/machine.h"
#include "dos/audio.h"
#include "dos/config.h"
#include "dos/config_file.h"
#include "dos/fileio.h"
#include "dos/frontend/frontend.h"
#include "dos/input.h"
#include "drivers/neogeo/definitions.h"
#include "host/clock.h"
#include "host/window.h"
#include "util/files.h"
#include "util/log.h"
#include "util/text.h"

namespace {

/// An input log opens with the game's short name, padded with zeros.
using input_log_header = std::array<uint8_t, 32>;

using argument_list = std::span<const std::string>;

void osd_signal_handler(int number) {
    // The interrupted code may hold a lock that the dump needs; then the alarm ends the program.
    std::signal(SIGALRM, SIG_DFL);
    alarm(2);
    if (number == SIGINT && current_machine.screen_bitmap)
        cpu_dump_all_states();
    // The window, and with it all that the graphics library has set up, goes with the process.
    std::signal(number, SIG_DFL);
    // The default action is back in place, so the process ends by the signal itself and its parent
    // sees that signal, not an ordinary exit code.
    std::raise(number);
}

// Scans the whole list for the smallest `name_fuzzy_distance`. Null when no driver comes below the
// starting distance, as with an empty list.
const game_driver* closest_description(std::string_view typed_game_name) {
    const game_driver* best = nullptr;
    int best_distance = 9999;
    for (const game_driver* game : driver_list()) {
        const int distance = name_fuzzy_distance(typed_game_name, game->description);
        // On a tie the earlier driver stays, unless it carries flags and the later one has a
        // parent and is not marked as not working.
        const bool sounder = best && best->flags != 0 && game->parent && !(game->flags & GAME_NOT_WORKING);
        if (distance < best_distance || (distance == best_distance && sounder)) {
            best = game;
            best_distance = distance;
        }
    }
    return best;
}

const game_driver* defined_game(std::string_view name, argument_list arguments) {
    return drvdef_olddrv_option(arguments) ? nullptr : drvdef_load(name);
}

// Tries a loaded definition first, then the exact name in the built-in list, and last a guess by
// description, so a misspelt name usually still starts some game.
const game_driver* game_by_name(const std::string& typed_game_name, argument_list arguments) {
    if (const game_driver* game = defined_game(typed_game_name, arguments)) {
        std::printf("Game name : %s\n", escaped(typed_game_name).c_str());
        return game;
    }
    if (const auto index = driver_index_by_name(typed_game_name))
        return driver_list()[*index];

    const game_driver* game = closest_description(typed_game_name);
    if (game)
        std::printf("fuzzy name compare, running %s\n", game->name.c_str());
    else
        std::printf("Game \"%s\" not supported\n", escaped(typed_game_name).c_str());
    return game;
}

/// Leaves the log at its first frame. Null when it has no header, or names no game that we know.
const game_driver* game_of_log(osd_file& log, argument_list arguments) {
    input_log_header header{};
    osd_file_read(log, header);
    if (!std::isalnum(header[0])) {
        // Without a header the first frame begins at byte 0, so the bytes just read must be given
        // back.
        osd_file_seek(log, 0, seek_origin::start);
        return nullptr;
    }

    // The name ends at the first zero, or takes all 32 bytes when there is none.
    const std::string name(header.begin(), std::ranges::find(header, 0));
    const game_driver* game = defined_game(name, arguments);
    if (const auto built_in = std::ranges::find(driver_list(), name, &game_driver::name);
        !game && built_in != driver_list().end())
        game = *built_in;
    // For an unknown name the log stays just past its header, so a game named in the arguments can
    // still be played back from it.
    if (game) {
        std::printf("Playing back previously recorded game %s (%s) [press return]\n", escaped(game->name).c_str(),
                    escaped(game->description).c_str());
        osd_wait_for_return();
    }
    return game;
}

// Null both when the switch is absent and when the file does not open. Only the second prints a
// message, and `play` goes on without the log in either case.
osd_file_ptr open_input_log(const char* switch_name, file_mode mode, argument_list arguments) {
    const std::optional<std::string> name = config_switch_value(arguments, switch_name);
    osd_file_ptr log = name ? osd_fopen(*name, {}, file_type::input_log, mode) : nullptr;
    if (name && !log) {
        // One that cannot be written has said why already.
        const std::filesystem::path path = input_log_path(*name);
        const std::string reason = mode == file_mode::read ? ": " + unreadable_because(path) : "";
        std::printf("Unable to open the input log %s for -%s%s\n", escaped(path.native()).c_str(), switch_name,
                    reason.c_str());
    }
    return log;
}

/// A game that is played back takes no input of its own, so a log recorded beside it would hold only its header;
/// one of the same name would be the log that is played, cut short.
bool records_while_playing_back(argument_list arguments) {
    return config_switch_value(arguments, "playback") && config_switch_value(arguments, "record");
}

void write_log_header(osd_file& log, const game_driver& game) {
    input_log_header header{};
    // A name of 6 letters leaves 26 zeros after it, where `game_of_log` stops reading; one longer
    // than 32 bytes is cut.
    std::memcpy(header.data(), game.name.data(), std::min(game.name.size(), header.size()));
    osd_file_write(log, header);
}

// A game that the log names goes before the one in the arguments, which is then not looked at.
const game_driver* choose_game(osd_file* playback, argument_list arguments) {
    if (const game_driver* recorded = playback ? game_of_log(*playback, arguments) : nullptr)
        return recorded;
    if (const std::optional<std::string> typed_game_name = config_game_argument(arguments))
        return game_by_name(*typed_game_name, arguments);
    std::printf("No game is named, and there is no input log that names one\n");
    return nullptr;
}

bool play(argument_list arguments, bool has_display) {
    if (records_while_playing_back(arguments)) {
        std::printf("A game cannot be played back and recorded at once: give -playback or -record\n");
        return false;
    }
    config_get_inp_path(arguments);
    const osd_file_ptr playback = open_input_log("playback", file_mode::read, arguments);
    const game_driver* game = choose_game(playback.get(), arguments);
    if (!game)
        return false;
    // Every value that is ignored is named, with a window or without.
    config_parse_options(arguments, *game);
    if (!has_display) {
        std::printf("%s\n", desktop_error().c_str());
        return false;
    }
    if (audio_options.soundcard == soundcard_none)
        options.samplerate = 0;

    // Opened for writing only once a game is chosen and a display exists, so a run that fails
    // earlier does not cut short an old log of that name.
    const osd_file_ptr record = open_input_log("record", file_mode::write, arguments);
    if (record)
        write_log_header(*record, *game);

    options.playback = playback.get();
    options.record = record.get();
    const bool played = game_run(*game);
    // Cleared before the two owners in this function close their files, or `options` would be left
    // with dangling pointers.
    options.playback = options.record = nullptr;
    return played;
}

int run_job_or_game(std::span<std::string> arguments, bool has_display) {
    if (!seal_start()) {
        std::printf("Unable to initialize SEAL\n");
        return EXIT_FAILURE;
    }
    // The lambda copies the span and not the strings, so the context must not outlive the vector
    // in `program_run`.
    const frontend_context context{driver_list(), config_kind_of_switch,
                                   [arguments](const game_driver& game) { config_get_rom_paths(arguments, game); }};
    // An exit code means that the front end took the job; without one, a game is to be played.
    if (const std::optional<int> exit_code = frontend_run(arguments, context))
        return *exit_code;
    return play(arguments, has_display) ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

// Walks the description once and takes each typed letter at its first match, ignoring case.
// "rdrace" against "Road Race" skips "oa" and the space, two runs, so the distance is 2. What
// follows the last typed letter costs nothing, and an empty typed name gives 0.
int name_fuzzy_distance(std::string_view typed, std::string_view description) {
    int skipped_runs = 0;
    bool matching = true;
    for (; !typed.empty() && !description.empty(); description.remove_prefix(1)) {
        const bool matches = ascii_lower(typed.front()) == ascii_lower(description.front());
        if (matches)
            typed.remove_prefix(1);
        else if (matching)
            ++skipped_runs;
        matching = matches;
    }
    return skipped_runs + static_cast<int>(typed.size());
}

void osd_signal_handlers_install() {
    for (const int number : {SIGABRT, SIGFPE, SIGILL, SIGSEGV, SIGTERM, SIGINT, SIGQUIT})
        std::signal(number, osd_signal_handler);
}

int program_run(std::vector<std::string> arguments, void (*library_started)()) {
    std::printf("ZOVEXO Build 9\n");
    ignore_config_flag = config_has_switch(arguments, "ignorecfg");
    const bool wants_log = config_has_switch(arguments, "log");
    const file_ptr log(wants_log ? std::fopen("error.log", "w") : nullptr);
    if (wants_log && !log)
        report_write_failure("error.log", errno);
    error_log = log.get();
    if (log)
        std::setvbuf(log.get(), nullptr, _IOLBF, BUFSIZ);  // its last lines matter most after a crash

    // A failure does not end the run here: front end jobs still get their turn, and `play` prints
    // the reason once it needs the display.
    const bool has_display = desktop_start();
    if (library_started)
        library_started();
    config_open("vexo.cfg");
    const int exit_code = run_job_or_game(arguments, has_display);
    config_close();
    desktop_stop();

    // `log` closes the file on return, so the borrowed pointer has to go first.
    error_log = nullptr;
    return exit_code;
}

bool osd_start_devices() {
    if (!audio_start())
        return false;
    input_start();
    return true;
}

void osd_stop_devices() {
    audio_stop();
    input_stop();
}

bool osd_quit_requested() {
    return window_close_requested();
}

void osd_wait_for_return() {
    // Named so that it lives until the line has been read; a temporary would end with its own
    // statement.
    const console_question_title asking("press Return in the terminal");
    read_console_line();
}

void osd_idle() {
    window_idle();
    input_frame_end();
}

std::tm osd_local_time() {
    return wall_clock();
}
