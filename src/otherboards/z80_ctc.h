// The Z80 CTC: four channels that count trigger edges or divide the clock, and interrupt at zero.
//
// `ctc_reset`, `ctc_ack` and `ctc_reti` make a `z80_daisy_entry` whose parameter is the chip's number.
// A timing channel does not count down: it is one periodic timer, from which a read works the count out.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "driver.h"

inline constexpr size_t max_ctcs = 2;

/// How one chip is wired.
struct ctc_interface {
    int clock = 0;                              ///< Hz
    unsigned no_timer = 0;                      ///< bit n: nothing needs channel n's pulses, so it gets no timer
    void (*interrupt)(int state) = nullptr;     ///< told the chip's `z80_daisy_state`
    std::array<write_handler, 3> zero_count{};  ///< pulsed with 1, then 0; channel 3 has no such pin
};

/// Once for a run. False when there are too many chips.
[[nodiscard]] bool ctc_setup(std::span<const ctc_interface> wiring);
void ctc_reset(int chip);

/// The low two bits of the offset select the channel.
void ctc_write(int chip, uint32_t offset, uint8_t data);
uint8_t ctc_read(int chip, uint32_t offset);

/// Sets the level of a channel's CLK/TRG input.
void ctc_trigger(int chip, int channel, bool level);

/// Seconds between the zero counts of a timing channel; 0 for any other.
double ctc_period(int chip, int channel);

int ctc_ack(int chip);
void ctc_reti(int chip);

// ---- Map handlers ----

template <int Chip>
void ctc_w(uint32_t offset, uint32_t data) {
    ctc_write(Chip, offset, data);
}

template <int Chip>
uint32_t ctc_r(uint32_t offset) {
    return ctc_read(Chip, offset);
}

template <int Chip, int Channel>
void ctc_trg_w(uint32_t /*offset*/, uint32_t data) {
    ctc_trigger(Chip, Channel, data != 0);
}

inline constexpr auto ctc0_reset = [] { ctc_reset(0); };
inline constexpr auto ctc1_reset = [] { ctc_reset(1); };
inline constexpr read_handler ctc0_r = ctc_r<0>;
inline constexpr read_handler ctc1_r = ctc_r<1>;
inline constexpr write_handler ctc0_w = ctc_w<0>;
inline constexpr write_handler ctc1_w = ctc_w<1>;
inline constexpr write_handler ctc0_trg0_w = ctc_trg_w<0, 0>;
inline constexpr write_handler ctc0_trg1_w = ctc_trg_w<0, 1>;
inline constexpr write_handler ctc0_trg2_w = ctc_trg_w<0, 2>;
inline constexpr write_handler ctc0_trg3_w = ctc_trg_w<0, 3>;
inline constexpr write_handler ctc1_trg0_w = ctc_trg_w<1, 0>;
inline constexpr write_handler ctc1_trg1_w = ctc_trg_w<1, 1>;
inline constexpr write_handler ctc1_trg2_w = ctc_trg_w<1, 2>;
inline constexpr write_handler ctc1_trg3_w = ctc_trg_w<1, 3>;
