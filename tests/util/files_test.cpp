#include "util/files.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "support/temp_directory.h"
#include "util/text.h"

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
        testing::internal::CaptureStdout();
        EXPECT_FALSE(create_file_stream("kept")) << "as an input log";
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

/// The low half of a system call's third argument, as the kernel's filter sees it: openat's flags, a write's length.
constexpr uint32_t third_argument = offsetof(seccomp_data, args) + 2 * sizeof(uint64_t);

/// Makes the kernel answer the system call `number` with `error` where its third argument has any of the bits of
/// `any_bit`, or else, where `length` is not 0, only where that argument is `length`. Answers false where it cannot.
bool refuse_system_call(uint32_t number, int error, uint32_t any_bit = 0, uint32_t length = 0) {
    const bool checked = any_bit != 0 || length != 0;
    const uint8_t past_the_checks = checked ? 3 : 1;
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, past_the_checks),
    };
    if (any_bit != 0)
        filter.insert(filter.end(), {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, third_argument),
                                     BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, any_bit, 0, 1)});
    else if (length != 0)
        filter.insert(filter.end(), {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, third_argument),
                                     BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, length, 0, 1)});
    filter.insert(filter.end(), {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(error)),
                                 BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)});
    const sock_fprog program = {.len = static_cast<unsigned short>(filter.size()), .filter = filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

/// Makes this process's file systems unable to make a file without a name, as some network and FAT disks are: the
/// kernel answers every open that asks for one with EOPNOTSUPP.
void forbid_files_without_a_name() {
    if (!refuse_system_call(SYS_openat, EOPNOTSUPP, O_TMPFILE & ~O_DIRECTORY) ||
        open(".", O_TMPFILE | O_WRONLY, 0600) >= 0 || errno != EOPNOTSUPP)
        _exit(99);
}

/// The two ways of saving: a file made without a name and named once it is whole, and, where the file system cannot
/// make one, a file named from the start.
enum class temporary_files { without_a_name, named };
constexpr temporary_files both_ways[] = {temporary_files::without_a_name, temporary_files::named};

const char* name_of(temporary_files way) {
    return way == temporary_files::named ? "named from the start" : "without a name";
}

/// Runs `work` in a process of its own, saving as `way` says; answers its exit code.
template <typename Work>
pid_t start_saving(temporary_files way, Work work) {
    const pid_t writer = fork();
    if (writer == 0) {
        if (way == temporary_files::named)
            forbid_files_without_a_name();
        _exit(work());
    }
    return writer;
}

int exit_code_of(pid_t process) {
    int status = 0;
    waitpid(process, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// Runs `work` in a process of its own; answers its exit code and what it printed.
template <typename Work>
std::pair<int, std::string> run_apart(Work work) {
    int printed[2];
    if (pipe(printed) != 0)
        return {-1, ""};
    const pid_t worker = fork();
    if (worker == 0) {
        dup2(printed[1], STDOUT_FILENO);
        const int code = work();
        std::fflush(stdout);
        _exit(code);
    }
    close(printed[1]);
    std::string said;
    char part[256];
    for (ssize_t length; (length = read(printed[0], part, sizeof part)) > 0;)
        said.append(part, length);
    close(printed[0]);
    return {exit_code_of(worker), said};
}

bool hide_in_a_mount_of_its_own(const char* type, const char* place, unsigned long flags) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", place, type, flags, nullptr) == 0;
}

TEST(files, a_kill_at_any_moment_leaves_the_old_file_or_the_new_and_the_next_save_nothing_else) {
    const temp_directory directory;
    const std::string contents[] = {std::string(300'000, 'a'), std::string(200'000, 'b')};
    replace_text_file("saved", contents[0]);
    for (const temporary_files way : both_ways) {
        for (int round = 0; round < 40; ++round) {
            const pid_t writer = start_saving(way, [&] {
                for (int n = 0;; ++n)
                    replace_text_file("saved", contents[n % 2]);
                return 0;
            });
            ASSERT_GE(writer, 0);
            usleep(250 * round);
            kill(writer, SIGKILL);
            ASSERT_EQ(exit_code_of(writer), 128 + SIGKILL) << name_of(way);
            const auto found = read_text_file("saved");
            ASSERT_TRUE(found == contents[0] || found == contents[1]) << name_of(way) << ", round " << round;
            ASSERT_TRUE(replace_text_file("saved", *found));
            ASSERT_EQ(entries(), std::set<std::string>{"saved"}) << name_of(way) << ", round " << round;
        }
    }
}

/// Whether this process may start a process-number space of its own, as a container does.
bool may_number_processes_apart() {
    const pid_t probe = fork();
    if (probe == 0)
        _exit(unshare(CLONE_NEWPID) == 0 ? 0 : 1);
    return exit_code_of(probe) == 0;
}

bool has_ended(pid_t process) {
    siginfo_t ended{};
    return waitid(P_PID, process, &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == process;
}

// As copies of the program quitting together in one folder save it, also from containers, in which all have the
// same process number.
TEST(files, saves_of_one_file_at_once_all_succeed_and_leave_one_of_them_whole) {
    const temp_directory directory;
    constexpr int writer_count = 4;
    std::vector<std::string> contents;
    for (int n = 0; n < writer_count; ++n)
        contents.emplace_back(10'000 - 1000 * n, static_cast<char>('a' + n));
    for (const temporary_files way : both_ways) {
        for (const bool same_process_number : {false, may_number_processes_apart()}) {
            const auto description = testing::Message() << name_of(way) << (same_process_number ? ", one number" : "");
            replace_text_file("saved", contents[0]);
            std::vector<pid_t> writers;
            for (int n = 0; n < writer_count; ++n) {
                writers.push_back(start_saving(way, [&] {
                    if (same_process_number) {  // the first process of a new space has the number 1
                        unshare(CLONE_NEWPID);
                        if (const pid_t first = fork(); first != 0)
                            return exit_code_of(first);
                    }
                    int failures = 0;
                    for (int save = 0; save < 500; ++save)
                        failures += replace_text_file("saved", contents[n]) ? 0 : 1;
                    return std::min(failures, 90);
                }));
            }
            std::set<size_t> lengths_not_saved;
            while (!std::ranges::all_of(writers, has_ended)) {
                std::ifstream saved("saved", std::ios::binary);
                const std::string found{std::istreambuf_iterator<char>(saved), {}};
                if (std::ranges::find(contents, found) == contents.end())
                    lengths_not_saved.insert(found.size());
            }
            EXPECT_THAT(lengths_not_saved, testing::IsEmpty()) << description;
            for (const pid_t writer : writers)
                EXPECT_EQ(exit_code_of(writer), 0) << description << ": the number of saves that failed";
            EXPECT_EQ(entries(), std::set<std::string>{"saved"}) << description;
        }
    }
}

// What a killed save leaves is a temporary file of its own name form that nobody holds; a save under way holds a
// lock on its own. A name that only looks like a temporary file is the user's, or another program's.
TEST(files, a_save_removes_the_leftovers_of_killed_saves_of_that_file_alone) {
    const temp_directory directory;
    replace_text_file("saved", "old");
    const std::string leftover = "saved.vexo-save-0123456789ab";
    const std::set<std::string> kept = {
        "saved",       "saved.1.tmp",     "other.vexo-save-0123456789ab", "saved.vexo-save-0123456789abc",
        "saved.tmp",   "saved.4.tmp.old", "saved.vexo-save-0123456789AB", "saved.vexo-save-01234567",
        "saved.2.tmp", "unsaved.5.tmp",   "saved.vexo-save-0123456789ax", "saved.vexo-save-under-way1",
    };
    for (const std::string& name : kept)
        if (name != "saved")
            replace_text_file(name, "not a leftover");
    replace_text_file(leftover, "half a save");
    fs::create_directory("saved.vexo-save-000000000006");
    fs::create_symlink("saved", "saved.vexo-save-000000000007");
    replace_text_file("saved.vexo-save-000000000001", "a save under way");
    const int under_way = open("saved.vexo-save-000000000001", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(under_way, LOCK_EX), 0);

    ASSERT_TRUE(replace_text_file("saved", "new"));
    close(under_way);
    std::set<std::string> expected = kept;
    expected.insert({"saved.vexo-save-000000000006", "saved.vexo-save-000000000007", "saved.vexo-save-000000000001"});
    EXPECT_EQ(entries(), expected);
    for (const std::string& name : kept)
        EXPECT_EQ(read_text_file(name), name == "saved" ? "new" : "not a leftover") << name;
}

// Where no file can be made without a name, a save makes its temporary file by name and only then locks it; it holds
// its folder meanwhile, so that no other save takes the file for a leftover in between.
TEST(files, a_temporary_file_that_a_save_has_made_and_not_yet_locked_is_left_to_it) {
    const temp_directory directory;
    replace_text_file("saved", "old");
    const std::string being_made = "saved.vexo-save-00000000beef";
    replace_text_file(being_made, "half a save");
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(folder, LOCK_SH), 0);
    EXPECT_TRUE(replace_text_file("saved", "new"));
    EXPECT_TRUE(fs::exists(being_made));
    close(folder);

    EXPECT_TRUE(replace_text_file("saved", "newer"));
    EXPECT_EQ(entries(), std::set<std::string>{"saved"})
        << "once it is neither locked nor being made, it is a leftover";
}

// Without /proc a file made without a name is given one through its descriptor, or else the save makes a file
// named from the start; either way nothing is said.
TEST(files, a_save_without_proc_keeps_all_the_same) {
    const temp_directory directory;
    replace_text_file("saved", "old");
    chmod("saved", 0640);
    const auto [code, said] = run_apart([] {
        if (!hide_in_a_mount_of_its_own("tmpfs", "/proc", 0))
            return 2;
        return replace_text_file("saved", "new") ? 0 : 1;
    });
    if (code == 2)
        GTEST_SKIP() << "no right to hide /proc";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(said, "");
    EXPECT_EQ(read_text_file("saved"), "new");
    EXPECT_EQ(mode_of("saved"), 0640);
    EXPECT_EQ(entries(), std::set<std::string>{"saved"});
}

// A save puts a regular file in the place of the one that it replaces: a device or a pipe, however it is reached,
// would become one, and under the superuser a link to /dev/null would replace the system's.
TEST(files, what_is_not_a_regular_file_is_neither_written_nor_replaced) {
    const temp_directory directory;
    mkfifo("pipe", 0600);
    fs::create_directory("folder");
    const bool has_device = mknod("device", S_IFCHR | 0666, makedev(1, 3)) == 0;  // a /dev/null of its own
    fs::create_symlink("pipe", "to the pipe");
    fs::create_symlink("device", "to the device");
    fs::create_symlink("to the pipe", "to a link to the pipe");
    fs::create_symlink("new folder/", "to a new folder");
    fs::create_symlink("new folder/..", "above a new folder");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"pipe", "Not a regular file"},
        {"to the pipe", "Not a regular file"},
        {"to a link to the pipe", "Not a regular file"},
        {"folder", "Is a directory"},
        {"to a new folder", "Is a directory"},
        {"above a new folder", "Is a directory"},
        {"to the device", "Not a regular file"},
    };
    for (const auto& one : cases) {
        if (!has_device && std::string_view(one.name) == "to the device")
            continue;
        const std::string refused = format_text("Unable to write %s: %s\n", one.name, one.reason);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(replace_text_file(one.name, "saved")) << one.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), refused);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(create_file_stream(one.name)) << one.name << ", as an input log";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), refused);
    }
    EXPECT_EQ(fs::status("pipe").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_empty("folder"));
    if (has_device) {
        EXPECT_EQ(fs::status("device").type(), fs::file_type::character);
    }
    EXPECT_EQ(entries(),
              (std::set<std::string>{"pipe", "folder", "to the pipe", "to a link to the pipe", "to a new folder",
                                     "above a new folder", "to the device", has_device ? "device" : "pipe"}))
        << "a save that is refused makes no folder";
}

