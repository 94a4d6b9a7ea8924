/*
 * Drives the sound hardware of the current machine through a table with one row per chip type.
 * sound_start clears the state and starts the streams before the chips and the machine's hook, so
 * that these can reserve channels. At the end of each frame sound_update runs the hooks, completes
 * the streams and restarts a stopwatch, from which sound_scale_buffer_pos tells how far the next
 * frame has come.
 */
#include "sound/sound.h"

#include <algorithm>
#include <utility>

#include "core/timer.h"
#include "core/upcalls.h"
#include "sound/streams.h"
#include "sound/ym2610.h"
#include "util/log.h"

namespace {

// A null function means that the chip has no such operation; callers test for it.
struct sound_interface {
    sound_type type = SOUND_NONE;
    const char* name = "";
    int (*chip_count)(const void* configuration) = nullptr;
    int (*chip_clock)(const void* configuration) = nullptr;
    bool (*start)(const void* configuration) = nullptr;
    void (*stop)() = nullptr;
    void (*update)() = nullptr;
    void (*reset)() = nullptr;
};

/// Gives a chip's function its own kind of configuration record.
template <typename Record, auto Function>
auto with_record(const void* configuration) {
    return Function(*static_cast<const Record*>(configuration));
}

// The YM2610 has no reset: its registers, timers and samples play on through a reset of the machine.
constexpr sound_interface sound_interface_table[] = {
    {},
    {SOUND_YM2610, "YM-2610", with_record<ym2610_interface, ym2610_num>, with_record<ym2610_interface, ym2610_clock>,
     with_record<ym2610_interface, ym2610_start>, ym2610_stop},
};

struct sound_state {
    timer_entry* frame_stopwatch = nullptr;
    int channels_reserved = 0;
} sound;

const sound_interface& row_of(const machine_sound& entry) {
    const auto type = static_cast<size_t>(entry.type);
    // An unknown type falls back to the empty row 0, whose functions are all null.
    return sound_interface_table[type < std::size(sound_interface_table) ? type : 0];
}

// The machine's hook runs before its chips, which follow in the order of the board's list.
void call_each(void (*machine_hook)(), void (*sound_interface::*operation)()) {
    if (machine_hook)
        machine_hook();
    for (const machine_sound& entry : current_machine.machine->sound_chips()) {
        if (const auto chip_operation = row_of(entry).*operation)
            chip_operation();
    }
}

}  // namespace

bool sound_start() {
    // row_of indexes the table by type, so each row must stand at the place of its own enum value.
    for (int type = 0; type < std::ssize(sound_interface_table); ++type) {
        if (const int id = sound_interface_table[type].type; id != type) {
            log_error("Sound #%d wrong ID %d: check enum SOUND_... in src/driver.h!\n", type, id);
            return false;
        }
    }
    sound = {};
    streams_start();

    const machine_driver& board = *current_machine.machine;
    for (const machine_sound& entry : board.sound_chips()) {
        if (!row_of(entry).start || !row_of(entry).start(entry.interface))
            return false;
    }
    if (board.sound_start_hook && !board.sound_start_hook())
        return false;
    // Set never to fire: it serves to measure the time since the last update.
    sound.frame_stopwatch = timer_start_oneshot(time_never, 0, nullptr);
    return true;
}

void sound_stop() {
    call_each(current_machine.machine->sound_stop_hook, &sound_interface::stop);
    streams_stop();
    timer_free(std::exchange(sound.frame_stopwatch, nullptr));
}

void sound_update() {
    const profiler_scope profile(activity::sound);
    call_each(current_machine.machine->sound_update_hook, &sound_interface::update);
    streams_update();
    // Restarted last, so that hooks and streams still measure against the frame that is ending.
    timer_restart(sound.frame_stopwatch, time_never);
}

void sound_reset() {
    call_each(nullptr, &sound_interface::reset);
}

const char* sound_name(const machine_sound& entry) {
    return row_of(entry).name;
}

int sound_num(const machine_sound& entry) {
    return row_of(entry).chip_count ? row_of(entry).chip_count(entry.interface) : 0;
}

int sound_clock(const machine_sound& entry) {
    return row_of(entry).chip_clock ? row_of(entry).chip_clock(entry.interface) : 0;
}

int sound_scale_buffer_pos(int length) {
    // A CPU that lags behind the last update sees a negative time.
    const double due = timer_elapsed(sound.frame_stopwatch) * length * current_machine.machine->frames_per_second;
    return static_cast<int>(std::clamp<double>(due, 0, length));
}

std::optional<int> sound_channels_reserve(int count) {
    // Subtracting on the right avoids the overflow that adding a huge count could cause.
    if (count < 1 || count > osd_voice_count - sound.channels_reserved)
        return std::nullopt;
    // Returns the old total, which is the first new channel: with 3 reserved, a request for 2 gets
    // channels 3 and 4.
    return std::exchange(sound.channels_reserved, sound.channels_reserved + count);
}

void sound_channels_reset() {
    sound.channels_reserved = 0;
}
