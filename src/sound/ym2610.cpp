/*
 * Turns register writes into FM and ADPCM samples and timer interrupts, and hands port A's lowest
 * registers to the SSG code. A write first selects a register of its port, then sends data to the
 * part that owns that address; before FM, ADPCM or timer registers change, the stream is asked for
 * the samples due. The stream calls back with the chip's number to mix both outputs. Timers are
 * one-shots, set again each time they run out. The chips share one vector, filled at the start and
 * emptied at the stop, and stream and timer parameters carry an index into it.
 */
#include "sound/ym2610.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/memory.h"
#include "core/timer.h"
#include "sound/adpcm.h"
#include "sound/fm.h"
#include "sound/streams.h"
#include "util/log.h"
#include "util/text.h"

namespace {

/// Of the mode register; each bit is timer A's, and the next higher timer B's.
enum timer_control : uint8_t { timer_runs = 0x01, timer_sets_flag = 0x04, timer_flag_reset = 0x10 };
// Serves as a shift on the timer_control bits and as an index into the timers, so the values must
// stay 0 and 1.
enum timer_number { timer_a, timer_b };

struct ym2610_chip {
    ym2610_config config;
    int clock = 0;
    int freqbase = 0;
    double timer_base = 0;  // seconds for one count of timer A
    bool six_channels = false;
    // The left output's channel; the right output has the next number.
    int stream = 0;

    std::array<uint8_t, 2> selected{};  // for each port
    uint8_t mode = 0;
    uint8_t timer_flags = 0;  // any of them asserts the interrupt
    // Ten bits, 0 to 1023. The larger the value, the shorter the period.
    int timer_a_value = 0;
    int timer_b_value = 0;
    // Null while a timer is stopped; write_timer_control takes an entry to mean that the timer
    // runs.
    std::array<timer_entry*, 2> timers{};

