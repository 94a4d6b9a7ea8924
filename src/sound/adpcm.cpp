/*
 * Decodes 4-bit samples from two memories and adds them to the FM mix. Register writes set
 * addresses, rates and volumes, and a key or start write rewinds a channel's cursor and decoder.
 * For each output sample `render` then asks the cursor how many nibbles are due, fetches them and
 * feeds them to the decoder, whose value depends on all the nibbles before it. A channel that runs
 * out stops and sets its bit in `end_flags`, unless `flag_mask` blocks it. `reset` must come
 * first, as it supplies the rate and the memories.
 */
#include "sound/adpcm.h"

#include <algorithm>
#include <cmath>

#include "util/log.h"

namespace {

constexpr int32_t one_nibble = 0x10000;
constexpr uint8_t b_end_flag = 0x80;

/// Each is a tenth larger than the one before.
const auto a_step_sizes = [] {
    std::array<int, 49> sizes{};
    for (size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = static_cast<int>(16 * std::pow(1.1, i));
    return sizes;
}();

/// A nibble is a sign and a magnitude, which stands for that many and a half quarter steps.
int difference(unsigned nibble, int step_size) {
    // With a step size of 16, nibble 7 gives 15 * 16 / 8 = 30 and nibble 15 gives -30. The
    // division comes before the sign, so both directions round alike.
    const int size = static_cast<int>(2 * (nibble & 7) + 1) * step_size / 8;
    return nibble & 8 ? -size : size;
}

/// The registers count in 256 bytes.
uint32_t address_from(uint8_t low, uint8_t high) {
    // Low 0x34 and high 0x12 give 0x123400. The end addresses add 255 to reach the last byte of
    // their block.
    return high << 16 | low << 8;
}

}  // namespace

// The value moves by the old step size before the index changes. From a fresh decoder, nibble 7
// adds 30 and raises the index to 9, where the size is 37; a second 7 then adds 69, for 99.
void adpcma_decoder::take(unsigned nibble) {
    constexpr int index_shifts[] = {-1, -1, -1, -1, 2, 5, 7, 9};
    value = std::clamp(value + difference(nibble, a_step_sizes[step_index]), -1024, 1023);
    step_index = std::clamp(step_index + index_shifts[nibble & 7], 0, 48);
}

void adpcmb_decoder::take(unsigned nibble) {
    constexpr int delta_scales[] = {57, 57, 57, 57, 77, 102, 128, 153};
    value = std::clamp(value + difference(nibble, delta), -32768, 32767);
    // The scales are in 64ths: 57 shrinks the step and 153 more than doubles it, as in 127 * 153 /
    // 64 = 303. The lower limit keeps the step from shrinking away to nothing.
    delta = std::clamp(delta * delta_scales[nibble & 7] / 64, 127, 24576);
}

void sample_cursor::begin(std::span<const uint8_t> memory) {
    playing = start < memory.size();
    // An empty memory has already left `playing` false, and its size less 1 would wrap round.
    if (!memory.empty())
        end = std::min<size_t>(end, memory.size() - 1);
    nibble = 2 * start;
    fraction = one_nibble - static_cast<int32_t>(step);  // so that the first sample takes the first nibble
}

uint32_t sample_cursor::advance() {
    fraction += static_cast<int32_t>(step);
    // The fraction can be below 0 when the step was lowered after `begin`; no nibble is due then.
    // With a step of 0x8000 the calls return 1, 0, 1, 0.
    const int32_t whole = std::max(fraction, 0) / one_nibble;
    fraction -= whole * one_nibble;
    return whole;
}

std::optional<unsigned> sample_cursor::fetch(std::span<const uint8_t> memory) {
    if (nibble / 2 >= memory.size())
        return std::nullopt;
    const uint8_t byte = memory[nibble / 2];
    // The high half of a byte comes first: 0x5A yields 5 and then 10.
    return nibble++ % 2 == 0 ? byte >> 4 : byte % 16;
}

// Clears all registers, channels and flags before the new values go in. The spans do not own the
// memories, which must outlive their use here.
void adpcm_players::reset(int chip_freqbase, std::span<const uint8_t> a_memory, std::span<const uint8_t> b_memory) {
    *this = {};
    freqbase = chip_freqbase;
    memory_a = a_memory;
    memory_b = b_memory;
}

void adpcm_players::render(std::span<fm_mix> samples) {
    for (size_t number = 0; number < a.size(); ++number) {
        a_channel& channel = a[number];
        // Each channel runs through the whole buffer before the next, adding to what is there, and
        // leaves the loop when it ends.
        for (auto mix = samples.begin(); mix != samples.end() && channel.cursor.playing; ++mix) {
            if ((channel.cursor.playing = step_a(channel)))
                (*mix)[channel.pan] += channel.decoder.value * channel.volume;
            else
                end_flags |= 1 << number & flag_mask;
        }
    }
    for (auto mix = samples.begin(); mix != samples.end() && b.cursor.playing; ++mix) {
        if ((b.cursor.playing = step_b()))
            (*mix)[b.pan] += b.output;
        else
            end_flags |= b_end_flag & flag_mask;
    }
}

// ---- ADPCM-A ----

void adpcm_players::ym2610_adpcma_write(int number, uint8_t data) {
    // Stored first, because an address is built from two registers and either may be written last.
    // `number` must be below 0x30.
    registers_a[number] = data;
    if (number == 0x00) {
        write_a_keys(data);
    } else if (number == 0x01) {
        total_attenuation = ~data & 0x3F;
        for (a_channel& channel : a)
            set_a_volume(channel);
    } else if (const size_t index = number % 8; number >= 0x08 && index < a.size()) {
        a_channel& channel = a[index];
        if (number >= 0x20) {
            channel.cursor.end = address_from(registers_a[0x20 + index], registers_a[0x28 + index]) + 255;
        } else if (number >= 0x10) {
            channel.cursor.start = address_from(registers_a[0x10 + index], registers_a[0x18 + index]);
        } else {
            channel.attenuation = ~data & 0x1F;
            channel.pan = data >> 6;
            set_a_volume(channel);
        }
    }
}

// Attenuations add up because they are logarithmic. The largest sum, 63 + 31, reads table entry
// 3008.
void adpcm_players::set_a_volume(a_channel& channel) const {
    constexpr int level_steps = 32;
    channel.volume = fm_init_tables().level[(total_attenuation + channel.attenuation) * level_steps] / 1024;
}

// 0x05 starts channels 0 and 2, and 0x85 stops them. Starting a channel that is already playing
// begins its sample again.
void adpcm_players::write_a_keys(uint8_t data) {
    constexpr uint8_t stop = 0x80;
    for (size_t number = 0; number < a.size(); ++number) {
        a_channel& channel = a[number];
        if (!(data >> number & 1))
            continue;
        if (data & stop) {
            channel.cursor.playing = false;
            continue;
        }
        channel.decoder = {};
        // Must precede `begin`, which works out the first fraction from it. A `freqbase` of 4096
        // gives 21845, one nibble in about three output samples.
        channel.cursor.step = freqbase * 16 / 3;  // a third of the FM rate
        channel.cursor.begin(memory_a);
        if (memory_a.empty())
            log_error("YM2610: Attempting to play regular adpcm but no rom is mapped?\n");
    }
}

/// False at the end of the sample.
bool adpcm_players::step_a(a_channel& channel) const {
    uint32_t count = channel.cursor.advance();
    // The end counts only when a new nibble is due, so the last value is held for its full time.
    if (count > 0 && channel.cursor.nibble + count > 2 * channel.cursor.end)
        return false;
    for (; count > 0; --count) {
        const std::optional<unsigned> nibble = channel.cursor.fetch(memory_a);
        if (!nibble)
            return false;
        channel.decoder.take(*nibble);
    }
    return true;
}

// ---- ADPCM-B ----

void adpcm_players::ym2610_adpcmb_write(int number, uint8_t data) {
    registers_b[number] = data;
    switch (number) {
        case 0x10: write_b_control(data); break;
        case 0x11: b.pan = data >> 6; break;
        case 0x12:
        case 0x13: b.cursor.start = address_from(registers_b[0x12], registers_b[0x13]); break;
        case 0x14:
        case 0x15: b.cursor.end = address_from(registers_b[0x14], registers_b[0x15]) + 255; break;
        case 0x19:
        // The product is formed in 64 bits, as a 16-bit rate times `freqbase` may not fit in 32.
        case 0x1A: b.cursor.step = int64_t{registers_b[0x1A] << 8 | registers_b[0x19]} * freqbase / 4096; break;
        case 0x1B: set_b_volume(data * 16); break;
        case 0x1C:
            // A 1 clears its flag and also keeps it from being set again until a later write has a
            // 0 there.
            flag_mask = ~data;
            end_flags &= flag_mask;
            break;
        case 0x1F: log_error("YM2610: Write PCM data\n"); break;
        default: break;
    }
}

void adpcm_players::write_b_control(uint8_t data) {
    enum : uint8_t { reset_bit = 0x01, repeat_bit = 0x10, start_bit = 0x80 };
    if (data & start_bit) {
        b.repeats = data & repeat_bit;
        b.decoder = {};
        b.midpoint = 0;
        b.output = 0;
        b.cursor.begin(memory_b);
        // A start with no rate set would never move on, so it does not count as playing.
        b.cursor.playing &= b.cursor.step != 0;
    } else if (data & reset_bit) {
        b.cursor.playing = false;
    }
}

void adpcm_players::set_b_volume(int volume) {
    // Rescales the line under way so that the change is heard at once. From volume 0 there is
    // nothing to scale, and the new volume waits for the next nibble.
    if (b.volume != 0) {
        b.output = b.output * volume / b.volume;
        b.increment = b.increment * volume / b.volume;
    }
    b.volume = volume;
}

/// The output runs in a straight line from one midpoint to the next. False at the end of the sample.
bool adpcm_players::step_b() {
    sample_cursor& cursor = b.cursor;
    // A rate set to 0 during play pauses the channel, and must not reach the division below.
    if (cursor.step == 0)
        return true;

    if (uint32_t count = cursor.advance(); count > 0) {
        int line_start = 0;
        for (; count > 0; --count) {
            if (cursor.nibble > 2 * cursor.end) {
                if (!b.repeats)
                    return false;
                // A repeat decodes from a clean state, like a new start, since the nibbles were
                // encoded from there.
                cursor.nibble = 2 * cursor.start;
                b.decoder = {};
                b.midpoint = 0;
            }
            const std::optional<unsigned> nibble = cursor.fetch(memory_b);
            if (!nibble)
                return false;
            const int previous = b.decoder.value;
            b.decoder.take(*nibble);
            line_start = b.midpoint;
            b.midpoint = previous + (b.decoder.value - previous) / 2;
        }
        // With a step of 0x8000, volume 256 and midpoints 0 and 100, the increment is 100 * 128 =
        // 12800. Two samples then reach 25600, which is 100 * 256.
        b.increment = (b.midpoint - line_start) * (int64_t{cursor.step} * b.volume / one_nibble);
        // The fraction is the part of the new line that has already passed when this sample
        // begins.
        b.output = line_start * b.volume + cursor.fraction * b.increment / cursor.step;
    }
    b.output += b.increment;
    return true;
}
