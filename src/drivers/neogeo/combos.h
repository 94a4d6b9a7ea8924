// Aids for fighting games: four more buttons for each player, which press several inputs at once or play a
// recorded combo, and autofire. The core calls their per-frame steps; see core/upcalls.h.
//
// A combo file is a list of words, such as "2 qcf + A end": a number is for how many frames the inputs after it
// are held, "+" adds a button to the last input, and "end" closes one of at most eight combos.
#pragma once

/// Reads the running game's ".cmb" file and answers the number of combos in it.
int neogeo_combo_file_load();

/// Takes the buttons' meanings and the autofire settings from the input ports.
void neogeo_combo_settings_read();

/// Gives both players their controls back.
void neogeo_combo_stop();
