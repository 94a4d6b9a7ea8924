/*
 * Reads members of zip archives, found by name or CRC, and keeps the directories of recently used
 * archives in memory. `zip_open` finds the end record and loads the whole central directory, which
 * `zip_next_entry` then walks without touching the file. `zip_read_member` goes back to the file
 * for the data and compares its CRC with the directory's. `zip_load_file` and `zip_file_checksum`
 * work through `zip_cache`, whose archives are closed between calls and reopened by path when data
 * is needed.
 */
#include "core/zip.h"

#include <algorithm>
#include <list>

#include "core/crc32.h"
#include "core/inflate.h"
#include "util/bytes.h"
#include "util/log.h"
#include "util/text.h"

namespace {

constexpr const char* bad_filesystem = "Your filesystem seems to be corrupt, please check it";
constexpr const char* corrupt = "The zipfile seems to be corrupt, please check it";
constexpr const char* unsupported = "The format of this zipfile is not supported, please recompress it";

constexpr uint32_t end_record_signature = 0x06054B50;
// The sizes here cover the fixed part of each record. Names, extra fields and comments of variable
// length follow it.
constexpr long end_record_size = 22;
constexpr size_t central_header_size = 46;
constexpr long local_header_size = 30;

enum zip_method { stored = 0, deflated = 8 };

/// Most recently used first.
std::list<zip_archive> zip_cache;
constexpr size_t zip_cache_size = 2;

// Prints the advice for the user and logs the technical detail. The return type lets a function
// that answers any kind of optional fail with `return zip_error(...)`.
std::nullopt_t zip_error(const char* detail, const char* advice, const zip_archive& archive) {
    std::printf("Error in zipfile %s\n%s\n", escaped(archive.path).c_str(), advice);
    log_error("Error in zipfile %s: %s\n", escaped(archive.path).c_str(), detail);
    return std::nullopt;
}

bool seek(zip_archive& archive, long offset) {
    // The length is checked here because `fseek` itself accepts a position past the end of a file.
    return offset <= archive.length && std::fseek(archive.file.get(), offset, SEEK_SET) == 0;
}

bool bytes_remain(const zip_archive& archive, long count) {
    return count <= archive.length - std::ftell(archive.file.get());
}

std::optional<std::vector<uint8_t>> read_bytes(zip_archive& archive, long count) {
    std::vector<uint8_t> bytes;
    // The count often comes from the archive, so it is held against the rest of the file before
    // memory is asked for. A count of 0 skips `fread`, which would answer 0 and look like a
    // failure.
    if (!bytes_remain(archive, count) || !try_resize(bytes, count) ||
        (count > 0 && std::fread(bytes.data(), count, 1, archive.file.get()) != 1))
        return std::nullopt;
    return bytes;
}

/// The end record is followed by a comment of unknown length, so ever more of the file's tail is searched.
std::optional<std::vector<uint8_t>> find_end_record(zip_archive& archive) {
    // Each round reads the longer tail afresh, so a record that straddled the last boundary is
    // found whole. A file of 3000 bytes is searched in tails of 1024, 2048 and 3000 bytes.
    for (long wanted = 1024;; wanted *= 2) {
        const long size = std::min(wanted, archive.length);
        const auto tail = seek(archive, archive.length - size) ? read_bytes(archive, size) : std::nullopt;
        if (!tail)
            return std::nullopt;
        // Goes backwards from the last place where a full record fits, so the signature nearest
        // the end wins. A tail shorter than 22 bytes gives a negative start and no pass at all.
        for (long offset = size - end_record_size; offset >= 0; --offset) {
            if (load_le32(&(*tail)[offset]) == end_record_signature)
                return std::vector(tail->begin() + offset, tail->begin() + offset + end_record_size);
        }
        if (size == archive.length)
            return std::nullopt;
        log_error("Retry reading of zip ecd for %d bytes\n", static_cast<int>(wanted * 2));
    }
}

/// Answers the step that failed, or null.
const char* zip_seek_data(zip_archive& archive, const zip_entry& entry) {
    if (!seek(archive, entry.local_header_offset))
        return "Seeking to header";
    const auto header = read_bytes(archive, local_header_size);
    if (!header)
        return "Reading header";
    // The lengths are taken from the local header, since its extra field can differ from the one
    // in the directory. A header at 100 with a name of 8 bytes and no extra field puts the data at
    // 100 + 30 + 8 = 138.
    const long name_and_extra = load_le16(&(*header)[26]) + load_le16(&(*header)[28]);
    return seek(archive, entry.local_header_offset + local_header_size + name_and_extra) ? nullptr
                                                                                         : "Seeking to compressed data";
}

// Answers the reason for the log, or null when the member can be read. Stored members need no
// decoder, so the version and system they name do not matter.
const char* unsupported_feature(const zip_archive& archive, const zip_entry& entry) {
    if (entry.method == stored)
        return nullptr;
    if (entry.method != deflated)
        return "Compression method unsupported";
    if (entry.version_needed > 20)
        return "Version too new";
    if (entry.system_needed != 0)
        return "OS not supported";
    return entry.disk_start != archive.this_disk ? "Cannot span disks" : nullptr;
}

std::optional<std::vector<uint8_t>> zip_read_stored(zip_archive& archive, const zip_entry& entry) {
    // Stored data is a plain copy, so two different sizes mean a damaged directory.
    if (entry.compressed_size != entry.uncompressed_size)
        return zip_error("Wrong uncompressed size in store compression", corrupt, archive);
    auto bytes = read_bytes(archive, entry.compressed_size);
    if (!bytes)
        return zip_error("Reading compressed data", corrupt, archive);
    return bytes;
}

std::optional<std::vector<uint8_t>> zip_read_deflated(zip_archive& archive, const zip_entry& entry) {
    // Both tests come before the allocation, so a damaged size that no deflate stream could reach
    // does not reserve memory.
    const bool plausible = bytes_remain(archive, entry.compressed_size) &&
                           entry.uncompressed_size <= entry.compressed_size * max_inflate_ratio;
    std::vector<uint8_t> bytes;
    // Running out of memory is not the archive's fault, so no message blames it.
    if (plausible && !try_resize(bytes, entry.uncompressed_size))
        return std::nullopt;
    if (!plausible || !inflate_from_zip(archive.file.get(), entry.compressed_size, bytes))
        return zip_error("Inflating compressed data", corrupt, archive);
    return bytes;
}

zip_archive* zip_cache_open(const std::string& path) {
    if (const auto cached = std::ranges::find(zip_cache, path, &zip_archive::path); cached != zip_cache.end()) {
        // `splice` relinks the node without moving the archive, so pointers to it stay valid.
        zip_cache.splice(zip_cache.begin(), zip_cache, cached);
    } else if (auto opened = zip_open(path)) {
        // Just the directory is needed from here on, and cached archives should not hold files
        // open.
        zip_close_file(*opened);
        zip_cache.push_front(std::move(*opened));
        // Drops the archive used longest ago. The minimum keeps `resize` from adding empty
        // archives while the cache is not yet full.
        zip_cache.resize(std::min(zip_cache.size(), zip_cache_size));
    } else {
        return nullptr;
    }
    // Valid until the archive is pushed out of the cache or removed, so callers use it at once and
    // do not keep it.
    return &zip_cache.front();
}

std::optional<zip_entry> find_entry(zip_archive& archive, auto matches) {
    // A cached archive still stands where the last search stopped. The first match in directory
    // order wins, and a damaged entry ends the search like the end of the directory.
    zip_rewind(archive);
    while (auto entry = zip_next_entry(archive)) {
        if (matches(*entry))
            return entry;
    }
    return std::nullopt;
}

}  // namespace

