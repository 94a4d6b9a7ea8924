/*
 * Appends printf-style diagnostics to the error log, and drops them while it is null.
 */
#include "util/log.h"

#include <cstdarg>

void log_error(const char* format, ...) {
    if (!error_log)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(error_log, format, arguments);
    va_end(arguments);
}
