// The library would write the file in place and say nothing of a failure, so a full disk would cost the user's
// settings. It works on a draft in memory instead, and only a complete draft replaces the file.

#include "dos/config_file.h"

#include <allegro.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "util/files.h"
#include "util/text.h"

namespace {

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

}  // namespace

void config_open(const char* file_name) {
    const std::optional<std::string> text = read_text_file(file_name);
    file = {file_name, text.value_or("")};

    // What is there but cannot be read must not be replaced by the defaults.
    const bool is_missing = access(file_name, F_OK) != 0;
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