std::optional<zip_archive> zip_open(const std::string& path) {
    zip_archive archive;
    archive.path = path;
    archive.file = open_for_reading(path);
    if (!archive.file)
        return zip_error("Opening for reading", bad_filesystem, archive);
    if (std::fseek(archive.file.get(), 0, SEEK_END) != 0)
        return zip_error("Seeking to end", bad_filesystem, archive);
    archive.length = std::ftell(archive.file.get());
    if (archive.length < 0)
        return zip_error("Get file size", bad_filesystem, archive);
    if (archive.length == 0)
        return zip_error("Empty file", corrupt, archive);

    const auto end_record = find_end_record(archive);
    if (!end_record)
        return zip_error("Reading ECD (end of central directory)", corrupt, archive);
    const uint8_t* fields = end_record->data();
    archive.this_disk = load_le16(fields + 4);
    const uint16_t directory_disk = load_le16(fields + 6);
    const uint16_t entries_this_disk = load_le16(fields + 8);
    const uint16_t entries_total = load_le16(fields + 10);
    // The archive must lie on a single disk. An empty directory is refused here as well.
    if (archive.this_disk != directory_disk || entries_this_disk != entries_total || entries_total == 0)
        return zip_error("Cannot span disks", unsupported, archive);

    if (!seek(archive, load_le32(fields + 16)))
        return zip_error("Seeking to central directory", corrupt, archive);
    // After this the entries can be listed with the file closed.
    auto directory = read_bytes(archive, load_le32(fields + 12));
    if (!directory)
        return zip_error("Reading central directory", corrupt, archive);
    archive.directory = std::move(*directory);
    return archive;
}

