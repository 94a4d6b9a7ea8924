// A save of the backup RAM: 8 KB through a temporary file and a rename, synced to the disk. The figures are the
// microseconds that one save takes, of a plain file and of one whose access list and attribute the new file keeps.

#include <acl/libacl.h>
#include <benchmark/benchmark.h>
#include <sys/acl.h>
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

}  // namespace
