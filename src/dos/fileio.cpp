/*
 * Gives the emulator one handle, `osd_file`, over either a stdio stream or bytes held in memory,
 * so that reading and seeking work alike on both. `osd_fopen` chooses by file type: ROMs and
 * samples are sought as sets along the path lists, while saved files, input logs and artwork come
 * from a directory of their own kind. The search asks for file status through a cache in `search`,
 * which `fileio_set_paths` has to fill with path lists and size before a set can be found. Saved
 * files gather in memory and reach the disk in `osd_file_close`; input logs are written as they
 * go.
 */
#include "dos/fileio.h"

#include <algorithm>
#include <cerrno>
#include <list>

#include "core/crc32.h"
#include "core/machine.h"
#include "dos/config_file.h"
#include "util/bytes.h"
#include "util/files.h"
#include "util/log.h"
#include "util/text.h"

namespace fs = std::filesystem;

// An empty `written_path` marks a file opened for reading, and `osd_file_write` refuses it. With a
// path set, `stream` decides whether bytes go out at once or wait in `data`.
struct osd_file {
    file_ptr stream{};  // null for a file held in memory
    std::vector<uint8_t> data{};
    // Used for reading from memory alone; writes append to `data` wherever this stands.
    size_t position = 0;
    uint32_t crc = 0;
    fs::path written_path{};  // of a file that is being written; one held in memory gets there when it is closed
    bool write_failed = false;
};

namespace {

/// The ways in which a set or a directory may be named: as it is, or like an archive.
constexpr const char* name_forms[] = {"", ".zip", ".zif"};

// Absent files are kept as well, so a repeated miss costs no further call to the file system.
struct file_cache_entry {
    std::string query;
    fs::path path;
    fs::file_type type = fs::file_type::not_found;

