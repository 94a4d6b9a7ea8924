/*
 * Models the ports of up to eight PIAs, each port with its own output latch, direction, control
 * and flags. CPU reads and writes pass through one register map shared by all chips, while the
 * board feeds pin levels through the input setters or through handlers polled during a read. An
 * active edge on C1 or C2 sets a flag and may call the interrupt handler; reading the port's data
 * clears the flags. `pia_config` has to come first, since it attaches the handlers and clears the
 * earlier state.
 */
#include "otherboards/pia6821.h"

#include <utility>

namespace {

/// The control register. Bits 3 and 4 have one meaning while C2 is an input and another while it is an output.
enum control_bits : unsigned {
    c1_interrupts = 0x01,
    c1_rising = 0x02,
    data_selected = 0x04,  ///< else the port's address is its direction register
    c2_interrupts = 0x08,
    c2_rising = 0x10,
    c2_high = 0x08,    ///< a strobe ends by itself; else it lasts until C1 answers
    c2_manual = 0x10,  ///< else C2 strobes
    c2_is_output = 0x20,
    c2_flag = 0x40,
    c1_flag = 0x80,
};

/// The two ports differ in one thing: A strobes C2 when the CPU has read it, and B when the CPU has written it.
enum class strobe_on { read, write };

class pia_port {
public:
    pia_port() = default;
    pia_port(const pia_port_wiring& wiring, strobe_on moment) : wiring(wiring), moment(moment) {}

    uint8_t read_data() {
        if (!(control & data_selected))
            return direction;
        if (wiring.input)
            inputs.lines = wiring.input(0);
        // Cleared before the strobe, so that a flag survives if the C2 handler answers at once
        // with an edge on C1.
        flags = 0;
        strobe(strobe_on::read);
        // Output lines read back the latch and the others the pins: direction 0xF0, output 0xA5
        // and pins 0x3C give 0xA0 | 0x0C = 0xAC.
        return (output & direction) | (inputs.lines & ~direction);
    }

    void write_data(uint8_t data) {
        if (control & data_selected) {
            output = data;
            // The data goes out before the strobe that announces it.
            drive_lines();
            strobe(strobe_on::write);
        } else if (std::exchange(direction, data) != data) {
            drive_lines();
        }
    }

    uint8_t read_control() {
        if (wiring.c1_input)
            set_c1(wiring.c1_input(0) != 0);
        if (wiring.c2_input)
            set_c2(wiring.c2_input(0) != 0);
        // The C2 flag is hidden while C2 is an output, even if it was set earlier.
        return control | (control & c2_is_output ? flags & c1_flag : flags);
    }

    void write_control(uint8_t data) {
        if (data & c2_is_output)
            drive_c2(data & c2_high);
        // The CPU cannot write the flag bits; they live in `flags`, which a control write leaves
        // as it is.
        control = data & ~(c1_flag | c2_flag);
    }

    void set_c1(bool level) {
        if (!is_active_edge(inputs.c1, level, c1_rising))
            return;
        raise(c1_flag, c1_interrupts);
        if (c2_strobes() && !(control & c2_high))
            drive_c2(true);
    }

    void set_c2(bool level) {
        // The edge test stands first because it also stores the level, which has to be kept up to
        // date even while C2 is an output.
        if (is_active_edge(inputs.c2, level, c2_rising) && !(control & c2_is_output))
            raise(c2_flag, c2_interrupts);
    }

    pia_inputs inputs;

private:
    /// Also notes the new level.
    bool is_active_edge(bool& line, bool level, unsigned rising) const {
        // A change counts only in the chosen direction: low to high with the `rising` bit set,
        // otherwise high to low. A repeated level is no edge.
        return std::exchange(line, level) != level && level == ((control & rising) != 0);
    }

    void raise(unsigned flag, unsigned enable) {
        flags |= flag;
        if ((control & enable) && wiring.interrupt)
            wiring.interrupt();
    }

    void drive_lines() const {
        if (direction != 0 && wiring.output)
            wiring.output(0, output & direction);
    }

    void drive_c2(bool level) {
        // The level is stored before the call, so a handler that causes an active C1 edge inside
        // it can already end the strobe.
        if (std::exchange(c2_level, level) != level && wiring.c2_output)
            wiring.c2_output(0, level);
    }

    bool c2_strobes() const { return (control & (c2_is_output | c2_manual)) == c2_is_output; }

    void strobe(strobe_on access) {
        if (access != moment || !c2_strobes())
            return;
        drive_c2(false);
        if (control & c2_high)
            drive_c2(true);
    }

    pia_port_wiring wiring;
    strobe_on moment = strobe_on::read;
    uint8_t output = 0;
    uint8_t direction = 0;  ///< 1: the line is an output
    uint8_t control = 0;
    uint8_t flags = 0;
    bool c2_level = false;
};

struct pia_chip {
    pia_port a;
    pia_port b;
};

std::array<pia_chip, max_pias> chips;
std::array<pia_register, 8> registers;

pia_chip& chip_at(size_t chip) {
    // A chip number beyond the last wraps round: 9 means chip 1.
    return chips[chip % max_pias];
}

}  // namespace

bool pia_config(const pia_interface& config) {
    chips = {};
    registers = config.registers;
    // Comes after the clearing, so a refused configuration leaves all chips without handlers.
    if (config.chips.size() > chips.size())
        return false;
    for (size_t chip = 0; chip < config.chips.size(); ++chip)
        chips[chip] = {{config.chips[chip].a, strobe_on::read}, {config.chips[chip].b, strobe_on::write}};
    return true;
}

uint8_t pia_read(int chip, uint32_t offset) {
    switch (registers[offset % registers.size()]) {
        case pia_register::port_a: return chip_at(chip).a.read_data();
        case pia_register::port_b: return chip_at(chip).b.read_data();
        case pia_register::control_a: return chip_at(chip).a.read_control();
        case pia_register::control_b: return chip_at(chip).b.read_control();
        case pia_register::none: break;
    }
    return 0;
}

void pia_write(int chip, uint32_t offset, uint8_t data) {
    switch (registers[offset % registers.size()]) {
        case pia_register::port_a: chip_at(chip).a.write_data(data); break;
        case pia_register::port_b: chip_at(chip).b.write_data(data); break;
        case pia_register::control_a: chip_at(chip).a.write_control(data); break;
        case pia_register::control_b: chip_at(chip).b.write_control(data); break;
        case pia_register::none: break;
    }
}

// clang-format off
void pia_set_input_a(int chip, uint8_t data) { chip_at(chip).a.inputs.lines = data; }
void pia_set_input_b(int chip, uint8_t data) { chip_at(chip).b.inputs.lines = data; }
// The C1 and C2 setters go through edge detection, while the two above only store the pins for a
// later read.
void pia_set_input_ca1(int chip, bool level) { chip_at(chip).a.set_c1(level); }
void pia_set_input_ca2(int chip, bool level) { chip_at(chip).a.set_c2(level); }
void pia_set_input_cb1(int chip, bool level) { chip_at(chip).b.set_c1(level); }
void pia_set_input_cb2(int chip, bool level) { chip_at(chip).b.set_c2(level); }

pia_inputs pia_inputs_a(int chip) { return chip_at(chip).a.inputs; }
pia_inputs pia_inputs_b(int chip) { return chip_at(chip).b.inputs; }
// clang-format on