// The rename that saves a file makes no folder: the reason that the folder could not be made is the one to tell.
TEST(files, a_folder_that_cannot_be_made_is_reported_with_its_reason) {
    const temp_directory directory;
    chmod(".", 0755);
    replace_text_file("file", "in the way");
    fs::create_directories("read-only/kept");
    chmod("read-only", 0555);
    const struct {
        const char* name;
        const char* reason;
        bool ordinary_user;  // the superuser may write any folder
        bool read_only_mount;
    } cases[] = {
        {"file/sub/saved", "Not a directory", false, false},
        {"read-only/new/saved", "Permission denied", true, false},
        {"mounted/new/saved", "Read-only file system", false, true},
    };
    fs::create_directory("mounted");
    for (const auto& one : cases) {
        const auto [code, said] = run_apart([&] {
            constexpr uid_t nobody = 65534;
            if ((one.read_only_mount && !hide_in_a_mount_of_its_own("tmpfs", "mounted", MS_RDONLY)) ||
                (one.ordinary_user && geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)))
                return 2;
            return replace_text_file(one.name, "saved") ? 1 : 0;
        });
        if (code == 2)
            continue;  // no right to mount or to become another user
        EXPECT_EQ(code, 0) << one.name;
        EXPECT_EQ(said, format_text("Unable to write %s: %s\n", one.name, one.reason));
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"file", "read-only", "mounted"}));
    EXPECT_EQ(entries("read-only"), std::set<std::string>{"kept"});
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

