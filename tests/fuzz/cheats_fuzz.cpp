// A cheat database: its cheats are loaded, listed, applied, watched and saved. It also serves as a help file.

#include "cheat/active.h"
#include "cheat/database.h"
#include "cheat/screens/screens.h"
#include "cheat/watches.h"
#include "core/upcalls.h"
#include "fuzz/harness.h"
#include "keys.h"
#include "support/test_host.h"
#include "ui/upcalls.h"

namespace {

/// Presses Enter on the first cheat and on the next, and closes the window.
void walk_through_list() {
    host.on_step = [step = size_t{0}]() mutable {
        // The empty steps release the keys, so that the second Enter counts as a new press.
        constexpr int keys[] = {scancode::enter, scancode::none, scancode::down, scancode::none, scancode::enter};
        // The sixth step requests the close. From then on the index is no longer used, so it
        // cannot run past the array.
        host.close_requested = step >= std::size(keys);
        host.hold({host.close_requested ? scancode::none : keys[step++]});
    };
    cheat_list_menu();
    // The host is shared, so the hook and the close request must not reach whatever runs next.
    host.on_step = nullptr;
    host.close_requested = false;
}

void run(fuzz_input input) {
    shared_board();
    put_file(options.cheatfile, input);
    cheat_help_load(options.cheatfile);
    cheat_init();
    // Most random input holds no valid cheat, and the steps below need at least one.
    if (cheat_loaded_list.empty())
        return;
    walk_through_list();

    cheat_activate_all(cheat_loaded_list);
    // Addresses come straight from the input, so watches are also put on unusual ones.
    for (const cheat_entry& cheat : cheat_loaded_list)
        cheat_watch_add(cheat.cpu, cheat.address);
    for (int frame = 0; frame < 3; ++frame)
        cheat_do_frame();

    const size_t count = cheat_loaded_list.size();
    cheat_save_file = "saved.dat";
    cheat_save(cheat_loaded_list);
    cheat_load_file(false, cheat_save_file);
    // Loading must replace the list, as appending would double the count. A cheat that is saved in
    // a form the loader rejects would lower it.
    require(cheat_loaded_list.size() == count, "saved cheats are loaded again");
    cheat_stop();
}

seed_list seeds() {
    return text_seeds({
        "; remark\nblank:0:100006:03:000:Lives:more\nblank:0:100007:01:500:Linked\nblank:1:F800:FF:020:Bits\n",
        "blank:0:10000C:99:063:Score\nblank:0:100000:00:998:Watch\nblank:0:0:0:999:Comment 2UP\r\n",
        "blank:0:320000:03:001:Sound\nblank:0:3C0006:90:005:Raster\nblank:0:2FFFF1:7:015:Bank\n"
        "blank:0:3C0002:1:008:Video\nblank:0:400001:1:040:Palette\nblank:0:D00100:1:002:Backup\n",
    });
}

}  // namespace

const fuzz_target cheats_target = {"cheats", run, seeds};
