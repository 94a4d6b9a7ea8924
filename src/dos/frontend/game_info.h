// The description of the built-in games for other programs to read: a block for each game, a line for each item.
//
//     game (
//         name example
//         rom ( name ex_p1.rom size 524288 crc 0123abcd )
//     )
#pragma once

#include <cstdio>
#include <span>

#include "driver.h"

/// Every game, then the ROM and sample sets that belong to no game.
void info_print_all_games(std::FILE* out, std::span<game_driver* const> games);
void info_print_game(std::FILE* out, const game_driver& game);
