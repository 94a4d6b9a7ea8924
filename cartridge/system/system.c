// The system ROM: it clears the board, counts the boot, shows the time, and starts the cartridge. From then on it
// serves the vertical blank, where it feeds the watchdog, reads the inputs and counts coins.

#include "common/system.h"
#include "art.h"
#include "common/video.h"
#include "cues.h"

// The logo takes the palette number just after the inks, so that loading its colours leaves the
// text colours alone.
enum { SPLASH_FRAMES = 90, MAX_CREDITS = 9, LOGO_PALETTE = INK_COUNT };
enum { MACHINE_IS_ARCADE = 0x8000 };
extern const volatile uint16_t machine_kind;

// Backup RAM

struct backup {
    uint32_t signature;
    uint16_t boots;
    uint16_t best_score;
};
#define BACKUP (*(volatile struct backup*)0xd00000)
#define BACKUP_SIGNATURE 0x5645584fUL  // "VEXO"

// The stores must stay between the unlocking and the locking write, as the RAM is protected at
// other times.
static void save_backup(void) {
    UNLOCK_BACKUP_RAM = 0;
    BACKUP.signature = BACKUP_SIGNATURE;
    BACKUP.boots = status.boots;
    BACKUP.best_score = status.best_score;
    LOCK_BACKUP_RAM = 0;
}

// Without the signature the RAM holds nothing of ours, so the values in `status` stand and are
// saved with it. The stored count has 16 bits: after 65535 comes 0.
static void count_boot(void) {
    if (BACKUP.signature == BACKUP_SIGNATURE) {
        status.boots = BACKUP.boots;
        status.best_score = BACKUP.best_score;
    }
    status.boots++;
    save_backup();
}

void save_best_score(void) {
    if (status.score > status.best_score) {
        status.best_score = status.score;
        save_backup();
    }
}

// The calendar: a serial chip that takes four-bit commands and shifts out 48 bits, lowest first

enum { CALENDAR_SHIFT = 1, CALENDAR_READ_TIME = 3 };

// The data bit is set up before the line rises and held until it has fallen, so the chip sees it
// steady at the edge.
static void calendar_pulse(uint8_t data, uint8_t line) {
    CALENDAR_CONTROL = data;
    CALENDAR_CONTROL = data | line;
    CALENDAR_CONTROL = data;
}

// Sends the lowest bit first, so command 3 goes out as 1, 1, 0, 0. The strobe then makes the chip
// act on the four bits.
static void calendar_command(uint8_t command) {
    for (int bit = 0; bit < 4; bit++)
        calendar_pulse(command >> bit & 1, CALENDAR_CLOCK);
    calendar_pulse(0, CALENDAR_STROBE);
}

static void read_calendar(void) {
    // This copies the running time into the shift register; the shift command then lets the clock
    // move it out. The order cannot be swapped.
    calendar_command(CALENDAR_READ_TIME);
    calendar_command(CALENDAR_SHIFT);
    volatile uint8_t* const bytes = &status.boot_time.second;
    for (unsigned bit = 0; bit < 8 * sizeof status.boot_time; bit++) {
        // Each bit enters at the top and sinks as seven more follow, so the first one read ends as
        // bit 0. It is read before the pulse because the first bit is already at the output. Eight
        // shifts push out whatever the byte held before.
        bytes[bit / 8] = bytes[bit / 8] >> 1 | (COINS_AND_CALENDAR & CALENDAR_OUT);
        calendar_pulse(0, CALENDAR_CLOCK);
    }
}

// The start-up screen

static void clear_video(void) {
    RASTER_CONTROL = RASTER_OFF;
    VRAM_STEP = 1;
    for (uint16_t page = 0; page < VRAM_END; page += 0x200) {
        // The watchdog must be fed during this long loop, since on_vblank() cannot be relied on to
        // do it yet.
        WATCHDOG = 0;
        VRAM_ADDRESS = page;
        for (int word = 0; word < 0x200; word++)
            VRAM_DATA = 0;
    }
    USE_PALETTE_BANK_0 = 0;
    PALETTE_RAM[0] = 0x8000;  // the video output takes its black level from this colour
    PALETTE_RAM[BACKDROP_COLOUR] = 0x1001;
}

