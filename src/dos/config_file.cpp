// The library would write the file in place and say nothing of a failure, so a full disk would cost the user's
// settings. It works on a draft in memory instead, and only a complete draft replaces the file.

#include "dos/config_file.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/config.h"
#include "util/files.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;

struct config_file {
    std::filesystem::path path;
    std::string saved_text;
    int draft = -1;
    bool may_save = false;
} file;

std::string draft_path() {
    return format_text("/proc/self/fd/%d", file.draft);
}

bool start_draft(const std::string& text) {
    file.draft = memfd_create("configuration", MFD_CLOEXEC);
    return write(file.draft, text.data(), text.size()) == std::ssize(text) && read_text_file(draft_path()) == text;
}

enum class line_kind { empty, comment, section, other };

/// As the library reads a line. A line of blanks is not empty to it.
line_kind kind_of(std::string_view line) {
    if (line.empty())
        return line_kind::empty;
    const size_t first = line.find_first_not_of(" \t");
    const char lead = first == line.npos ? ' ' : line[first];
    return lead == '[' ? line_kind::section : lead == '#' ? line_kind::comment : line_kind::other;
}

/// The library adds a key to a section after the run of lines that follows its name, up to the first empty line,
/// so a section that runs straight into the next would give its new keys to that one. An empty line goes before
/// each such section, and before the comments that head it, which leaves every key where it was.
std::string with_sections_apart(std::string_view text) {
    std::string apart;
    size_t heading = 0;       // where the comments that would head a section begin
    bool follows_gap = true;  // the start of the file counts as one
    while (!text.empty()) {
        const std::string_view rest = text;
        const line_kind kind = kind_of(take_line(text));
        if (kind == line_kind::section && !follows_gap)
            apart.insert(heading, 1, '\n');
        apart += rest.substr(0, rest.size() - text.size());
        if (kind != line_kind::comment) {
            heading = apart.size();
            follows_gap = kind == line_kind::empty;
        }
    }
    return apart;
}

/// Why a file that is there could not be read.
std::string read_failure(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        return error.message();
    if (fs::is_directory(status))
        return std::strerror(EISDIR);
    if (!fs::is_regular_file(status))
        return "Not a regular file";
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return std::strerror(errno);
    close(handle);
    return std::strerror(EFBIG);
}

}  // namespace

void config_open(const char* file_name) {
    const std::optional<std::string> text = read_text_file(file_name);
    file = {file_name, with_sections_apart(text.value_or(""))};

    // What is there but cannot be read must not be replaced by the defaults.
    const bool is_missing = access(file_name, F_OK) != 0;
    if (!text && !is_missing && !ignore_config_flag)
        std::printf("Unable to read %s: %s. It is left as it is, and the built-in settings are used\n", file_name,
                    read_failure(file_name).c_str());
    file.may_save = (text || is_missing) && start_draft(file.saved_text);
    if (file.may_save)
        set_config_file(draft_path().c_str());
    else
        set_config_data(file.saved_text.data(), static_cast<int>(file.saved_text.size()));
}

void config_save() {
    if (!file.may_save)
        return;
    errno = 0;
    flush_config_file();
    const std::optional<std::string> text = errno == 0 ? read_text_file(draft_path()) : std::nullopt;
    if (!text) {
        report_write_failure(file.path, errno);
        file.may_save = false;  // the draft is incomplete
    } else if (*text != file.saved_text) {
        file.saved_text = *text;
        replace_text_file(file.path, *text);
    }
}

void config_close() {
    config_save();
    set_config_data("", 0);  // the library forgets the draft's name
    if (file.draft >= 0)
        close(file.draft);
    file = {};
}
