// A save of the backup RAM: 8 KB through a temporary file and a rename, synced to the disk. The figures are the
// microseconds that one save takes, of a plain file and of one whose access list and attribute the new file keeps,
// and of a file mounted in its place, which the save writes into after it has made sure that the new contents fit.

#include <acl/libacl.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/xattr.h>

#include <vector>

#include "support/temp_directory.h"
#include "util/files.h"

namespace {

/// Gives the file a list that lets the user with no rights write it, and an attribute of the user's.
bool give_access_list_and_attribute(const char* name) {
    const acl_t list = acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
    const bool listed = acl_set_file(name, ACL_TYPE_ACCESS, list) == 0;
    acl_free(list);
    return listed && setxattr(name, "user.origin", "mine", 4, 0) == 0;
}

void save_backup_ram(benchmark::State& state) {
    const temp_directory directory;
    const std::vector<uint8_t> contents(8192, 0x5A);
    const bool keeps_a_list = state.range(0) != 0;
    replace_file("demo.hi", contents);
    if (keeps_a_list && !give_access_list_and_attribute("demo.hi"))
        state.SkipWithError("this file system keeps no access list or attribute");
    for (auto _ : state) {
        if (!replace_file("demo.hi", contents))
            state.SkipWithError("the save failed");
    }
    constexpr double microsecond = 1e-6;
    state.counters[keeps_a_list ? "save_8_KB_with_access_list_us" : "save_8_KB_us"] =
        benchmark::Counter(microsecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(save_backup_ram)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

/// Mounts the file on itself in a mount table of this process's own, as a container mounts a single file.
bool mount_in_its_place(const char* name) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(name, name, nullptr, MS_BIND, nullptr) == 0;
}

void save_backup_ram_in_place(benchmark::State& state) {
    const temp_directory directory;
    const std::vector<uint8_t> contents(8192, 0x5A);
    replace_file("demo.hi", contents);
    if (!mount_in_its_place("demo.hi")) {
        state.SkipWithError("no right to mount a file in its place");
        return;
    }
    for (auto _ : state) {
        if (!replace_file("demo.hi", contents))
            state.SkipWithError("the save failed");
    }
    umount("demo.hi");
    constexpr double microsecond = 1e-6;
    state.counters["save_8_KB_in_place_us"] =
        benchmark::Counter(microsecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(save_backup_ram_in_place)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
