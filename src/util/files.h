// Whole files, named as under DOS: case does not matter, and a backslash separates directories too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The host's spelling of a path. An exact match wins; components that do not exist stay as they were given.
std::filesystem::path host_path(std::string_view path);

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

/// Null also for what is not a regular file: a pipe or a device might never end. The stream holds the file's lock
/// shared, so that a save into the file waits for it (`replace_file`).
file_ptr open_for_reading(const std::filesystem::path& path);

/// The contents of a regular file, or nothing when it cannot be read whole.
std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path);
std::optional<std::string> read_text_file(const std::filesystem::path& path);
/// Why `read_file` gives nothing for `path`, in the system's words.
std::string unreadable_because(const std::filesystem::path& path);

/// Replaces a file through a temporary one and a rename, so that a crash leaves the old contents or the new; what a
/// crash leaves of the temporary file goes at the file's next save. The temporary file has a name of its own form,
/// `FILE.vexo-save-` and twelve hexadecimal digits, with `FILE` cut short where the folder takes no name so long, and
/// no other file is ever removed, emptied or changed. The new file keeps the owner, group, mode, access list and the
/// extended attributes that the user may read of the one it replaces; where it cannot keep them all or cannot take the
/// old one's place, the file itself is written, under its lock, and a write into it that fails leaves it as it was
/// or says that it may be damaged. A symbolic link is written through, to where it points, whether or not that file
/// exists yet. Creates the directory when it is missing. What is there and is not a regular file, a device or a pipe,
/// is left as it is, and so is a file that the user may not write. A refused save makes nothing. A failure is reported
/// (`report_write_failure`).
bool replace_file(const std::filesystem::path& path, std::span<const uint8_t> contents);
bool replace_text_file(const std::filesystem::path& path, std::string_view text);

/// Opens a file to be written from its start as a stream, for what grows as the game goes on. Links, the directory,
/// what is not a regular file and a file that the user may not write are as for `replace_file`. A failure is
/// reported.
file_ptr create_file_stream(const std::filesystem::path& path);

/// Tells the user what went wrong: on the console, and over the game too while one is shown, for a player who
/// pressed a key and sees nothing happen would never look at the console.
void report_failure(const std::string& text);
/// Tells the user why `read_file` could not read `path`.
void report_read_failure(const std::filesystem::path& path);
/// Tells the user that `path` could not be written; `error` is an errno value.
void report_write_failure(const std::filesystem::path& path, int error);
void report_write_failure(const std::filesystem::path& path, const std::string& reason);

/// Waits for the user to press Return. The end of the input counts as one.
std::string read_console_line();
