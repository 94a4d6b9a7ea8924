// What must hold however long a game is played and however it ends.

#include <gmock/gmock.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "support/played_game.h"
#include "support/temp_directory.h"
#include "support/test_speaker.h"
#include "util/files.h"

namespace {

using namespace scancode;

// The game's own frame count, compared as a 16-bit word. In an hour's 216000 frames it wraps,
// which does no harm, since both runs wrap alike.
constexpr uint32_t frame_counter = 0x100000;

/// Large blocks are mapped by themselves and counted apart. The sanitizers' own heap is not seen here.
size_t heap_in_use() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

class endurance : public testing::Test {
protected:
    endurance() {
        install_cartridge();
        // A read from standard input then meets the end of the file at once instead of waiting for
        // someone to type.
        EXPECT_TRUE(std::freopen("/dev/null", "r", stdin));
    }

    static void play_at_random_and_back(int seconds) {
        constexpr int frames_per_move = 10;
        // Ten seconds make 600 frames, thus 60 moves.
        const int moves = seconds * 60 / frames_per_move;
        speaker.recording = false;
        std::mt19937 random(7);
        uint32_t last_picture = 0;
        uint16_t last_frame = 0;
        {
            // The enclosing block ends this game before the next one plays back its recording.
            played_game game({"demo", "-soundcard", "1", "-record", "random"});
            game.pass_startup_screens();
            // Brings the counter to exactly 120, however many frames the startup took: from 30 it
            // runs 90 more. The playback does the same, so both runs line up.
            game.run(120 - work_ram_word(frame_counter));
            const size_t in_use = heap_in_use();
            for (int move = 0; move < moves; ++move) {
                std::set<int> keys;
                for (const int key : {up, down, left, right, left_control, space, digit1, digit3})
                    if (random() % 3 == 0)
                        keys.insert(key);
                game.hold(keys, frames_per_move);
                // Keys that the game leaves unread would pile up here and count as growth of the
                // heap.
                host.key_buffer.clear();
            }
            EXPECT_LE(heap_in_use(), in_use + 4096);
            last_picture = picture_hash();
            last_frame = work_ram_word(frame_counter);
        }

        played_game game({"-soundcard", "1", "-playback", "random"});
        game.pass_startup_screens();
        game.run(120 - work_ram_word(frame_counter));
        // Equal pictures at the end would prove nothing if the picture had not changed since this
        // frame.
        EXPECT_NE(picture_hash(), last_picture);
        game.run(moves * frames_per_move);
        EXPECT_EQ(work_ram_word(frame_counter), last_frame);
        EXPECT_EQ(picture_hash(), last_picture);
    }

    temp_directory directory;
};

TEST_F(endurance, random_play_takes_no_memory_and_plays_back_the_same) {
    play_at_random_and_back(10);
}

/// Too slow for every run: e2e_tests --gtest_also_run_disabled_tests
TEST_F(endurance, DISABLED_so_does_an_hour) {
    play_at_random_and_back(3600);
}

TEST_F(endurance, a_kill_during_a_save_leaves_the_old_file_or_the_new) {
    // The two differ in both length and letter, so a cut or mixed file equals neither.
    const std::string versions[] = {std::string(200'000, 'a'), std::string(100'000, 'b')};
    ASSERT_TRUE(replace_text_file("saved", versions[0]));
    for (int microseconds = 0; microseconds < 6000; microseconds += 100) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        // Only the child enters this loop, and it never leaves it: the parent's SIGKILL ends it,
        // at a point that moves 100 microseconds later each round.
        for (size_t turn = 1; saver == 0; ++turn)
            replace_text_file("saved", versions[turn % 2]);
        usleep(microseconds);
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
        const std::optional<std::string> found = read_text_file("saved");
        ASSERT_TRUE(found == versions[0] || found == versions[1]) << "after " << microseconds << " microseconds";
    }
}

TEST_F(endurance, a_full_disk_is_reported_and_the_game_goes_on) {
    played_game game({"demo"});
    game.pass_startup_screens();
    game.type({f6});
    const auto slot = read_file("sta/demo.0");
    ASSERT_TRUE(slot);

    // By default this signal ends the process when a file outgrows the limit; ignored, it lets the
    // write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, so the test can raise it again at the end.
    constexpr rlimit room{4096, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &room), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    game.run(100);
    game.type({f6, f12});
    EXPECT_FALSE(game.has_ended());
    game.quit();
    const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    constexpr rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);

    for (const char* file : {"sta/demo.0", "PCX/demo.pcx", "HI/demo.hi"})
        EXPECT_THAT(console, testing::HasSubstr(file));
    // The failed save must leave the earlier state file as it was.
    EXPECT_EQ(read_file("sta/demo.0"), slot);
}

}  // namespace