    // `none` is the type that `fs::status` gives when it fails for a reason other than absence.
    bool exists() const { return type != fs::file_type::not_found && type != fs::file_type::none; }
};

struct search_state {
    std::vector<std::string> rom_paths;
    std::vector<std::string> sample_paths;
    std::list<file_cache_entry> cache;  // most recently used first
    // Zero until the first `fileio_set_paths`; until then each entry is dropped as soon as it is
    // added.
    size_t cache_size = 0;
    std::vector<std::string> cut_lists;  // "key = list" of those whose end has been named
} search;

/// So much of a list of folders is read; settings files that hold a longer one were written for that.
constexpr size_t path_list_length = 255;

/// Every ROM of a set asks after the same few directories and archives.
file_cache_entry file_stat_cached(const std::string& query) {
    auto& cache = search.cache;
    if (const auto hit = std::ranges::find(cache, query, &file_cache_entry::query); hit != cache.end()) {
        // Splicing relinks the node without copying it, so `hit` is still valid on the next line.
        cache.splice(cache.begin(), cache, hit);
        return *hit;
    }
    const fs::path path = host_path(query);
    std::error_code ignored;
    file_cache_entry entry = {query, path, fs::status(path, ignored).type()};
    cache.push_front(entry);
    // Drops the least recently used entry from the back. The caller gets its own copy, which
    // outlives the eviction.
    cache.resize(std::min(cache.size(), search.cache_size));
    return entry;
}

const std::vector<std::string>& path_list(file_type type) {
    return type == file_type::sample ? search.sample_paths : search.rom_paths;
}

/// Every directory and archive that holds a set, in the order of search.
std::vector<file_cache_entry> places_of(std::string_view set, std::span<const std::string> items) {
    std::vector<file_cache_entry> places;
    for (const std::string& item : items) {
        for (const char* form : name_forms) {
            // For the item "roms" and the set "abc" this asks after "roms/abc", "roms/abc.zip" and
            // "roms/abc.zif".
            if (file_cache_entry place = file_stat_cached(item + "/" + std::string(set) + form); place.exists())
                places.push_back(std::move(place));
        }
    }
    return places;
}

// The type is tested first because a directory may itself be named with ".zip" at its end.
bool is_archive(const file_cache_entry& place) {
    return place.type != fs::file_type::directory && place.query.ends_with(".zip");
}

fs::path file_in(const fs::path& directory, std::string_view name) {
    return host_path(directory.native() + "/" + std::string(name));
}

/// The last part of a path, which may end in a separator; nothing when it names no file of its own.
std::string_view last_part(std::string_view path) {
    // When nothing is found, `npos + 1` wraps to 0: a path of separators alone becomes empty here,
    // and a path without any is kept whole below. "sets/abc/" gives "abc".
    path = path.substr(0, path.find_last_not_of("/\\") + 1);
    const std::string_view last = path.substr(path.find_last_of("/\\") + 1);
    return last == "." || last == ".." ? "" : last;
}

/// A set is looked for wherever -romdir points, but a saved file stays in its own directory, under the last part.
std::string base_name(std::string_view game, file_type type) {
    const bool keeps_name = type == file_type::input_log || (type == file_type::config && game == "default");
    if (directories.romdir.empty() || keeps_name)
        return std::string(game);
    // With a romdir of "sets/abc", ROMs are sought under "sets/abc" in each path item, while a
    // state file is named "abc.sta".
    if (type == file_type::rom || type == file_type::sample)
        return directories.romdir;
    const std::string_view last = last_part(directories.romdir);
    return std::string(last.empty() ? game : last);
}

osd_file_ptr in_memory(std::optional<loaded_file> loaded) {
    return osd_file_ptr(loaded ? new osd_file{.data = std::move(loaded->bytes), .crc = loaded->crc} : nullptr);
}

osd_file_ptr file_load_whole(const fs::path& path) {
    std::optional<std::vector<uint8_t>> bytes = read_file(path);
    if (!bytes)
        return nullptr;
    // The checksum has to be taken before the bytes are moved from in the next statement.
    const uint32_t crc = crc32_update(0, *bytes);
    return in_memory(loaded_file{std::move(*bytes), crc});
}

osd_file_ptr as_stream(const fs::path& path) {
    file_ptr stream = open_for_reading(path);
    return osd_file_ptr(stream ? new osd_file{.stream = std::move(stream)} : nullptr);
}

// A place that lacks the file does not end the search; the next one is tried. ROMs are loaded
// whole, which gives them a size and a checksum, while samples in a directory are streamed.
osd_file_ptr open_from_set(const std::string& set, const std::string& name, file_type type) {
    for (const file_cache_entry& place : places_of(set, path_list(type))) {
        osd_file_ptr file;
        if (!is_archive(place))
            file = (type == file_type::rom ? file_load_whole : as_stream)(file_in(place.path, name));
        else if ((file = in_memory(zip_load_file(place.path, name))))
            log_error("Using (osd_fopen) zip file for %s\n", escaped(name).c_str());
        if (file)
            return file;
    }
    return nullptr;
}

/// A file that is replaced whole, in the first form of its directory that is there.
osd_file_ptr open_saved(const std::string& directory, const std::string& name, file_mode mode) {
    for (const char* form : name_forms) {
        const fs::path place = host_path(directory + form);
        std::error_code ignored;
        // Nothing is opened or created yet, so the old file stays as it is until the close, and a
        // failure to write can't show before then.
        if (mode == file_mode::write && fs::is_directory(place, ignored))
            return osd_file_ptr(new osd_file{.written_path = file_in(place, name)});
        if (osd_file_ptr file = mode == file_mode::read ? as_stream(file_in(place, name)) : nullptr)
            return file;
    }
    // With no directory there under any form, a file to be written goes under the plain name.
    return osd_file_ptr(mode == file_mode::write ? new osd_file{.written_path = file_in(directory, name)} : nullptr);
}

/// An input log grows as the game goes on, so it is written as a stream.
osd_file_ptr create_log(const fs::path& path) {
    // The path is kept beside the stream because it permits writing and names the file in a
    // failure report.
    file_ptr stream = create_file_stream(path);
    return osd_file_ptr(stream ? new osd_file{.stream = std::move(stream), .written_path = path} : nullptr);
}

// To be called straight after the failing call, while `errno` still belongs to it. The flag limits
// the report to the first failure of each file.
void note_write_failure(osd_file& file) {
    if (!std::exchange(file.write_failed, true))
        report_write_failure(file.written_path, errno);
}

/// The end of a list that is not read is named, once: the front end sets the lists again for each game it checks.
void name_cut_end(const char* key, std::string_view list) {
    // The value is part of what is remembered, so a different list under the same key is named in
    // its turn.
    const std::string setting = std::string(key) + " = " + std::string(list);
    if (list.size() <= path_list_length || std::ranges::find(search.cut_lists, setting) != search.cut_lists.end())
        return;
    search.cut_lists.push_back(setting);
    std::printf("%s is read to its first %zu characters, so \"%s\" at its end is passed over\n", key, path_list_length,
                config_quoted(list.substr(path_list_length)).c_str());
}

}  // namespace

