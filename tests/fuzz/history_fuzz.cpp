// "history.dat" and "vexoinfo.dat": a game's text is found, wrapped and drawn.

#include <utility>

#include "fuzz/harness.h"
#include "ui/info_screens.h"

namespace {

void run(fuzz_input input) {
    shared_board();
    put_file("history.dat", input);
    put_file("vexoinfo.dat", input);

    // The last driver takes the place of the running game while its text is shown; the old pointer
    // goes back afterwards, since the shared board outlives this run.
    const game_driver* running = std::exchange(current_machine.game, driver_list().back());
    screen_state state;
    ui_show_history(state);
    current_machine.game = running;
}

seed_list seeds() {
    // Names the same driver that run() picks, so that its text is found.
    const std::string heading = "$info=unknown," + driver_list().back()->name;
    return text_seeds({heading + "\n$bio\nWords, and a = sign.\n\nAnother paragraph.\n\n$end\n",
                       heading + "\r\n$vexo\r\n" + std::string(300, 'w') + "\r\n\r\n$end\r\n"});
}

}  // namespace

const fuzz_target history_target = {"history", run, seeds};
