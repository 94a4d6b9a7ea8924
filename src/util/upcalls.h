// What the utilities call of the folders above them.
#pragma once

#include <string_view>

// ---- ui/ ----

/// Puts the text over the game, while one is shown, as the interface's message; otherwise does nothing.
void ui_failure_show(std::string_view text);
