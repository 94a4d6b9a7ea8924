// The screens that change a game's settings. They work on the running machine's input list and on the default
// key table, which the core saves when the game ends.
#pragma once

#include "ui/screen.h"

screen_result ui_setup_dip_switches(screen_state& state);
screen_result ui_setup_game_keys(screen_state& state);
screen_result ui_setup_game_joysticks(screen_state& state);
screen_result ui_setup_default_keys(screen_state& state);
screen_result ui_setup_default_joysticks(screen_state& state);
screen_result ui_setup_analog(screen_state& state);
screen_result ui_setup_calibrate_joysticks(screen_state& state);
screen_result ui_setup_bookkeeping(screen_state& state);

bool ui_game_has_analog_controls();
