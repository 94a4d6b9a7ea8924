// The graphics viewer: pages through the characters and sprite tiles of the running game.
#pragma once

/// Returns when the user leaves it. The game stands still meanwhile.
void ui_gfx_viewer();