// The kernel follows forty links in a row and refuses the forty-first, and so does a save.
TEST(files, a_chain_of_forty_links_is_written_through_and_one_of_forty_one_is_refused) {
    const temp_directory directory;
    constexpr int most_links = 40;
    for (int link = 1; link <= most_links + 1; ++link)
        fs::create_symlink(link == most_links + 1 ? "saved" : "link" + std::to_string(link + 1),
                           "link" + std::to_string(link));
    EXPECT_TRUE(replace_text_file("link2", "through forty links"));
    EXPECT_EQ(read_text_file("saved"), "through forty links");
    EXPECT_EQ(read_text_file("link2"), "through forty links") << "as the kernel reads it";

    testing::internal::CaptureStdout();
    EXPECT_FALSE(replace_text_file("link1", "never"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to write link1: Too many levels of symbolic links\n");
    EXPECT_EQ(read_text_file("saved"), "through forty links");
    EXPECT_FALSE(read_text_file("link1")) << "as the kernel refuses it";
}

/// The raw value of an extended attribute of `path`, or nothing.
std::optional<std::string> attribute(const fs::path& path, const char* name) {
    std::string value(1024, '\0');
    const ssize_t length = getxattr(path.c_str(), name, value.data(), value.size());
    if (length < 0)
        return std::nullopt;
    value.resize(length);
    return value;
}

// A user named in the file's access list may write it and its group may only read it; the mode's group bits show
// the list's mask, which a save that lost the list would give to the group.
TEST(files, a_replaced_file_keeps_its_access_list_and_its_extended_attributes) {
    const temp_directory directory;
    replace_text_file("saved", "old");
    chmod("saved", 0640);
    const acl_t list = acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
    const bool has_list = acl_set_file("saved", ACL_TYPE_ACCESS, list) == 0;
    acl_free(list);
    const bool has_attribute = setxattr("saved", "user.origin", "mine", 4, 0) == 0;
    if (!has_list && !has_attribute)
        GTEST_SKIP() << "this file system keeps neither access lists nor extended attributes";
    const auto list_before = attribute("saved", "system.posix_acl_access");

    for (const temporary_files way : both_ways) {
        const int code = exit_code_of(start_saving(way, [] { return replace_text_file("saved", "new") ? 0 : 1; }));
        EXPECT_EQ(code, 0) << name_of(way);
        EXPECT_EQ(read_text_file("saved"), "new");
        EXPECT_EQ(mode_of("saved"), has_list ? 0660 : 0640) << name_of(way);
        EXPECT_EQ(attribute("saved", "system.posix_acl_access"), list_before) << name_of(way);
        if (has_attribute) {
            EXPECT_EQ(attribute("saved", "user.origin"), "mine") << name_of(way);
        }
        replace_text_file("saved", "old");
    }
}

struct file_identity {
    dev_t device;
    ino_t inode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool operator==(const file_identity&) const = default;
};

file_identity identity_of(const fs::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return {status.st_dev, status.st_ino, status.st_uid, status.st_gid, status.st_mode & 07777};
}

// Where no new file can stand in the old one's place exactly, a save writes the file itself, as an editor does; where
// one can, as for the user's own file in the user's own folder, the file is replaced, which a crash cannot leave half
// written.
TEST(files, a_file_that_no_new_file_can_replace_exactly_is_written_in_place) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser may become another user and mount";
    const temp_directory directory;
    chmod(".", 0755);
    constexpr uid_t user = 65534;
    constexpr gid_t group = 65534;
    const struct {
        const char* name;
        const char* saved;
        bool by_the_user;  // else by the superuser
        uid_t folder_owner;
        mode_t folder_mode;
        uid_t file_owner;
        gid_t file_group;
        mode_t file_mode;
        bool mounted_in_place;
        bool replaced;
    } cases[] = {
        {"the user's file, in a folder of another's", "theirs/mine", true, 0, 0755, user, group, 0644, false, false},
        {"another's file that the user's group may write", "ours/theirs", true, user, 0755, 0, group, 0664, false,
         false},
        {"a file mounted in its place", "mounts/saved", false, 0, 0755, 0, 0, 0640, true, false},
        {"the user's set-user-id file, in a folder of another's", "setuid/mine", true, 0, 0755, user, group, 04644,
         false, false},
        {"the user's file, in a folder of the user's", "own/mine", true, user, 0755, user, group, 0640, false, true},
    };
    for (const auto& one : cases) {
        const fs::path folder = fs::path(one.saved).parent_path();
        fs::create_directory(folder);
        replace_text_file(one.saved, "the old contents, longer than the new");
        if (one.mounted_in_place)
            replace_text_file("outside", "the old contents, longer than the new");
        chown(folder.c_str(), one.folder_owner, one.folder_owner);
        chmod(folder.c_str(), one.folder_mode);
        chown(one.saved, one.file_owner, one.file_group);
        chmod(one.saved, one.file_mode);
        const fs::path written = one.mounted_in_place ? "outside" : one.saved;
        const file_identity before = identity_of(written);

        const auto [code, said] = run_apart([&] {
            if (one.mounted_in_place &&
                (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("outside", one.saved, nullptr, MS_BIND, nullptr) != 0))
                return 2;
            if (one.by_the_user && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0))
                return 2;
            return replace_text_file(one.saved, "new") ? 0 : 1;
        });
        if (code == 2)
            continue;  // no right to mount
        EXPECT_EQ(code, 0) << one.name;
        EXPECT_EQ(said, "") << one.name;
        EXPECT_EQ(read_text_file(written), "new") << one.name;
        file_identity after = identity_of(written);
        EXPECT_EQ(after.inode != before.inode, one.replaced) << one.name;
        after.inode = before.inode;
        EXPECT_EQ(after, before) << one.name << ": owner, group and mode";
        EXPECT_EQ(entries(folder), std::set<std::string>{fs::path(one.saved).filename()}) << one.name;
    }
}

