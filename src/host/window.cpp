#include "host/window.h"

#include <allegro.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xalleg.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/picture_changes.h"
#include "util/text.h"

namespace {

constexpr char usual_title[] = "VEXO";

/// The library reads the X connection on a thread of its own every ten milliseconds, and each time it waits for a
/// round trip to the X server, which cost more than the picture. Started with this much timer slack, that thread wakes
/// a few times a second; the connection is read as soon as the server sends something, by the reader below.
constexpr unsigned long library_thread_timer_slack_ns = 200'000'000;

/// Hands the X connection to the library whenever the server has sent something: a key, the pointer, the close button,
/// a part of the window to paint again. The round trip that the library makes then is made here, off the thread that
/// emulates, so that an X server slowed down by a busy host does not hold up the sound.
class event_reader {
public:
    void start(Display* display) {
        stop_signal = eventfd(0, EFD_CLOEXEC);
        if (stop_signal >= 0)
            thread = std::thread(&event_reader::run, this, ConnectionNumber(display));
    }

    void stop() {
        if (thread.joinable()) {
            const uint64_t one = 1;
            if (write(stop_signal, &one, sizeof one) == sizeof one)
                thread.join();
            else
                thread.detach();
        }
        if (stop_signal >= 0)
            close(stop_signal);
        stop_signal = -1;
    }

private:
    void run(int connection) const {
        /// However much the server sends, the library reads it at most so often.
        constexpr auto shortest_round = std::chrono::milliseconds(4);
        sigset_t all{};
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);  // signals stay with the program's own thread

        pollfd watched[] = {{connection, POLLIN, 0}, {stop_signal, POLLIN, 0}};
        for (;;) {
            if (poll(watched, std::size(watched), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (watched[1].revents || watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))
                return;
            _xwin_handle_input();
            std::this_thread::sleep_for(shortest_round);
        }
    }

    std::thread thread;
    int stop_signal = -1;
} events;

std::atomic<bool> close_requested = false;  // set on the event reader's thread

/// The library keeps the window's picture at the depth that it was opened with, and converts to the X server's own
/// format only the rectangles that it is told of. That copy is what the window shows, so the changes are found by
/// comparing against it and written straight into it. A copy of the window's own would be one more picture's worth of
/// memory for every frame to find cold in the caches.
std::vector<window_area> changed;  // kept to spare an allocation a frame
std::vector<uint64_t> digests;     // of the rows of the library's copy; none at first

shown_rows shown() {
    return {{screen->line, static_cast<size_t>(screen->h)}, digests};
}

/// Converts a rectangle of the library's copy into the image that the X server is given.
void convert(const window_area& area) {
    if (_xwin.screen_to_buffer)  // none when the window's format is the picture's own
        _xwin.screen_to_buffer(area.left, area.top, area.width, area.height);
}

/// Sends a rectangle of that image, as the library does after drawing to the screen.
void send(const window_area& area) {
    _xwin_window_redrawer(area.left - _xwin.scroll_x, area.top - _xwin.scroll_y, area.width, area.height);
}

/// The image always holds what the copy holds, converted, so a rectangle may be sent with more around it than changed.
/// With scanlines every changed line is a rectangle of its own; sending those that lie a line apart as one spares the
/// library and the server a request each.
void send_changes(const frame_buffer& picture, std::span<const uint8_t> written) {
    constexpr int bridged_lines = 1;
    take_changes(picture, written, shown(), changed);
    for (const window_area& area : changed)
        convert(area);
    join_near_areas(changed, bridged_lines);
    for (const window_area& area : changed)
        send(area);
}

/// A new palette makes the library convert and send the whole window, so the rows are written behind its back first:
/// pens and colours then change in one repaint.
void repaint(const frame_buffer& picture, const dac_palette& palette) {
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(screen->line[y], picture.line(y), picture.pitch());
    std::ranges::fill(digests, 0);
    PALETTE colours{};
    for (size_t pen = 0; pen < palette.size(); ++pen)
        colours[pen] = {palette[pen].r, palette[pen].g, palette[pen].b, 0};
    set_palette_range(colours, 0, PAL_SIZE - 1, FALSE);
}

/// An X server that starts afresh whenever its last client leaves, as one does unless told otherwise, resets the
/// connections that come meanwhile or has no socket for them; a start right after another program has quit meets
/// that. It is over in a moment, so the library is asked again for a while.
constexpr int display_tries = 10;
constexpr auto between_display_tries = std::chrono::milliseconds(100);

/// Why the desktop could not be started, as a line for the user.
std::string desktop_failure;

/// The last line that `connect` writes to the standard error, where the X library puts the reason that the server
/// gives for refusing a connection, such as having as many clients as it takes.
std::string error_output_of(const std::function<void()>& connect) {
    std::fflush(stderr);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> captured(std::tmpfile(), std::fclose);
    const int saved = dup(STDERR_FILENO);
    if (!captured || saved < 0 || dup2(fileno(captured.get()), STDERR_FILENO) < 0) {
        if (saved >= 0)
            close(saved);
        connect();
        return {};
    }
    connect();
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text(512, '\0');
    text.resize(std::max<ssize_t>(pread(fileno(captured.get()), text.data(), text.size(), 0), 0));
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.find_last_of('\n') + 1);
}

