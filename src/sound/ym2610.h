// The Yamaha YM2610: four FM channels (fm.h), an SSG (ay8910.h), seven sample players (adpcm.h), and two timers
// that can interrupt.
//
// It has two ports, each an address and a data register. Port A reaches the SSG, ADPCM-B, the timers and the
// first FM channels; port B reaches ADPCM-A and the others. The busy flag is never set.
#pragma once

#include <array>
#include <cstdint>

#include "sound/ay8910.h"

inline constexpr int max_ym2610_chips = 2;

struct ym2610_output {
    int volume = 0;
    sound_pan pan = sound_pan::centre;
};

struct ym2610_config {
    ay8910_config ssg{};
    void (*irq_handler)(bool asserted) = nullptr;
    int adpcm_b_region = 0;
    int adpcm_a_region = 0;
    std::array<ym2610_output, 2> outputs{};  ///< of FM and ADPCM: left and right
};

struct ym2610_interface {
    int num = 0;
    int clock = 0;
    std::array<ym2610_config, max_ym2610_chips> chips{};
};

int ym2610_num(const ym2610_interface& interface);
int ym2610_clock(const ym2610_interface& interface);

[[nodiscard]] bool ym2610_start(const ym2610_interface& interface);
/// The variant in which all six FM channels sound. Its interrupt is not connected.
[[nodiscard]] bool ym2610b_start(const ym2610_interface& interface);
void ym2610_stop();
void ym2610_reset_chip(int chip);

/// Addresses 0 and 1 are port A's address and data, 2 and 3 port B's. Reading 0 or 2 gives a status.
void ym2610_write(int chip, int address, uint8_t data);
uint8_t ym2610_read(int chip, int address);

template <int Chip, int Address>
uint32_t ym2610_port_r(uint32_t /*offset*/) {
    return ym2610_read(Chip, Address);
}

template <int Chip, int Address>
void ym2610_port_w(uint32_t /*offset*/, uint32_t data) {
    ym2610_write(Chip, Address, data);
}

// clang-format off
inline constexpr read_handler
    ym2610_status_port_a_read   = ym2610_port_r<0, 0>, ym2610_status_port_a_1_read   = ym2610_port_r<1, 0>,
    ym2610_data_port_a_read     = ym2610_port_r<0, 1>, ym2610_data_port_a_1_read     = ym2610_port_r<1, 1>,
    ym2610_status_port_b_read   = ym2610_port_r<0, 2>, ym2610_status_port_b_1_read   = ym2610_port_r<1, 2>;
inline constexpr write_handler
    ym2610_control_port_a_write = ym2610_port_w<0, 0>, ym2610_control_port_a_1_write = ym2610_port_w<1, 0>,
    ym2610_data_port_a_write    = ym2610_port_w<0, 1>, ym2610_data_port_a_1_write    = ym2610_port_w<1, 1>,
    ym2610_control_port_b_write = ym2610_port_w<0, 2>, ym2610_control_port_b_1_write = ym2610_port_w<1, 2>,
    ym2610_data_port_b_write    = ym2610_port_w<0, 3>, ym2610_data_port_b_1_write    = ym2610_port_w<1, 3>;
// clang-format on
