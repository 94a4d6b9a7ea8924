// A reader of single-disk zip archives whose members are stored or deflated.
// Every problem is reported on the console and in the error log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/files.h"

/// A member as the central directory describes it.
struct zip_entry {
    uint8_t version_needed = 0;
    uint8_t system_needed = 0;
    uint16_t method = 0;
    uint32_t crc32 = 0;
    uint32_t compressed_size = 0;
    uint32_t uncompressed_size = 0;
    uint16_t disk_start = 0;
    uint32_t local_header_offset = 0;
    std::string name;

    /// The name without its directories.
    std::string_view base_name() const { return std::string_view(name).substr(name.rfind('/') + 1); }
};

struct zip_archive {
    std::string path;
    file_ptr file;  ///< reopened on demand
    long length = 0;
    uint16_t this_disk = 0;
    std::vector<uint8_t> directory;
    size_t directory_pos = 0;
};

std::optional<zip_archive> zip_open(const std::string& path);
/// Nothing at the end of the directory or at a damaged entry.
std::optional<zip_entry> zip_next_entry(zip_archive& archive);
void zip_rewind(zip_archive& archive);
void zip_close_file(zip_archive& archive);

/// Data that do not have the CRC which the directory gives are refused as damaged.
std::optional<std::vector<uint8_t>> zip_read_member(zip_archive& archive, const zip_entry& entry);

/// What the audit wants to know of a file.
struct file_checksum {
    uint32_t length = 0;
    uint32_t crc = 0;
};

struct loaded_file {
    std::vector<uint8_t> bytes;
    uint32_t crc = 0;
};

// These two keep the directories of the last two archives. A member is found by its name without regard to case.

/// `name` may also be the member's CRC-32 in eight lower-case digits.
std::optional<loaded_file> zip_load_file(const std::string& path, std::string_view name);
/// Falls back on a member with that `crc`, unless it is 0.
std::optional<file_checksum> zip_file_checksum(const std::string& path, std::string_view name, uint32_t crc);

void zip_cache_clear();