/// The graphics library leaves no reason when it cannot open the X display, so the display is opened once more to
/// have the X library's own. When the server answered and refused, errno holds what was left of reading it.
std::string why_there_is_no_display() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "Unable to open a window: there is no X display. Is DISPLAY set?";
    const std::string failure = "Unable to open a window on X display " + escaped(name) + ": ";
    int error = 0;
    Display* display = nullptr;
    const std::string refusal = error_output_of([&] {
        errno = 0;
        display = XOpenDisplay(nullptr);
        error = errno;
    });
    if (display) {
        XCloseDisplay(display);
        return failure + (*allegro_error ? allegro_error : "the graphics library could not start on it");
    }
    if (!refusal.empty())
        return failure + escaped(refusal);
    if (error != 0 && error != EAGAIN)
        return failure + std::strerror(error);
    return failure + "no X server answers there";
}

enum class library_start { done, failed, display_restarting };

library_start start_library() {
    const int slack = prctl(PR_GET_TIMERSLACK);
    prctl(PR_SET_TIMERSLACK, library_thread_timer_slack_ns);
    errno = 0;
    const int failed = install_allegro(SYSTEM_AUTODETECT, &errno, nullptr);
    const int error = errno;  // what the X library's connection met
    prctl(PR_SET_TIMERSLACK, slack);
    if (!failed)
        return library_start::done;
    return error == ECONNRESET || error == ENOENT ? library_start::display_restarting : library_start::failed;
}

}  // namespace

bool desktop_start() {
    library_start start = start_library();
    for (int tried = 1; start == library_start::display_restarting && tried < display_tries; ++tried) {
        std::this_thread::sleep_for(between_display_tries);
        start = start_library();
    }
    if (start != library_start::done) {
        desktop_failure = why_there_is_no_display();
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        return false;
    }
    set_window_title(usual_title);
    set_close_button_callback([] { close_requested = true; });
    if (_xwin.display)
        events.start(_xwin.display);
    return true;
}

void window_title_ask(std::string_view request) {
    if (!_xwin.display)
        return;
    const std::string title = request.empty() ? usual_title : std::string(usual_title) + " - " + std::string(request);
    set_window_title(title.c_str());
    XLOCK();
    XFlush(_xwin.display);  // the program waits on the console next, and the library's thread sends it only so often
    XUNLOCK();
}

std::string desktop_error() {
    return desktop_failure;
}

void desktop_stop() {
    events.stop();
    allegro_exit();
}

bool window_open(int width, int height, int depth) {
    set_color_depth(depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) != 0)
        return false;
    set_display_switch_mode(SWITCH_BACKGROUND);
    digests.assign(screen->h, 0);
    return true;
}

std::string window_error() {
    return allegro_error;
}

void window_close() {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
}

void window_show(const frame_buffer& picture, std::span<const uint8_t> written, const dac_palette* palette) {
    acquire_screen();
    if (palette)
        repaint(picture, *palette);
    else
        send_changes(picture, written);
    XFlush(_xwin.display);  // else the library's thread would send it, a few times a second
    release_screen();
}

void window_idle() {
    uclock_sleep(uclock_ticks_per_second / 200);
}

bool window_close_requested() {
    return close_requested;
}
