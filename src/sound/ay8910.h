// The AY-3-8910, which is also the SSG of the YM2610: three square waves, a noise source, an envelope and two
// I/O ports. Each channel is a stream of its own.
//
// A sample is the part of its time for which the channel's output was high, times the channel's volume.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "driver.h"

inline constexpr int max_ay8910_chips = 5;

struct ay8910_config {
    int volume = 0;
    int gain = 0;                             ///< in steps of 0.2 dB
    std::array<read_handler, 2> port_read{};  ///< A and B
    std::array<write_handler, 2> port_write{};
};

struct ay8910_interface {
    int num = 0;
    int clock = 0;
    std::array<ay8910_config, max_ay8910_chips> chips{};
};

[[nodiscard]] bool ay8910_start_common(const ay8910_interface& interface, std::string_view name);
[[nodiscard]] bool ay8910_start(const ay8910_interface& interface);

void ay8910_reset(int chip);
/// A period takes the new clock when its register is next written.
void ay8910_set_clock(int chip, int clock);
void ay8910_set_volume(int chip, int volume, int gain);

/// An even address selects a register, an odd one writes it.
void ay8910_write(int chip, int address, uint8_t data);
uint8_t ay8910_read(int chip);

void ay8910_write_reg(int chip, int number, uint8_t data);
/// First renders what is due, where the write would change the sound.
void ay8910_write_reg_synced(int chip, int number, uint8_t data);
uint8_t ay8910_read_reg(int chip, int number);

template <int Chip>
uint32_t ay8910_port_r(uint32_t /*offset*/) {
    return ay8910_read(Chip);
}

template <int Chip, int Address>
void ay8910_port_w(uint32_t /*offset*/, uint32_t data) {
    ay8910_write(Chip, Address, data);
}

// clang-format off
inline constexpr read_handler
    ay8910_read_port_0_r = ay8910_port_r<0>, ay8910_read_port_1_r = ay8910_port_r<1>,
    ay8910_read_port_2_r = ay8910_port_r<2>, ay8910_read_port_3_r = ay8910_port_r<3>,
    ay8910_read_port_4_r = ay8910_port_r<4>;
inline constexpr write_handler
    ay8910_control_port_0_w = ay8910_port_w<0, 0>, ay8910_write_port_0_w = ay8910_port_w<0, 1>,
    ay8910_control_port_1_w = ay8910_port_w<1, 0>, ay8910_write_port_1_w = ay8910_port_w<1, 1>,
    ay8910_control_port_2_w = ay8910_port_w<2, 0>, ay8910_write_port_2_w = ay8910_port_w<2, 1>,
    ay8910_control_port_3_w = ay8910_port_w<3, 0>, ay8910_write_port_3_w = ay8910_port_w<3, 1>,
    ay8910_control_port_4_w = ay8910_port_w<4, 0>, ay8910_write_port_4_w = ay8910_port_w<4, 1>;
// clang-format on
