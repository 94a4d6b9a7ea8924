/*
 * Renders three channels per chip from square waves, noise and an envelope, all of which count
 * down time in units of 1/0x8000 of an output sample. Register writes turn into periods and
 * restarts through `ay8910_write_reg`, while volumes and the disable bits are simply read during
 * rendering. `ay8910_update` runs the generators and scales the time each channel was high by its
 * volume. The CPU's writes go through `ay8910_write_reg_synced`, so that samples already due still
 * use the old settings. At the start the clock has to be set before the reset, whose writes turn
 * it into periods.
 */
#include "sound/ay8910.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/cpu.h"
#include "sound/streams.h"
#include "util/log.h"
#include "util/text.h"

namespace {

/// The length of one output sample in the units of the periods.
constexpr int sample_time = 0x8000;
constexpr int tone_count = 3;

enum ay8910_register {
    tone_periods = 0,  // fine and coarse for each channel
    noise_period = 6,
    disables = 7,  // bits 0-2 the tones, 3-5 the noise on each channel; 6 and 7 make the ports outputs
    volumes = 8,
    envelope_period = 11,
    envelope_shape = 13,
    io_ports = 14,
};

// Bits that a register lacks are dropped on writing, so they read back as 0 and a tone period
// cannot exceed 0xFFF.
constexpr uint8_t register_masks[] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                      0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
constexpr uint8_t follows_envelope = 0x10;

// `period` must be above 0 before anything runs, since the loops that add it to `count` would not
// end otherwise.
struct divider {
    int period = 0;
    int count = 0;  // time left to the next edge

    // Keeps the time already spent in the current phase. With a period of 1000 and 300 left, a
    // change to 1400 leaves 700; a change to 600 gives -100, which becomes 1, so the edge follows
    // at once.
    void set_period(int new_period) { count = std::max(count - std::exchange(period, new_period) + new_period, 1); }

    /// Puts the next edge beyond a stretch in which nobody listens.
    void postpone(int time) {
        // Running through the stretch then brings the count back to where it was, without meeting
        // an edge. A longer count needs no help, as it cannot run out in that time.
        if (count <= time)
            count += time;
    }
};

struct square_wave : divider {
    bool high = false;

    /// Moves on, and answers for how much of the time the output was high.
    int run(int time) {
        // Credits a high phase in full when it begins and takes off at the end what is still to
        // come. Low with 300 left and a period of 1000, a run of 500 credits 1000, has 800 left,
        // and returns 200.
        int time_high = high ? count : 0;
        for (count -= time; count <= 0; count += period) {
            high = !high;
            time_high += high ? period : 0;
        }
        return time_high - (high ? count : 0);
    }
};

struct noise_source : divider {
    uint32_t shift_register = 1;
    bool high = true;

    void step() {
        // The output flips when the two lowest bits differ, that is, when the next bit to come out
        // is not the same as this one.
        high ^= ((shift_register + 1) & 2) != 0;
        // A 17-bit feedback register: the bit shifted out returns at bit 16 and is mixed into bit
        // 14. It starts at 1 because from 0 it would never leave 0.
        shift_register = (shift_register & 1 ? shift_register ^ 0x28000 : shift_register) >> 1;
        count += period;
    }
};

struct envelope_generator : divider {
    int step = 0;    // 31 down to 0
    int attack = 0;  // 31 turns the ramp upwards
    bool hold = false;
    bool alternate = false;
    bool holding = false;

    // The XOR with 31 mirrors the countdown, so the level climbs from 0 to 31.
    int level() const { return step ^ attack; }

    void restart(uint8_t shape) {
        const bool continues = shape & 8;
        attack = shape & 4 ? 31 : 0;
        hold = !continues || shape & 1;
        // A shape without the continue bit must end in silence. A falling ramp does so by itself,
        // while a rising one has to flip at its end to hold 0 instead of 31.
        alternate = continues ? shape & 2 : attack != 0;
        count = period;
        step = 31;
        holding = false;
    }

    void run_one_sample() {
        if (holding)
            return;
        // A short period can take several steps within one sample, so `step` may fall well below
        // 0.
        for (count -= sample_time; count <= 0; count += period)
            --step;
        if (step >= 0)
            return;
        // Bit 5 of the negative step tells whether an odd number of ramps has ended: -1 flips the
        // direction, while -33 is two ramps on and does not. A held envelope flips once, however
        // far it ran.
        if (alternate && (hold || step & 32))
            attack ^= 31;
        holding = hold;
        step = hold ? 0 : step & 31;
    }
};

struct ay8910_chip {
    ay8910_config config;
    int stream = 0;
    int sample_rate = 0;
    // Also the factor that turns register values into the time units of the dividers.
    int update_step = 0;  // one count of a period register
    uint8_t selected = 0;
    std::array<uint8_t, 16> registers{};
    std::array<square_wave, tone_count> tones;
    noise_source noise;
    envelope_generator envelope;
    std::array<int, 32> levels{};