    fm_synthesizer fm;
    adpcm_players adpcm;
};

std::vector<ym2610_chip> chips;

/// The dividers of the clock: for one FM sample, for one count of timer A, and for two cycles of the SSG's clock.
void opn_set_prescaler(int number, int fm, int timer, int ssg) {
    ym2610_chip& chip = chips[number];
    const int rate = current_machine.sample_rate;
    // The chip's sample rate over the output's, with 12 fractional bits. A clock of 8,000,000, a
    // rate of 48,000 and a divider of 144 give 4740. One count of timer A then lasts 18
    // microseconds.
    chip.freqbase = rate == 0 ? 0 : static_cast<int>(4096.0 * chip.clock / rate / fm);
    chip.timer_base = rate == 0 ? 0 : static_cast<double>(timer) / chip.clock;
    ay8910_set_clock(number, chip.clock / (ssg / 2));
}

/// A burst of register writes costs one render.
void ym2610_update_request(const ym2610_chip& chip) {
    // In microseconds. Shorter stretches stay unrendered, so a register change can sound up to
    // this much early.
    constexpr int min_interval = 100;
    stream_update(chip.stream, min_interval);
}

// Calls the handler when the flags change between none and some: from 1 to 3 it hears nothing,
// from 3 to 0 it gets false. The new flags are stored first, so a handler that reads the status
// finds them.
void set_timer_flags(ym2610_chip& chip, uint8_t flags) {
    const bool was_asserted = std::exchange(chip.timer_flags, flags) != 0;
    if (was_asserted != (flags != 0) && chip.config.irq_handler)
        chip.config.irq_handler(flags != 0);
}

void ym2610_timer_callback(int param);

/// Without sound there is no time base, and no timer runs.
void start_timer(int number, int timer) {
    ym2610_chip& chip = chips[number];
    // At 18 microseconds a count, a value of 0 runs timer A for 18.4 milliseconds and timer B,
    // which steps in sixteens, for 73.7.
    const int counts = timer == timer_a ? 1024 - chip.timer_a_value : 16 * (256 - chip.timer_b_value);
    if (chip.timer_base > 0)
        chip.timers[timer] = timer_start_oneshot(counts * chip.timer_base, 2 * number + timer, ym2610_timer_callback);
}

void ym2610_timer_over(int number, int timer) {
    ym2610_chip& chip = chips[number];
    // The overflow reaches the FM part further down, so the samples due before it are asked for
    // first.
    if (timer == timer_a)
        ym2610_update_request(chip);
    if (chip.mode & timer_sets_flag << timer)
        set_timer_flags(chip, chip.timer_flags | 1 << timer);
    // The entry fires once. Starting it again here picks up a value written during the last
    // period.
    start_timer(number, timer);
    if (timer == timer_a)
        chip.fm.timer_a_overflowed();
}

// Undoes the packing in start_timer: 3 is timer B of chip 1.
void ym2610_timer_callback(int param) {
    ym2610_timer_over(param / 2, param % 2);
}

void write_timer_control(int number, uint8_t data) {
    ym2610_chip& chip = chips[number];
    chip.mode = data;
    chip.fm.set_mode(data);
    // Dividing brings bits 4 and 5 down to the flags' places: 0x15 gives 1, which clears timer A's
    // flag and leaves timer B's.
    set_timer_flags(chip, chip.timer_flags & ~(data / timer_flag_reset));
    // A running timer is left alone, so rewriting the mode does not restart its period. The null
    // left by a stop is what lets a later write start it again.
    for (const int timer : {timer_b, timer_a}) {
        if (!(data & timer_runs << timer))
            timer_free(std::exchange(chip.timers[timer], nullptr));
        else if (!chip.timers[timer])
            start_timer(number, timer);
    }
}

void opn_write_mode(int number, int address, uint8_t data) {
    ym2610_chip& chip = chips[number];
    switch (address) {
        // The upper eight bits; 0x25 has the lower two. 0xFF and then 2 make 1022, two counts from
        // the overflow. A running timer keeps its old period until it ends.
        case 0x24: chip.timer_a_value = data << 2 | (chip.timer_a_value & 3); break;
        case 0x25: chip.timer_a_value = (chip.timer_a_value & ~3) | (data & 3); break;
        case 0x26: chip.timer_b_value = data; break;
        case 0x27: write_timer_control(number, data); break;
        case 0x28: chip.fm.write_keys(data); break;
        default: break;
    }
}

void write_data(int number, int port, uint8_t data) {
    ym2610_chip& chip = chips[number];
    const int address = chip.selected[port];
    // The SSG is not part of this chip's stream, so its writes leave before the update request.
    if (port == 0 && address < 0x10) {
        ay8910_write(number, 1, data);
        return;
    }
    ym2610_update_request(chip);
    // Bit 8 tells the ports apart: register 0x30 of port B becomes 0x130.
    if (address >= 0x30)
        chip.fm.opn_write_reg(port << 8 | address, data);
    else if (port == 1)
        chip.adpcm.ym2610_adpcma_write(address, data);
    else if (address < 0x20)
        chip.adpcm.ym2610_adpcmb_write(address, data);
    else
        opn_write_mode(number, address, data);
}

/// The first channel of each port exists only in the YM2610B.
bool has_channel(const ym2610_chip& chip, int channel) {
    return chip.six_channels || channel % 3 != 0;
}

void ym2610_update_one(int number, std::span<void* const> buffers, int count) {
    ym2610_chip& chip = chips[number];
    for (int channel = 0; channel < fm_synthesizer::channel_count; ++channel) {
        if (!has_channel(chip, channel) && chip.fm.is_sounding(channel))
            log_error("YM2610-%d.CH%d is playing,Check whether the type of the chip is YM2610B\n", number, channel);
    }

    auto* left = static_cast<int16_t*>(buffers[0]);
    auto* right = static_cast<int16_t*>(buffers[1]);
    // The sums carry 12 fractional bits. 200,000,000 comes down to 48,828 and is clipped to
    // 32,767.
    const auto to_sample = [](int64_t sum) {
        return static_cast<int16_t>(std::clamp<int64_t>(sum >> 12, INT16_MIN, INT16_MAX));
    };
    std::array<fm_mix, 128> block;
    // A count of 300 is done in blocks of 128, 128 and 44.
    for (size_t remaining = count; remaining > 0; remaining -= std::min(remaining, block.size())) {
        const std::span<fm_mix> samples = std::span(block).first(std::min(remaining, block.size()));
        // The channels and the sample players share the block, so it must not keep the previous
        // round's sums.
        std::ranges::fill(samples, fm_mix{});
        for (int channel = 0; channel < fm_synthesizer::channel_count; ++channel) {
            if (has_channel(chip, channel))
                chip.fm.render(channel, samples);
        }
        chip.adpcm.render(samples);
        for (const fm_mix& mix : samples) {
            *left++ = to_sample(mix[pan_left] + mix[pan_centre]);
            *right++ = to_sample(mix[pan_right] + mix[pan_centre]);
        }
    }
}

bool create_stream(int number) {
    // Indexed by the value of sound_pan, whose order it must follow.
    constexpr const char* pan_names[] = {"Ct", "Lt", "Rt"};
    const auto& outputs = chips[number].config.outputs;
    std::array<std::string, 2> names;
    for (int side = 0; side < 2; ++side)
        names[side] =
            format_text("YM2610 #%d Ch%d(%s)", number, side + 1, pan_names[static_cast<int>(outputs[side].pan)]);

    const auto stream = stream_init_multi(names, current_machine.sample_rate, 16, number, ym2610_update_one);
    if (!stream)
        return false;
    chips[number].stream = *stream;
    for (int side = 0; side < 2; ++side) {
        stream_set_volume(*stream + side, outputs[side].volume);
        stream_set_pan(*stream + side, outputs[side].pan);
    }
    return true;
}

// Refuses a second start without a stop between. The SSGs start first, and a chip that gets no
// stream empties the vector again.
bool ym2610_init(const ym2610_interface& interface, bool six_channels) {
    if (!chips.empty() || interface.num < 0 || interface.num > max_ym2610_chips)
        return false;
    ay8910_interface ssg = {.num = interface.num, .clock = interface.clock};
    for (int number = 0; number < interface.num; ++number)
        ssg.chips[number] = interface.chips[number].ssg;
    if (!ay8910_start_common(ssg, "YM2610(SSG)"))
        return false;

    chips.assign(interface.num, {});
    for (int number = 0; number < interface.num; ++number) {
        ym2610_chip& chip = chips[number];
        chip.config = interface.chips[number];
        chip.clock = interface.clock;
        chip.six_channels = six_channels;
        // The timers still set their flags in the status, but nobody is called.
        if (six_channels)
            chip.config.irq_handler = nullptr;
        if (!create_stream(number)) {
            chips.clear();
            return false;
        }
        // Needs the clock and the configuration set above.
        ym2610_reset_chip(number);
    }
    return true;
}

}  // namespace