std::optional<zip_entry> zip_next_entry(zip_archive& archive) {
    // Damaged extra or comment lengths can carry the position past the end, hence the comparison
    // with `>=`.
    if (archive.directory_pos >= archive.directory.size())
        return std::nullopt;
    const size_t remaining = archive.directory.size() - archive.directory_pos;
    const uint8_t* header = &archive.directory[archive.directory_pos];
    // The first test keeps the length field from being read outside the directory and the
    // subtraction from wrapping around. The second makes sure that the whole name is there.
    if (remaining < central_header_size || remaining - central_header_size < load_le16(header + 28))
        return zip_error("Invalid filename length in directory", corrupt, archive);

    const uint8_t* name = header + central_header_size;
    const size_t name_length = load_le16(header + 28);
    // A name of 8 bytes without extra field or comment moves on by 46 + 8 = 54.
    archive.directory_pos += central_header_size + name_length + load_le16(header + 30) + load_le16(header + 32);
    return zip_entry{.version_needed = header[6],
                     .system_needed = header[7],
                     .method = load_le16(header + 10),
                     .crc32 = load_le32(header + 16),
                     .compressed_size = load_le32(header + 20),
                     .uncompressed_size = load_le32(header + 24),
                     .disk_start = load_le16(header + 34),
                     .local_header_offset = load_le32(header + 42),
                     .name = std::string(name, name + name_length)};
}

void zip_rewind(zip_archive& archive) {
    archive.directory_pos = 0;
}

void zip_close_file(zip_archive& archive) {
    archive.file = nullptr;
}

std::optional<std::vector<uint8_t>> zip_read_member(zip_archive& archive, const zip_entry& entry) {
    if (const char* feature = unsupported_feature(archive, entry))
        return zip_error(feature, unsupported, archive);
    // Archives from the cache arrive closed. The file is left open afterwards, for the caller to
    // close.
    if (!archive.file && !(archive.file = open_for_reading(archive.path)))
        return std::nullopt;
    if (const char* step = zip_seek_data(archive, entry))
        return zip_error(step, corrupt, archive);
    auto bytes = entry.method == stored ? zip_read_stored(archive, entry) : zip_read_deflated(archive, entry);
    // The CRC is that of the unpacked data, so it also catches a stream that inflates without
    // error to the wrong bytes.
    if (bytes && crc32_update(0, *bytes) != entry.crc32)
        return zip_error("Wrong CRC of the data", corrupt, archive);
    return bytes;
}

std::optional<loaded_file> zip_load_file(const std::string& path, std::string_view name) {
    const auto is_wanted = [name](const zip_entry& entry) {
        // The wanted name may also be a CRC in eight lower-case digits: 0x1A2B matches "00001a2b".
        // An entry with a CRC of 0 is found by name only.
        return equals_ignoring_case(entry.base_name(), name) ||
               (entry.crc32 != 0 && format_text("%08x", entry.crc32) == name);
    };
    zip_archive* archive = zip_cache_open(path);
    const std::optional<zip_entry> entry = archive ? find_entry(*archive, is_wanted) : std::nullopt;
    if (!entry)
        return std::nullopt;

    auto bytes = zip_read_member(*archive, *entry);
    // Closes on success and on failure alike. `entry` is a copy, so it outlives the removal below.
    zip_close_file(*archive);
    if (!bytes) {
        // The archive is at the front because `zip_cache_open` has just put it there. Removing it
        // makes the next request read the directory again.
        zip_cache.pop_front();
        return std::nullopt;
    }
    return loaded_file{std::move(*bytes), entry->crc32};
}

std::optional<file_checksum> zip_file_checksum(const std::string& path, std::string_view name, uint32_t crc) {
    zip_archive* archive = zip_cache_open(path);
    if (!archive)
        return std::nullopt;
    auto entry = find_entry(*archive, [name](const zip_entry& e) { return equals_ignoring_case(e.base_name(), name); });
    // The name is tried on the whole directory before the CRC, so a renamed member is found only
    // when no name fits. A CRC of 0 means that the caller has none.
    if (!entry && crc != 0)
        entry = find_entry(*archive, [crc](const zip_entry& e) { return e.crc32 == crc; });
    if (!entry)
        return std::nullopt;
    // These are the directory's figures; the member's data is not read or checked.
    return file_checksum{entry->uncompressed_size, entry->crc32};
}

// Cached archives are recognised by path alone, so a file changed on disk can go unnoticed until
// this is called.
void zip_cache_clear() {
    zip_cache.clear();
}
