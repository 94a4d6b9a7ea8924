#include "util/files.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "util/bytes.h"
#include "util/text.h"
#include "util/upcalls.h"

namespace fs = std::filesystem;

namespace {

/// No ROM, archive member or text of ours comes near this, and every length in our formats fits 31 bits.
constexpr uintmax_t max_file_size = 0x7FFFFFFF;

/// What a device or a pipe is to a program that reads or writes files whole.
constexpr const char* not_regular = "Not a regular file";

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

/// What a save must give the file that replaces another, so that the new one stands exactly where the old one
/// stood: its owner, group and mode; its access list and extended attributes are copied from the file itself.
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

/// Opens the file that a save replaces, to copy what it keeps: for reading, or where its mode allows writing alone,
/// for writing, which changes nothing. Answers the descriptor, or -1.
int open_replaced(const fs::path& path) {
    // Without waiting: a pipe that took the file's place meanwhile would hold the program until someone wrote to it.
    int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0 && errno == EACCES)
        file = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    return file;
}

/// Gives the new file `file` the owner, group, access list and extended attributes of the old one at `path`; its mode
/// comes once it is written (`give_mode`). Answers false where one of them cannot be given: only the superuser may
/// give a file to another owner, and a user may give it only to a group of their own; a file system may take no
/// access list or attribute of some kind.
bool take_over(int file, const fs::path& path, const replaced_file& old) {
    const int replaced = open_replaced(path);
    // The owner first, whose change clears the set-id bits.
    const bool taken = replaced >= 0 && fchown(file, old.owner, old.group) == 0 &&
                       perm_copy_fd(path.c_str(), replaced, path.c_str(), file, nullptr) == 0 &&
                       attr_copy_fd(path.c_str(), replaced, path.c_str(), file, nullptr, nullptr) == 0;
    if (replaced >= 0)
        close(replaced);
    return taken;
}

/// Gives `file` the mode `mode` once its contents are written: a write by a user without the right to keep them
/// clears the set-id bits, and an access list holds none. The list's mask is the mode's group bits, so the mode leaves
/// the list as it was.
bool give_mode(int file, mode_t mode) {
    return fchmod(file, mode) == 0;
}

/// Writes all of `contents` into `file` from `at` on. Answers 0, else the errno value.
int write_whole(int file, std::span<const uint8_t> contents, off_t at = 0) {
    while (!contents.empty()) {
        const ssize_t written = pwrite(file, contents.data(), contents.size(), at);
        if (written > 0) {
            contents = contents.subspan(written);
            at += written;
        } else if (written == 0 || errno != EINTR) {
            return written == 0 ? EIO : errno;
        }
    }
    return 0;
}

/// Follows the symbolic links that `path` ends in, whether or not the last of them points at a file yet, for
/// renaming onto a link would replace the link and leave the user's file behind. A relative link is read from the
/// link's folder; the path is not tidied, so that `..` after a linked folder goes where the kernel takes it.
/// Answers 0, or the errno value when the links go round.
int follow_links(fs::path& path) {
    constexpr int max_links = 40;  // as many as the kernel follows in a row
    for (int links = 0;; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return 0;
        if (links == max_links)
            return ELOOP;
        const fs::path points = fs::read_symlink(path, error);
        if (error)
            return error.value();
        path = points.is_absolute() ? points : path.parent_path() / points;
    }
}

fs::path folder_of(const fs::path& path) {
    return path.parent_path().empty() ? "." : path.parent_path();
}

/// The reason why `path` may not be written, or nothing when it may. `path` becomes the file that its links lead to,
/// and `old` what a save must keep of the file that is there. What is there and is not a regular file, a device or a
/// pipe, stays: a save would put a regular file in its place, and writing into it might never end. Only a save that
/// may go on makes the folder where it is missing.
std::optional<std::string> refusal_to_write(fs::path& path, std::optional<replaced_file>& old) {
    if (const int error = follow_links(path); error != 0)
        return std::strerror(error);
    if (const fs::path name = path.filename(); name.empty() || name == "." || name == "..")
        return std::strerror(EISDIR);  // a link that ends in "/" names a folder, whether or not it exists yet
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : not_regular;
        old = replaced_file{.mode = status.st_mode & 07777, .owner = status.st_uid, .group = status.st_gid};
        if (const int refused = write_permission(path, old->mode); refused != 0)
            return std::strerror(refused);
        return std::nullopt;
    }
    std::error_code error;
    // A name in the way that is not a folder shows when the file is opened, as the system says it then.
    if (!path.parent_path().empty() && !fs::create_directories(path.parent_path(), error) && error &&
        error != std::errc::file_exists)
        return std::strerror(error.value());
    return std::nullopt;
}

