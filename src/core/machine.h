// The life of one game: set-up, the frame's screen update, tear-down.
#pragma once

#include "driver.h"

/// Runs a game until the user quits. False, after one line on the console, when it could not be started.
[[nodiscard]] bool game_run(const game_driver& game);

/// The steps of `game_run`, in order.
[[nodiscard]] bool game_select(const game_driver& game);
[[nodiscard]] bool machine_init();
[[nodiscard]] bool machine_run();
void machine_shutdown();

/// The first and last steps of `machine_run`: palette, graphics sets, display mode, font and pens.
[[nodiscard]] bool display_open();
void display_close();

/// Ends a frame: sound, picture, user interface, pacing. True when the user asks to quit.
bool screen_update();

/// The picture alone: lets the board draw into the screen bitmap.
void screen_draw_game();

/// Stored data is left alone while an input log is open and once a cheat has been used.
bool game_hiscore_files_allowed();

/// Requests to the next `screen_draw_game`.
inline bool screen_full_refresh = false;
inline bool screen_clear_request = false;

/// Set by the cheat engine when a cheat is activated.
inline bool cheat_was_used = false;

/// Runs of the vector generator since the speed display last looked.
inline int vector_updates = 0;
