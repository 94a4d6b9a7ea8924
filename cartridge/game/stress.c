// The scene for benchmarks: a sky full of balloons, every sound channel playing, and neither processor ever idle.

#include "game/game.h"

enum { BALLOON_COUNT = FIGURE_SPRITES / 2, BALLOONS_PER_ROW = 25, SPEED = 32, NUMBER_COUNT = 24 };

static struct {
    uint16_t numbers[NUMBER_COUNT];
    uint16_t seed;
} chore;

/// Something to do between frames, with the arithmetic, memory traffic and branches of ordinary code: an insertion
/// sort of pseudo-random numbers.
static void do_chore(int index) {
    chore.seed = chore.seed * 25173 + 13849;
    const uint16_t number = chore.seed;
    for (; index > 0 && chore.numbers[index - 1] > number; index--)
        chore.numbers[index] = chore.numbers[index - 1];
    chore.numbers[index] = number;
}

static void work_until_next_frame(uint16_t frame) {
    for (int index = 0; status.frames == frame; index = index + 1 < NUMBER_COUNT ? index + 1 : 0)
        do_chore(index);
}

/// The video chip itself makes the burners flicker.
static void load_balloons(void) {
    for (int index = 0, palette = 0; index < BALLOON_COUNT; index++) {
        sprites_load(SPRITE_FIGURES + 2 * index, &balloon_picture, PALETTE_BALLOONS + palette, 0, TILE_CYCLE_4);
        if (++palette == BALLOON_PALETTES)
            palette = 0;
    }
}

/// Five waving rows, always wholly on the screen. The two at the back swell and shrink.
static void place_balloons(uint16_t time) {
    int sprite = SPRITE_FIGURES;
    for (int row = 0; row < BALLOON_COUNT / BALLOONS_PER_ROW; row++) {
        uint8_t phase = time + row * 50;
        for (int x = 28; x < 28 + 11 * BALLOONS_PER_ROW; x += 11, sprite += 2, phase += 77) {
            const int swing = wave(phase);
            const int size = row < 2 ? 11 + (swing >> 4) : FULL_SIZE;
            sprites_place(sprite, &balloon_picture, x, 44 + row * 34 + (swing >> 2), size);
        }
    }
}

void stress_run(void) {
    status.scene = SCENE_STRESS;
    load_balloons();
    text_centred(3, INK_WHITE, "BALLOON FESTIVAL");
    send_sound_command(CUE_STRESS);
    for (uint16_t time = 0;; time++) {
        work_until_next_frame(status.frames);
        scenery_draw();
        place_balloons(time);
        scenery_advance(SPEED);
    }
}
