/*
 * Runs a target's functions in a temporary directory each, and finds the target that the command
 * line names.
 */
#include "fuzz/targets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_directory.h"

namespace {

constexpr const fuzz_target* targets[] = {
    &cheats_target,    &combos_target,   &configuration_target, &definitions_target, &history_target,
    &input_log_target, &options_target,  &png_target,           &programs_target,    &quick_state_target,
    &samples_target,   &settings_target, &state_text_target,    &zip_target,
};

}  // namespace

void fuzz_target::run_in_new_directory(fuzz_input input) const {
    // Declared before the run, so it is destroyed only after the run has ended.
    const temp_directory directory;
    run(input);
}

seed_list fuzz_target::make_seeds() const {
    const temp_directory directory;
    return seeds();
}

const fuzz_target& fuzz_target_chosen(std::span<char* const> arguments) {
    // The table's order decides, not the arguments': given --target=zip and then --target=png, the
    // png target is returned.
    for (const fuzz_target* target : targets) {
        for (const char* argument : arguments) {
            if (argument == "--target=" + std::string(target->name))
                return *target;
        }
    }
    for (const fuzz_target* target : targets)
        std::puts(std::string(target->name).c_str());
    std::exit(EXIT_FAILURE);
}
