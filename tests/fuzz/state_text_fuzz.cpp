// A state file in the text format: variables of each width are loaded from two of its sections.

#include <array>

#include "core/state.h"
#include "fuzz/harness.h"

namespace {

template <typename T>
void load_variables(state_file& state, int instance) {
    std::array<T, 20> values{};
    for (const char* name : {"R", "X"})
        state_load<T>(state, "z80", instance, name, values);
}

void run(fuzz_input input) {
    put_file("STA/game.sta", input);
    state_file state = state_open("game").value();
    for (const int instance : {1, 0}) {
        load_variables<uint8_t>(state, instance);
        load_variables<int16_t>(state, instance);
        load_variables<uint32_t>(state, instance);
    }
}

seed_list seeds() {
    return text_seeds(
        {"[z80.0]\nR=05\nX.0000=0001 0002 0003 0004 0005 0006 0007 0008\nX.0008=0009 000A\n"
         "; remark\r\n[z80.1]\nR=FFFFFFFF 00000002\n"});
}

}  // namespace

const fuzz_target state_text_target = {"state_text", run, seeds};
