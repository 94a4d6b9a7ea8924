// Code on a map with banks, a hole and a device. Each bank is an allocation of its own, for the sanitizers to guard.

#include <random>

#include "cpu/z80/z80_fixture.h"

namespace {

std::array<bytes, 4> pages;

/// As on the board, the high byte of a port that is read selects the page.
uint32_t select_page(uint32_t port) {
    // The low bit of the port picks bank 1 or 2 and the high byte, modulo 4, the page: port 0x0200
    // puts page 2 into bank 1.
    cpu_bank_set(1 + port % 2, pages[(port >> 8) % pages.size()]);
    return 0;
}

// Gives each test a started machine with page 0 in bank 1 and page 1 in bank 2. 0xC003 to 0xDFFF
// is mapped to nothing.
class z80_fetch : public testing::Test {
protected:
    z80_fetch() {
        static constexpr memory_read_entry reads[] = {
            {0x0000, 0x7FFF, map_code::rom},
            {0x8000, 0x9FFF, map_code::bank1},
            {0xA000, 0xBFFF, map_code::bank2},
            {0xC000, 0xC002, +[](uint32_t offset) { return 0x3C + offset; }},  // INC A; DEC A; LD A,n
            {0xE000, 0xFFFF, map_code::ram},
        };
        static constexpr memory_write_entry writes[] = {{0x0000, 0xBFFF, map_code::rom},
                                                        {0xE000, 0xFFFF, map_code::ram}};
        static constexpr port_entry<read_handler> inputs[] = {{0, 0xFFFF, select_page}};
        region = machine.add_region(0x10000);
        machine.board.cpu[0] = {.cpu_type = CPU_Z80,
                                .wide_ports = true,
                                .clock = 4'000'000,
                                .read_map = reads,
                                .write_map = writes,
                                .port_read_map = inputs};
        machine.start();
        // The last page ends after 0x101 bytes, so in bank 1 its data stops at 0x8100, although
        // the bank goes on to 0x9FFF.
        pages = {bytes(0x2000), bytes(0x2000), bytes(0x2000), bytes(0x101)};  // the last is too short for its bank
        cpu_bank_set(1, pages[0]);
        cpu_bank_set(2, pages[1]);
        z80.reset(nullptr);
    }

    // With a budget of 0 the core runs a single instruction.
    void step_at(uint32_t address) {
        z80.set_pc(address);
        z80.execute(0);
    }

    const cpu_interface& z80 = z80_interface;
    test_machine machine;
    std::span<uint8_t> region;
};

// Each LD HL,nn starts so close to the end of an area that its operand lies partly or wholly in
// the next: ROM into bank 1, bank 1 into bank 2, bank 2 into the device, and the top of RAM round
// to address 0. The device yields 0x3C and 0x3D, hence 0x3D3C.
TEST_F(z80_fetch, an_instruction_goes_on_in_whatever_is_mapped_next) {
    constexpr uint8_t ld_hl = 0x21;
    region[0x7FFF] = ld_hl, pages[0][0] = 0x01, pages[0][1] = 0x02;
    pages[0][0x1FFE] = ld_hl, pages[0][0x1FFF] = 0x03, pages[1][0] = 0x04;
    pages[1][0x1FFF] = ld_hl;
    region[0xFFFE] = ld_hl, region[0xFFFF] = 0x05, region[0] = 0x06;
    for (const auto& [address, word] :
         {std::pair{0x7FFF, 0x0201}, {0x9FFE, 0x0403}, {0xBFFF, 0x3D3C}, {0xFFFE, 0x0605}}) {
        step_at(address);
        EXPECT_EQ(z80.get_reg(Z80_HL), word);
        EXPECT_EQ(z80.get_pc(), (address + 3) & 0xFFFF);
    }
}

TEST_F(z80_fetch, code_that_switches_its_own_bank_goes_on_in_the_new_page) {
    std::ranges::copy(bytes{0xED, 0xA2, 0x3E, 0}, pages[0].begin());  // INI; LD A,page
    std::ranges::copy(bytes{0x00, 0x00, 0x3E, 2}, pages[2].begin());
    // INI puts BC on the port bus, so 0x0200 brings page 2 into bank 1 while code runs there. The
    // core then has to fetch 0x8002 from the new page; a stale pointer to the old one would load 0
    // into A instead of 2.
    z80.set_reg(Z80_BC, 0x0200);
    z80.set_pc(0x8000);
    z80.execute(16 + 7);
    EXPECT_EQ(z80.get_reg(Z80_AF) >> 8, 2);
}

TEST_F(z80_fetch, the_search_for_a_delay_loop_stops_at_the_end_of_the_bank) {
    // DEC BC; LD A,B; OR C; JP NZ,0x9FFB. The last one to five bytes of bank 1 get the start of
    // it, and bank 2 goes on with zeros, so the loop is never complete. BC then drops once, from
    // 100 to 99; a search that took the loop for whole would change it further.
    const bytes loop = {0x0B, 0x78, 0xB1, 0xC2, 0xFB, 0x9F};
    for (size_t inside = 1; inside < loop.size(); ++inside) {
        std::copy_n(loop.begin(), inside, pages[0].end() - inside);
        z80.set_reg(Z80_BC, 100);
        z80.set_pc(0xA000 - inside);
        z80.execute(40);
        EXPECT_EQ(z80.get_reg(Z80_BC), 99) << inside;
    }
}

TEST_F(z80_fetch, random_bytes_stay_within_their_memory) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(80);
    // Starting up to five bytes below an edge makes instructions run across it. 0x8101 and 0xA101
    // are where the short page ends in either bank.
    constexpr uint32_t edges[] = {0x8000, 0x8101, 0xA000, 0xA101, 0xC000, 0xC003, 0xE000, 0x10000};
    for (int image = 0; image < 20; ++image) {
        std::ranges::generate(region, std::ref(random));
        for (bytes& page : pages)
            std::ranges::generate(page, std::ref(random));
        const bytes rom(region.begin(), region.begin() + 0x8000);

        for (int slice = 0; slice < 3000; ++slice) {
            z80.set_pc(slice % 2 ? random() : edges[random() % std::size(edges)] - random() % 6);
            // A HALT met in the last slice would otherwise leave the core stopped for this one.
            z80.set_reg(Z80_HALT, 0);
            z80.set_irq_line(0, random() % 4 == 0);
            z80.set_nmi_line(random() % 16 == 0);
            select_page(random());
            // The core has to use up its budget whatever it meets; it may overshoot by finishing
            // an instruction.
            ASSERT_GE(z80.execute(300), 300);
        }
        // The random code has written all over the address space, and none of it may have changed
        // the ROM.
        ASSERT_TRUE(std::ranges::equal(rom, region.first(rom.size())));
    }
}

}  // namespace
