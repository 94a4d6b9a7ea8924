// The Z80 PIO: two 8-bit ports, each an output, an input, both (port A only) or a set of single control lines.
//
// `pio_reset`, `pio_ack` and `pio_reti` make a `z80_daisy_entry` whose parameter is the chip's number.
// The strobe and ready pins are implied: a peripheral's access is its strobe.
#pragma once

#include <cstdint>
#include <span>

inline constexpr size_t max_pios = 1;

enum class pio_port { a, b };

/// How one chip is wired.
struct pio_interface {
    void (*interrupt)(int state) = nullptr;  ///< told the chip's `z80_daisy_state`
};

/// False when there are too many chips.
[[nodiscard]] bool pio_setup(std::span<const pio_interface> wiring);
void pio_reset(int chip);

// ---- The CPU's side ----

void pio_control_write(int chip, pio_port port, uint8_t data);
uint8_t pio_control_read(int chip, pio_port port);
void pio_data_write(int chip, pio_port port, uint8_t data);
uint8_t pio_data_read(int chip, pio_port port);

int pio_ack(int chip);
void pio_reti(int chip);

// ---- The peripheral's side ----

void pio_port_input(int chip, pio_port port, uint8_t data);
uint8_t pio_port_output(int chip, pio_port port);

// ---- Map handlers ----

void pio0_reset();

/// Bit 0 of the offset selects the control register, and bit 1 port B.
void pio0_w(uint32_t offset, uint32_t data);
uint32_t pio0_r(uint32_t offset);

void pio0_port_a_input(uint32_t offset, uint32_t data);
void pio0_port_b_input(uint32_t offset, uint32_t data);
uint8_t pio0_port_a_output();
uint8_t pio0_port_b_output();
