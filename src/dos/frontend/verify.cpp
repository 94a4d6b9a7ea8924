// Audits every set that the pattern matches, and sums up.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "dos/frontend/audit.h"
#include "dos/frontend/frontend.h"
#include "dos/frontend/jobs.h"
#include "util/text.h"

namespace {

// What sets ROM and sample audits apart. The members are plain function pointers, so a lambda
// given for one must capture nothing.
struct set_kind {
    const char* noun;
    bool (*applies_to)(const game_driver& game);
    audit_verdict (*verify)(const game_driver& game);
};

// Games that were skipped appear in none of the three counts.
struct tally {
    int correct = 0;
    int incorrect = 0;
    int not_found = 0;

    int found() const { return correct + incorrect; }
};

// When only the parent's files are there, the game counts as not found but no line is printed for
// it.
void verify_game(const set_kind& kind, const game_driver& game, tally& sets) {
    switch (kind.verify(game)) {
        case audit_verdict::correct: ++sets.correct; break;
        case audit_verdict::only_parent_found: ++sets.not_found; break;
        case audit_verdict::not_found:
            std::printf("%s %s not found\n\n", kind.noun, game.name.c_str());
            ++sets.not_found;
            break;
        case audit_verdict::incorrect:
            std::printf("%s %s incorrect\n\n", kind.noun, game.name.c_str());
            ++sets.incorrect;
            break;
    }
}

exit_code verify_sets(const job_request& request, const set_kind& kind) {
    // Collected before the audit, because the progress figure needs the total.
    std::vector<const game_driver*> games;
    std::ranges::copy_if(request.games, std::back_inserter(games),
                         [&](const game_driver* game) { return frontend_name_match(request.pattern, game->name); });

    tally sets;
    for (const game_driver* game : games) {
        // Comes before the presence test and the audit of the same game. The request must hold a
        // callable here, as an empty `std::function` throws.
        request.set_paths_for(*game);
        // A wildcard asks after what the user has; a full name asks after that game, present or not.
        const bool wanted = audit_set_is_present(*game) || equals_ignoring_case(request.pattern, game->name);
        if (!wanted || !kind.applies_to(*game))
            continue;
        verify_game(kind, *game, sets);
        // Progress goes to the error stream, apart from the results, and the carriage return lets
        // the next figure overwrite it. Skipped games stay in the total: 20 audited out of 50
        // matched ends at 40%.
        std::fprintf(stderr, "%d%%\r", (sets.found() + sets.not_found) * 100 / static_cast<int>(games.size()));
    }

    // With no set found, the message depends on whether some audit reported a missing set or no
    // game got as far as an audit.
    if (sets.found() == 0) {
        std::printf(sets.not_found > 0 ? "Game \"%s\" not found!\n" : "Game \"%s\" not supported!\n",
                    escaped(request.pattern).c_str());
        return exit_code::no_such_game;
    }
    // The noun gets its plural here, "romset" becoming "romsets", so it has to be given in the
    // singular.
    std::printf("%d %ss found, %d were OK.\n", sets.found(), kind.noun, sets.correct);
    return sets.incorrect > 0 ? exit_code::incorrect_set : exit_code::success;
}

}  // namespace

exit_code verify_rom_sets(const job_request& request) {
    return verify_sets(request, {"romset", [](const game_driver&) { return true; }, audit_verify_roms});
}

exit_code verify_sample_sets(const job_request& request) {
    const auto has_samples = [](const game_driver& game) { return !game.sample_names.empty(); };
    return verify_sets(request, {"sampleset", has_samples, audit_verify_samples});
}
