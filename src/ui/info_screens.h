// The screens that tell about the game. Those shown at start-up are declared in core/upcalls.h.
#pragma once

#include "ui/screen.h"

screen_result ui_show_credits(screen_state& state);
screen_result ui_show_game_info(screen_state& state);
screen_result ui_show_history(screen_state& state);
