// vexo_fuzz --target=NAME [FILE...], in a build without libFuzzer: runs the files, or else the target's seeds.

#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"
#include "util/files.h"

int main(int count, char** values) {
    const std::span<char* const> arguments(values + 1, count - 1);
    const fuzz_target& target = fuzz_target_chosen(arguments);
    if (arguments.size() == 1) {
        for (const std::vector<uint8_t>& seed : target.make_seeds())
            target.run_in_new_directory(seed);
    }
    for (const char* name : arguments.subspan(1)) {
        const std::optional<std::vector<uint8_t>> input = read_file(name);
        if (!input) {
            std::fprintf(stderr, "Unable to read %s\n", name);
            return EXIT_FAILURE;
        }
        target.run_in_new_directory(*input);
    }
    return EXIT_SUCCESS;
}
