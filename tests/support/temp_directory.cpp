/*
 * Creates a uniquely named directory and enters it; the destructor returns to the previous one
 * before removing it, and ignores file system errors.
 */
#include "support/temp_directory.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

temp_directory::temp_directory() : previous(fs::current_path()) {
    std::string name = fs::temp_directory_path() / "vexo-XXXXXX";
    if (!mkdtemp(name.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    directory = name;
    fs::current_path(directory);
}

temp_directory::~temp_directory() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
    fs::remove_all(directory, ignored);
}
