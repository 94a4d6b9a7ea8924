// Copying the shown window of the screen bitmap to the video card, at the display's scale.
#pragma once

#include <span>

#include "dos/video/display.h"

/// What becomes of the screen lines after the first of each bitmap row.
enum class line_fill { repeated, dark, filtered };

/// Which display a routine serves.
struct blit_style {
    bool dirty = false;  ///< only the changed cells are copied
    bool vesa = true;
    int depth = 8;
    pixel_scale scale{};
    line_fill fill = line_fill::repeated;

    bool operator==(const blit_style&) const = default;
};

struct blit_routine {
    const char* name;
    blit_style style;
    void (*run)();
};

std::span<const blit_routine> blit_routines();
const blit_routine& blit_routine_for_display();

void update_screen_unset();
inline void (*update_screen)() = update_screen_unset;