/// The temporary file of a save is named after the file that it replaces, with this mark and a random number of
/// `temporary_digits` hexadecimal digits: no two saves, not even of two machines that share the folder, hold one
/// name, and no other program's file has it.
constexpr std::string_view temporary_mark = ".vexo-save-";
constexpr size_t temporary_digits = 12;

/// What the names of the temporary files of `target` begin with: its name, or, where that leaves no room for the
/// mark and the number in the longest name that its folder takes, as much of it as leaves room, cut between two
/// characters of UTF-8.
std::string temporary_stem(const fs::path& target) {
    constexpr size_t usual_longest_name = 255;
    const long longest = pathconf(folder_of(target).c_str(), _PC_NAME_MAX);
    const size_t room =
        (longest > 0 ? static_cast<size_t>(longest) : usual_longest_name) - temporary_mark.size() - temporary_digits;
    std::string stem = target.filename();
    if (stem.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<uint8_t>(stem[cut]) & 0xC0) == 0x80)  // inside a character
            --cut;
        stem.resize(cut);
    }
    return stem;
}

fs::path temporary_name(const fs::path& target, std::string_view stem) {
    std::random_device random;
    const uint64_t number = (uint64_t{random()} << 32 | random()) & ((uint64_t{1} << 4 * temporary_digits) - 1);
    return target.parent_path() /
           (std::string(stem) + std::string(temporary_mark) +
            format_text("%0*llx", static_cast<int>(temporary_digits), static_cast<unsigned long long>(number)));
}

/// Whether `name` is that of a temporary file of a save of a file whose temporary files begin with `stem`.
bool is_temporary_of(std::string_view name, std::string_view stem) {
    if (name.size() != stem.size() + temporary_mark.size() + temporary_digits || !name.starts_with(stem) ||
        name.substr(stem.size(), temporary_mark.size()) != temporary_mark)
        return false;
    return std::ranges::all_of(name.substr(name.size() - temporary_digits),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// Takes a lock, waiting a short while at most. Saves hold their locks for no longer than it takes to make a file or
/// to list a folder; what holds one longer is another program, and a save that waited for it would hold the game.
bool lock_soon(int file, int how) {
    constexpr int tries = 100;
    constexpr useconds_t pause = 2000;  // so a fifth of a second in all
    for (int tried = 0; flock(file, how | LOCK_NB) != 0; ++tried) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || tried == tries)
            return false;
        usleep(pause);
    }
    return true;
}

/// A lock on a folder. Saves hold it shared from making a temporary file by its name until they have locked that
/// file, and the sweep of leftovers holds it alone: so the sweep rarely meets the temporary file of a save under way
/// before its lock. A folder that the user may write and enter but not read can be neither listed nor locked.
class folder_lock {
public:
    folder_lock(const fs::path& folder, int how) : file(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        held = file >= 0 && ((how & LOCK_NB) != 0 ? flock(file, how) == 0 : lock_soon(file, how));
    }
    ~folder_lock() {
        if (file >= 0)
            close(file);
    }
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

    bool held = false;

private:
    int file;
};

/// Whether `path` names the file open as `file`.
bool names_file(const fs::path& path, int file) {
    struct stat opened {
    }, named{};
    return fstat(file, &opened) == 0 && lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
           named.st_dev == opened.st_dev;
}

/// Removes what saves of `target` that were killed before their rename left in its folder: files of the name
/// form of its temporary files that nobody holds. A save holds a lock on its temporary file for as long as the
/// file has a name, and the kernel drops the lock with the process: a file that can be locked is a leftover.
void remove_leftovers(const fs::path& target) {
    const fs::path folder = folder_of(target);
    const folder_lock alone(folder, LOCK_EX | LOCK_NB);
    if (!alone.held)
        return;  // a save is making its temporary file here; the leftovers go at a later save
    const std::string stem = temporary_stem(target);
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path& leftover = entry->path();
        if (!is_temporary_of(leftover.filename().native(), stem))
            continue;
        const int file = open_replaced(leftover);  // the mode of the file replaced, which may allow writing alone
        if (file < 0)
            continue;
        struct stat opened {};
        if (flock(file, LOCK_EX | LOCK_NB) == 0 && fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) &&
            names_file(leftover, file))
            unlink(leftover.c_str());
        close(file);
    }
}

