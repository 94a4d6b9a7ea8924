// The desktop: one window, which shows what the video card scans out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "osd.h"

/// Rows of pixels, without gaps. At 8 bits a pixel is a pen; at 15 and 16 it is what `makecol` gives.
struct frame_buffer {
    int width = 0;
    int height = 0;
    int depth = 8;
    std::vector<uint8_t> bytes{};

    size_t pitch() const { return static_cast<size_t>(width) * (depth > 8 ? 2 : 1); }
    uint8_t* line(int y) { return bytes.data() + y * pitch(); }
    const uint8_t* line(int y) const { return bytes.data() + y * pitch(); }
};

/// The colours of the 256 pens, with six bits a gun.
using dac_palette = std::array<rgb, 256>;

/// Starts the graphics library. Without a display it still keeps the configuration file, but answers false, and
/// `desktop_error` tells why, naming the display.
bool desktop_start();
std::string desktop_error();
void desktop_stop();

/// Adds a request to the window's title, such as what the console waits for; an empty one gives it back its usual
/// title.
void window_title_ask(std::string_view request);

/// While it lives, the window's title asks the user to answer on the console: the window shows nothing yet, and the
/// program would look hung.
class console_question_title {
public:
    explicit console_question_title(std::string_view request) { window_title_ask(request); }
    ~console_question_title() { window_title_ask({}); }
    console_question_title(const console_question_title&) = delete;
    console_question_title& operator=(const console_question_title&) = delete;
};

/// Replaces the window that is open. After a failure `window_error` tells why.
[[nodiscard]] bool window_open(int width, int height, int depth);
std::string window_error();
void window_close();

/// The picture has the window's size and depth. Only the rows marked in `written` can differ from what the window
/// shows, unless the palette has changed; it is null when it has not.
void window_show(const frame_buffer& picture, std::span<const uint8_t> written, const dac_palette* palette);

/// Sleeps for a moment, in which the window stays painted.
void window_idle();

/// The user has clicked the close button.
bool window_close_requested();
