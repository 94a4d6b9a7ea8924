// What the system ROM and a cartridge agree on. README.md gives the same facts by address.
#pragma once

#include "common/hardware.h"

enum scene { SCENE_BOOT, SCENE_TITLE, SCENE_FLIGHT, SCENE_CRASH, SCENE_GAME_OVER, SCENE_STRESS };

/// The first bytes of work RAM. The programs keep these values nowhere else, so whoever watches them sees the truth
/// and whoever changes them changes the game. Input bits are set while the switch is closed.
struct status {
    uint16_t frames;  // vertical blanks since the reset
    uint16_t boots;
    uint8_t scene;
    uint8_t credits;
    uint8_t lives;
    uint8_t stage;  // also the program bank in use
    int16_t x, y;   // the middle of the plane
    uint16_t score;
    uint16_t best_score;
    uint8_t pad;
    uint8_t dip_switches;
    uint8_t sound_command;
    uint8_t sound_reply;
    uint8_t raster_interrupts;  // during the last frame
    uint8_t start_buttons;
    uint8_t coin_slots;
    uint8_t is_arcade;
    struct {
        uint8_t second, minute, hour, day;  // BCD
        uint8_t month_and_weekday;          // month << 4 | weekday
        uint8_t year;                       // BCD
    } boot_time;
};
extern volatile struct status status;

/// One program serves every ROM set; the sets differ in these flags.
enum { EDITION_RASTER = 1, EDITION_STRESS = 2 };

/// At 0x100 in the cartridge, behind the exception vectors.
struct cartridge_header {
    char title[8];
    uint16_t edition;
    void (*start)(void);
};
extern const struct cartridge_header cartridge_header;

/// The system ROM's entry points. common/memory.ld has their addresses.
void system_save_best_score(void);

/// Sleeps until the next vertical blank.
static inline void wait_for_vblank(void) {
    const uint16_t now = status.frames;
    while (status.frames == now)
        __asm__ volatile("stop #0x2000" ::: "memory");
}

/// The Z80 answers with the command and bit 7 set. It takes one command at a time, so send at most one in a frame.
static inline void send_sound_command(uint8_t command) {
    status.sound_command = command;
    SOUND_LATCH = command;
}