/// How many random names a save tries for its temporary file: one is taken only by a file of another save.
constexpr int most_names_tried = 100;

/// Gives the file `file`, made without a name, a temporary name of a save of `target`, which goes into
/// `temporary`. Answers 0, else the errno value. Newer kernels link the descriptor itself for anyone, older ones
/// only for a privileged user, and the link that /proc keeps to it serves the others.
int give_name(int file, const fs::path& target, fs::path& temporary) {
    const std::string proc_link = format_text("/proc/self/fd/%d", file);
    const std::string stem = temporary_stem(target);
    for (int tries = 0; tries < most_names_tried; ++tries) {
        temporary = temporary_name(target, stem);
        if (linkat(file, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH) == 0 ||
            (errno != EEXIST &&
             linkat(AT_FDCWD, proc_link.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0))
            return 0;
        if (errno != EEXIST)
            break;
    }
    temporary.clear();
    return errno;
}

/// Makes a temporary file of a save of `target` under a name that no file had, and locks it; answers the
/// descriptor, or -1 with errno set. The name goes into `temporary`. Where another program holds the folder, the
/// file is made without its lock: a sweep that takes it before it is locked removes it, and a file of another name
/// is made.
int make_named(const fs::path& target, mode_t mode, fs::path& temporary) {
    const folder_lock making(folder_of(target), LOCK_SH);
    const std::string stem = temporary_stem(target);
    for (int tries = 0; tries < most_names_tried; ++tries) {
        temporary = temporary_name(target, stem);
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file < 0 && errno != EEXIST)
            break;
        if (file < 0)
            continue;
        if (lock_soon(file, LOCK_EX) && names_file(temporary, file))
            return file;
        if (names_file(temporary, file))
            unlink(temporary.c_str());
        close(file);
    }
    temporary.clear();
    return -1;
}

/// Why a save did not replace its file; `in_place` where it may write the file itself instead.
struct save_failure {
    int error = 0;
    bool in_place = false;
};

/// How a save that failed left a file that it had begun to write into: with the old contents written back, or
/// perhaps neither old nor new.
enum class left_file { untouched, as_it_was, maybe_damaged };

/// Why a save failed, if it did, and how it left the file.
struct save_result {
    int error = 0;
    left_file left = left_file::untouched;
};

/// Whether a failure to make a file beside the saved one, or to rename it over the saved one, means only that no new
/// file can take the saved one's place: its folder may not be written, or the file is mounted in its place, or
/// the folder keeps each user's files apart.
bool cannot_take_its_place(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY || error == EXDEV;
}

/// Gives the temporary file `file` what it keeps of the old file and the contents, and syncs it.
save_failure fill_temporary(int file, const fs::path& target, std::span<const uint8_t> contents,
                            const std::optional<replaced_file>& old) {
    if (old && !take_over(file, target, *old))
        return {.error = errno, .in_place = true};
    if (const int error = write_whole(file, contents); error != 0)
        return {.error = error};
    if (old && !give_mode(file, old->mode))
        return {.error = errno, .in_place = true};
    return {.error = fsync(file) == 0 ? 0 : errno};
}

/// Writes `contents` into a new temporary file of a save of `target`, which it leaves open and locked; the
/// descriptor goes into `file` and the name into `temporary`. The file is written without a name and named once it
/// is whole, so that a save killed meanwhile leaves nothing; where the file system cannot do that, it is written
/// under its name, and a save killed meanwhile leaves it to `remove_leftovers`.
save_failure write_temporary(const fs::path& target, std::span<const uint8_t> contents,
                             const std::optional<replaced_file>& old, int& file, fs::path& temporary) {
    // Until it has the old file's mode, a replacement is readable by its writer alone. A new file takes the
    // umask's mode.
    const mode_t mode = old ? 0600 : 0666;
    file = open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (file >= 0) {
        flock(file, LOCK_EX);  // no other process knows the file yet
        if (const save_failure failed = fill_temporary(file, target, contents, old);
            failed.error != 0 || give_name(file, target, temporary) == 0)
            return failed;
        close(file);
    }

    file = make_named(target, mode, temporary);
    if (file < 0)
        return {.error = errno, .in_place = cannot_take_its_place(errno)};
    return fill_temporary(file, target, contents, old);
}

