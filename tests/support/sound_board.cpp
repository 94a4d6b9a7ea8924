/*
 * Sets up a machine with one YM2610 and plays it by writing its registers. The channel and
 * operator helpers work out register numbers and end in `write`, which picks the port. `record`
 * then runs the machine frame by frame and gathers the samples of the five output streams.
 */
#include "support/sound_board.h"

#include <cstdlib>

#include "core/timer.h"
#include "core/upcalls.h"
#include "sound/streams.h"

sound_board::sound_board(int sample_rate, int sample_bits) {
    constexpr size_t sample_memory_size = 0x10000;
    adpcm_a_memory = add_region(sample_memory_size);
    adpcm_b_memory = add_region(sample_memory_size);
    // The records must be complete before `start` and `sound_start` below make use of them.
    chip = {.num = 1, .clock = 8'000'000};
    chip.chips[0].ssg.volume = 30;
    chip.chips[0].adpcm_b_region = 1;
    chip.chips[0].outputs = {{{60, sound_pan::left}, {60, sound_pan::right}}};
    board.sound[0] = {SOUND_YM2610, &chip};
    board.sound_attributes = SOUND_STEREO;
    current_machine.sample_rate = sample_rate;
    current_machine.sample_bits = sample_bits;
    start();
    if (!sound_start())
        std::abort();
}

sound_board::~sound_board() {
    sound_stop();
}

bool sound_board::restart() {
    sound_stop();
    // `record` counts from here, so the time before the restart does not shorten its first frame.
    frame_start = timer_now();
    return sound_start();
}

// The register is selected first and then given its data: number 0x110 goes to register 0x10 of
// port B.
void sound_board::write(int number, int data) {
    (number < 0x100 ? ym2610_control_port_a_write : ym2610_control_port_b_write)(0, number & 0xFF);
    (number < 0x100 ? ym2610_data_port_a_write : ym2610_data_port_b_write)(0, data & 0xFF);
}

void sound_board::write_pair(int low_number, int high_number, int data) {
    write(high_number, data >> 8);
    write(low_number, data);
}

void sound_board::write_channel(int channel, int base, int data) {
    // Port A has channels 1 to 3 and port B 4 to 6: channel 5 writes to base + 0x101.
    write((channel - 1) / 3 * 0x100 + (channel - 1) % 3 + base, data);
}

void sound_board::write_operator(int channel, int op, int base, int data) {
    // Operators 2 and 3 lie in swapped order in the registers.
    constexpr int offsets[] = {0, 8, 4, 12};
    write_channel(channel, base + offsets[op - 1], data);
}

void sound_board::fm_keys(int channel, int operators) {
    // The chip's channel codes skip 3: channels 1 to 3 are 0 to 2, and 4 to 6 stay as they are.
    write(0x28, operators << 4 | (channel > 3 ? channel : channel - 1));
}

void sound_board::fm_organ(int channel) {
    // Block 4 and F-number 1038, together 0x240E.
    constexpr int concert_a = 4 << 11 | 1038;
    for (int op = 1; op <= 4; ++op) {
        write_operator(channel, op, 0x30, 1);
        // The fastest attack, and below it the fastest release, let the tone start and stop at
        // once.
        write_operator(channel, op, 0x50, 31);
        write_operator(channel, op, 0x80, 15);
    }
    // The chip holds the high byte back until the low one is written, so the high one goes first.
    write_channel(channel, 0xA4, concert_a >> 8);
    write_channel(channel, 0xA0, concert_a);
    write_channel(channel, 0xB0, 7);
}

void sound_board::play_adpcm_a(int channel, int first_page, int last_page) {
    write(0x101, 0x3F);
    write(0x108 + channel, to_both | 0x1F);
    write_pair(0x110 + channel, 0x118 + channel, first_page);
    write_pair(0x120 + channel, 0x128 + channel, last_page);
    // The key-on comes last, when level and addresses are set. Channel 2 is bit 2.
    write(0x100, 1 << channel);
}

void sound_board::play_adpcm_b(int first_page, int last_page, int delta_n, bool repeat) {
    write(0x11, to_both);
    write_pair(0x12, 0x13, first_page);
    write_pair(0x14, 0x15, last_page);
    write_pair(0x19, 0x1A, delta_n);
    write(0x1B, 0xFF);
    // Bit 7 starts the playback and bit 4 repeats it, so this too must follow the other registers.
    write(0x10, repeat ? 0x90 : 0x80);
}

sound_board::recording sound_board::record(int frames) {
    recording outputs;
    for (int frame = 0; frame < frames; ++frame) {
        // Runs just what is left of the frame, since the test may have let time pass after the
        // last one.
        run_for(frame_start + 1.0 / board.frames_per_second - timer_now());
        sound_update();
        frame_start = timer_now();
        // The stream numbers match the order of `output`: three for the SSG, then left and right.
        for (int channel = 0; channel < std::ssize(outputs); ++channel) {
            const auto append = [&](const auto* samples) {
                outputs[channel].insert(outputs[channel].end(), samples, samples + stream_get_buffer_length(channel));
            };
            if (stream_get_sample_bits(channel) == 16)
                append(static_cast<const int16_t*>(stream_get_buffer(channel)));
            else
                append(static_cast<const int8_t*>(stream_get_buffer(channel)));
        }
    }
    return outputs;
}
