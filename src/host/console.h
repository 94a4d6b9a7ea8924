// The text console, before there is a window.
#pragma once

#include <optional>

/// Waits for one key, without echo and without Enter. Nothing at the end of the input.
std::optional<int> console_read_key();
