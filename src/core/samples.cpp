/*
 * Reads recorded sounds into a set that matches the game's name list one for one. The list is
 * first split into an optional shared set and the names proper; each name is then opened, and its
 * header checked before any data is read.
 */
#include "core/samples.h"

#include <algorithm>
#include <array>

#include "core/file_reading.h"
#include "util/bytes.h"

namespace {

game_sample read_sample(osd_file& file) {
    constexpr std::string_view magic = "VEXO";
    std::array<uint8_t, 16> header{};
    if (osd_file_read(file, header) != header.size() || !std::equal(magic.begin(), magic.end(), header.begin()))
        return {};

    game_sample sample{static_cast<int>(load_le32(&header[8])), header[12], header[13], {}};
    const bool usable = sample.resolution == 8 || sample.resolution == 16;
    // The resolution is tested first, so an unusable file costs no data read.
    return usable && read_exactly(file, sample.data, load_le32(&header[4])) ? sample : game_sample{};
}

}  // namespace

// The names "*set", "a", "b" give the shared set "set" and the names "a" and "b". The result
// points into the caller's strings, which must outlive it.
sample_list sample_list_of(std::span<const char* const> names) {
    if (!names.empty() && names[0][0] == '*')
        return {names[0] + 1, names.subspan(1)};
    return {nullptr, names};
}

osd_file_ptr sample_open(const sample_list& list, std::string_view game, std::string_view name) {
    osd_file_ptr file = osd_fopen(game, name, file_type::sample, file_mode::read);
    if (!file && list.shared_set)
        file = osd_fopen(list.shared_set, name, file_type::sample, file_mode::read);
    return file;
}

sample_set samples_load(std::span<const char* const> names, std::string_view game) {
    if (!options.use_samples)
        return {};
    const sample_list list = sample_list_of(names);
    sample_set samples;
    for (const std::string_view name : list.names) {
        // An empty name still takes a slot, which keeps sample numbers in step with the names.
        const osd_file_ptr file = name.empty() ? nullptr : sample_open(list, game, name);
        samples.push_back(file ? read_sample(*file) : game_sample{});
    }
    return samples;
}

void samples_free(sample_set& samples) {
    samples = sample_set();
}
