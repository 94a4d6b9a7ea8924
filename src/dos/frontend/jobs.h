// The listings and verifications that `frontend_run` chooses from. Each prints on standard output.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "driver.h"

/// A path that cannot be read fails as a game that is not found does.
enum class exit_code { success = 0, no_such_game = 1, failure = 1, incorrect_set = 2 };

struct job_request {
    std::span<game_driver* const> games;
    std::string subject;  ///< the argument that is no switch
    std::string pattern;  ///< its first eight characters
    bool show_clones = true;
    std::function<void(const game_driver& game)> set_paths_for;
};

/// Having the system ROMs for a parent does not make a game a clone.
inline bool game_is_clone(const game_driver& game) {
    return game.parent && game.parent != &game && game.parent->name != "neogeo";
}

exit_code list_names(const job_request& request);
exit_code list_info(const job_request& request);
exit_code list_descriptions(const job_request& request);
exit_code list_years_and_makers(const job_request& request);
exit_code list_details(const job_request& request);
exit_code list_clones(const job_request& request);
exit_code list_sample_directories(const job_request& request);
exit_code list_roms(const job_request& request);
exit_code list_samples(const job_request& request);
exit_code list_crcs(const job_request& request);
exit_code list_duplicate_crcs(const job_request& request);
exit_code list_wrong_orientations(const job_request& request);

exit_code verify_rom_sets(const job_request& request);
exit_code verify_sample_sets(const job_request& request);
