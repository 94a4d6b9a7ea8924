/*
 * Plays a small game from start to finish and checks what the machine does at each stage. The
 * fixture's hooks append letters to one shared string, so a test compares the order of calls with
 * a short word such as diVSrsv. The constructor sets the host, speaker and option globals anew, a
 * test then alters the game, board or options, and run() types keys until the window closes. After
 * a run, failed or not, the picture, regions, graphics and CPU count are expected to be gone.
 */
#include "core/machine.h"

#include <gmock/gmock.h>

#include "core/cpu.h"
#include "core/fake_cpu.h"
#include "core/roms.h"
#include "core/shown_machine.h"
#include "dos/audio.h"
#include "dos/video/settings.h"
#include "support/temp_directory.h"
#include "support/test_host.h"
#include "support/test_speaker.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

/// The board's hooks in the order of their calls.
std::string calls;

template <char Letter>
void note() {
    calls += Letter;
}

// Eight pixels of one bit make one byte per tile, so a set that starts at byte 15 just fits the 16
// bytes of region 1.
constexpr gfx_layout one_tile = {8, 1, 1, 1, {0}, {0, 1, 2, 3, 4, 5, 6, 7}, {0}, 8};
constexpr gfx_decode_entry in_the_last_byte[] = {{1, 15, &one_tile, 0, 1}};

class life_cycle : public testing::Test {
protected:
    life_cycle() {
        calls.clear();
        host = {};
        speaker = {};
        options = {.no_prompts = true};
        video_options = {};
        audio_options = {.soundcard = soundcard_none};

        game.roms = {ROM_REGION(0x100), ROM_REGION_DISPOSE(16)};
        game.rom_decode_hook = note<'d'>;
        game.init_hook = note<'i'>;
        board.cpu[0] = {.cpu_type = CPU_M68000};
        board.gfx_decode_list = in_the_last_byte;
        board.video_start_hook = [] { return note<'V'>(), true; };
        board.sound_start_hook = [] { return note<'S'>(), true; };
        board.reset_hook = note<'r'>;
        board.sound_stop_hook = note<'s'>;
        board.video_stop_hook = note<'v'>;
    }

    /// The user types `keys` again and again, and closes the window once the machine has run a few frames.
    bool run(std::vector<int> keys = {scancode::o, scancode::k}) {
        host.close_requested = false;
        // Odd steps release the keys, so that the presses stay apart: with O and K, step 1 holds
        // nothing, step 2 K, step 3 nothing, step 4 O. The limit of 200 steps ends a run that
        // never reaches the reset.
        host.on_step = [keys, step = size_t{0}]() mutable {
            host.hold(++step % 2 ? std::set<int>() : std::set{keys[step / 2 % keys.size()]});
            host.close_requested = step > 200 || (calls.ends_with('r') && cpu_frame_count() > 2);
        };
        testing::internal::CaptureStdout();
        const bool ran = game_run(game);
        console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(host.picture, nullptr);
        EXPECT_TRUE(current_machine.regions[0].empty() && !current_machine.gfx[0] && cpu_total_count() == 0);
        return ran;
    }

    void expect_failure(const std::string& message, const std::string& hooks) {
        EXPECT_FALSE(run());
        EXPECT_THAT(console, EndsWith(message));
        EXPECT_THAT(console, Not(testing::ContainsRegex("Unable to (start|initialize).*Unable to")));
        EXPECT_EQ(std::exchange(calls, ""), hooks);
        EXPECT_FALSE(has_settings());
    }

    static bool has_settings() { return std::filesystem::exists("CFG/test.cfg"); }

    temp_directory directory;
    fake_cpu<CPU_M68000> cpu{4};
    shown_machine machine;
    machine_driver& board = machine.board;
    game_driver& game = machine.game;
    std::string console;
};

