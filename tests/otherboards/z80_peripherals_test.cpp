/*
 * Tests the CTC and PIO, first with a Z80 that runs real interrupt code and then by calling the
 * chips' handlers directly. The chips report their interrupt state and output pulses to plain
 * functions that store them in the globals below, which the tests compare after each step. Control
 * bytes are order-dependent: one may announce that the next is a constant, a direction or a mask.
 * Acknowledge and reti calls stand in for the CPU wherever none is running.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "core/cpu.h"
#include "core/timer.h"
#include "cpu/z80/z80.h"
#include "otherboards/z80_ctc.h"
#include "otherboards/z80_pio.h"
#include "support/test_machine.h"

namespace {

using testing::ElementsAre;

constexpr int clock_rate = 4'000'000;

// The latest state only; a new report replaces the one before.
int reported = 0;
std::vector<uint32_t> pulses;
std::vector<double> service_times;

void note_state(int state) {
    reported = state;
}

TEST(ctc_on_a_z80, interrupts_through_the_daisy_chain_at_its_period_and_is_silent_after_a_reset) {
    // clang-format off
    constexpr uint8_t program[] = {
        0x31, 0x00, 0x10,        // ld sp,1000h
        0x3E, 0x01, 0xED, 0x47,  // ld a,1; ld i,a
        0xED, 0x5E,              // im 2
        0x3E, 0x40, 0xD3, 0x00,  // the vector
        0x3E, 0xA5, 0xD3, 0x02,  // channel 2: interrupts, prescaler 256, a constant follows
        0x3E, 125,  0xD3, 0x02,
        0xFB, 0x76, 0x18, 0xFD,  // ei; halt; jr to the halt
    };
    // The ei takes effect only after the following instruction, so reti is finished before another
    // interrupt can come in.
    constexpr uint8_t handler[] = {0xD3, 0x10, 0xFB, 0xED, 0x4D};  // out (10h),a; ei; reti
    // clang-format on
    constexpr double period = 256.0 * 125 / clock_rate;
    static const memory_read_entry reads[] = {{0, 0xFFF, map_code::ram}};
    static const memory_write_entry writes[] = {{0, 0xFFF, map_code::ram}};
    static const port_entry<write_handler> ports[] = {
        {0, 3, ctc0_w}, {0x10, 0x10, [](uint32_t, uint32_t) { service_times.push_back(timer_now()); }}};
    // The empty entry ends the chain.
    static const z80_daisy_entry chain[] = {{ctc_reset, ctc_ack, ctc_reti, 0}, {}};
    const ctc_interface wiring[] = {
        {.clock = clock_rate, .interrupt = [](int state) { cpu_interrupt_cause(0, z80_daisy_report(0, state)); }}};

    test_machine machine;
    const std::span<uint8_t> memory = machine.add_region(0x10000);
    std::copy(std::begin(program), std::end(program), memory.begin());
    std::copy(std::begin(handler), std::end(handler), &memory[0x200]);
    memory[0x145] = 0x02;
    machine.board.cpu[0] = {.cpu_type = CPU_Z80,
                            .clock = clock_rate,
                            .read_map = reads,
                            .write_map = writes,
                            .port_write_map = ports,
                            .reset_param = chain};
    machine.start();
    ASSERT_TRUE(ctc_setup(wiring));
    // Comes after ctc_setup because the chain given to the CPU includes ctc_reset, which needs the
    // chip configured.
    machine.reset_cpus();

    // One period is 256 * 125 / 4000000 s, or 8 ms. Stopping half a period after the tenth
    // interrupt keeps the count clear of rounding.
    machine.run_for(10.5 * period);
    ASSERT_EQ(service_times.size(), 10U);
    for (size_t i = 0; i < service_times.size(); ++i)
        EXPECT_NEAR(service_times[i], (i + 1) * period, 50 * microsecond);

    // With interrupts on but the chip stopped, only a timer left over from before the reset could reach the handler.
    ctc0_reset();
    ctc0_w(2, 0x81);
    machine.run_for(10 * period);
    EXPECT_EQ(service_times.size(), 10U);
}

class ctc : public testing::Test, public test_machine {
protected:
    ctc() {
        start();
        const write_handler note_pulse = [](uint32_t, uint32_t level) { pulses.push_back(level); };
        // The tests use chip 1. The mask 0b0100 leaves channel 2 without a timer, and channels 0
        // to 2 report their pulses.
        const ctc_interface wiring[] = {{}, {clock_rate, 0b0100, note_state, {note_pulse, note_pulse, note_pulse}}};
        EXPECT_TRUE(ctc_setup(wiring));
    }

    static void program(int channel, uint8_t mode, uint8_t constant) {
        // Bit 0 marks a control word and bit 2 announces the constant, so the constant must be the
        // very next write to the channel.
        ctc1_w(channel, mode | 0x05);
        ctc1_w(channel, constant);
    }

    // Raises and lowers the input once per count, so a channel sees one active edge each time,
    // whichever edge it is set to. The input ends low.
    static void clock_edges(int channel, int count) {
        for (int i = 0; i < 2 * count; ++i)
            ctc_trigger(1, channel, i % 2 == 0);
    }
};

TEST_F(ctc, a_counter_with_the_constant_0_takes_256_edges) {
    program(0, 0x50, 0);
    clock_edges(0, 255);
    // The constant 0 stands for 256, so 255 edges leave 1.
    EXPECT_EQ(ctc1_r(0), 1U);
    EXPECT_TRUE(pulses.empty());
    ctc1_trg0_w(0, 0x80);
    EXPECT_THAT(pulses, ElementsAre(1, 0));
    EXPECT_EQ(ctc_period(1, 0), 0);
}

TEST_F(ctc, a_timer_waits_for_its_trigger_and_reads_back_what_remains) {
    constexpr double tick = 16.0 / clock_rate;
    // Bit 3 makes the timer wait for a trigger, and with bit 4 clear that is a falling edge.
    // Raising the input therefore starts nothing, however long the run.
    program(1, 0x08, 10);
    program(2, 0x00, 1);  // wired without a timer
    EXPECT_DOUBLE_EQ(ctc_period(1, 1), 10 * tick);
    ctc1_trg1_w(0, 1);
    run_for(30 * tick);
    EXPECT_TRUE(pulses.empty());

    ctc1_trg1_w(0, 0);
    run_for(14.5 * tick);
    // The count reached zero after 10 ticks and started again from 10. After another 4.5 ticks 5.5
    // remain, which read as 6.
    EXPECT_EQ(ctc1_r(1), 6U);
    EXPECT_THAT(pulses, ElementsAre(1, 0));
}

TEST_F(ctc, a_channel_in_service_hides_only_those_behind_it) {
    // Bit 0 is clear, so this is a vector. Its low three bits give way to the channel: 0x80 for
    // channel 0 and 0x82 for channel 1.
    ctc1_w(0, 0x86);
    for (const int channel : {0, 1, 3})
        program(channel, 0xC0, 1);
    clock_edges(1, 1);
    EXPECT_EQ(ctc_ack(1), 0x82);
    // Channel 3 lies behind channel 1, so its request stays hidden; channel 0 lies in front and
    // can interrupt the service.
    clock_edges(3, 1);
    EXPECT_EQ(reported, z80_in_service);
    clock_edges(0, 1);
    EXPECT_EQ(reported, z80_in_service | z80_requesting);
    EXPECT_EQ(ctc_ack(1), 0x80);
    // The first reti ends channel 0 and the second channel 1, which lets the waiting request of
    // channel 3 through.
    ctc_reti(1);
    ctc_reti(1);
    EXPECT_EQ(reported, z80_requesting);
    // A reset with interrupts disabled withdraws the request that nobody acknowledged.
    ctc1_w(3, 0x03);
    EXPECT_EQ(reported, 0);
}

TEST(z80_peripherals, too_many_chips_are_refused) {
    EXPECT_FALSE(ctc_setup(std::vector<ctc_interface>(max_ctcs + 1)));
    EXPECT_FALSE(pio_setup(std::vector<pio_interface>(max_pios + 1)));
}

class pio : public testing::Test {
protected:
    enum offset { data_a, control_a, data_b, control_b };

    pio() {
        const pio_interface wiring[] = {{note_state}};
        EXPECT_TRUE(pio_setup(wiring));
    }

    static void program(offset control, std::initializer_list<uint8_t> bytes) {
        for (const uint8_t byte : bytes)
            pio0_w(control, byte);
    }
};

TEST_F(pio, bit_control_requests_when_any_or_all_of_the_watched_inputs_are_active) {
    // Lines 0-3 are inputs, and the mask leaves 0, 1 and the output 7.
    // clang-format off
    constexpr struct { uint8_t control, input; bool requests; } cases[] = {
        {0xB7, 0xFC, false}, {0xB7, 0x02, true},                        // OR, active high
        {0xF7, 0xFE, false}, {0xF7, 0x03, true},                        // AND, active high
        {0x97, 0x03, false}, {0x97, 0xFD, true},                        // OR, active low
        {0xD7, 0x01, false}, {0xD7, 0xFC, true},  {0x57, 0xFC, false},  // AND, active low, and disabled
    };
    // clang-format on
    for (const auto& each : cases) {
        pio0_reset();
        // The bytes are bit-control mode, the directions with 1 for an input, the interrupt
        // control and the mask, where a 0 bit is watched. In the interrupt control bit 7 enables,
        // bit 6 selects AND and bit 5 active high.
        program(control_b, {0xFF, 0x0F, each.control, 0x7C});
        pio0_w(data_b, 0x55);
        pio0_port_b_input(0, each.input);
        // The unary plus prints the bytes as numbers instead of characters.
        EXPECT_EQ(reported == z80_requesting, each.requests) << std::hex << +each.control << ' ' << +each.input;
        // Outputs read back the written 0x5 in the upper half, inputs the lines in the lower.
        EXPECT_EQ(pio0_r(data_b), 0x50U | (each.input & 0x0F));
    }
}

TEST_F(pio, output_and_input_ports_interrupt_when_the_peripheral_has_had_its_turn) {
    program(control_a, {0x10, 0x0F, 0x83});
    program(control_b, {0x20, 0x4F, 0x83});
    // Writing A and reading B only make the ports ready; a request has to wait until the
    // peripheral takes or delivers a byte.
    pio0_w(data_a, 0x5A);
    pio0_r(data_b);
    EXPECT_EQ(reported, 0);

    pio0_port_b_input(0, 0x77);
    EXPECT_EQ(pio0_port_a_output(), 0x5A);
    // B asked first, but A comes before it in priority, so A's vector is the one acknowledged.
    EXPECT_EQ(pio_ack(0), 0x10);
    EXPECT_EQ(reported, z80_in_service);
    pio0_w(data_a, 0);
    pio_reti(0);
    EXPECT_EQ(reported, z80_requesting);
    EXPECT_EQ(pio_ack(0), 0x20);
    EXPECT_EQ(pio0_r(data_b), 0x77U);
    pio_reti(0);
    EXPECT_EQ(reported, 0);
}

TEST_F(pio, a_bidirectional_port_takes_its_input_with_the_handshake_of_port_b) {
    // Port A gets neither a vector nor an interrupt enable of its own; its input is announced with
    // the 0x20 and the enable given to port B.
    program(control_a, {0x8F});
    program(control_b, {0x20, 0xCF, 0x00, 0x83});
    pio0_r(data_a);
    EXPECT_EQ(reported, 0);
    pio0_port_a_input(0, 0x42);
    EXPECT_EQ(pio_ack(0), 0x20);
    EXPECT_EQ(pio0_r(data_a), 0x42U);
    pio_reti(0);
    EXPECT_EQ(reported, 0);
}

}  // namespace