static void show_logo(void) {
    static const struct palette colours = SYSTEM_LOGO_COLOURS;
    palette_load(LOGO_PALETTE, &colours);
    // The palette sits in the top four bits and the tile number below, so counting up walks
    // through the logo's tiles row by row.
    uint16_t cell = LOGO_PALETTE << 12 | SYSTEM_LOGO_TILE;
    for (int row = 0; row < SYSTEM_LOGO_ROWS; row++) {
        text_move_to((TEXT_COLUMNS - SYSTEM_LOGO_COLUMNS) / 2, 10 + row);
        for (int column = 0; column < SYSTEM_LOGO_COLUMNS; column++)
            VRAM_DATA = cell++;
    }
}

// Each half of the byte is one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
static void write_bcd(const char* before, uint8_t value) {
    text_write(INK_WHITE, before);
    text_write_number(INK_WHITE, (value >> 4) * 10 + (value & 15), 2);
}

static void show_boot_facts(void) {
    const uint8_t month = status.boot_time.month_and_weekday >> 4;
    text_move_to(12, 18);
    write_bcd("20", status.boot_time.year);
    // The month comes as a plain number, unlike the other fields. Adding 6 from ten on makes it
    // BCD: 12 becomes 18, which is 0x12.
    write_bcd("-", month < 10 ? month : month + 6);
    write_bcd("-", status.boot_time.day);
    write_bcd(" ", status.boot_time.hour);
    write_bcd(":", status.boot_time.minute);

    text_at(15, 20, INK_MIST, "BOOT ");
    text_write_number(INK_MIST, status.boots, 5);
}

static void wait_frames(int count) {
    while (count--)
        wait_for_vblank();
}

void boot(void) {
    clear_video();
    USE_SYSTEM_FIX = 0;
    inks_load();
    show_logo();

    status.is_arcade = (machine_kind & MACHINE_IS_ARCADE) != 0;
    wait_frames(3);  // for the Z80 and the backup RAM to come up
    count_boot();
    read_calendar();
    // The stress edition skips the facts, the chime and the wait, but its boot has been counted
    // all the same.
    if (!(cartridge_header.edition & EDITION_STRESS)) {
        show_boot_facts();
        send_sound_command(CUE_CHIME);
        wait_frames(SPLASH_FRAMES);
    }

    // The text goes before the tiles are switched, or its cells would show the cartridge's tiles
    // for a moment. The vectors are switched before start(), so that the cartridge runs with its
    // own.
    text_clear_rows(0, TEXT_ROWS);
    USE_CARTRIDGE_FIX = 0;
    USE_CARTRIDGE_VECTORS = 0;
    cartridge_header.start();
}

__attribute__((interrupt_handler)) void on_vblank(void) {
    IRQ_ACKNOWLEDGE = IRQ_VBLANK;
    WATCHDOG = 0;

    // The inputs read 0 when active, hence the inversions. Only a slot that was open in the last
    // frame earns a credit, so a coin that holds its switch for ten frames counts once. At nine
    // credits a further coin adds nothing.
    const uint8_t coin_slots = ~COINS_AND_CALENDAR & COIN_SLOTS;
    if ((coin_slots & ~status.coin_slots) && status.credits < MAX_CREDITS)
        status.credits++;
    status.coin_slots = coin_slots;
    status.pad = ~PLAYER_1;
    status.start_buttons = ~START_BUTTONS;
    status.dip_switches = ~DIP_SWITCHES;
    status.sound_reply = SOUND_LATCH;
    // Waiting code watches this count to notice a new frame, as the stress scene does.
    status.frames++;
}
