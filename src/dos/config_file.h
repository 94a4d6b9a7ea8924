// The configuration file behind the library's `get_config_*` and `set_config_*` functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// A file that is missing counts as empty. One that cannot be read is reported, read as empty and never written.
void config_open(const char* file_name);

/// As it was given to `config_open`.
const char* config_file_name();

/// The names of the keys in every copy of a section, named as in the file, as the library would list them from the
/// file as it was read, in time that grows with the file alone. Keys that have been set since are not among them.
std::vector<std::string> config_section_keys(std::string_view section);

/// Writes the file if a key has changed. A failure is reported, and leaves the file as it was.
void config_save();

/// A value that the library has read, with the bytes that it would not read as themselves, those that are no UTF-8
/// and a lone CR, as they were in the file.
std::string config_as_written(std::string_view read);

/// A name as the library reads it in the file, such as a section's that is no UTF-8.
std::string config_as_read(std::string_view written);

/// A line or a value as a message quotes it: its beginning, which is enough to find it, so that a long one does not
/// flood the console, with its control characters as escapes (`escaped`).
std::string config_quoted(std::string_view text);

/// Saves for the last time. The library must still be running.
void config_close();
