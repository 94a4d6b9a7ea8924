// The program from its arguments to its exit code: a job of the front end, or one game.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The arguments come without the program's name. `library_started` is called as soon as the graphics library,
/// which installs signal handlers of its own, is up.
int program_run(std::vector<std::string> arguments, void (*library_started)() = nullptr);

void osd_signal_handlers_install();

/// How many runs of the description must be skipped to spell the typed name, plus the typed characters left over.
int name_fuzzy_distance(std::string_view typed, std::string_view description);
