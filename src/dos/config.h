// The options. Each has a built-in default, which its section of the configuration file overrides, then the
// section that is named after the game, then the command line. A key that the file lacks is added to it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dos/frontend/frontend.h"
#include "driver.h"

/// The file is neither read nor written.
inline bool ignore_config_flag = false;

/// Reads every option into the settings of its module. The arguments come without the program's name.
void config_parse_options(std::span<const std::string> arguments, const game_driver& game);

/// The two groups that are also needed by themselves.
void config_get_rom_paths(std::span<const std::string> arguments, const game_driver& game);
void config_get_inp_path(std::span<const std::string> arguments);

/// Switches are named without their "-" and compared without regard to case.
switch_kind config_kind_of_switch(std::string_view name);
bool config_has_switch(std::span<const std::string> arguments, std::string_view name);
/// What follows the last such switch.
std::optional<std::string> config_switch_value(std::span<const std::string> arguments, std::string_view name);

/// The first argument that is neither a switch nor a switch's value.
std::optional<std::string> config_game_argument(std::span<const std::string> arguments);
