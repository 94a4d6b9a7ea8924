/*
 * Plays the cheat engine frame by frame on a two-CPU machine and checks which bytes it changes and
 * which cheats stay active. A table pairs cheat types with scripts of game writes; `play` puts in
 * the game's write, gives the cheats their turn and notes what changed. The other tests activate
 * short chains and read the active list back in order, since activations add to the cheats already
 * there.
 */
#include "cheat/active.h"

#include <map>

#include "cheat_machine.h"

namespace {

using testing::ElementsAre;

/// Values by frame number, counted from 1.
using timeline = std::map<int, int>;

struct type_case {
    int type;
    // Every row writes in frame 1, which replaces whatever the run before left in the byte.
    timeline game_writes;    ///< before the cheat's turn in that frame
    // A write that leaves the byte as it was is not seen: type 0 has no entry for frames 3 to 8,
    // where the byte already holds 0x0F. Type 2 writes in frame 1 and again in frame 62, so the
    // game's 7 stands from frame 2 until then.
    timeline cheat_changes;  ///< every change that the cheat makes
    bool stays = true;
};

// Only the low four bits are set, so that the kinds of change can be told apart: 0x31 becomes 0x0F
// when written over, 0x3F when bits are set and 0x30 when they are cleared.
constexpr uint32_t cheat_data = 0x0F;

// clang-format off
const type_case type_cases[] = {
    { 0, {{1, 0x31}, {2, 7}, {9, 7}},    {{1, 0x0F}, {2, 0x0F}, {9, 0x0F}}},
    { 1, {{1, 0x31}, {2, 7}},            {{1, 0x0F}}, false},
    { 2, {{1, 0x31}, {2, 7}, {63, 7}},   {{1, 0x0F}, {62, 0x0F}, {123, 0x0F}}},
    { 3, {{1, 0x31}, {2, 7}},            {{1, 0x0F}, {122, 0x0F}}},
    { 4, {{1, 0x31}, {2, 7}},            {{1, 0x0F}, {302, 0x0F}}},
    { 5, {{1, 0x0F}, {5, 7}, {67, 7}},   {{66, 0x0F}, {128, 0x0F}}},
    { 6, {{1, 0x0F}, {5, 7}},            {{126, 0x0F}}},
    { 7, {{1, 0x0F}, {5, 7}},            {{306, 0x0F}}},
    // The byte falls by the type's step, which is let be, and then stands still, which is not.
    { 8, {{1, 0x0F}, {5, 9}, {7, 8}},    {{10, 0x0F}}},
    { 9, {{1, 0x0F}, {5, 9}, {7, 7}},    {{10, 0x0F}}},
    {10, {{1, 0x0F}, {5, 9}, {7, 6}},    {{10, 0x0F}}},
    {11, {{1, 0x0F}, {5, 9}, {7, 5}},    {{10, 0x0F}}},
    { 8, {{1, 0x0F}, {5, 9}, {7, 7}},    {{7, 0x0F}}},
    { 8, {{1, 0x0F}, {5, 0}, {7, 0xFF}}, {{7, 0x0F}}},
    {20, {{1, 0x31}, {2, 0x80}},         {{1, 0x3F}, {2, 0x8F}}},
    {21, {{1, 0x31}, {2, 0x80}},         {{1, 0x3F}}, false},
    {22, {{1, 0x31}, {2, 0x80}},         {{1, 0x3F}, {62, 0x8F}}},
    {23, {{1, 0x31}, {2, 0x80}},         {{1, 0x3F}, {122, 0x8F}}},
    {24, {{1, 0x31}, {2, 0x80}},         {{1, 0x3F}, {302, 0x8F}}},
    {40, {{1, 0x31}, {2, 0x88}},         {{1, 0x30}, {2, 0x80}}},
    {41, {{1, 0x31}, {2, 0x88}},         {{1, 0x30}}, false},
    {42, {{1, 0x31}, {2, 0x88}},         {{1, 0x30}, {62, 0x80}}},
    {43, {{1, 0x31}, {2, 0x88}},         {{1, 0x30}, {122, 0x80}}},
    {44, {{1, 0x31}, {2, 0x88}},         {{1, 0x30}, {302, 0x80}}},
    {60, {{1, 0x31}, {2, 7}, {9, 7}},    {{3, 0x0F}}, false},
    {61, {{1, 0x31}, {9, 7}},            {{9, 0x0F}}, false},
    {62, {{1, 0x31}},                    {}},
    {63, {{1, 0x31}, {9, 7}},            {{9, 0x0F}}, false},
    {64, {{1, 0x31}, {9, 7}},            {{9, 0x0F}}, false},
    {65, {{1, 0x31}, {9, 7}},            {{9, 0x0F}}, false},
    {70, {{1, 0x31}, {2, 7}},            {{1, 0x0F}}, false},
    {71, {{1, 0x31}},                    {{1, 0x0F}}, false},
    {72, {{1, 0x31}},                    {{1, 0x0F}}, false},
    {73, {{1, 0x31}},                    {{1, 0x0F}}, false},
    {74, {{1, 0x31}},                    {{1, 0x0F}}, false},
    {75, {{1, 0x31}},                    {{1, 0x0F}}, false},
    {12, {{1, 0x31}, {2, 7}},            {}},
};
// clang-format on

class ActiveCheats : public cheat_machine {
protected:
    static cheat_entry cheat(int type, uint32_t offset = 0, uint32_t data = cheat_data, int cpu = 0) {
        return {.cpu = cpu, .address = ram + offset, .data = data, .type = type};
    }