/// What a save that writes into a file reads of it first: all of it, or nothing where the file may not be read, or is
/// longer than any file of ours.
std::optional<std::vector<uint8_t>> read_whole(int file, off_t length) {
    std::vector<uint8_t> contents;
    if (static_cast<uintmax_t>(length) > max_file_size || !try_resize(contents, static_cast<size_t>(length)))
        return std::nullopt;
    for (size_t at = 0; at < contents.size();) {
        const ssize_t got = pread(file, contents.data() + at, contents.size() - at, static_cast<off_t>(at));
        if (got > 0)
            at += static_cast<size_t>(got);
        else if (got == 0 || errno != EINTR)
            return std::nullopt;
    }
    return contents;
}

/// Makes sure that `length` bytes fit in `file`, which holds `old_length`, before any of them is written: the blocks
/// are allocated, or where the file system allocates none ahead, the file grows past its end by as many zeros as
/// the new contents are longer. Either may leave the file longer. Answers 0, else the errno value.
int reserve(int file, off_t old_length, off_t length) {
    if (length == 0 || fallocate(file, 0, 0, length) == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    if (length <= old_length)
        return 0;  // without copies on write, the old blocks take the new contents
    const std::vector<uint8_t> zeros(static_cast<size_t>(length - old_length));
    return write_whole(file, zeros, old_length);
}

/// Writes `contents` over all of `file`, cuts it to their length and syncs it. Answers 0, else the errno value.
int overwrite(int file, std::span<const uint8_t> contents) {
    if (const int error = write_whole(file, contents); error != 0)
        return error;
    if (ftruncate(file, static_cast<off_t>(contents.size())) != 0)
        return errno;
    return fsync(file) == 0 ? 0 : errno;
}

/// The errno value of a save that found the file locked by another for longer than it waits.
constexpr int locked_by_another = EWOULDBLOCK;

/// Writes `contents` into `file`, an open file that no new file can replace, under its lock. The new contents are
/// made sure to fit first, and where that fails the file is cut back to its old length; where a write or the sync
/// fails all the same (a file system that copies what is overwritten can run out then, and a disk can fail), the
/// old contents are written back. `left` says how a failure left the file.
int write_into(int file, std::span<const uint8_t> contents, left_file& left) {
    // Two saves into one file at once would mix their contents; readers take it shared.
    if (!lock_soon(file, LOCK_EX))
        return locked_by_another;
    struct stat status {};
    if (fstat(file, &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    const off_t length = static_cast<off_t>(contents.size());
    if (const int error = reserve(file, status.st_size, length); error != 0) {
        if (ftruncate(file, status.st_size) != 0)
            left = left_file::maybe_damaged;  // longer than it was, by zeros
        return error;
    }
    const std::optional<std::vector<uint8_t>> old = read_whole(file, status.st_size);
    if (const int error = overwrite(file, contents); error != 0) {
        left = old && overwrite(file, *old) == 0 ? left_file::as_it_was : left_file::maybe_damaged;
        return error;
    }
    // The write cleared the set-id bits if this user may not keep them; the owner may give them back.
    if (struct stat written{}; fstat(file, &written) == 0 && written.st_mode != status.st_mode)
        fchmod(file, status.st_mode & 07777);
    return 0;
}

/// Writes `contents` into the file itself, as an editor does where no new file can take its place: whole from its
/// start, then cut to their length and synced. A save killed meanwhile leaves the file part new and part old; a save
/// that fails leaves it as it was, or says that it may not be.
save_result write_in_place(const fs::path& target, std::span<const uint8_t> contents) {
    int file = open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0 && errno == EACCES)
        file = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);  // its old contents stay unread
    if (file < 0)
        return {.error = errno};
    save_result result;
    result.error = write_into(file, contents, result.left);
    if (close(file) != 0 && result.error == 0)
        result = {.error = errno, .left = left_file::maybe_damaged};
    return result;
}

/// Saves `contents` as the file `target` by replacing it, or where no new file can stand exactly in its place, by
/// writing into it.
save_result save(const fs::path& target, std::span<const uint8_t> contents, const std::optional<replaced_file>& old) {
    remove_leftovers(target);
    fs::path temporary;
    int file = -1;
    save_failure failed = write_temporary(target, contents, old, file, temporary);
    if (failed.error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
        failed = {.error = errno, .in_place = cannot_take_its_place(errno)};
    if (failed.error != 0 && !temporary.empty())
        unlink(temporary.c_str());
    if (file >= 0 && close(file) != 0 && failed.error == 0)  // only once the temporary name is gone: it holds the lock
        failed = {.error = errno};
    if (failed.in_place && old)
        return write_in_place(target, contents);
    return {.error = failed.error};
}

/// Why a save failed, in the system's words, and how it left a file that it had begun to write into.
std::string reason_of(const save_result& failed) {
    const std::string why =
        failed.error == locked_by_another ? "another program holds it locked" : std::strerror(failed.error);
    switch (failed.left) {
        case left_file::untouched: return why;
        case left_file::as_it_was: return why + ". The file is as it was";
        case left_file::maybe_damaged: return why + ". The file may be damaged";
    }
    return why;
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
    file_ptr file(fs::is_regular_file(path, ignored) ? std::fopen(path.c_str(), "rb") : nullptr);
    // A save that writes into the file holds it alone meanwhile. Another program may hold it longer, and then the
    // file is read all the same: a game must not wait for it.
    if (file)
        lock_soon(fileno(file.get()), LOCK_SH);
    return file;
}

std::optional<std::vector<uint8_t>> read_file(const fs::path& path) {
    const file_ptr file = open_for_reading(path);
    struct stat status {};
    std::vector<uint8_t> contents;
    if (!file || fstat(fileno(file.get()), &status) != 0 || static_cast<uintmax_t>(status.st_size) > max_file_size ||
        !try_resize(contents, static_cast<size_t>(status.st_size)))
        return std::nullopt;
    if (!contents.empty() && std::fread(contents.data(), contents.size(), 1, file.get()) != 1)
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
    fs::path target = path;
    std::optional<replaced_file> old;
    if (const std::optional<std::string> refused = refusal_to_write(target, old)) {
        report_write_failure(path, *refused);
        return false;
    }
    const save_result saved = save(target, contents, old);
    if (saved.error != 0)
        report_write_failure(path, reason_of(saved));
    return saved.error == 0;
}

bool replace_text_file(const fs::path& path, std::string_view text) {
    return replace_file(path, bytes_of(text));
}

file_ptr create_file_stream(const fs::path& path) {
    fs::path target = path;
    std::optional<replaced_file> old;
    if (const std::optional<std::string> refused = refusal_to_write(target, old)) {
        report_write_failure(path, *refused);
        return nullptr;
    }
    // Without waiting: a pipe that took the file's place meanwhile would hold the program until someone read it.
    const int file = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat status {};
    const int error = file < 0 ? errno : fstat(file, &status) != 0 ? errno : 0;
    file_ptr stream(error == 0 && S_ISREG(status.st_mode) ? fdopen(file, "wb") : nullptr);
    if (!stream) {
        if (file >= 0)
            close(file);
        report_write_failure(path, error != 0 ? std::strerror(error) : not_regular);
    }
    return stream;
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
        return not_regular;
    if (const file_ptr file(std::fopen(path.c_str(), "rb")); !file)
        return std::strerror(errno);
    return std::strerror(static_cast<uintmax_t>(status.st_size) > max_file_size ? EFBIG : EIO);
}

void report_read_failure(const fs::path& path) {
    report_failure(
        format_text("Unable to read %s: %s", escaped(path.native()).c_str(), unreadable_because(path).c_str()));
}

void report_write_failure(const fs::path& path, int error) {
    report_write_failure(path, std::strerror(error));
}

void report_write_failure(const fs::path& path, const std::string& reason) {
    report_failure(format_text("Unable to write %s: %s", escaped(path.native()).c_str(), reason.c_str()));
}

std::string read_console_line() {
    constexpr size_t max_length = 1024;  // an endless input without a line end must not hold the program
    std::fflush(stdout);
    std::string line;
    for (int c = 0; line.size() < max_length && (c = std::getchar()) != EOF && c != '\n';)
        line += static_cast<char>(c);
    return line;
}
