// The fuzz targets: one for each kind of file that a stranger can hand a user. scripts/fuzz runs them.
//
// A target takes its input as far as the program would, and the sanitizers judge what happens. Both of its
// functions run in an empty working directory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

using fuzz_input = std::span<const uint8_t>;
using seed_list = std::vector<std::vector<uint8_t>>;

struct fuzz_target {
    std::string_view name;
    void (*run)(fuzz_input input);
    /// Sound inputs from which the fuzzer sets out.
    seed_list (*seeds)();

    void run_in_new_directory(fuzz_input input) const;
    seed_list make_seeds() const;
};

extern const fuzz_target cheats_target, combos_target, configuration_target, definitions_target, history_target,
    input_log_target, options_target, png_target, programs_target, quick_state_target, samples_target, settings_target,
    state_text_target, zip_target;

/// The target that an argument "--target=NAME" names. Without one, prints the names and ends the program.
const fuzz_target& fuzz_target_chosen(std::span<char* const> arguments);
