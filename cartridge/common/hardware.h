// The board as the M68000 sees it. All inputs are active low.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#define BYTE_PORT(address) (*(volatile uint8_t*)(address))
#define WORD_PORT(address) (*(volatile uint16_t*)(address))

// clang-format off
#define PROGRAM_BANK        WORD_PORT(0x2ffff0)  // which megabyte of the cartridge appears at 0x200000
#define PLAYER_1            BYTE_PORT(0x300000)
#define DIP_SWITCHES        BYTE_PORT(0x300001)  // when read
#define WATCHDOG            BYTE_PORT(0x300001)  // when written; left alone, it resets the board
#define SOUND_LATCH         BYTE_PORT(0x320000)  // a write interrupts the Z80; a read gives its last reply
#define COINS_AND_CALENDAR  BYTE_PORT(0x320001)
#define START_BUTTONS       BYTE_PORT(0x380000)
#define CALENDAR_CONTROL    BYTE_PORT(0x380051)

// Latches: the address is the message, and the value written does not matter.
#define USE_CARTRIDGE_VECTORS  BYTE_PORT(0x3a0013)
#define USE_SYSTEM_FIX         BYTE_PORT(0x3a000b)
#define USE_CARTRIDGE_FIX      BYTE_PORT(0x3a001b)
#define LOCK_BACKUP_RAM        BYTE_PORT(0x3a000d)
#define UNLOCK_BACKUP_RAM      BYTE_PORT(0x3a001d)
#define USE_PALETTE_BANK_1     BYTE_PORT(0x3a000f)
#define USE_PALETTE_BANK_0     BYTE_PORT(0x3a001f)

#define VRAM_ADDRESS     WORD_PORT(0x3c0000)
#define VRAM_DATA        WORD_PORT(0x3c0002)
#define VRAM_STEP        WORD_PORT(0x3c0004)  // added to the address after each write
#define RASTER_CONTROL   WORD_PORT(0x3c0006)
#define RASTER_HIGH      WORD_PORT(0x3c0008)  // the raster timer's value, in pixels
#define RASTER_LOW       WORD_PORT(0x3c000a)
#define IRQ_ACKNOWLEDGE  WORD_PORT(0x3c000c)

#define PALETTE_RAM  ((volatile uint16_t*)0x400000)

enum { PAD_UP = 0x01, PAD_DOWN = 0x02, PAD_LEFT = 0x04, PAD_RIGHT = 0x08,
       PAD_A  = 0x10, PAD_B    = 0x20, PAD_C    = 0x40, PAD_D     = 0x80 };
// clang-format on

enum { START_1 = 0x01 };
enum { DIP_FREE_PLAY = 0x40 };
enum { COIN_SLOTS = 0x07, CALENDAR_OUT = 0x80 };
enum { CALENDAR_CLOCK = 0x02, CALENDAR_STROBE = 0x04 };  // bit 0 is the chip's data input
enum { IRQ_RESET = 1, IRQ_RASTER = 2, IRQ_VBLANK = 4 };
enum { RASTER_OFF = 0x00, RASTER_REPEAT = 0x90, RASTER_START = 0xd0, PIXELS_PER_LINE = 384 };

/// Video RAM, in words. Each sprite is a column of up to 32 tiles.
enum {
    VRAM_SPRITE_TILES = 0x0000,  // 64 words a sprite: {tile, palette << 8 | flags} from the top down
    VRAM_FIX = 0x7000,           // 40 columns of 32 words: palette << 12 | tile
    VRAM_SPRITE_SIZE = 0x8000,   // width in pixels - 1 << 8 | height in 256ths - 1
    VRAM_SPRITE_Y = 0x8200,      // 496 - y << 7 | SPRITE_CHAINED | height in tiles
    VRAM_SPRITE_X = 0x8400,      // x << 7
    VRAM_END = 0x8600,
};
enum { SPRITE_CHAINED = 0x40, TILE_CYCLE_4 = 0x04 };
enum { PALETTE_COUNT = 256, BACKDROP_COLOUR = 4095 };
