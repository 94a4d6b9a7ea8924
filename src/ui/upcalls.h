// What the interface calls of the cheat engine, which is built upon it.
#pragma once

/// Draws the watches, applies the active cheats and acts on the engine's keys.
void cheat_do_frame();

/// Keeps control, with the machine stopped and the sound off, until the user leaves it.
void cheat_main_menu();