int ym2610_num(const ym2610_interface& interface) {
    return interface.num;
}

int ym2610_clock(const ym2610_interface& interface) {
    return interface.clock;
}

bool ym2610_start(const ym2610_interface& interface) {
    return ym2610_init(interface, false);
}

bool ym2610b_start(const ym2610_interface& interface) {
    return ym2610_init(interface, true);
}

void ym2610_stop() {
    // A timer left running would call back with the index of a chip that is gone.
    for (const ym2610_chip& chip : chips)
        std::ranges::for_each(chip.timers, timer_free);
    chips.clear();
}

void ym2610_reset_chip(int chip) {
    ym2610_chip& target = chips[chip];
    // Comes first, because the FM and ADPCM resets below take the freqbase it computes.
    opn_set_prescaler(chip, 144, 144, 8);
    ay8910_reset(chip);
    // Writes 0x30: both run bits are 0, which stops the timers, and both flags are cleared, which
    // drops an asserted interrupt.
    write_timer_control(chip, timer_flag_reset << timer_a | timer_flag_reset << timer_b);
    target.timer_a_value = target.timer_b_value = 0;
    target.fm.fm_reset_channels(chip, target.freqbase);
    target.adpcm.reset(target.freqbase, region_from(target.config.adpcm_a_region, 0),
                       region_from(target.config.adpcm_b_region, 0));
}

void ym2610_write(int chip, int address, uint8_t data) {
    const int port = address >> 1 & 1;
    if (chip >= std::ssize(chips))
        return;
    if (address & 1) {
        write_data(chip, port, data);
        return;
    }
    chips[chip].selected[port] = data;
    // The SSG code is told of the selection too, since its data writes and reads pass no register
    // number.
    if (port == 0 && data < 0x10)
        ay8910_write(chip, 0, data);
}

uint8_t ym2610_read(int chip, int address) {
    constexpr uint8_t identity_register = 0xFF;
    if (chip >= std::ssize(chips))
        return 0;
    const uint8_t selected = chips[chip].selected[0];
    switch (address & 3) {
        case 0: return chips[chip].timer_flags;
        // Past the SSG's registers, 0xFF reads as 1 and the others as 0.
        case 1: return selected < 0x10 ? ay8910_read(chip) : selected == identity_register;
        case 2: return chips[chip].adpcm.status();
        default: return 0;
    }
}
