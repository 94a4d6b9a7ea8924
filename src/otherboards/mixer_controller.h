// A mixer controller: it sends one output of a sound chip to two channels whose loudness the CPU sets.
//
// It takes over the chip's stream as its first channel and copies it to a second, so it starts after that chip.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver.h"

inline constexpr size_t max_mixer_controllers = 4;

struct mixer_controller_interface {
    std::string_view source;      ///< how the name of the stream begins
    std::array<int, 2> levels{};  ///< of the two channels: the volume in bits 0-7, a `sound_pan` in bits 8-15
};

[[nodiscard]] bool taito_controller_start(std::span<const mixer_controller_interface> controllers);

/// These two ignore a controller that has not been started. The channel is 0 or 1; a gain of 255 is the full level.
void mixer_controller_set_level(int controller, int channel, int level);
void mixer_controller_set_gain(int controller, int channel, uint8_t gain);

template <int Controller, int Channel>
void mixer_gain_w(uint32_t /*offset*/, uint32_t data) {
    mixer_controller_set_gain(Controller, Channel, data);
}

inline constexpr write_handler mixer_gain_w_0_1 = mixer_gain_w<0, 0>;
inline constexpr write_handler mixer_gain_w_0_2 = mixer_gain_w<0, 1>;
inline constexpr write_handler mixer_gain_w_1_1 = mixer_gain_w<1, 0>;
inline constexpr write_handler mixer_gain_w_1_2 = mixer_gain_w<1, 1>;
inline constexpr write_handler mixer_gain_w_2_1 = mixer_gain_w<2, 0>;
inline constexpr write_handler mixer_gain_w_2_2 = mixer_gain_w<2, 1>;
inline constexpr write_handler mixer_gain_w_3_1 = mixer_gain_w<3, 0>;
inline constexpr write_handler mixer_gain_w_3_2 = mixer_gain_w<3, 1>;
