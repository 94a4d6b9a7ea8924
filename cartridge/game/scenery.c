// The landscape: panoramas that scroll at their own speeds, and their colours. In the raster edition the lake is
// moved again while the beam crosses it, so that nearer water passes faster.

#include "game/game.h"

enum { PANORAMA_WIDTH = 16 * PANORAMA_SPRITES, SUN_X = 236, SUN_Y = 108, FLASH_FRAMES = 5 };

/// The raster timer counts from 36 lines above the picture, so its eleventh interrupt falls on the horizon.
enum { FIRST_RASTER_LINE = 40, RASTER_INTERVAL = 16, RASTER_AT_HORIZON = 10, LAKE_BANDS = 4 };

struct layer {
    const struct picture* picture;
    int first_sprite, palette, top;
    int pace;  // in sixteenths of the plane's speed
};

// clang-format off
static const struct layer layers[] = {
    {&sky_picture,       SPRITE_SKY,       PALETTE_SKY,  0,             0},
    {&clouds_picture,    SPRITE_CLOUDS,    PALETTE_LAND, 28,            1},
    {&mountains_picture, SPRITE_MOUNTAINS, PALETTE_LAND, HORIZON - 68,  2},
    {&shore_picture,     SPRITE_SHORE,     PALETTE_LAND, HORIZON - 32,  6},
    {&lake_picture,      SPRITE_LAKE,      PALETTE_LAKE, HORIZON,       6},
    {&reeds_picture,     SPRITE_REEDS,     PALETTE_LAND, 192,          24},
};
// clang-format on
enum { LAYER_COUNT = sizeof layers / sizeof *layers };

static const int lake_band_paces[LAKE_BANDS] = {6, 10, 15, 20};

static struct {
    int scrolls[LAYER_COUNT], lake_scrolls[LAKE_BANDS];  // in 256ths of a pixel
    struct palette colours[SCENERY_PALETTES];
    int fading;  // the palette whose turn it is
    int flash_frames;
    uint16_t time;
    volatile uint8_t raster_interrupts;
} scenery;

/// A sprite that leaves on the left comes back on the right, in the margins that the screen does not show.
static void scroll_panorama(int first_sprite, int scroll) {
    int x = PANORAMA_WIDTH - (scroll >> 8);
    VRAM_STEP = 1;
    VRAM_ADDRESS = VRAM_SPRITE_X + first_sprite;
    for (int column = 0; column < PANORAMA_SPRITES; column++, x += 16) {
        if (x >= SCREEN_RIGHT)
            x -= PANORAMA_WIDTH;
        VRAM_DATA = (uint16_t)x << 7;
    }
}

static void advance(int* scroll, int distance) {
    *scroll += distance;
    if (*scroll >= PANORAMA_WIDTH * 256)
        *scroll -= PANORAMA_WIDTH * 256;
}

static void layer_start(const struct layer* layer) {
    sprites_load(layer->first_sprite, layer->picture, layer->palette, 0, 0);
    VRAM_STEP = VRAM_SPRITE_Y - VRAM_SPRITE_SIZE;
    for (int column = 0; column < PANORAMA_SPRITES; column++) {
        VRAM_ADDRESS = VRAM_SPRITE_SIZE + layer->first_sprite + column;
        VRAM_DATA = 0x0fff;  // full size
        VRAM_DATA = (496 - layer->top) << 7 | layer->picture->rows;
    }
}

// Colours

/// One step of each gun toward `target`.
static uint16_t fade(uint16_t colour, uint16_t target) {
    for (uint16_t step = 1, gun = 31; step <= 1 << 10; step <<= 5, gun <<= 5) {
        if ((colour & gun) != (target & gun))
            colour += (colour & gun) < (target & gun) ? step : -step;
    }
    return colour;
}

/// Bank 1 gets the colours half way to white, so that a flash costs one write.
static void load_both_banks(int number, const struct palette* palette) {
    struct palette pale;
    for (int pen = 0; pen < 16; pen++)
        pale.pens[pen] = palette->pens[pen] >> 1 | 0x4210;
    USE_PALETTE_BANK_1 = 0;
    palette_load(number, &pale);
    USE_PALETTE_BANK_0 = 0;
    palette_load(number, palette);
}