    int pair_at(int first) const { return registers[first] | registers[first + 1] << 8; }

    int volume_of(int tone) const {
        // The fixed volumes have 4 bits and the table 32 levels, so 1 uses level 3 and 15 uses
        // level 31. 0 is silence.
        const uint8_t volume = registers[volumes + tone];
        return levels[volume & follows_envelope ? envelope.level() : volume == 0 ? 0 : 2 * volume + 1];
    }
};

std::array<ay8910_chip, max_ay8910_chips> chips;

/// What is switched off or silent stands still for the length of the render.
void rest_unheard(ay8910_chip& chip, int time) {
    const uint8_t disabled = chip.registers[disables];
    for (int tone = 0; tone < tone_count; ++tone) {
        if (disabled >> tone & 1 || chip.registers[volumes + tone] == 0)
            chip.tones[tone].postpone(time);
        // A tone that is switched off counts as high all the time, so the channel still passes
        // noise or a steady level.
        chip.tones[tone].high |= disabled >> tone & 1;
    }
    if ((disabled & 0x38) == 0x38)
        chip.noise.postpone(time);
}

// Splits each sample at the noise edges, so the noise is constant within a stretch and each tone
// needs one run for it. The result is an average over the sample, not a snapshot.
template <typename Sample>
void ay8910_update(int number, std::span<void* const> buffers, int count) {
    ay8910_chip& chip = chips[number];
    rest_unheard(chip, count * sample_time);

    for (int i = 0; i < count; ++i) {
        std::array<int, tone_count> time_high{};
        for (int left = sample_time; left > 0;) {
            const int stretch = std::min(chip.noise.count, left);
            for (int tone = 0; tone < tone_count; ++tone) {
                const int high = chip.tones[tone].run(stretch);
                // A set disable bit takes the noise out of the gate, and the tone passes alone.
                if (chip.noise.high || chip.registers[disables] >> (3 + tone) & 1)
                    time_high[tone] += high;
            }
            left -= stretch;
            if ((chip.noise.count -= stretch) <= 0)
                chip.noise.step();
        }
        chip.envelope.run_one_sample();
        // The greatest product is 0x8000 * 0x7FFF. Shifted by 15 it gives 32767 for 16-bit
        // samples, and by 23 it gives 127 for 8-bit ones.
        for (int tone = 0; tone < tone_count; ++tone)
            static_cast<Sample*>(buffers[tone])[i] =
                time_high[tone] * chip.volume_of(tone) >> (31 - 8 * sizeof(Sample));
    }
}

bool ay8910_init(int number, std::string_view name, int clock, const ay8910_config& config) {
    ay8910_chip& chip = chips[number] = {};
    chip.config = config;
    chip.sample_rate = current_machine.sample_rate;

    std::array<std::string, tone_count> names;
    for (int tone = 0; tone < tone_count; ++tone)
        names[tone] = format_text("%s #%d Ch %c", std::string(name).c_str(), number, 'A' + tone);
    const int bits = current_machine.sample_bits;
    const auto stream = stream_init_multi(names, chip.sample_rate, bits, number,
                                          bits == 16 ? ay8910_update<int16_t> : ay8910_update<int8_t>);
    if (!stream)
        return false;
    // The first of the chip's streams; the other channels are addressed by adding their number to
    // it.
    chip.stream = *stream;

    // The reset multiplies by the `update_step` set here. In the other order the periods would be
    // 0.
    ay8910_set_clock(number, clock);
    ay8910_set_volume(number, config.volume, config.gain);
    ay8910_reset(number);
    return true;
}

bool port_is_output(const ay8910_chip& chip, int port) {
    return chip.registers[disables] >> (6 + port) & 1;
}

// The direction bits only cause a warning, and the handler is called either way.
void write_port(int number, int port, uint8_t data) {
    const ay8910_chip& chip = chips[number];
    if (!port_is_output(chip, port))
        log_error("warning: write to 8910 #%d Port %c set as input\n", number, 'A' + port);
    if (const write_handler handler = chip.config.port_write[port])
        handler(0, data);
    else
        log_error("PC %04x: warning - write %02x to 8910 #%d Port %c\n", cpu_active_pc(), data, number, 'A' + port);
}

void read_port(int number, int port) {
    ay8910_chip& chip = chips[number];
    if (port_is_output(chip, port))
        log_error("warning: read from 8910 #%d Port %c set as output\n", number, 'A' + port);
    if (const read_handler handler = chip.config.port_read[port])
        chip.registers[io_ports + port] = handler(0);
    else
        log_error("PC %04x: warning - read 8910 #%d Port %c\n", cpu_active_pc(), number, 'A' + port);
}

}  // namespace