std::vector<std::string> path_list_split(std::string_view list) {
    constexpr size_t max_items = 20;
    std::vector<std::string> items;
    // The cut comes before the split, so an item that crosses the limit is kept as its front part.
    // Empty items don't count towards the maximum: "a;;b" gives two.
    for (const std::string_view item : split(list.substr(0, path_list_length), ';')) {
        if (!item.empty() && items.size() < max_items)
            items.emplace_back(item);
    }
    return items;
}

fs::path input_log_path(std::string_view name) {
    return file_in(directories.inp, std::string(name) + ".inp");
}

void fileio_set_paths(std::string_view rom_paths, std::string_view sample_paths) {
    name_cut_end("rompath", rom_paths);
    name_cut_end("samplepath", sample_paths);
    search.rom_paths = path_list_split(rom_paths);
    search.sample_paths = path_list_split(sample_paths);
    // Sized by the first call alone; three ROM paths give 6 * 3 + 6 = 24 entries, and a set takes
    // three entries for each path. Entries are keyed by their full query, so they still hold when
    // the lists change.
    if (search.cache_size == 0) {
        search.cache_size = 6 * search.rom_paths.size() + 6;
        log_error("File cache allocated for %d entries\n", static_cast<int>(search.cache_size));
    }
}

// Cached status does not expire with time, so files added or removed since are noticed for certain
// only after this.
void fileio_clear_cache() {
    search.cache.clear();
    zip_cache_clear();
}

// Null means that the file could not be opened or that its type does not allow the mode: ROMs,
// samples and artwork are read-only. `name` matters for those three alone; the others are named
// after the game or romdir.
osd_file_ptr osd_fopen(std::string_view game, std::string_view name, file_type type, file_mode mode) {
    const std::string base = base_name(game, type);
    const bool reading = mode == file_mode::read;
    switch (type) {
        case file_type::rom:
        case file_type::sample: return reading ? open_from_set(base, std::string(name), type) : nullptr;
        case file_type::hiscore:
            return game_hiscore_files_allowed() ? open_saved(directories.hi, base + ".hi", mode) : nullptr;
        case file_type::config: return open_saved(directories.cfg, base + ".cfg", mode);
        case file_type::state: return open_saved(directories.sta, base + ".sta", mode);
        case file_type::input_log: return (reading ? as_stream : create_log)(input_log_path(base));
        case file_type::artwork: return reading ? as_stream(file_in(directories.artwork, name)) : nullptr;
    }
    return nullptr;
}

void osd_file_close(osd_file* file) {
    // Takes ownership first, so the handle is freed on every way out, and a null one is harmless.
    const std::unique_ptr<osd_file> closed(file);
    if (!file || file->written_path.empty())
        return;
    // Bytes held in memory are written out here, even when there are none. A stream is flushed
    // explicitly because a failure in its last buffered bytes would otherwise go unreported.
    if (!file->stream)
        replace_file(file->written_path, file->data);
    else if (std::fflush(file->stream.get()) != 0)
        note_write_failure(*file);
}

size_t osd_file_read(osd_file& file, std::span<uint8_t> bytes) {
    if (file.stream)
        return bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.stream.get());
    // A seek may have gone past the end; without this test the subtraction below would wrap.
    if (file.position >= file.data.size())
        return 0;
    // With 10 bytes held and the position at 8, a request for 4 yields 2.
    const size_t count = std::min(bytes.size(), file.data.size() - file.position);
    std::copy_n(&file.data[file.position], count, bytes.begin());
    file.position += count;
    return count;
}

