/*
 * Emulates counter/timer chips whose channels either count edges on an input or run from a
 * periodic timer. The CPU writes a control word and then a time constant, which starts the channel
 * or arms it to wait for a trigger. Timers and counted edges meet in `zero_count`, which requests
 * an interrupt, pulses the output and reloads the counter. After a change of interrupt state the
 * chip's combined state is reported to the wiring's callback, and the acknowledge and
 * return-from-interrupt calls move a channel through requesting and in service.
 */
#include "otherboards/z80_ctc.h"

#include <utility>

#include "core/timer.h"
#include "cpu/z80/z80.h"
#include "util/log.h"

namespace {

constexpr int channel_count = 4;

/// The channel control word.
enum mode_bits : unsigned {
    control_word = 0x01,
    in_reset = 0x02,
    constant_follows = 0x04,
    started_by_trigger = 0x08,
    rising_edge = 0x10,
    prescaler_256 = 0x20,
    counter_mode = 0x40,
    interrupt_enabled = 0x80,
    // Lies above the eight bits of a control word, so writing a new one also cancels the wait.
    waiting_for_trigger = 0x100,  ///< not written by the CPU
};

struct ctc_channel {
    unsigned mode = in_reset;
    unsigned time_constant = 256;
    unsigned down_counter = 0;
    bool trigger_level = false;
    timer_entry* timer = nullptr;
    int interrupt_state = 0;

    int prescaler() const { return mode & prescaler_256 ? 256 : 16; }
    void stop() { timer_free(std::exchange(timer, nullptr)); }
};

struct ctc {
    ctc_interface wiring;
    int vector = 0;
    std::array<ctc_channel, channel_count> channels;

    /// Seconds per count of a timing channel.
    double tick(const ctc_channel& channel) const {
        return wiring.clock > 0 ? static_cast<double>(channel.prescaler()) / wiring.clock : 0;
    }

    void log_rate(const ctc_channel& channel) const {
        log_error("CTC clock %f\n", static_cast<double>(wiring.clock) / channel.prescaler());
    }

    /// Channel 0 has the highest priority, and one in service hides those behind it.
    void report() const {
        int state = 0;
        for (int number = channel_count - 1; number >= 0; --number) {
            const int own = channels[number].interrupt_state;
            // Runs from channel 3 down to 0, so a channel in service discards what those behind it
            // have gathered. With 2 requesting and 1 in service only the latter is reported, and a
            // request of 0 is still added to it.
            state = own & z80_in_service ? own : state | own;
        }
        if (wiring.interrupt)
            wiring.interrupt(state);
    }
};

std::array<ctc, max_ctcs> chips;

ctc& chip_at(size_t chip) {
    return chips[chip % max_ctcs];
}

void zero_count(ctc& self, size_t number) {
    ctc_channel& channel = self.channels[number];
    // A request that is still pending is not reported again, but a channel in service can request
    // once more.
    if ((channel.mode & interrupt_enabled) && !(channel.interrupt_state & z80_requesting)) {
        channel.interrupt_state |= z80_requesting;
        self.report();
    }
    if (number < self.wiring.zero_count.size() && self.wiring.zero_count[number]) {
        self.wiring.zero_count[number](0, 1);
        self.wiring.zero_count[number](0, 0);
    }
    channel.down_counter = channel.time_constant;
}

void ctc_timer_fire(int param) {
    // Undoes the packing in `start_timer`: 6 is channel 2 of chip 1.
    zero_count(chip_at(param / channel_count), param % channel_count);
}

void start_timer(int chip, int number) {
    ctc& self = chip_at(chip);
    ctc_channel& channel = self.channels[number];
    // A new constant may arrive while the channel runs, and the old timer must not go on beside
    // the new one.
    channel.stop();
    if (!(self.wiring.no_timer >> number & 1)) {
        // At 4 MHz with a prescaler of 16 a count takes 4 microseconds, so a constant of 250 fires
        // every millisecond.
        const double period = self.tick(channel) * channel.time_constant;
        channel.timer = timer_start_periodic(period, chip * channel_count + number, ctc_timer_fire);
    }
}

void write_constant(int chip, int number, uint8_t data) {
    ctc_channel& channel = chip_at(chip).channels[number];
    // A constant of 0 means 256, the longest count.
    channel.down_counter = channel.time_constant = data != 0 ? data : 256;
    channel.mode &= ~(constant_follows | in_reset);
    if (channel.mode & counter_mode)
        return;
    if (channel.mode & started_by_trigger)
        channel.mode |= waiting_for_trigger;
    else
        start_timer(chip, number);
}

void write_control(ctc& self, int number, uint8_t data) {
    ctc_channel& channel = self.channels[number];
    channel.mode = data;
    log_error("CTC ch.%d mode = %02x\n", number, data);
    // Without the reset bit, a running timer and a pending interrupt outlast the new control word.
    if (data & in_reset) {
        channel.stop();
        if (std::exchange(channel.interrupt_state, 0) != 0)
            self.report();
    }
}

}  // namespace

