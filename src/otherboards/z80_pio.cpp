/*
 * Passes bytes between the CPU and a peripheral through two ports, and raises an interrupt when
 * one side has to act. Each port's `ready` flag is its handshake: the CPU's access sets it, the
 * peripheral's clears it, and both go through `pio_check_irq`, which recomputes the request and
 * calls the wired callback if the state moved. In bit control mode the levels of the lines decide
 * instead. `pio_ack` and `pio_reti` open and close the service of a request. `pio_setup` has to
 * come first, because it installs the callbacks and resets the ports.
 */
#include "otherboards/z80_pio.h"

#include <array>
#include <utility>

#include "cpu/z80/z80.h"
#include "util/log.h"

namespace {

// The first four values equal the top two bits of a mode command, so their order is fixed. The
// last lies outside that range, so no command can select it directly; it marks a port whose next
// control byte is its direction.
enum class port_mode { output, input, bidirectional, bit_control, awaiting_direction = 0x13 };

/// The interrupt control word.
enum control_bits : unsigned {
    mask_follows = 0x10,
    active_high = 0x20,
    and_logic = 0x40,
    interrupt_enabled = 0x80,
};

/// The low nibble of a control byte. An even byte is the vector.
enum command { set_enable = 0x3, set_interrupt_control = 0x7, set_mode = 0xF };

struct port_state {
    uint8_t vector = 0;
    uint8_t input = 0;
    uint8_t output = 0;
    port_mode mode = port_mode::input;
    // The upper four bits of the interrupt control word. The enable command changes bit 7 alone.
    uint8_t control = 0;
    uint8_t mask = 0xFF;       ///< 1: the line cannot interrupt
    uint8_t direction = 0x01;  ///< 1: the line is an input
    bool ready = false;        ///< the CPU has had its turn, and the peripheral has not
    // `z80_daisy_state` bits. A port can be requesting and in service at the same time.
    int interrupt_state = 0;

    uint8_t lines() const { return (input & direction) | (output & ~direction); }

    // With direction 0x0F and mask 0xFC the watched lines are 0x03. If they are active high and
    // the input is 0x01, OR logic matches, but AND logic does not, as 0x01 is not all of 0x03. The
    // test for 0 keeps AND logic from matching when no line is watched.
    bool watched_lines_match() const {
        const uint8_t watched = direction & ~mask;
        const uint8_t active = (control & active_high ? input : ~input) & watched;
        return active != 0 && (active == watched || !(control & and_logic));
    }
};

struct pio {
    pio_interface wiring;
    port_state a;
    port_state b;

    port_state& operator[](pio_port port) { return port == pio_port::a ? a : b; }

    /// Port A has priority, and a port in service hides the requests that are not above it.
    void report() const {
        // A port in service hides its own new request too. The request stays in `interrupt_state`
        // and shows again after `pio_reti` if nothing has cleared it by then.
        const auto shown = [](int state) { return state & z80_in_service ? z80_in_service : state; };
        // B is hidden only while A is in service. The other way round A's request still gets out,
        // so it can interrupt B's handler.
        const int behind = a.interrupt_state & z80_in_service ? 0 : shown(b.interrupt_state);
        if (wiring.interrupt)
            wiring.interrupt(shown(a.interrupt_state) | behind);
    }
};

std::array<pio, max_pios> chips;

pio& chip_at(size_t chip) {
    return chips[chip % max_pios];
}

char letter(pio_port port) {
    return port == pio_port::a ? 'A' : 'B';
}

bool wants_interrupt(pio& self, pio_port port) {
    const port_state& state = self[port];
    if (!(state.control & interrupt_enabled))
        return false;
    // Outside bit control, a port that is not ready waits for the CPU: an output has been emptied,
    // or an input has been filled.
    if (state.mode != port_mode::bit_control)
        return !state.ready;
    // A bidirectional port A borrows port B's handshake for its input.
    const bool lent = port == pio_port::b && self.a.mode == port_mode::bidirectional;
    return state.watched_lines_match() || (lent && !state.ready);
}

// Touches the request bit only, so a port in service stays so. The callback runs on a change, not
// on each access.
void pio_check_irq(pio& self, pio_port port) {
    int& state = self[port].interrupt_state;
    const int updated = wants_interrupt(self, port) ? state | z80_requesting : state & ~z80_requesting;
    if (std::exchange(state, updated) != updated)
        self.report();
}

void set_ready(pio& self, pio_port port, bool ready) {
    self[port].ready = ready;
    pio_check_irq(self, port);
}

void run_command(port_state& state, char name, uint8_t data) {
    switch (data & 0x0F) {
        case set_interrupt_control:
            state.control = data & 0xF0;
            // Every input line counts until a mask byte says otherwise, and that byte comes only
            // if `mask_follows` was set.
            state.mask = 0;
            log_error("PIO-%c Controll %02x\n", name, data);
            return;
        case set_enable:
            state.control = (state.control & ~interrupt_enabled) | (data & interrupt_enabled);
            log_error("PIO-%c enable %02x\n", name, data & interrupt_enabled);
            return;
        case set_mode:
            // 0x4F gives 1, input. 0xCF gives 3, bit control, which cannot start before the
            // direction byte has arrived.
            state.mode = static_cast<port_mode>(data >> 6);
            if (state.mode == port_mode::bit_control)
                state.mode = port_mode::awaiting_direction;
            log_error("PIO-%c Mode %x\n", name, static_cast<int>(state.mode));
            return;
        default: break;
    }
    // Odd low nibbles other than 3, 7 and F end up here, as do all even bytes.
    if (data & 1) {
        log_error("PIO-%c illegal command %02x\n", name, data);
    } else {
        state.vector = data;
        log_error("PIO-%c vector %02x\n", name, data);
    }
}

pio_port port_at(uint32_t offset) {
    return offset & 2 ? pio_port::b : pio_port::a;
}

}  // namespace