    static void activate(const std::vector<cheat_entry>& cheats) { cheat_activate(cheats, cheats[0].data); }

    static timeline play(const timeline& game_writes) {
        timeline changes;
        // The longest wait in the table ends in frame 306, and 400 frames reach past it.
        for (int frame = 1; frame <= 400; ++frame) {
            if (game_writes.contains(frame))
                poke(0, game_writes.at(frame));
            // Taken after the game's write, so that only the cheats' doing counts as a change.
            const int before = peek();
            cheat_apply_active();
            if (peek() != before)
                changes[frame] = peek();
        }
        return changes;
    }

    static std::vector<int> active_types() {
        std::vector<int> types;
        for (const active_cheat& on : cheat_active_list())
            types.push_back(on.entry.type);
        return types;
    }
};

TEST_F(ActiveCheats, EveryTypeActsOnItsFramesAloneAndLinked) {
    for (const type_case& expected : type_cases) {
        SCOPED_TRACE(expected.type);
        cheat_deactivate_all();
        activate({cheat(expected.type)});
        EXPECT_EQ(play(expected.game_writes), expected.cheat_changes);
        EXPECT_EQ(cheat_active_list().size(), expected.stays ? 1 : 0);

        cheat_deactivate_all();
        // The leading cheat works at offset 1, beside the byte that `play` watches, so a change
        // seen there comes from the linked one. Linked types from 60 up must change nothing.
        activate({cheat(0, 1), cheat(CHEAT_LINKED + expected.type)});
        EXPECT_EQ(play(expected.game_writes), expected.type < 60 ? expected.cheat_changes : timeline{});
    }
}

TEST_F(ActiveCheats, TheOneBehindAFinishedCheatActsInTheNextFrame) {
    // Type 1 is done after one write and leaves the list, and the cheat behind it misses that
    // frame's turn. Of 0x111 only the low byte, 0x11, is written.
    activate({cheat(1, 0, 0x111), cheat(501, 0, 0x22, 1)});
    cheat_apply_active();
    EXPECT_EQ(peek(), 0x11);
    EXPECT_EQ(peek(0, 1), 0);
    cheat_apply_active();
    EXPECT_EQ(peek(), 0x11);
    EXPECT_EQ(peek(0, 1), 0x22);
}

TEST_F(ActiveCheats, SwitchingOffTakesOnlyItsOwnLinks) {
    activate({cheat(2, 0, 1, 1)});
    // The watch is neither activated nor a link, so the chain ends there and the 500 behind it is
    // left out.
    activate({cheat(0), cheat(500, 1), cheat(520, 2), cheat(CHEAT_WATCH), cheat(500, 3)});
    activate({cheat(5, 4), cheat(506, 5)});
    cheat_apply_active();  // the last two are now waiting
    EXPECT_THAT(active_types(), ElementsAre(2, 0, 500, 520, 5, 506));

    EXPECT_TRUE(cheat_deactivate(cheat(0)));
    EXPECT_THAT(active_types(), ElementsAre(2, 5, 506));
    EXPECT_FALSE(cheat_deactivate(cheat(0))) << "the same address on the other CPU is another byte";
    EXPECT_TRUE(cheat_deactivate(cheat(5, 4)));
    EXPECT_THAT(active_types(), ElementsAre(2));
}

TEST_F(ActiveCheats, OnlyBitCheatsShareAByte) {
    activate({cheat(20, 0, 1)});
    activate({cheat(0, 1, 1)});
    // A bit cheat is told apart by its data as well: 2 does not match the active 1. A type 0 cheat
    // is found without regard to its data, so asking with 2 switches off the one that writes 1.
    EXPECT_FALSE(cheat_deactivate(cheat(20, 0, 2)));
    EXPECT_TRUE(cheat_deactivate(cheat(0, 1, 2)));
    EXPECT_THAT(active_types(), ElementsAre(20));
}

TEST_F(ActiveCheats, LinksThatDoNotFitAreLeftOut) {
    // Leaves one free place: type 2 takes it and stays although its link is dropped, and type 3
    // finds no room.
    for (uint32_t i = 0; i < max_active_cheats - 1; ++i)
        activate({cheat(0, i)});
    activate({cheat(2, 20), cheat(500, 21)});
    activate({cheat(3, 22)});
    EXPECT_EQ(active_types().size(), max_active_cheats);
    EXPECT_EQ(active_types().back(), 2);
}

TEST_F(ActiveCheats, DeletingSwitchesOffThatCheatWhateverValueWasChosen) {
    cheat_loaded_list = {cheat(60, 0, 0), cheat(500, 1), cheat(20, 2), cheat(40, 2)};
    cheat_activate(cheat_loaded_list, 7);
    activate({cheat(20, 2)});
    activate({cheat(40, 2)});

    // Index 4 is one past the end and removes nothing. Removing 3 switches off type 40 but not
    // type 20 on the same byte, and removing 0 finds type 60 although it was activated with 7 and
    // is listed with 0.
    cheat_loaded_remove(4);
    EXPECT_EQ(cheat_loaded_list.size(), 4);
    cheat_loaded_remove(3);
    cheat_loaded_remove(0);
    EXPECT_THAT(active_types(), ElementsAre(500, 20));
    EXPECT_THAT(cheat_loaded_list, ElementsAre(cheat(500, 1), cheat(20, 2)));
}

TEST_F(ActiveCheats, RomAbsentCpusAndAddressesBeyondTheBusTakeNoWrite) {
    const std::pair<int, uint32_t> places[] = {{0, 0x100},           {9, ram},           {-1, ram},      {2, ram},
                                               {0, ram + (1 << 24)}, {1, ram + 0x10000}, {0, 0xFFFFFFFF}};
    for (const auto& [cpu, address] : places) {
        activate({{.cpu = cpu, .address = address, .data = 0x55}});
        cheat_apply_active();
        EXPECT_EQ(cheat_read_byte(cpu, address), 0) << cpu << ' ' << address;
    }
    // Cut to the width of their buses, 0x1008000 and 0x18000 would both become 0x8000, the first
    // byte of RAM, so a zero here shows that such addresses are refused and not wrapped.
    EXPECT_EQ(peek(0, 0), 0);
    EXPECT_EQ(peek(0, 1), 0);
}

}  // namespace
