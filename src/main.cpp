/*
 * Passes the arguments after the program's name to `program_run`; with `argc` 0 there are none.
 */
#include "dos/program.h"

int main(int argc, char* argv[]) {
    return program_run({argv + (argc > 0), argv + argc}, osd_signal_handlers_install);
}
