/*
 * Checks the memory search of cheat_search by poking four bytes of RAM, running a pass and
 * comparing the offsets that are left. A table drives each kind of search through a start and one
 * to three passes, where a pass only keeps offsets that the one before it kept. The last test lets
 * a search run empty and revives it.
 */
#include "cheat/search.h"

#include <array>

#include "cheat_machine.h"

namespace {

using testing::ElementsAre;

using four_bytes = std::array<int, 4>;

struct search_pass {
    four_bytes memory;
    int parameter;
    // In rising order, because the comparison with kept() counts the order too.
    std::vector<uint32_t> kept;
};

// The rows show how the kinds differ. Searching for 3 by value also keeps a byte of 2. For status
// a single bit is enough: offset 1 goes 0x0F, 0x0C, 0x0E and stays, as bit 1 changed and came
// back, while offset 0 goes 0x0F, 0x0E, 0x0E and drops out.
struct search_case {
    search_kind kind;
    // Empty when the value is unknown. The first pass then asks for a change, so that RAM which
    // fill() leaves alone drops out.
    std::optional<uint8_t> starting_value;
    four_bytes memory;
    std::vector<search_pass> passes;
};

// clang-format off
const search_case search_cases[] = {
    {search_kind::value, 3, {3, 2, 4, 3},
     {{{2, 1, 2, 3}, 2, {0, 1}}}},
    {search_kind::timer, 9, {9, 8, 9, 9},
     {{{8, 7, 8, 9}, -1, {0, 2}}, {{10, 9, 11, 11}, 2, {0}}}},
    {search_kind::timer, {}, {10, 0, 5, 5},
     {{{9, 255, 5, 6}, -1, {0}}}},
    {search_kind::energy, {}, {5, 5, 5, 5},
     {{{9, 9, 9, 5}, energy_greater, {0, 1, 2}}, {{7, 7, 9, 1}, energy_less, {0, 1}}, {{7, 5, 9, 1}, energy_equal, {0}}}},
    {search_kind::status, {}, {0x0F, 0x0F, 0x0F, 0x0F},
     {{{0x0E, 0x0C, 0x1F, 0x0F}, different_from_start, {0, 1, 2}}, {{0x0E, 0x0E, 0xE0, 0x0F}, same_as_start, {1, 2}}}},
    {search_kind::slow_but_sure, {}, {1, 1, 1, 1},
     {{{2, 2, 2, 1}, different_from_start, {0, 1, 2}}, {{2, 2, 1, 2}, different_from_start, {0, 1}},
      {{1, 2, 1, 1}, same_as_start, {0}}}},
};
// clang-format on

class MemorySearch : public cheat_machine {
protected:
    static void fill(const four_bytes& bytes) {
        for (uint32_t i = 0; i < bytes.size(); ++i)
            poke(i, bytes[i]);
    }

    static std::vector<uint32_t> kept() {
        std::vector<uint32_t> offsets;
        for (const search_match& match : cheat_search.matches(0, 1000))
            offsets.push_back(match.address - ram);
        EXPECT_EQ(offsets.size(), cheat_search.match_count);
        return offsets;
    }
};

TEST_F(MemorySearch, EachKindNarrowsByItsRule) {
    for (const search_case& search : search_cases) {
        SCOPED_TRACE(&search - search_cases);
        fill(search.memory);
        ASSERT_EQ(cheat_search.start(cheat_search_scope, search.kind, search.starting_value), 0);
        for (const search_pass& pass : search.passes) {
            fill(pass.memory);
            cheat_search.pass(pass.parameter);
            EXPECT_EQ(kept(), pass.kept);
        }
    }
}

TEST_F(MemorySearch, ARestoreRevivesTheSearchWithItsKindAndLastValues) {
    EXPECT_EQ(cheat_search.restore(), restore_state::no_search);
    fill({5, 5, 0, 0});
    cheat_search.start(cheat_search_scope, search_kind::energy, 5);
    EXPECT_EQ(cheat_search.restore(), restore_state::nothing_saved);

    fill({4, 5, 0, 0});
    cheat_search.pass(energy_greater);
    EXPECT_FALSE(cheat_search.live());
    EXPECT_EQ(cheat_search.restore(), restore_state::restorable);
    EXPECT_EQ(cheat_search.restore(), restore_state::already_restored);
    EXPECT_THAT(kept(), ElementsAre(0, 1));

    // Offset 0 holds 4 and is less only if the restored value is the 5 from before the failed
    // pass.
    cheat_search.pass(energy_less);
    EXPECT_THAT(kept(), ElementsAre(0));
}

}  // namespace
