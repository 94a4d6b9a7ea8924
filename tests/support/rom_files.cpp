/*
 * Makes repeatable ROM-like bytes and packs them with zlib into ZIP archives built by hand.
 * `zip_archive_of` writes a local header, name and data per member while it collects the central
 * directory, which goes behind them with the end record. Both headers share the output of
 * `member_fields`.
 */
#include "support/rom_files.h"

#include <algorithm>
#include <random>

namespace {

// Negative window bits make zlib leave out its header and checksum, as ZIP members need.
constexpr int raw_stream = -15;

// A size wider than the value pads it with zero bytes, which the callers use to fill the zero
// fields that follow.
void append_le(byte_vector& bytes, size_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(value >> 8 * i);
}

void append(byte_vector& bytes, const auto& more) {
    std::ranges::copy(more, std::back_inserter(bytes));
}

z_stream stream_between(std::span<const uint8_t> input, std::span<uint8_t> output) {
    z_stream stream{};
    stream.next_in = const_cast<uint8_t*>(input.data());
    stream.avail_in = input.size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    return stream;
}

/// The fields that a member's local and central headers share.
byte_vector member_fields(const archive_member& member, size_t packed_size) {
    byte_vector fields;
    append_le(fields, 20, 4);  // the version needed, and no flags
    // Method 8 is deflate and 0 is stored. The other four bytes are a zero time and date.
    append_le(fields, member.deflated ? 8 : 0, 6);
    append_le(fields, zlib_crc(member.bytes), 4);
    append_le(fields, packed_size, 4);
    append_le(fields, member.bytes.size(), 4);
    append_le(fields, member.name.size(), 4);  // and no extra field
    return fields;
}

}  // namespace

// Builds runs of 4 to 63 bytes. Of eight kinds, one is blank, three copy from up to 20,000 bytes
// back, three have few bits set and one is noise. A copy that would reach before the start falls
// back to the sparse kind. The generator is fixed by the standard, so a seed gives the same bytes
// again.
byte_vector rom_like_bytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    byte_vector bytes(size);
    for (size_t at = 0; at < size;) {
        const size_t end = std::min<size_t>(size, at + 4 + random() % 60);
        const size_t distance = 1 + random() % 20'000;
        const uint32_t kind = random() % 8;
        for (; at < end; ++at) {
            if (kind == 0)
                bytes[at] = 0;
            else if (kind < 4 && distance <= at)
                bytes[at] = bytes[at - distance];
            else
                bytes[at] = kind == 7 ? random() : random() & random() & 0x7E;
        }
    }
    return bytes;
}

uint32_t zlib_crc(std::span<const uint8_t> bytes) {
    return crc32_z(0, bytes.data(), bytes.size());
}

byte_vector zlib_deflate(std::span<const uint8_t> bytes, int level, int strategy) {
    // The spare room lets a single `deflate` call finish even when the data grows: 1000 bytes get
    // 1314.
    byte_vector packed(bytes.size() + bytes.size() / 4 + 64);
    z_stream stream = stream_between(bytes, packed);
    deflateInit2(&stream, level, Z_DEFLATED, raw_stream, 8, strategy);
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

bool zlib_inflate(std::span<const uint8_t> input, std::span<uint8_t> output) {
    z_stream stream = stream_between(input, output);
    inflateInit2(&stream, raw_stream);
    // Bytes left over in the input, or room left in the output, count as failure just as a broken
    // stream does.
    const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_in == 0 && stream.avail_out == 0;
    inflateEnd(&stream);
    return whole;
}

byte_vector zip_archive_of(const std::vector<archive_member>& members, const std::string& comment) {
    byte_vector archive;
    byte_vector directory;
    for (const archive_member& member : members) {
        const byte_vector data = member.deflated ? zlib_deflate(member.bytes) : member.bytes;
        const byte_vector fields = member_fields(member, data.size());
        // The signature takes four bytes, and the two zero bytes after it are the version that
        // made the archive.
        append_le(directory, 0x02014B50, 6);
        append(directory, fields);
        directory.resize(directory.size() + 10);  // no comment, disk 0, no attributes
        // The offset of the local header, so it must be taken before that header is appended.
        append_le(directory, archive.size(), 4);
        append(directory, member.name);

        append_le(archive, 0x04034B50, 4);
        append(archive, fields);
        append(archive, member.name);
        append(archive, data);
    }

    const size_t directory_offset = archive.size();
    append(archive, directory);
    // The signature and two disk numbers of zero. The member count follows twice, for this disk
    // and for the whole archive.
    append_le(archive, 0x06054B50, 8);
    append_le(archive, members.size(), 2);
    append_le(archive, members.size(), 2);
    append_le(archive, directory.size(), 4);
    append_le(archive, directory_offset, 4);
    append_le(archive, comment.size(), 2);
    append(archive, comment);
    return archive;
}
