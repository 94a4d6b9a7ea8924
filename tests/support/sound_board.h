#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/ym2610.h"
#include "support/test_machine.h"

/// A machine that is nothing but a YM2610 at 8 MHz, driven through its ports as a sound CPU would.
class sound_board : public test_machine {
public:
    enum output { ssg_a, ssg_b, ssg_c, left, right };
    enum pan_bits : uint8_t { to_right = 0x40, to_left = 0x80, to_both = 0xC0 };
    using recording = std::array<std::vector<int16_t>, 5>;

    explicit sound_board(int sample_rate = 22050, int sample_bits = 16);
    ~sound_board();

    /// Stops the sound system and starts it again, with whatever has been changed in the records.
    [[nodiscard]] bool restart();

    /// 0x100 added to the number selects port B.
    void write(int number, int data);
    /// A low and a high byte.
    void write_pair(int low_number, int high_number, int data);

    /// FM channels count from 1 to 6, and operators from 1 to 4 as the algorithms do.
    void write_channel(int channel, int base, int data);
    void write_operator(int channel, int op, int base, int data);
    /// Bit 0 of `operators` is operator 1.
    void fm_keys(int channel, int operators);
    /// Four operators at 440 Hz and full level that start and stop at once, in algorithm 7.
    void fm_organ(int channel);

    /// Addresses count in 256 bytes. Both play at full level on both sides.
    void play_adpcm_a(int channel, int first_page, int last_page);
    void play_adpcm_b(int first_page, int last_page, int delta_n, bool repeat);

    /// Runs up to the end of the current frame and so many more as make `frames`. 8-bit samples stay unscaled.
    recording record(int frames);

    ym2610_interface chip;
    std::span<uint8_t> adpcm_a_memory;
    std::span<uint8_t> adpcm_b_memory;

private:
    double frame_start = 0;
};
