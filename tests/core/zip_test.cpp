/*
 * Checks the checksum, the inflater and the zip reader, from the inside out. The first two are
 * compared with zlib on the same bytes. For the reader, load writes an archive to set.zip, drops
 * the cached directories and keeps what was printed, so that damaged archives can be tried one
 * after another under one name.
 */
#include "core/zip.h"

#include <gmock/gmock.h>

#include <fstream>

#include "core/crc32.h"
#include "core/inflate.h"
#include "support/rom_files.h"
#include "support/temp_directory.h"
#include "support/test_machine.h"
#include "util/bytes.h"
#include "util/text.h"

namespace {

using testing::HasSubstr;

TEST(crc32, agrees_with_zlib_wherever_the_data_are_split) {
    EXPECT_EQ(crc32_update(0, bytes_of("123456789")), 0xCBF43926);
    const byte_vector bytes = rom_like_bytes(100, 3);
    const std::span all(bytes);
    // A cut at either end makes one part empty, which has to leave the checksum as it was.
    for (size_t cut = 0; cut <= all.size(); ++cut)
        EXPECT_EQ(crc32_update(crc32_update(0, all.first(cut)), all.subspan(cut)), zlib_crc(all)) << cut;
}

TEST(inflate, decodes_every_kind_of_block_and_wants_both_lengths_exact) {
    // Level 0 stores the data, Z_FIXED uses the fixed codes, and the other ways let zlib build its
    // own. Z_RLE looks back one byte only and Z_HUFFMAN_ONLY makes no copies.
    const std::pair<int, int> ways[] = {
        {0, Z_DEFAULT_STRATEGY}, {6, Z_FIXED}, {9, Z_DEFAULT_STRATEGY}, {6, Z_RLE}, {6, Z_HUFFMAN_ONLY}};
    // A stored block holds at most 65,535 bytes, so the largest size needs several.
    for (const size_t size : {1, 2, 17, 300, 200'000}) {
        const byte_vector data = rom_like_bytes(size, size);
        for (const auto& [level, strategy] : ways) {
            SCOPED_TRACE(format_text("%zu bytes, level %d, strategy %d", size, level, strategy));
            byte_vector packed = zlib_deflate(data, level, strategy);
            byte_vector exact(size), shorter(size - 1), longer(size + 1);
            EXPECT_TRUE(inflate_from_memory(packed, exact) && exact == data);
            EXPECT_FALSE(inflate_from_memory(packed, shorter));
            EXPECT_FALSE(inflate_from_memory(packed, longer));
            EXPECT_FALSE(inflate_from_memory(std::span(packed).first(packed.size() - 1), exact));
            // Changes the packed data for good, so it comes after the checks that need them whole.
            // One byte left over is refused, just like one missing.
            packed.push_back(0);
            EXPECT_FALSE(inflate_from_memory(packed, exact));
        }
    }
}

TEST(inflate, refuses_a_distance_before_the_start_of_the_output) {
    // Asks for a copy from one byte back while nothing has been written yet. The output has room
    // for exactly three bytes, so the length is not what makes it fail.
    const uint8_t three_bytes_from_one_back[] = {0x03, 0x02, 0x00};
    byte_vector output(3);
    EXPECT_FALSE(inflate_from_memory(three_bytes_from_one_back, output));
}

TEST(inflate, decodes_a_stream_with_a_flipped_bit_as_zlib_does) {
    const byte_vector data = rom_like_bytes(1500);
    for (const int strategy : {Z_FIXED, Z_DEFAULT_STRATEGY}) {
        const byte_vector packed = zlib_deflate(data, 9, strategy);
        for (size_t bit = 0; bit < 8 * packed.size(); ++bit) {
            byte_vector damaged = packed, ours(data.size()), theirs(data.size());
            damaged[bit / 8] ^= 1 << bit % 8;
            const bool accepted = inflate_from_memory(damaged, ours);
            // What zlib accepts we have to accept too, with the same bytes. The reverse is
            // required only with the fixed codes.
            if (zlib_inflate(damaged, theirs)) {
                ASSERT_TRUE(accepted && ours == theirs) << bit;
            } else if (strategy == Z_FIXED) {  // in a dynamic block we accept more sets of distance codes than zlib
                ASSERT_FALSE(accepted) << bit;
            }
        }
    }
}

class zip : public testing::Test {
protected:
    std::optional<loaded_file> load(const byte_vector& archive, std::string_view name) {
        // The stream is a temporary, so the file is written and closed before it is read. The
        // cache has to be cleared because the name stays the same while the contents change.
        std::ofstream("set.zip", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), archive.size());
        zip_cache_clear();
        testing::internal::CaptureStdout();
        auto member = zip_load_file("set.zip", name);
        console = testing::internal::GetCapturedStdout();
        return member;
    }

    temp_directory directory;
    const byte_vector data = rom_like_bytes(600);
    std::string console;
};

TEST_F(zip, reads_what_the_zip_tool_writes) {
    const byte_vector large = rom_like_bytes(100'000);
    const byte_vector small(40, 7);  // takes a fixed block
    replace_file("ROMS/LARGE.BIN", large);
    replace_file("small.bin", small);
    replace_text_file("comment", std::string(3000, 'c'));
    // Needs the zip program on the host. The comment of 3000 bytes follows the 22-byte end record,
    // which therefore starts 3022 bytes before the end of the file.
    ASSERT_EQ(std::system("zip -qr0 stored.zip ROMS small.bin && zip -qrz9 deflated.zip ROMS small.bin <comment"), 0);

    log_capture log;
    for (const char* archive : {"stored.zip", "deflated.zip"}) {
        EXPECT_EQ(zip_load_file(archive, "large.bin").value().bytes, large);
        EXPECT_EQ(zip_load_file(archive, "SMALL.BIN").value().bytes, small);
        // Members are known by the last part of their name, without regard to case; a name with
        // its directory finds nothing.
        EXPECT_FALSE(zip_load_file(archive, "ROMS/LARGE.BIN"));
    }
    // The record is out of reach of 2048 bytes but not of 4096. The lines appear once although
    // three lookups follow, since the directory is kept after the first.
    EXPECT_EQ(log.text(), "Retry reading of zip ecd for 2048 bytes\nRetry reading of zip ecd for 4096 bytes\n");
}

TEST_F(zip, finds_a_member_by_its_crc_unless_that_is_0) {
    // The empty member has CRC 0, so a search for 0 would find it if that were not ruled out.
    const byte_vector archive =
        zip_archive_of({{"empty", {}, false}, {"digits", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}}});
    EXPECT_TRUE(load(archive, "cbf43926"));
    EXPECT_FALSE(load(archive, "CBF43926"));
    EXPECT_FALSE(load(archive, "00000000"));
    // No member has this name, so the CRC passed along finds the one with nine digits.
    EXPECT_EQ(zip_file_checksum("set.zip", "other", 0xCBF43926).value().length, 9);
    EXPECT_FALSE(zip_file_checksum("set.zip", "other", 0));
}

TEST_F(zip, keeps_the_directories_of_the_two_archives_used_last) {
    for (const char* name : {"1.zip", "2.zip", "3.zip"})
        replace_file(name, zip_archive_of({{"a", data}}));
    // Using 1.zip again makes 2.zip the one unused for longest, so 3.zip takes its place. With the
    // files gone, only a kept directory can still answer.
    for (const char* name : {"1.zip", "2.zip", "1.zip", "3.zip"})
        ASSERT_TRUE(zip_load_file(name, "a"));
    std::filesystem::remove("1.zip");
    std::filesystem::remove("2.zip");
    EXPECT_TRUE(zip_file_checksum("1.zip", "a", 0));
    EXPECT_FALSE(zip_file_checksum("2.zip", "a", 0));
}

TEST_F(zip, says_what_is_wrong) {
    constexpr const char* corrupt = "The zipfile seems to be corrupt, please check it\n";
    constexpr const char* unsupported = "The format of this zipfile is not supported, please recompress it\n";
    // Offsets count back from the end of the archive. The end record takes 22 bytes when there is
    // no comment; before it lies the only directory entry, of 46 bytes and the one-letter name.
    constexpr int end_record = -22;
    constexpr int header = end_record - 47;
    // clang-format off
    const struct { bool deflated; int from_end; uint8_t value; const char* advice; const char* detail; } cases[] = {
        {true,  end_record,      0,    corrupt,     "Reading ECD (end of central directory)"},
        {true,  end_record + 4,  1,    unsupported, "Cannot span disks"},
        {true,  end_record + 15, 0xFF, corrupt,     "Reading central directory"},
        {true,  end_record + 19, 0xFF, corrupt,     "Seeking to central directory"},
        {true,  header + 6,      21,   unsupported, "Version too new"},
        {true,  header + 7,      3,    unsupported, "OS not supported"},
        {true,  header + 10,     12,   unsupported, "Compression method unsupported"},
        {true,  header + 23,     0xFF, corrupt,     "Inflating compressed data"},
        {true,  header + 27,     0xFF, corrupt,     "Inflating compressed data"},
        {false, header + 27,     0xFF, corrupt,     "Wrong uncompressed size in store compression"},
        {true,  header + 28,     2,    corrupt,     "Invalid filename length in directory"},
        {true,  header + 45,     0xFF, corrupt,     "Seeking to header"},
    };
    // clang-format on
    for (const auto& damage : cases) {
        byte_vector archive = zip_archive_of({{"a", data, damage.deflated}});
        // Numbers are stored low byte first, so 0xFF in the last byte of a size or an offset
        // points it far beyond the file.
        archive.end()[damage.from_end] = damage.value;
        log_capture log;
        EXPECT_FALSE(load(archive, "a"));
        // The user gets general advice on the console, and the log gets the exact step that
        // failed.
        EXPECT_EQ(console, std::string("Error in zipfile set.zip\n") + damage.advice);
        EXPECT_EQ(log.text(), format_text("Error in zipfile set.zip: %s\n", damage.detail));
    }
}

TEST_F(zip, a_cut_or_a_flipped_bit_never_gives_wrong_data) {
    for (const bool deflated : {false, true}) {
        const byte_vector archive = zip_archive_of({{"a", data, deflated}});
        for (size_t at = 0; at < archive.size(); ++at) {
            // Covers each length short of the whole, from an empty file on. The end record comes
            // last, so a cut archive lacks at least part of it.
            ASSERT_FALSE(load(byte_vector(archive.begin(), archive.begin() + at), "a")) << at;
            ASSERT_THAT(console, HasSubstr("corrupt"));

            byte_vector damaged = archive;
            // Flips one bit in each byte, moving through the eight positions in turn. In stored
            // data no decoder would notice the change, so the checksum has to catch it.
            damaged[at] ^= 1 << at % 8;
            const auto member = load(damaged, "a");  // a time stamp, say, can be flipped without harm
            ASSERT_TRUE(!member || member->bytes == data) << at;
        }
    }
}

}  // namespace