static void palettes_start(void) {
    static const struct palette figures[] = {
        TITLE_COLOURS, PLANE_COLOURS,        STAR_COLOURS,           STORM_COLOURS,
        SPRAY_COLOURS, TEAL_BALLOON_COLOURS, VIOLET_BALLOON_COLOURS, AMBER_BALLOON_COLOURS,
    };
    USE_PALETTE_BANK_1 = 0;
    PALETTE_RAM[0] = 0x8000;
    inks_load();
    for (unsigned index = 0; index < sizeof figures / sizeof *figures; index++)
        load_both_banks(PALETTE_TITLE + index, &figures[index]);
    for (int index = 0; index < SCENERY_PALETTES; index++) {
        scenery.colours[index] = current_stage()->colours[index];
        load_both_banks(PALETTE_SKY + index, &scenery.colours[index]);
    }
}

// The raster interrupt

static void set_raster_timer(uint16_t lines, uint16_t command) {
    RASTER_HIGH = 0;
    RASTER_LOW = lines * PIXELS_PER_LINE;
    RASTER_CONTROL = command;
}

static void raster_restart(void) {
    status.raster_interrupts = scenery.raster_interrupts;
    scenery.raster_interrupts = 0;
    set_raster_timer(FIRST_RASTER_LINE, RASTER_START);
    set_raster_timer(RASTER_INTERVAL, RASTER_REPEAT);
}

/// By the time that the beam is at the lake the main program has long finished with the video chip's registers.
__attribute__((interrupt_handler)) void on_raster(void) {
    IRQ_ACKNOWLEDGE = IRQ_RASTER;
    if (!(cartridge_header.edition & EDITION_RASTER))
        return;
    const int band = scenery.raster_interrupts++ - RASTER_AT_HORIZON;
    if (band > 0 && band < LAKE_BANDS)
        scroll_panorama(SPRITE_LAKE, scenery.lake_scrolls[band]);
}

// A frame

void scenery_start(void) {
    palettes_start();
    wait_for_vblank();
    for (int index = 0; index < LAYER_COUNT; index++)
        layer_start(&layers[index]);
    sprites_load(SPRITE_SUN, &sun_picture, PALETTE_LAND, 0, 0);
    sprites_place(SPRITE_SUN, &sun_picture, SUN_X, SUN_Y, FULL_SIZE);
    sprites_place(SPRITE_GLITTER, &glitter_picture, SUN_X, HORIZON + 30, FULL_SIZE);
    scenery_draw();
}

void scenery_draw(void) {
    if (cartridge_header.edition & EDITION_RASTER)
        raster_restart();
    USE_CARTRIDGE_FIX = 0;
    USE_PALETTE_BANK_0 = 0;
    palette_load(PALETTE_SKY + scenery.fading, &scenery.colours[scenery.fading]);
    if (scenery.flash_frames)
        USE_PALETTE_BANK_1 = 0;

    for (int index = 0; index < LAYER_COUNT; index++)
        scroll_panorama(layers[index].first_sprite, scenery.scrolls[index]);
    sprites_load(SPRITE_GLITTER, &glitter_picture, PALETTE_LAKE, scenery.time / 8, 0);
}

void scenery_advance(int speed) {
    scenery.time++;
    for (int index = 0; index < LAYER_COUNT; index++)
        advance(&scenery.scrolls[index], multiply(speed, layers[index].pace));
    for (int band = 0; band < LAKE_BANDS; band++)
        advance(&scenery.lake_scrolls[band], multiply(speed, lake_band_paces[band]));

    if (scenery.flash_frames)
        scenery.flash_frames--;
    if (++scenery.fading == SCENERY_PALETTES)
        scenery.fading = 0;
    const uint16_t* const targets = current_stage()->colours[scenery.fading].pens;
    uint16_t* const pens = scenery.colours[scenery.fading].pens;
    for (int pen = 1; pen < 16; pen++) {
        if (pens[pen] != targets[pen])
            pens[pen] = fade(pens[pen], targets[pen]);
    }
}

void scenery_flash(void) {
    scenery.flash_frames = FLASH_FRAMES;
}