bool ctc_setup(std::span<const ctc_interface> wiring) {
    chips = {};
    if (wiring.size() > chips.size())
        return false;
    for (size_t chip = 0; chip < wiring.size(); ++chip) {
        chips[chip].wiring = wiring[chip];
        // Resetting also reports, so each chip's interrupt callback is called during setup, with
        // state 0.
        ctc_reset(static_cast<int>(chip));
    }
    return true;
}

void ctc_reset(int chip) {
    ctc& self = chip_at(chip);
    for (ctc_channel& channel : self.channels) {
        channel.stop();
        // The timer is freed first, as this overwrites its handle. The trigger level belongs to
        // the input line: if it were forgotten, a line that is already high would look like a new
        // rising edge.
        channel = {.down_counter = channel.down_counter, .trigger_level = channel.trigger_level};
    }
    self.report();
}

void ctc_write(int chip, uint32_t offset, uint8_t data) {
    ctc& self = chip_at(chip);
    const int number = static_cast<int>(offset % channel_count);
    // Must be tested first, since a time constant can have any value, including those with the
    // control bit set.
    if (self.channels[number].mode & constant_follows) {
        write_constant(chip, number, data);
    } else if (data & control_word) {
        write_control(self, number, data);
    } else if (number == 0) {
        // The low three bits are left clear for `ctc_ack` to fill in with the channel.
        self.vector = data & 0xF8;
        log_error("CTC Vector = %02x\n", self.vector);
    }
}

uint8_t ctc_read(int chip, uint32_t offset) {
    const ctc& self = chip_at(chip);
    const ctc_channel& channel = self.channels[offset % channel_count];
    if (channel.mode & counter_mode)
        return channel.down_counter;
    self.log_rate(channel);
    // Counts partly elapsed are rounded up: 10 microseconds left at 4 per count read as 3. A
    // channel without a timer reads 0.
    return channel.timer ? static_cast<int>(timer_remaining(channel.timer) / self.tick(channel)) + 1 : 0;
}

void ctc_trigger(int chip, int channel, bool level) {
    ctc& self = chip_at(chip);
    const int number = channel & (channel_count - 1);
    ctc_channel& input = self.channels[number];
    // The new level is stored even when the edge is not the one that the channel listens to, so
    // that the next change is recognised.
    if (std::exchange(input.trigger_level, level) == level || level != ((input.mode & rising_edge) != 0))
        return;

    if ((input.mode & waiting_for_trigger) && !(input.mode & counter_mode)) {
        self.log_rate(input);
        start_timer(chip, number);
    }
    input.mode &= ~waiting_for_trigger;
    if ((input.mode & counter_mode) && --input.down_counter == 0)
        zero_count(self, number);
}

double ctc_period(int chip, int channel) {
    const ctc& self = chip_at(chip);
    const ctc_channel& timed = self.channels[channel & (channel_count - 1)];
    if (timed.mode & in_reset)
        return 0;
    if (timed.mode & counter_mode) {
        log_error("CTC %d is CounterMode : Can't calcrate period\n", channel);
        return 0;
    }
    return self.tick(timed) * timed.time_constant;
}

int ctc_ack(int chip) {
    ctc& self = chip_at(chip);
    int number = 0;
    // The lowest number has the highest priority. If no channel has an interrupt, channel 0's
    // vector is answered and its state stays as it is.
    while (number < channel_count && self.channels[number].interrupt_state == 0)
        ++number;
    if (number == channel_count) {
        log_error("CTC entry INT : non IRQ\n");
        number = 0;
    }
    if (int& state = self.channels[number].interrupt_state; state == z80_requesting)
        state = z80_in_service;
    self.report();
    // Each channel has its own two-byte entry: vector 0x40 gives 0x46 for channel 3.
    return self.vector + 2 * number;
}

void ctc_reti(int chip) {
    ctc& self = chip_at(chip);
    for (ctc_channel& channel : self.channels) {
        // Ends only the service of highest priority, so an interrupted handler of a later channel
        // stays in service. The report then shows requests that had been hidden.
        if (channel.interrupt_state & z80_in_service) {
            channel.interrupt_state &= ~z80_in_service;
            break;
        }
    }
    self.report();
}