bool ay8910_start_common(const ay8910_interface& interface, std::string_view name) {
    // The configurations are a fixed array, so a larger count would read past it. A count of 0
    // succeeds and sets up nothing.
    if (interface.num > max_ay8910_chips || interface.clock <= 0)
        return false;
    for (int number = 0; number < interface.num; ++number) {
        if (!ay8910_init(number, name, interface.clock, interface.chips[number]))
            return false;
    }
    return true;
}

bool ay8910_start(const ay8910_interface& interface) {
    return ay8910_start_common(interface, "AY8910");
}

void ay8910_reset(int chip) {
    chips[chip].selected = 0;
    chips[chip].noise.shift_register = 1;
    chips[chip].noise.high = true;
    for (square_wave& tone : chips[chip].tones)
        tone.high = false;
    // Stops short of the port registers, so a reset calls no port handler. The zeros mute the
    // volumes, make both ports inputs and restart the envelope.
    for (int number = 0; number < io_ports; ++number)
        ay8910_write_reg(chip, number, 0);
}

void ay8910_set_clock(int chip, int clock) {
    // The bounds keep every period above 0 and the longest within an int.
    const double step = 8.0 * sample_time * chips[chip].sample_rate / std::max(clock, 1);
    // At the upper bound the longest envelope period is 65535 * 32000 = 2,097,120,000, which still
    // fits. At the lower bound its shortest, half a step, is 1.
    chips[chip].update_step = static_cast<int>(std::clamp(step, 2.0, 32000.0));
}

void ay8910_set_volume(int chip, int volume, int gain) {
    constexpr double step_up = 1.023292992;    // 0.2 dB
    constexpr double step_down = 1.188502227;  // 1.5 dB
    for (int tone = 0; tone < tone_count; ++tone)
        stream_set_volume(chips[chip].stream + tone, volume);
    // Fills the table downwards from full volume, with anything above 0x7FFF cut off. A gain of 30
    // is 6 dB, or four of the table's steps, so levels 28 to 31 all come out at the limit. Level 0
    // is left alone and stays silent.
    double level = 0x7FFF * std::pow(step_up, gain);
    for (int i = 31; i > 0; --i, level /= step_down)
        chips[chip].levels[i] = static_cast<int>(std::min<double>(level, 0x7FFF));
}

void ay8910_write(int chip, int address, uint8_t data) {
    if (address % 2 == 0)
        chips[chip].selected = data % 16;
    else
        ay8910_write_reg_synced(chip, chips[chip].selected, data);
}

uint8_t ay8910_read(int chip) {
    return ay8910_read_reg(chip, chips[chip].selected);
}

void ay8910_write_reg(int chip, int number, uint8_t data) {
    if (number < 0 || number > 15)
        return;
    ay8910_chip& target = chips[chip];
    const int step = target.update_step;
    target.registers[number] = data & register_masks[number];

    // Either half of a pair recomputes the whole period: after 0x34 in register 2 and 0x12 in
    // register 3, masked to 0x02, tone 1 gets 0x234 steps. A period of 0 acts as 1.
    if (number < noise_period)
        target.tones[number / 2].set_period(std::max(target.pair_at(number & ~1), 1) * step);
    else if (number == noise_period)
        target.noise.set_period(std::max<int>(target.registers[number], 1) * step);
    else if (number == envelope_period || number == envelope_period + 1)
        target.envelope.set_period(std::max(target.pair_at(envelope_period) * step, step / 2));
    else if (number == envelope_shape)
        target.envelope.restart(data);
    else if (number >= io_ports)
        write_port(chip, number - io_ports, data);
}

void ay8910_write_reg_synced(int chip, int number, uint8_t data) {
    // An unchanged value needs no rendering, except for the shape, where every write restarts the
    // envelope. The port registers are left out, since they do not affect the sound.
    if (number >= 0 && number < io_ports && (number == envelope_shape || data != chips[chip].registers[number]))
        stream_update(chips[chip].stream, 0);
    ay8910_write_reg(chip, number, data);
}

uint8_t ay8910_read_reg(int chip, int number) {
    if (number < 0 || number > 15)
        return 0;
    // A port is sampled at the moment of the read, before its register is returned.
    if (number >= io_ports)
        read_port(chip, number - io_ports);
    return chips[chip].registers[number];
}