constexpr uid_t nobody = 65534;
constexpr gid_t nobody_group = 65534;

/// Makes `path` a file of the superuser's that the group of the user with no rights may write, which a save by that
/// user writes in place: the user may not give a new file to its owner.
void give_to_the_superuser_for_the_group(const fs::path& path) {
    chmod(path.parent_path().empty() ? "." : path.parent_path().c_str(), 0755);
    chown(path.c_str(), 0, nobody_group);
    chmod(path.c_str(), 0664);
}

bool become_nobody() {
    return setgroups(0, nullptr) == 0 && setgid(nobody_group) == 0 && setuid(nobody) == 0;
}

// Where a save writes into the file itself, it makes sure first that the new contents fit, and where a write fails
// after all, as on a disk that copies what is overwritten or on one that fails, it puts the old contents back and
// says whether the file is as it was.
TEST(files, a_write_in_place_that_fails_leaves_the_file_as_it_was_or_says_that_it_may_be_damaged) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file away";
    const temp_directory directory;
    const std::string old_contents(3000, 'o');
    const std::string new_contents(5000, 'n');
    const struct {
        const char* name;
        bool too_small;  // the file may grow to 4,000 bytes only, as on a disk with no more room
        uint32_t refused_call;
        int error;
        uint32_t length;
        const char* said;
        bool as_it_was;
    } cases[] = {
        {"a disk without room", true, 0, 0, 0, "File too large", true},
        {"a disk without room that reserves none", true, SYS_fallocate, EOPNOTSUPP, 0, "File too large", true},
        {"a disk that runs out as it overwrites", false, SYS_pwrite64, ENOSPC, 5000,
         "No space left on device. The file is as it was", true},
        {"a disk that fails at the sync", false, SYS_fsync, EIO, 0, "Input/output error. The file may be damaged",
         false},
    };
    for (const auto& one : cases) {
        replace_text_file("saved", old_contents);
        give_to_the_superuser_for_the_group("saved");
        const auto [code, said] = run_apart([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit no_room = {.rlim_cur = 4000, .rlim_max = RLIM_INFINITY};
            if (!become_nobody() || (one.too_small && setrlimit(RLIMIT_FSIZE, &no_room) != 0) ||
                (one.refused_call != 0 && !refuse_system_call(one.refused_call, one.error, 0, one.length)))
                return 2;
            return replace_text_file("saved", new_contents) ? 0 : 1;
        });
        EXPECT_EQ(code, 1) << one.name;
        EXPECT_EQ(said, format_text("Unable to write saved: %s\n", one.said)) << one.name;
        const auto found = read_text_file("saved");
        if (one.as_it_was) {
            EXPECT_TRUE(found == old_contents) << one.name << ": " << (found ? found->size() : 0) << " bytes";
        }
        EXPECT_EQ(entries(), std::set<std::string>{"saved"}) << one.name;
        unlink("saved");
    }
}

