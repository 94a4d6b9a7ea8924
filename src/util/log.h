// The error log: diagnostics for someone who is debugging a game, written only when -log asked for them.
#pragma once

#include <cstdio>

/// The open log, or null.
inline std::FILE* error_log = nullptr;

[[gnu::format(printf, 1, 2)]] void log_error(const char* format, ...);
