#include "util/files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <tuple>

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

mode_t mode_of(const fs::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(files, a_replaced_file_keeps_its_mode_and_a_new_one_takes_the_umask) {
    const temp_directory directory;
    const mode_t umask_before = umask(022);
    for (const mode_t mode : {0600, 0640, 0604, 0660, 0755, 0200}) {
        replace_text_file("saved", "old");
        chmod("saved", mode);
        ASSERT_TRUE(replace_text_file("saved", "new"));
        EXPECT_EQ(mode_of("saved"), mode) << std::oct << mode;
        chmod("saved", 0600);
        EXPECT_EQ(read_text_file("saved"), "new");
        unlink("saved");
    }
    replace_text_file("fresh", "new");
    EXPECT_EQ(mode_of("fresh"), 0644);

    fs::create_symlink("fresh", "link");
    chmod("fresh", 0600);
    replace_text_file("link", "through the link");
    EXPECT_EQ(mode_of("fresh"), 0600);
    EXPECT_TRUE(fs::is_symlink("link"));
    umask(umask_before);
}

TEST(files, a_replaced_file_keeps_its_owner_where_the_writer_may_give_it) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file away";
    const temp_directory directory;
    replace_text_file("saved", "old");
    constexpr uid_t other_user = 65534;
    constexpr gid_t other_group = 65534;
    ASSERT_EQ(chown("saved", other_user, other_group), 0);
    chmod("saved", 0640);
    ASSERT_TRUE(replace_text_file("saved", "new"));
    struct stat status {};
    stat("saved", &status);
    EXPECT_EQ(std::tuple(status.st_uid, status.st_gid, status.st_mode & 07777),
              std::tuple(other_user, other_group, mode_t{0640}));
}

// The superuser may write any file, but a file that has no write bit is one that its owner means to keep.
TEST(files, a_file_without_the_right_to_write_is_left_as_it_is_and_reported) {
    const temp_directory directory;
    for (const mode_t mode : {0444, 0400, 0555, 0000}) {
        replace_text_file("kept", "mine");
        chmod("kept", mode);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(replace_text_file("kept", "defaults"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to write kept: Permission denied\n");
        chmod("kept", 0600);
        EXPECT_EQ(read_text_file("kept"), "mine") << std::oct << mode;
        EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1) << "no temporary file stays";
        unlink("kept");
    }
}

// As the issue was met: a user who owns the folder, and so could rename over any file in it.
TEST(files, a_user_may_not_replace_a_file_of_another_in_a_folder_of_their_own) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser may become another user";
    const temp_directory directory;
    replace_text_file("theirs", "kept");
    chmod("theirs", 0644);
    replace_text_file("read-only", "kept");
    chmod("read-only", 0444);
    constexpr uid_t user = 65534;
    ASSERT_EQ(chown(".", user, user), 0);
    for (const char* name : {"theirs", "read-only"}) {
        const pid_t writer = fork();
        if (writer == 0)
            _exit(setgid(user) == 0 && setuid(user) == 0 && !replace_text_file(name, "defaults") ? 0 : 1);
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(read_text_file(name), "kept") << name;
    }
}

std::set<std::string> entries(const fs::path& folder = ".") {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

TEST(files, a_kill_at_any_moment_leaves_the_old_file_or_the_new_and_the_next_save_nothing_else) {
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
        ASSERT_TRUE(replace_text_file("saved", *found));
        ASSERT_EQ(entries(), std::set<std::string>{"saved"}) << "round " << round;
    }
}

// What a killed save leaves is a temporary file that nobody holds; a save under way holds a lock on its own.
TEST(files, a_save_removes_the_leftovers_of_killed_saves_of_that_file_alone) {
    const temp_directory directory;
    replace_text_file("saved", "old");
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string leftover = "saved." + std::to_string(ended) + ".tmp";
    const std::set<std::string> kept = {"saved",     "saved.1.tmp", "other.2.tmp",     "saved.3x.tmp",
                                        "saved.tmp", "saved..tmp",  "saved.4.tmp.old", "unsaved.5.tmp"};
    for (const std::string& name : kept)
        if (name != "saved")
            replace_text_file(name, "not a leftover");
    replace_text_file(leftover, "half a save");
    fs::create_directory("saved.6.tmp");
    fs::create_symlink("saved", "saved.7.tmp");
    const int under_way = open("saved.1.tmp", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(under_way, LOCK_EX), 0);

    ASSERT_TRUE(replace_text_file("saved", "new"));
    close(under_way);
    std::set<std::string> expected = kept;
    expected.insert({"saved.6.tmp", "saved.7.tmp"});
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(read_text_file("saved"), "new");
}

// Some file systems, over a network or on a FAT disk, cannot give a name to a file made without one; here the
// way to name it is hidden, so that the save falls back on a temporary file that is named from the start.
TEST(files, a_save_where_a_file_without_a_name_cannot_be_named_keeps_all_the_same) {
    const temp_directory directory;
    replace_text_file("saved", "old");
    chmod("saved", 0640);
    replace_text_file("saved.1.tmp", "half a save");
    const pid_t writer = fork();
    if (writer == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            _exit(2);
        _exit(replace_text_file("saved", "new") ? 0 : 1);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no right to hide /proc";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text_file("saved"), "new");
    EXPECT_EQ(mode_of("saved"), 0640);
    EXPECT_EQ(entries(), std::set<std::string>{"saved"});
}

TEST(files, a_link_is_written_through_whether_or_not_its_file_exists) {
    const temp_directory directory;
    fs::create_directories("links/deeper");
    fs::create_directory("files");
    const struct {
        const char* link;
        std::vector<const char*> chain;  // where it points, and where each of those links points in turn
        const char* written;
    } cases[] = {
        {"links/near", {"near.cfg"}, "links/near.cfg"},
        {"links/up", {"../files/up.cfg"}, "files/up.cfg"},
        {"links/new", {"../files/new/folder/new.cfg"}, "files/new/folder/new.cfg"},
        {"links/chain", {"deeper/first", "../../files/second", "chain.cfg"}, "files/chain.cfg"},
        {"links/absolute", {"ABSOLUTE"}, "files/absolute.cfg"},
        {"links/existing", {"../files/existing.cfg"}, "files/existing.cfg"},
    };
    replace_text_file("files/existing.cfg", "old");
    for (const auto& one : cases) {
        fs::path link = one.link;
        for (const char* points : one.chain) {
            const fs::path target = std::string_view(points) == "ABSOLUTE" ? directory.path() / one.written : points;
            fs::create_symlink(target, link);
            link = link.parent_path() / target;
        }
        EXPECT_TRUE(replace_text_file(one.link, one.link)) << one.link;
        EXPECT_TRUE(fs::is_symlink(one.link)) << one.link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(one.written))) << one.link;
        EXPECT_EQ(read_text_file(one.written), std::string(one.link));
    }

    fs::create_symlink("loop", "links/loop");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(replace_text_file("links/loop", "never"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to write links/loop: Too many levels of symbolic links\n");
    EXPECT_TRUE(fs::is_symlink("links/loop"));
}

}  // namespace