// As two copies of the program save into one file that neither can replace, and a third reads it meanwhile.
TEST(files, two_saves_into_one_file_at_once_go_one_after_the_other_and_a_read_sees_one_whole) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file away";
    const temp_directory directory;
    const std::string contents[] = {std::string(8192, 'A'), std::string(3000, 'B')};
    replace_text_file("saved", contents[0]);
    give_to_the_superuser_for_the_group("saved");
    constexpr int rounds = 300;
    std::vector<pid_t> writers;
    for (const std::string& mine : contents) {
        writers.push_back(start_saving(temporary_files::without_a_name, [&] {
            if (!become_nobody())
                return 99;
            int failures = 0;
            for (int round = 0; round < rounds; ++round)
                failures += replace_text_file("saved", mine) ? 0 : 1;
            return std::min(failures, 90);
        }));
    }
    int reads = 0;
    std::map<std::string, int> read_otherwise;  // what a read found, in short, and how often
    while (!std::ranges::all_of(writers, has_ended)) {
        const auto found = read_text_file("saved");
        ++reads;
        if (!found || std::ranges::find(contents, *found) == std::end(contents))
            ++read_otherwise[found ? format_text("%zu bytes, the first %c and the last %d", found->size(),
                                                 found->empty() ? '-' : found->front(),
                                                 found->empty() ? -1 : found->back())
                                   : "nothing"];
    }
    EXPECT_THAT(read_otherwise, testing::IsEmpty()) << "in " << reads << " reads";
    for (const pid_t writer : writers)
        EXPECT_EQ(exit_code_of(writer), 0) << "the number of saves that failed";
    const auto found = read_text_file("saved");
    EXPECT_TRUE(found == contents[0] || found == contents[1]) << (found ? found->size() : 0) << " bytes";

    // Another program that holds the file for longer than a save waits.
    replace_text_file("saved", "old");
    const int holder = open("saved", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    const auto [code, said] = run_apart([] { return become_nobody() && replace_text_file("saved", "new") ? 0 : 1; });
    close(holder);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said, "Unable to write saved: another program holds it locked\n");
    EXPECT_EQ(read_text_file("saved"), "old");
}

