#include "util/files.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

TEST(files, are_found_without_regard_to_case_and_an_exact_name_wins) {
    const temp_directory directory;
    replace_text_file("Roms/Game.ZIP", "mixed");
    replace_text_file("Roms/game.zip", "lower");
    EXPECT_EQ(host_path("ROMS\\game.zip"), "Roms/game.zip");
    EXPECT_EQ(host_path("roms/GAME.zip"), "Roms/Game.ZIP");
    EXPECT_EQ(host_path(directory.path().string() + "/roms/New/File"), directory.path() / "Roms/New/File");
}

TEST(files, only_regular_files_are_read) {
    const temp_directory directory;
    mkfifo("pipe", 0600);
    for (const char* name : {"pipe", ".", "/dev/zero", "absent"})
        EXPECT_FALSE(read_file(name)) << name;
    replace_text_file("empty", "");
    EXPECT_EQ(read_text_file("empty"), "");
}

TEST(files, a_write_that_fails_half_way_is_reported_and_keeps_the_old_file) {
    const temp_directory directory;
    replace_text_file("saved", "old");

    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full_disk = {.rlim_cur = 1000, .rlim_max = limit.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    testing::internal::CaptureStdout();
    setrlimit(RLIMIT_FSIZE, &full_disk);
    const bool written = replace_text_file("saved", std::string(5000, 'n'));
    setrlimit(RLIMIT_FSIZE, &limit);

    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::StartsWith("Unable to write saved: "));
    EXPECT_FALSE(written);
    EXPECT_EQ(read_text_file("saved"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);
}

TEST(files, a_kill_at_any_moment_leaves_the_old_file_or_the_new) {
    const temp_directory directory;
    const std::string contents[] = {std::string(300'000, 'a'), std::string(200'000, 'b')};
    replace_text_file("saved", contents[0]);
    for (int round = 0; round < 40; ++round) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        for (int n = 0; writer == 0; ++n)
            replace_text_file("saved", contents[n % 2]);
        usleep(250 * round);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        const auto found = read_text_file("saved");
        ASSERT_TRUE(found == contents[0] || found == contents[1]) << "round " << round;
    }
}

}  // namespace
