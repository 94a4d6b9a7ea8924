#include "otherboards/pia6821.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/text.h"

namespace {

using chip = pia<1>;
enum offset { port_a, control_a, port_b, control_b };

/// What the board has seen: C2 going to "0" or "1", "!" for an interrupt, and "[xx]" on a port.
std::string seen;

class pia6821 : public testing::Test {
protected:
    pia6821() { configure(); }

    static void configure() {
        using enum pia_register;
        const pia_port_wiring port = {.output = [](uint32_t, uint32_t data) { seen += format_text("[%02x]", data); },
                                      .c2_output = [](uint32_t, uint32_t level) { seen += level ? '1' : '0'; },
                                      .interrupt = [] { seen += '!'; }};
        const pia_wiring chips[] = {{}, {port, port}};
        EXPECT_TRUE(pia_config({chips, {port_a, control_a, port_b, control_b, none, none, none, none}}));
        seen.clear();
    }
};

TEST_F(pia6821, handshakes_and_interrupts_follow_the_control_register) {
    // The steps: r and w access the port, / and \ move C1, ^ and v move C2.
    // clang-format off
    constexpr struct { offset port; uint8_t control; const char* steps; const char* seen; uint8_t flags; } cases[] = {
        {port_a, 0x05, "/",     "",    0x00},  // C1, falling
        {port_a, 0x05, "/\\",   "!",   0x80},
        {port_b, 0x06, "/",     "",    0x80},  // rising, no interrupt
        {port_b, 0x07, "/r",    "!",   0x00},  // a read clears the flag
        {port_a, 0x03, "/r",    "!",   0x80},  // but not one of the direction register
        {port_a, 0x1C, "^^v",   "!",   0x40},  // C2 as an input
        {port_a, 0x3C, "^vrw",  "1",   0x00},  // C2 set by hand
        {port_a, 0x2C, "wr",    "101", 0x00},  // A pulses on a read
        {port_b, 0x2C, "rw",    "101", 0x00},  // B on a write
        {port_a, 0x26, "/\\r/", "101", 0x80},  // a handshake lasts until C1 answers
        {port_b, 0x26, "/w",    "10",  0x80},
        {port_b, 0xC4, "",      "",    0x00},  // the flags cannot be written
    };
    // clang-format on
    for (const auto& each : cases) {
        configure();
        const bool a = each.port == port_a;
        chip::write(each.port + 1, each.control);
        chip::write(each.port + 1, each.control);
        for (const char step : std::string_view(each.steps)) {
            switch (step) {
                case 'r': chip::read(each.port); break;
                case 'w': chip::write(each.port, 0); break;
                case '/':
                case '\\': (a ? chip::ca1_in : chip::cb1_in)(0, step == '/'); break;
                default: (a ? chip::ca2_in : chip::cb2_in)(0, step == '^'); break;
            }
        }
        SCOPED_TRACE(format_text("%02x %s", each.control, each.steps));
        EXPECT_EQ(seen, each.seen);
        EXPECT_EQ(chip::read(each.port + 1), (each.control & 0x3FU) | each.flags);
    }
}

TEST_F(pia6821, the_direction_register_divides_a_port) {
    chip::write(port_b, 0xF0);
    chip::write(port_b, 0xF0);
    EXPECT_EQ(chip::read(port_b), 0xF0U);
    chip::write(control_b, 0x04);
    chip::write(port_b, 0xA5);
    chip::port_b_in(0, 0x3C);
    EXPECT_EQ(chip::read(port_b), 0xACU);
    EXPECT_EQ(seen, "[00][a0]");
    EXPECT_EQ(chip::read(6), 0U);
    EXPECT_EQ(pia<0>::port_b_value(), 0);
}

TEST_F(pia6821, wired_inputs_are_asked_on_a_read_and_too_many_chips_are_refused) {
    std::vector<pia_wiring> chips(2);
    chips[1].a = {.input = [](uint32_t) { return 0x99U; }, .c1_input = [](uint32_t) { return 4U; }};
    ASSERT_TRUE(pia_config({chips, {pia_register::port_a, pia_register::control_a}}));
    chip::write(control_a, 0x06);
    EXPECT_EQ(chip::read(control_a), 0x86U);
    EXPECT_EQ(chip::read(port_a), 0x99U);

    chips.resize(max_pias + 1);
    EXPECT_FALSE(pia_config({chips}));
}

}  // namespace
