/*
 * Takes a terminal out of line mode for one blocking read and then restores it; redirected input
 * is read as it is.
 */
#include "host/console.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

std::optional<int> console_read_key() {
    std::fflush(stdout);
    termios usual{};
    const bool is_terminal = tcgetattr(STDIN_FILENO, &usual) == 0;
    if (is_terminal) {
        // Ctrl+C is held back too, or it would leave the terminal without echo.
        termios raw = usual;
        raw.c_lflag &= ~(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    const int key = std::getchar();
    if (is_terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &usual);
        // Raised only now, with echo restored, because the signal may end the program.
        if (key == usual.c_cc[VINTR])
            std::raise(SIGINT);
    }
    return key == EOF ? std::nullopt : std::optional(key);
}