TEST_F(life_cycle, a_run_calls_the_hooks_in_order_and_frees_disposable_regions_before_the_reset) {
    // The game's own regions take 0 and 1, so the opcode image is expected in region 2, as long as
    // region 0.
    game.opcode_decode_hook = [] { calls += current_machine.regions[2].size() == 0x100 ? 'o' : '?'; };
    board.reset_hook = [] {
        EXPECT_TRUE(current_machine.regions[1].empty());
        EXPECT_EQ(current_machine.region_lengths[1], 16);
        note<'r'>();
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(calls, "doiVSrsv");
    EXPECT_GT(cpu.cycles_run, 0);
    EXPECT_TRUE(has_settings());
}

TEST_F(life_cycle, the_agreement_can_be_refused_and_is_asked_only_before_the_first_run) {
    options.no_prompts = false;
    EXPECT_TRUE(run({scancode::esc}));
    EXPECT_EQ(std::exchange(calls, ""), "diVSsv");
    EXPECT_FALSE(has_settings());

    // The space bar gets past any screen but the agreement.
    for (const bool agreed_before : {false, true}) {
        EXPECT_TRUE(run({scancode::space}));
        EXPECT_EQ(std::exchange(calls, ""), agreed_before ? "diVSrsv" : "diVSsv");
        EXPECT_TRUE(run());
        EXPECT_EQ(std::exchange(calls, ""), "diVSrsv");
    }
}

// The faults stay in place and are added from the last step back to the first, so each message
// also shows that the steps with the older faults were not reached.
TEST_F(life_cycle, a_failed_step_prints_one_message_and_no_later_step_runs) {
    board.sound_start_hook = [] { return false; };
    expect_failure("Unable to start audio emulation\n", "diV");

    board.video_start_hook = [] { return false; };
    expect_failure("Unable to start video emulation\n", "di");

    host.has_mode = [](int, int, int) { return false; };
    expect_failure("Unable to initialize display\n", "di");

    options.samplerate = 22050;
    audio_options.soundcard = 1;
    speaker.present = false;
    ASSERT_TRUE(seal_start());
    expect_failure("Unable to initialize system\n", "di");

    game.roms.push_back(ROM_LOAD("absent.rom", 0, 16, 1));
    expect_failure("Unable to initialize machine emulation\n", "");
}

TEST_F(life_cycle, a_graphics_set_that_leaves_its_region_fails_the_display) {
    // In turn: one byte past the end, an offset that would wrap in 32 bits if a length were added,
    // a region that was never loaded, and an index past the region table.
    static constexpr gfx_decode_entry faulty[] = {
        {1, 16, &one_tile}, {1, 0xFFFFFFFF, &one_tile}, {2, 0, &one_tile}, {max_regions, 0, &one_tile}};
    for (const gfx_decode_entry& entry : faulty) {
        const gfx_decode_entry list[] = {in_the_last_byte[0], entry};
        board.gfx_decode_list = list;
        expect_failure("Unable to initialize display\n", "di");
    }
}

TEST_F(life_cycle, an_opcode_image_needs_a_free_region) {
    game.roms.assign(max_regions, ROM_REGION(16));
    game.opcode_decode_hook = note<'o'>;
    expect_failure("Unable to initialize machine emulation\n", "d");
}

TEST_F(life_cycle, the_rotation_options_turn_the_game_and_the_interface) {
    const auto turned = [&](unsigned orientation, const run_options& chosen) {
        game.orientation = orientation;
        options = chosen;
        EXPECT_TRUE(game_select(game));
        return std::pair<int, int>(current_machine.orientation, current_machine.ui_orientation);
    };
    // The interface starts from 0 whatever the game's orientation, so a right turn gives it 5 both
    // times, while the game goes from 0 to 5 but from 1 to 7.
    EXPECT_EQ(turned(0, {.ror = true}), std::pair(5, 5));
    EXPECT_EQ(turned(1, {.ror = true}), std::pair(7, 5));
    EXPECT_EQ(turned(5, {.rol = true, .flipx = true}), std::pair(1, 7));
    EXPECT_EQ(turned(5, {.norotate = true, .flipy = true}), std::pair(2, 2));
    for (int own = 0; own < 8; ++own)
        EXPECT_EQ(turned(own, {.ror = true, .rol = true}), std::pair(own, 0));
}

TEST_F(life_cycle, a_request_for_a_full_refresh_waits_for_a_frame_that_is_drawn) {
    video_options.frame_skip.level = 11;
    board.cpu[0].vblank_irqs_per_frame = 1;
    board.cpu[0].vblank_irq_hook = [] {
        // The hook runs again after these frames, so a plain assignment would drop a waiting
        // request at frame 16.
        screen_clear_request |= cpu_frame_count() == 14 || cpu_frame_count() == 15;
        return 0;
    };
    // No 'r' is noted here, so the rule in run() would not close the window before its step limit;
    // this one does after frame 48.
    board.reset_hook = [] {
        host.hold({});
        host.on_step = [] { host.close_requested = cpu_frame_count() > 48; };
    };
    board.video_update_hook = [](osd_bitmap&, bool full_refresh) { calls += full_refresh ? 'F' : '.'; };
    EXPECT_TRUE(run());
    // The first F is the first drawn frame, the second the frame that meets the request; the dots
    // show that two requests lead to one refresh.
    EXPECT_THAT(calls, HasSubstr("SFF.."));
}

}  // namespace
