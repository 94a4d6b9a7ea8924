// A zip archive, read member by member; and the same bytes as a raw deflate stream, on which zlib has its say.

#include "core/inflate.h"
#include "core/zip.h"
#include "fuzz/harness.h"
#include "support/rom_files.h"
#include "util/bytes.h"

namespace {

void read_archive(const std::string& path) {
    std::optional<zip_archive> archive = zip_open(path);
    if (!archive)
        return;
    while (const std::optional<zip_entry> entry = zip_next_entry(*archive)) {
        if (const auto bytes = zip_read_member(*archive, *entry))
            require(bytes->size() == entry->uncompressed_size, "a member has the length that is listed");
    }
    zip_file_checksum(path, "absent.rom", 1);
    zip_load_file(path, "p1.rom");
    zip_cache_clear();
}

/// The stream follows two bytes that give the length of its data.
void inflate_stream(fuzz_input input) {
    byte_vector ours(load_le16(input.data())), zlibs(ours.size());
    const bool inflated = inflate_from_memory(input.subspan(2), ours);
    if (!ours.empty() && zlib_inflate(input.subspan(2), zlibs))
        require(inflated && ours == zlibs, "what zlib inflates, we inflate alike");
}

void run(fuzz_input input) {
    put_file("set.zip", input);
    read_archive("set.zip");
    if (input.size() > 2)
        inflate_stream(input);
}

seed_list seeds() {
    const byte_vector rom = rom_like_bytes(0x800);
    seed_list list = {zip_archive_of({{"P1.ROM", rom}, {"sub/m1.rom", {1, 2, 3}, false}, {"empty", {}}}, "comment")};
    for (byte_vector stream : {zlib_deflate(rom), zlib_deflate(rom, 0), zlib_deflate(rom, 6, Z_FIXED)}) {
        stream.insert(stream.begin(), {0x00, 0x08});
        list.push_back(stream);
    }
    return list;
}

}  // namespace

const fuzz_target zip_target = {"zip", run, seeds};
