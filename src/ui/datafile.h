// The texts about a game in the optional files "history.dat" and "vexoinfo.dat".
//
//     $info=name,other_name
//     $bio                        ($vexo in the second file)
//     Words, which are reflowed. An empty line starts a paragraph.
//
//     $end
#pragma once

#include <optional>
#include <string>

#include "driver.h"

/// A game's history followed by its notes, each taken from its parent when it has none. Paragraphs end in "\n".
std::optional<std::string> datafile_load_driver_text(const game_driver& game);
