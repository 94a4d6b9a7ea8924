// Where the video RAM puts the tiles of the sprites.
//
// A sprite is one column of up to 32 tiles. A "sticky" one stands to the right of the sprite before it and shares
// its top, height and vertical zoom, so that a chain of them moves and shrinks as one figure.
#pragma once

#include <span>

#include "drivers/neogeo/tile_drawing.h"

/// The tiles with a palette that begin neither right of the visible area nor below it, from back to front.
/// Their numbers are below `neogeo_tile_count`. The list lasts until the next call.
std::span<const sprite_tile> neogeo_place_sprite_tiles();
