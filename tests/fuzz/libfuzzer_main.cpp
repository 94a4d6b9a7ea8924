// vexo_fuzz --target=NAME [--seeds=DIRECTORY] [libFuzzer's arguments]
//
// libFuzzer passes over what begins with two dashes. With --seeds, the target's seeds are written there first.

#include <string>

#include "fuzz/targets.h"
#include "util/files.h"

namespace {

const fuzz_target* target = nullptr;

void write_seeds(const std::filesystem::path& directory) {
    for (int number = 0; const std::vector<uint8_t>& seed : target->make_seeds())
        replace_file(directory / ("seed-" + std::to_string(number++)), seed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(const int* count, char*** values) {
    constexpr std::string_view seeds_switch = "--seeds=";
    const std::span<char* const> arguments(*values, *count);
    target = &fuzz_target_chosen(arguments);
    for (const std::string_view argument : arguments) {
        if (argument.starts_with(seeds_switch))
            write_seeds(argument.substr(seeds_switch.size()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target->run_in_new_directory({data, size});
    return 0;
}
