#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/bytes.h"
#include "util/text.h"
#include "util/upcalls.h"

namespace fs = std::filesystem;

namespace {

/// No ROM, archive member or text of ours comes near this, and every length in our formats fits 31 bits.
constexpr uintmax_t max_file_size = 0x7FFFFFFF;

/// The entry of `directory` that is spelt like `name` but for case; of several, the first in byte order.
fs::path find_entry(const fs::path& directory, const fs::path& name) {
    std::error_code error;
    if (fs::exists(directory / name, error))
        return name;

    fs::path found;
    for (fs::directory_iterator entry(directory.empty() ? "." : directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path candidate = entry->path().filename();
        if (equals_ignoring_case(candidate.native(), name.native()) && (found.empty() || candidate < found))
            found = candidate;
    }
    return found.empty() ? name : found;
}

/// The owner and the mode of a file that is replaced, which the new file takes over.
struct replaced_file {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

/// Answers 0 when the user may write the file that is to be replaced, else the errno value.
///
/// The rename that replaces a file needs only the right to write its folder, so the file's own rights are asked
/// here. The kernel answers for the effective user, with its groups and access lists; but it lets the superuser
/// write a file that has no write bit at all, and such a file is one that its owner has made read-only to keep it.
/// So a file without any write bit is refused to everyone, as the kernel refuses to run a file without any
/// execute bit even for the superuser.
int write_permission(const fs::path& path, mode_t mode) {
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 ? 0 : EACCES;
}

/// Gives the new file the owner and mode of the old one. Only the superuser may give a file to another owner, and
/// a user may give it only to a group of their own: where that is refused, the file stays the writer's, as a new
/// file would be.
int take_over(int file, const replaced_file& old) {
    if (fchown(file, old.owner, old.group) != 0)
        (void)fchown(file, static_cast<uid_t>(-1), old.group);
    return fchmod(file, old.mode) == 0 ? 0 : errno;  // after the owner, whose change clears the set-id bits
}

/// Answers 0 once the contents are on the disk, else the errno value. A new file takes the umask's mode.
int write_durably(const fs::path& path, std::span<const uint8_t> contents, const std::optional<replaced_file>& old) {
    // Until it has the old file's mode, a replacement is readable by its writer alone.
    const mode_t mode = old ? 0600 : 0666;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file < 0)
        return errno;

    int error = old ? take_over(file, *old) : 0;
    while (!contents.empty() && error == 0) {
        const ssize_t written = write(file, contents.data(), contents.size());
        if (written >= 0)
            contents = contents.subspan(written);
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0 && fsync(file) != 0)
        error = errno;
    if (close(file) != 0 && error == 0)
        error = errno;
    return error;
}

/// The file that `path` names now, when it is a regular file.
std::optional<replaced_file> existing_file(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return replaced_file{.mode = status.st_mode & 07777, .owner = status.st_uid, .group = status.st_gid};
}

}  // namespace

fs::path host_path(std::string_view path) {
    std::string separated(path);
    std::ranges::replace(separated, '\\', '/');

    fs::path resolved;
    for (const fs::path& name : fs::path(separated))
        resolved /= find_entry(resolved, name);
    return resolved;
}

file_ptr open_for_reading(const fs::path& path) {
    std::error_code ignored;
    return file_ptr(fs::is_regular_file(path, ignored) ? std::fopen(path.c_str(), "rb") : nullptr);
}

std::optional<std::vector<uint8_t>> read_file(const fs::path& path) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    std::vector<uint8_t> contents;
    if (error || size > max_file_size || !try_resize(contents, size))
        return std::nullopt;

    const file_ptr file = open_for_reading(path);
    if (!file || (size > 0 && std::fread(contents.data(), size, 1, file.get()) != 1))
        return std::nullopt;
    return contents;
}

std::optional<std::string> read_text_file(const fs::path& path) {
    const auto contents = read_file(path);
    if (!contents)
        return std::nullopt;
    return std::string(contents->begin(), contents->end());
}

bool replace_file(const fs::path& path, std::span<const uint8_t> contents) {
    // Renaming onto a symbolic link would replace the link and leave the user's file behind.
    std::error_code ignored;
    fs::path target = fs::canonical(path, ignored);
    if (target.empty()) {
        target = path;
        fs::create_directories(path.parent_path(), ignored);  // a failure shows when the file is opened
    }

    const std::optional<replaced_file> old = existing_file(target);
    if (old) {
        if (const int refused = write_permission(target, old->mode); refused != 0) {
            report_write_failure(path, refused);
            return false;
        }
    }

    const fs::path temporary = target.native() + format_text(".%d.tmp", getpid());
    int error = write_durably(temporary, contents, old);
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        report_write_failure(path, error);
    }
    return error == 0;
}

bool replace_text_file(const fs::path& path, std::string_view text) {
    return replace_file(path, bytes_of(text));
}

void report_failure(const std::string& text) {
    std::printf("%s\n", text.c_str());
    ui_failure_show(text);
}

std::string unreadable_because(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode))
        return "Not a regular file";
    if (const file_ptr file(std::fopen(path.c_str(), "rb")); !file)
        return std::strerror(errno);
    return std::strerror(static_cast<uintmax_t>(status.st_size) > max_file_size ? EFBIG : EIO);
}

void report_read_failure(const fs::path& path) {
    report_failure(format_text("Unable to read %s: %s", path.c_str(), unreadable_because(path).c_str()));
}

void report_write_failure(const fs::path& path, int error) {
    report_failure(format_text("Unable to write %s: %s", path.c_str(), std::strerror(error)));
}

std::string read_console_line() {
    constexpr size_t max_length = 1024;  // an endless input without a line end must not hold the program
    std::fflush(stdout);
    std::string line;
    for (int c = 0; line.size() < max_length && (c = std::getchar()) != EOF && c != '\n';)
        line += static_cast<char>(c);
    return line;
}
