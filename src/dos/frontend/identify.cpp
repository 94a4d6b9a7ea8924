#include "dos/frontend/identify.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/crc32.h"
#include "core/zip.h"
#include "util/files.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

using game_list = std::span<game_driver* const>;

void frontend_identify_data(game_list games, const std::string& path, uint32_t crc) {
    std::printf("%-12s ", escaped(path.substr(path.find_last_of("/\\") + 1)).c_str());
    bool matched = false;
    for (const game_rom& rom : all_roms_of(games)) {
        if (crc != 0 && rom.file->crc == crc) {  // in a list, 0 stands for a CRC that is not known
            std::printf("%s= %-12s  %s\n", std::exchange(matched, true) ? "             " : "", rom.file->name.c_str(),
                        rom.game->description.c_str());
        }
    }
    if (!matched)
        std::printf("NO MATCH\n");
}

/// False when the file could not be read; that is named on the console.
bool frontend_identify_file(game_list games, const fs::path& path) {
    const auto bytes = read_file(path);
    if (!bytes) {
        report_read_failure(path);
        return false;
    }
    if (!bytes->empty())
        frontend_identify_data(games, path, crc32_update(0, *bytes));
    return true;
}

/// False when the archive, or its directory to the end, could not be read; the zip reader names the fault.
bool frontend_identify_zip(game_list games, const fs::path& path) {
    if (!open_for_reading(path)) {  // the zip reader would call this a corrupt file system
        report_read_failure(path);
        return false;
    }
    std::optional<zip_archive> archive = zip_open(path);
    if (!archive)
        return false;
    while (const std::optional<zip_entry> member = zip_next_entry(*archive)) {
        if (member->uncompressed_size != 0)
            frontend_identify_data(games, member->name, member->crc32);
    }
    return archive->directory_pos >= archive->directory.size();  // short of the end at a damaged entry
}

/// In the order of their names, since the file system's own order is arbitrary.
bool frontend_identify_dir(game_list games, const fs::path& directory) {
    std::vector<std::string> paths;
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
        if (!entry->path().filename().native().starts_with('.'))
            paths.push_back(entry->path());
    }
    if (error)
        std::printf("%s: %s\n", escaped(directory.native()).c_str(), error.message().c_str());
    std::ranges::sort(paths);
    bool all_read = !error;
    for (const std::string& path : paths)
        all_read &= frontend_identify_path(games, path, false);
    return all_read;
}

}  // namespace

std::vector<game_rom> all_roms_of(game_list games) {
    std::vector<game_rom> roms;
    for (const game_driver* game : games) {
        for (const rom_entry& entry : game->roms) {
            if (entry.kind == rom_kind::file)
                roms.push_back({game, &entry});
        }
    }
    return roms;
}

bool frontend_identify_path(game_list games, const std::string& path, bool recurse) {
    const fs::path found = host_path(path);
    std::error_code error;
    const fs::file_status status = fs::status(found, error);
    if (error) {
        std::printf("%s: %s\n", escaped(path).c_str(), error.message().c_str());
        return false;
    }
    if (fs::is_directory(status))
        return !recurse || frontend_identify_dir(games, found);
    if (equals_ignoring_case(found.extension().native(), ".zip"))
        return frontend_identify_zip(games, found);
    return frontend_identify_file(games, found);
}