size_t osd_file_write(osd_file& file, std::span<const uint8_t> bytes) {
    if (file.written_path.empty() || bytes.empty())
        return 0;
    if (!file.stream) {
        file.data.insert(file.data.end(), bytes.begin(), bytes.end());
        return bytes.size();
    }
    const size_t count = std::fwrite(bytes.data(), 1, bytes.size(), file.stream.get());
    // A short count is still returned to the caller, besides being reported.
    if (count != bytes.size())
        note_write_failure(file);
    return count;
}

size_t osd_file_read_byteswap(osd_file& file, std::span<uint8_t> bytes) {
    const size_t count = osd_file_read(file, bytes);
    // An odd count is rounded up so that the last byte is swapped too, within the buffer: 3 bytes
    // read into a buffer of 4 swap two pairs, and the third byte changes places with what the
    // buffer held after it.
    swap_byte_pairs(bytes.first(std::min(bytes.size(), count + count % 2)));
    return count;
}

size_t osd_file_write_byteswap(osd_file& file, std::span<const uint8_t> bytes) {
    // The caller's bytes are const, so the swap is made on a copy.
    std::vector<uint8_t> swapped(bytes.begin(), bytes.end());
    swap_byte_pairs(swapped);
    return osd_file_write(file, swapped);
}

bool osd_file_seek(osd_file& file, long offset, seek_origin origin) {
    // Indexed by the value of `origin`, as is `bases` below, so both must keep the order of
    // `seek_origin`: start, current, end.
    constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (file.stream)
        return std::fseek(file.stream.get(), offset, whence[static_cast<int>(origin)]) == 0;
    const size_t bases[] = {0, file.position, file.data.size()};
    // A negative offset works through unsigned wrap-around: position 10 with offset -4 gives 6. A
    // position past the end is accepted, and reads there return 0.
    file.position = bases[static_cast<int>(origin)] + offset;
    return true;
}

// Zero for a stream, whose bytes are not held here; the same goes for `osd_file_crc`.
size_t osd_file_size(const osd_file& file) {
    return file.data.size();
}

uint32_t osd_file_crc(const osd_file& file) {
    return file.crc;
}

// `expected_crc` only helps the lookup inside an archive. A file in a directory is taken by name
// and returned with whatever checksum it has, so the caller still has to compare.
std::optional<file_checksum> osd_fchecksum(std::string_view game, std::string_view name, uint32_t expected_crc) {
    for (const file_cache_entry& place : places_of(base_name(game, file_type::rom), search.rom_paths)) {
        if (!is_archive(place)) {
            if (const osd_file_ptr file = file_load_whole(file_in(place.path, name)))
                return file_checksum{static_cast<uint32_t>(file->data.size()), file->crc};
        } else if (const auto checksum = zip_file_checksum(place.path, name, expected_crc)) {
            log_error("Using (osd_fchecksum) zip file for %s\n", escaped(name).c_str());
            return checksum;
        }
    }
    return std::nullopt;
}

// Returns a position counted from 1, leaving 0 for none, and it can be passed back as `after` to
// go on. With the set in the second and third of three paths, 0 gives 2, 2 gives 3, and 3 gives 0.
// `after` must not be negative.
int osd_path_find(std::string_view game, file_type type, int after) {
    if (type != file_type::rom && type != file_type::sample)
        return 0;
    const std::vector<std::string>& items = path_list(type);
    for (int item = after; item < std::ssize(items); ++item) {
        if (!places_of(game, {&items[item], 1}).empty())
            return item + 1;
    }
    return 0;
}

void osd_loading_message(std::string_view name) {
    if (name.empty())
        std::printf("                    \r");
    else
        std::printf("loading %-12s\r", std::string(name).c_str());
    // The messages end in a carriage return, not a newline, so that the next overwrites them;
    // without a flush they could sit in the buffer unseen.
    std::fflush(stdout);
}
