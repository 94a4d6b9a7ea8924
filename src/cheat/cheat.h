// The cheat engine as the user interface sees it. Its start and stop are declared in core/upcalls.h.
//
// This folder holds what a cheat does: the database, the active cheats, the watches and the search. The screens
// that drive them are in screens/.
#pragma once

/// Draws the watches, applies the active cheats and acts on the engine's keys.
void cheat_do_frame();

/// Keeps control, with the machine stopped and the sound off, until the user leaves it.
void cheat_main_menu();
