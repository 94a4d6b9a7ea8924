// The jobs that are done on the console in place of running a game: help, listings, verification of ROM and
// sample sets, and identification of files.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver.h"

/// `flag_or_value` is a flag that takes the word after it too, when one follows.
enum class switch_kind { unknown, flag, takes_value, flag_or_value };

/// What the front end needs to know of the rest of the program.
struct frontend_context {
    std::span<game_driver* const> games;
    /// Answers for every switch but the front end's own. The name comes without its "-", in any case.
    std::function<switch_kind(std::string_view name)> kind_of_switch;
    /// Hands the file layer the ROM and sample paths that are configured for a game.
    std::function<void(const game_driver& game)> set_paths_for;
};

/// Does the job that the arguments (without the program's name) ask for and answers the exit code; nothing when
/// they ask for a game. Either way, a switch that was written with "/" is left written with "-".
std::optional<int> frontend_run(std::span<std::string> arguments, const frontend_context& context);

/// Whether an argument can be the value of the switch before it: anything but another switch. A negative number is
/// a value, as in "-volume -12".
bool frontend_is_value(std::string_view argument);

/// Compares the first eight characters without regard to case. "?" stands for any one and "*" for all the rest;
/// an empty text matches everything.
bool frontend_name_match(std::string_view pattern, std::string_view name);
