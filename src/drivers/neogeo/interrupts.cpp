/*
 * Decides when the M68000 is interrupted and keeps the two timers behind that, the raster timer
 * and the sprite animation timer. The game writes a position in two halves and then a command,
 * which turns the position into a line. On the raster machine neogeo_raster_interrupt compares
 * each line with that state, while on the others neogeo_vblank_interrupt looks only at the last
 * command. neogeo_interrupts_start puts all of it back to its defaults.
 */
#include "drivers/neogeo/interrupts.h"

#include "core/cpu.h"
#include "drivers/neogeo/board.h"
#include "drivers/neogeo/calendar.h"
#include "drivers/neogeo/game_setup.h"
#include "drivers/neogeo/screen.h"
#include "util/log.h"

namespace {

enum interrupt_level : int { no_interrupt, vblank_level, raster_level };
enum raster_command : uint8_t { command_disable = 0x00, command_repeat = 0x90, command_start = 0xD0 };

constexpr int units_per_line = 384;
constexpr int first_visible_line = 36;
// Added to any line it still gives a number past 260, so neither comparison in
// neogeo_raster_interrupt can match.
constexpr int never = 1000;  // a line that no frame reaches

struct raster_timer {
    bool enabled = false;
    uint8_t last_command = command_disable;
    uint32_t position = 0;
    int start_line = 0;
    int repeat = never;
    int last_line = never;  // of this frame's latest interrupt
    bool draws = true;      // F1 turns the drawing in bands off and on

    /// Rounded up.
    int position_line() const { return static_cast<int32_t>(position + units_per_line - 1) / units_per_line; }
} raster;

struct animation_timer {
    int frames_per_step = 4;
    int frames = 0;
} animation;

void count_frame() {
    calendar_tick();
    // With 4 frames per step, the counter moves on the 5th call, the 9th and so on. `>=` also
    // covers a speed that was lowered in the middle of a step.
    if (animation.frames >= animation.frames_per_step) {
        animation.frames = 0;
        ++neogeo_anim_counter;
    }
    ++animation.frames;
}

int end_raster_frame() {
    if (osd_key_pressed_once(scancode::f1))
        raster.draws = !raster.draws;
    // Repeats are counted from an interrupt of the same frame, so each frame has to begin with the
    // start line again.
    raster.last_line = never;
    count_frame();
    log_error("trigger IRQ1\n");
    return vblank_level;
}

void run_command(uint8_t command) {
    raster.last_command = command;
    switch (command) {
        case command_disable:
            raster.enabled = false;
            log_error("IRQ2 disable\n");
            break;
        case command_repeat:
            raster.repeat = raster.position_line();
            log_error("IRQ2 repeat = %d\n", raster.repeat);
            break;
        case command_start:
            raster.enabled = true;
            raster.start_line = raster.position_line();
            // Starting cancels the repeat, so a game that wants one gives the repeat command after
            // the start.
            raster.repeat = never;
            log_error("IRQ2 start = %d\n", raster.start_line);
            break;
        default: log_error("IRQ2 unknown command\n");
    }
}

}  // namespace

void neogeo_interrupts_start() {
    raster = {};
    animation = {};
    neogeo_anim_counter = 0;
}

int neogeo_vblank_interrupt() {
    count_frame();
    if (raster.last_command == command_start || osd_key_test(scancode::f1))
        cpu_interrupt_cause(main_cpu, raster_level);
    return vblank_level;
}

int neogeo_raster_interrupt() {
    const int line = raster_lines - cpu_interrupt_loop_count();
    if (line == raster_lines)
        return end_raster_frame();
    if (!raster.enabled || (line != raster.start_line && line != raster.last_line + raster.repeat))
        return no_interrupt;

    log_error("trigger IRQ2 at line %d (%d)\n", line, line - first_visible_line);
    // What the beam has passed is drawn before the game changes the video RAM for the lines to come.
    if (raster.draws && !osd_frame_is_skipped())
        neogeo_raster_partial_refresh(*current_machine.screen_bitmap, line - first_visible_line - 1);
    raster.last_line = line;
    return raster_level;
}

uint32_t neogeo_raster_counter_r(uint32_t /*offset*/) {
    switch (neogeo_game_id) {
        case game_id::samsho3: return 0x0080;
        case game_id::sdodgeb: return 0x8010;
        // Scanline 0x50 and counter 10 give 0x5002.
        default: return (cpu_current_scanline() << 8 & 0xFF00) | (neogeo_anim_counter & 7);
    }
}

void neogeo_irq2_control_w(uint32_t /*offset*/, uint32_t data) {
    log_error("PC %06x: 3c0006 = %02x\n", cpu_active_pc(), data);
    run_command(data);
    // A speed counts only with an empty command byte: 0x0500 sets 5, 0x05D0 sets none.
    if (const int speed = data >> 8 & 0x0F; speed != 0 && (data & 0xF0FF) == 0)
        animation.frames_per_step = speed;
}

void neogeo_irq2pos_w(uint32_t offset, uint32_t data) {
    log_error("PC %06x: %06x = %02x\n", cpu_active_pc(), 0x3C0008 + offset, data);
    raster.position = offset == 0 ? data << 16 | (raster.position & 0xFFFF)  //
                                  : (raster.position & 0xFFFF0000) | (data & 0xFFFF);
    const auto position = static_cast<int32_t>(raster.position);
    log_error("irq2value: raster line %d, horiz offset %d\n", position / units_per_line - first_visible_line,
              position % units_per_line);
}
