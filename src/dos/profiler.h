// Where the host's time goes: the activities of `profiler_mark`, as shares of the last six frames.
#pragma once

#include <string>
#include <vector>

inline bool profiler_enabled = false;

/// A line for each activity that took any time, and one for the CPU switches.
std::vector<std::string> profiler_report();

/// Draws the report at the top left and begins the next frame's counts.
void profiler_show();
