// What the board does differently for single games, going by their exact short names.
#pragma once

/// The games that other parts of the board ask after.
enum class game_id { other = -1, samsho3 = 3, gururin = 7, sdodgeb = 19 };

inline game_id neogeo_game_id = game_id::other;

/// Installs the running game's idle-loop handlers, and sets its id and its backup RAM filter.
void neogeo_game_setup();
