// Skylark: fly over a lake, gather stars, and keep clear of the water, the storms and the balloons.
//
// Each frame first draws, starting in the vertical blank, and then plays. The picture follows from work
// RAM and the inputs alone: every latch and bank is set anew before it is relied on, and neither the calendar nor
// the Z80 nor the video chip's animation counter has a say. So a copy of the RAMs is enough to resume a game.
#pragma once

#include "art.h"
#include "common/system.h"
#include "cues.h"

enum { SCREEN_LEFT = 8, SCREEN_RIGHT = 312, SCREEN_MIDDLE = 160, HORIZON = 164 };

/// The sprites' palettes; the first sixteen belong to the fix layer.
enum {
    PALETTE_SKY = 16,
    PALETTE_LAND,
    PALETTE_LAKE,
    PALETTE_TITLE,
    PALETTE_PLANE,
    PALETTE_STAR,
    PALETTE_STORM,
    PALETTE_SPRAY,
    PALETTE_BALLOONS,
};
enum { SCENERY_PALETTES = 3, BALLOON_PALETTES = 3 };

/// The sprites, from the back to the front.
enum {
    PANORAMA_SPRITES = 20,
    FIGURE_SPRITES = 250,
    SPRITE_SKY = 1,
    SPRITE_SUN = SPRITE_SKY + PANORAMA_SPRITES,
    SPRITE_CLOUDS = SPRITE_SUN + 3,
    SPRITE_MOUNTAINS = SPRITE_CLOUDS + PANORAMA_SPRITES,
    SPRITE_SHORE = SPRITE_MOUNTAINS + PANORAMA_SPRITES,
    SPRITE_LAKE = SPRITE_SHORE + PANORAMA_SPRITES,
    SPRITE_GLITTER = SPRITE_LAKE + PANORAMA_SPRITES,
    SPRITE_FIGURES = SPRITE_GLITTER + 3,
    SPRITE_REEDS = SPRITE_FIGURES + FIGURE_SPRITES,
};

/// The M68000 multiplies words only.
static inline int multiply(int16_t a, int16_t b) {
    int product = a;
    __asm__("muls.w %1, %0" : "+d"(product) : "d"(b) : "cc");
    return product;
}

/// Nearly a sine: 256 steps make a cycle, from -64 to 64.
static inline int wave(uint8_t phase) {
    const int half = phase & 127, height = multiply(half, 128 - half) >> 6;
    return phase & 128 ? -height : height;
}

static inline int clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// stages.c

enum { STAGE_COUNT = 3, COURSE_LANES = 8, COURSE_LENGTH = 80 };

struct stage {
    char name[16];
    struct palette colours[SCENERY_PALETTES];
    char course[COURSE_LANES][COURSE_LENGTH];
};

/// Switches to the program bank of `status.stage`.
const struct stage* current_stage(void);

// sprites.c

enum { FULL_SIZE = 16 };  // sizes are in sixteenths

/// Gives a picture to the sprites from `first` on.
void sprites_load(int first, const struct picture* picture, int palette, int frame, int flags);
/// Chains those sprites, and puts the picture's middle at (x, y).
void sprites_place(int first, const struct picture* picture, int x, int y, int size);

/// Figures take whichever sprites are next, so a later one covers an earlier one.
void figure_draw(const struct picture* picture, int palette, int frame, int x, int y, int size);
/// Hides the sprites that this frame has not used.
void figures_finish(void);

// scenery.c

void scenery_start(void);
void scenery_draw(void);
/// Moves on by `speed` sixteenths of a pixel, and lets the colours drift toward those of the stage.
void scenery_advance(int speed);
void scenery_flash(void);

// course.c

enum encounter { MET_NOTHING, MET_STAR, MET_HAZARD };

void course_clear(void);
void course_start(void);
/// Scrolls by `speed` sixteenths of a pixel. False once the stage's last column has come onto the screen.
bool course_advance(int speed);
/// What a plane at (x, y) touches. A star is thereby taken.
enum encounter course_meet(int x, int y);
void course_draw(void);

// stress.c

_Noreturn void stress_run(void);
