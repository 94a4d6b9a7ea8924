// The 6821 PIA: two 8-bit ports, each with a direction register, an interrupt input (C1) and a line (C2) that is
// either a second interrupt input or a handshake output.
//
// The interrupt outputs are events, given when an enabled flag is set, and not levels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "driver.h"

inline constexpr size_t max_pias = 8;

/// How one port is wired. Any of these may be null; the handlers are called with offset 0.
struct pia_port_wiring {
    read_handler input = nullptr;     ///< asked when the CPU reads the port
    read_handler c1_input = nullptr;  ///< these two are asked when it reads the control register
    read_handler c2_input = nullptr;
    write_handler output = nullptr;
    write_handler c2_output = nullptr;
    void (*interrupt)() = nullptr;
};

struct pia_wiring {
    pia_port_wiring a{};
    pia_port_wiring b{};
};

enum class pia_register { port_a, port_b, control_a, control_b, none };

struct pia_interface {
    std::span<const pia_wiring> chips{};
    std::array<pia_register, 8> registers{};  ///< what each offset selects, on every chip
};

/// Clears all chips. False when there are too many.
[[nodiscard]] bool pia_config(const pia_interface& config);

uint8_t pia_read(int chip, uint32_t offset);
void pia_write(int chip, uint32_t offset, uint8_t data);

void pia_set_input_a(int chip, uint8_t data);
void pia_set_input_b(int chip, uint8_t data);
void pia_set_input_ca1(int chip, bool level);
void pia_set_input_ca2(int chip, bool level);
void pia_set_input_cb1(int chip, bool level);
void pia_set_input_cb2(int chip, bool level);

/// What the board last put on the pins of a port.
struct pia_inputs {
    uint8_t lines = 0;
    bool c1 = false;
    bool c2 = false;
};

pia_inputs pia_inputs_a(int chip);
pia_inputs pia_inputs_b(int chip);

/// The map handlers of one chip: `pia<0>::read` to `pia<7>::cb2_value`.
template <int Chip>
struct pia {
    static_assert(Chip >= 0 && Chip < max_pias);

    static uint32_t read(uint32_t offset) { return pia_read(Chip, offset); }
    static void write(uint32_t offset, uint32_t data) { pia_write(Chip, offset, data); }

    static void port_a_in(uint32_t /*offset*/, uint32_t data) { pia_set_input_a(Chip, data); }
    static void port_b_in(uint32_t /*offset*/, uint32_t data) { pia_set_input_b(Chip, data); }
    static void ca1_in(uint32_t /*offset*/, uint32_t level) { pia_set_input_ca1(Chip, level != 0); }
    static void ca2_in(uint32_t /*offset*/, uint32_t level) { pia_set_input_ca2(Chip, level != 0); }
    static void cb1_in(uint32_t /*offset*/, uint32_t level) { pia_set_input_cb1(Chip, level != 0); }
    static void cb2_in(uint32_t /*offset*/, uint32_t level) { pia_set_input_cb2(Chip, level != 0); }

    static uint8_t port_a_value() { return pia_inputs_a(Chip).lines; }
    static uint8_t port_b_value() { return pia_inputs_b(Chip).lines; }
    static bool ca1_value() { return pia_inputs_a(Chip).c1; }
    static bool ca2_value() { return pia_inputs_a(Chip).c2; }
    static bool cb1_value() { return pia_inputs_b(Chip).c1; }
    static bool cb2_value() { return pia_inputs_b(Chip).c2; }
};