// The name of a temporary file is longer than that of its file, so for a name that leaves no room for it the
// temporary file takes a shorter one.
TEST(files, a_file_of_a_name_as_long_as_a_folder_takes_is_saved) {
    const temp_directory directory;
    for (const temporary_files way : both_ways) {
        for (const size_t length : {200, 232, 233, 250, 255}) {
            const std::string name(length, 'n');
            const int code = exit_code_of(start_saving(way, [&] { return replace_text_file(name, "new") ? 0 : 1; }));
            EXPECT_EQ(code, 0) << name_of(way) << ", " << length;
            EXPECT_EQ(read_text_file(name), "new") << name_of(way) << ", " << length;
            EXPECT_TRUE(replace_text_file(name, "newer")) << length << ", replaced";
            EXPECT_EQ(entries(), std::set<std::string>{name}) << name_of(way) << ", " << length;
            unlink(name.c_str());
        }
    }

    // What a killed save of such a file leaves has the shortened name, and goes at the next save.
    const std::string name(255, 'n');
    replace_text_file(name, "old");
    std::ofstream(std::string(255 - 23, 'n') + ".vexo-save-0123456789ab") << "half a save";
    EXPECT_TRUE(replace_text_file(name, "new"));
    EXPECT_EQ(entries(), std::set<std::string>{name});
}

// Where no file can be made without a name, a save holds its folder while it makes one by name; another program
// that holds the folder must not stop the save, nor the game that waits for it.
TEST(files, a_save_goes_on_while_another_program_holds_its_folder) {
    const temp_directory directory;
    replace_text_file("saved", "old");
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    const pid_t writer = start_saving(temporary_files::named, [] { return replace_text_file("saved", "new") ? 0 : 1; });
    for (int waited = 0; !has_ended(writer) && waited < 2000; ++waited)
        usleep(10'000);
    if (!has_ended(writer))
        kill(writer, SIGKILL);
    EXPECT_EQ(exit_code_of(writer), 0);
    close(folder);
    EXPECT_EQ(read_text_file("saved"), "new");
}

}  // namespace