bool pio_setup(std::span<const pio_interface> wiring) {
    // Clearing comes before the size check, so a refused setup leaves no callback behind.
    chips = {};
    if (wiring.size() > chips.size())
        return false;
    for (size_t chip = 0; chip < wiring.size(); ++chip) {
        // The wiring must be in place before the reset, which reports through it.
        chips[chip].wiring = wiring[chip];
        pio_reset(static_cast<int>(chip));
    }
    return true;
}

void pio_reset(int chip) {
    pio& self = chip_at(chip);
    // The vector and the last input byte survive. Everything else returns to its default: input
    // mode, interrupts off, all lines masked.
    for (port_state* state : {&self.a, &self.b})
        *state = {.vector = state->vector, .input = state->input};
    self.report();
}

void pio_control_write(int chip, pio_port port, uint8_t data) {
    pio& self = chip_at(chip);
    port_state& state = self[port];
    if (state.mode == port_mode::awaiting_direction) {
        state.direction = data;
        state.mode = port_mode::bit_control;
    } else if (state.control & mask_follows) {
        state.mask = data;
        state.control &= ~mask_follows;
        log_error("PIO-%c interrupt mask %02x\n", letter(port), data);
    } else {
        run_command(state, letter(port), data);
        pio_check_irq(self, port);
    }
}

uint8_t pio_control_read(int /*chip*/, pio_port port) {
    log_error("PIO-%c controll read\n", letter(port));
    return 0;
}

void pio_data_write(int chip, pio_port port, uint8_t data) {
    pio& self = chip_at(chip);
    port_state& state = self[port];
    // The byte is kept in every mode, so it can be on the lines already when the port later
    // becomes an output.
    state.output = data;
    if (state.mode == port_mode::output || state.mode == port_mode::bidirectional)
        set_ready(self, port, true);
    else if (state.mode == port_mode::awaiting_direction)
        log_error("PIO-%c data write,bad mode\n", letter(port));
}

uint8_t pio_data_read(int chip, pio_port port) {
    pio& self = chip_at(chip);
    const port_state& state = self[port];
    switch (state.mode) {
        case port_mode::output: return state.output;
        case port_mode::input: set_ready(self, port, true); return state.input;
        case port_mode::bidirectional:
            if (port == pio_port::b)
                log_error("PIO-B mode 2 \n");
            // The input half of a bidirectional port uses B's `ready`, because A's own flag
            // belongs to the output half.
            set_ready(self, pio_port::b, true);
            pio_check_irq(self, port);
            return state.input;
        case port_mode::bit_control: return state.lines();
        case port_mode::awaiting_direction: break;
    }
    log_error("PIO-%c data read,bad mode\n", letter(port));
    return 0;
}

int pio_ack(int chip) {
    pio& self = chip_at(chip);
    // B is chosen only when A has nothing at all. With both idle the choice falls on A, whose
    // vector is returned after the log message.
    port_state& state = self.a.interrupt_state == 0 && self.b.interrupt_state != 0 ? self.b : self.a;
    if (state.interrupt_state == 0)
        log_error("PIO entry INT : non IRQ\n");
    else
        state.interrupt_state |= z80_in_service;
    self.report();
    return state.vector;
}

void pio_reti(int chip) {
    pio& self = chip_at(chip);
    // If both are in service, A interrupted B's handler and so finishes first.
    port_state& state = self.a.interrupt_state & z80_in_service ? self.a : self.b;
    state.interrupt_state &= ~z80_in_service;
    self.report();
}

void pio_port_input(int chip, pio_port port, uint8_t data) {
    pio& self = chip_at(chip);
    self[port].input = data;
    switch (self[port].mode) {
        case port_mode::output: log_error("PIO-%c OUTPUT mode and data write\n", letter(port)); break;
        case port_mode::input: set_ready(self, port, false); break;
        // Clearing B's flag makes B request the interrupt, if B is in bit control mode with
        // interrupts enabled.
        case port_mode::bidirectional: set_ready(self, pio_port::b, false); break;
        case port_mode::bit_control: pio_check_irq(self, port); break;
        case port_mode::awaiting_direction: break;
    }
}

uint8_t pio_port_output(int chip, pio_port port) {
    pio& self = chip_at(chip);
    const port_state& state = self[port];
    switch (state.mode) {
        case port_mode::output:
        // Taking the byte clears `ready`, which asks the CPU for the next one.
        case port_mode::bidirectional: set_ready(self, port, false); break;
        case port_mode::input: log_error("PIO-%c INPUT mode and data read\n", letter(port)); break;
        case port_mode::bit_control: return state.lines();
        case port_mode::awaiting_direction: break;
    }
    return state.output;
}

void pio0_reset() {
    pio_reset(0);
}

// Offsets 0 to 3 are A data, A control, B data and B control.
void pio0_w(uint32_t offset, uint32_t data) {
    (offset & 1 ? pio_control_write : pio_data_write)(0, port_at(offset), data);
}

uint32_t pio0_r(uint32_t offset) {
    return (offset & 1 ? pio_control_read : pio_data_read)(0, port_at(offset));
}

void pio0_port_a_input(uint32_t /*offset*/, uint32_t data) {
    pio_port_input(0, pio_port::a, data);
}

void pio0_port_b_input(uint32_t /*offset*/, uint32_t data) {
    pio_port_input(0, pio_port::b, data);
}

uint8_t pio0_port_a_output() {
    return pio_port_output(0, pio_port::a);
}

uint8_t pio0_port_b_output() {
    return pio_port_output(0, pio_port::b);
}
