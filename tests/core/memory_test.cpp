/*
 * Checks reads and writes on the 16-bit and 24-bit address buses, first with random maps against a
 * slow model, then with fixed maps for single edge cases. A test fills the read and write lists
 * and calls start(), which adds the region, hands the lists to the board and starts the machine.
 * Write handlers record their offset and data in a shared list, which start() empties, so the
 * order of handler calls can be compared too.
 */
#include "core/memory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "core/cpu.h"
#include "core/timer.h"
#include "support/test_machine.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

std::vector<std::pair<uint32_t, uint32_t>> handled;

// The odd factor gives offsets below 64 KB a different value each, so a wrong offset shows in the
// result: 2 gives 0x4EA2 and 3 gives 0xECD9.
uint32_t read_offset(uint32_t offset) {
    return (offset * 0x9E37 + 0x1234) & 0xFFFF;
}

void note_write(uint32_t offset, uint32_t data) {
    handled.emplace_back(offset, data);
}

class bus_test : public testing::Test {
protected:
    void start(cpu_type_id type, size_t region_size) {
        handled.clear();
        image = machine.add_region(region_size);
        machine.board.cpu[0] = {.cpu_type = type, .clock = 1'000'000, .read_map = reads, .write_map = writes};
        machine.start();
    }

    test_machine machine;
    std::vector<memory_read_entry> reads;
    std::vector<memory_write_entry> writes;
    std::span<uint8_t> image;
};

/// Random overlapping ranges on a 64 KB stretch of a bus, and a model that walks the list for every byte.
class random_maps : public bus_test, public testing::WithParamInterface<std::tuple<cpu_type_id, int>> {
protected:
    // The order matters: the first five kinds index the table of map codes, and those up to rom
    // have their memory in the region.
    enum class kind { ram, rom, nop, handler, bank, unmapped };

    random_maps() : wide(std::get<0>(GetParam()) == CPU_M68000), random(std::get<1>(GetParam())) {
        for (int i = 0; i < 8; ++i) {
            // On the 68000 a range covers whole words: 0x1235 to 0x1250 becomes 0x1234 to 0x1251.
            // Entries with an odd index stay short, so that several edges fall close together.
            const uint32_t start = random() % 0xF000 & ~uint32_t{wide};
            const uint32_t end = std::min<uint32_t>(start + random() % (i % 2 ? 0x40 : 0x6000), 0xFFFF) | wide;
            const auto bank = static_cast<map_code>(static_cast<int>(map_code::bank1) + i);
            const map_code codes[] = {map_code::ram, map_code::rom, map_code::nop, map_code::nop, bank};
            kinds.push_back(static_cast<kind>(random() % 5));
            reads.push_back({start, end, codes[static_cast<int>(kinds[i])]});
            writes.push_back({start, end, codes[static_cast<int>(kinds[i])]});
            if (kinds[i] == kind::handler) {
                reads[i].handler = read_offset;
                writes[i].handler = note_write;
            }
        }
        start(std::get<0>(GetParam()), 0x10000);
        std::ranges::generate(image, std::ref(random));
        model_image.assign(image.begin(), image.end());
        for (int i = 0; i < 8; ++i) {
            banks[i].resize(random() % 0x6000);  // often shorter than its range
            std::ranges::generate(banks[i], std::ref(random));
            cpu_bank_set(i + 1, banks[i]);
        }
        model_banks = banks;
    }

    struct place {
        kind what = kind::unmapped;
        uint32_t offset = 0;
        uint8_t* byte = nullptr;
    };

    // The first entry that holds the address wins. On the 68000 the two bytes of a word are
    // swapped in memory, so address 4 lies at index 5, and the length of a bank is checked against
    // that index.
    place find(uint32_t address) {
        for (size_t i = 0; i < reads.size(); ++i) {
            if (address < reads[i].start || address > reads[i].end)
                continue;
            const uint32_t offset = address - reads[i].start;
            if (kinds[i] == kind::bank && (offset ^ wide) < model_banks[i].size())
                return {kinds[i], offset, &model_banks[i][offset ^ wide]};
            return {kinds[i], offset, kinds[i] <= kind::rom ? &model_image[address ^ wide] : nullptr};
        }
        // An address outside all ranges still reaches the region on the Z80's bus, but nothing on
        // the 68000's.
        return {.byte = wide ? nullptr : &model_image[address]};
    }

    // Larger reads are put together from halves, the high one first: four bytes at 0x10 are the
    // word at 0x10 shifted left by 16 and the word at 0x12.
    uint32_t model_read(uint32_t address, int size) {
        if (size > 1)
            return model_read(address, size / 2) << size * 4 | model_read(address + size / 2, size / 2);
        const place found = find(address);
        if (found.what != kind::handler)
            return found.byte ? *found.byte : 0;
        // A handler on the 68000 sees the even offset and answers with a whole word: of 0x4EA2 the
        // even address gets 0x4E, the odd one 0xA2.
        return read_offset(found.offset & ~uint32_t{wide}) >> (wide && address % 2 == 0 ? 8 : 0) & 0xFF;
    }

    // A handler takes a word in one call, so a word is split for memory alone, while a long makes
    // two calls, high word first.
    void model_write(uint32_t address, int size, uint32_t value) {
        const place found = find(address);
        if (size == 4 || (size == 2 && found.what != kind::handler)) {
            model_write(address, size / 2, value >> size * 4);
            model_write(address + size / 2, size / 2, value & ((1U << size * 4) - 1));
        } else if (found.what == kind::handler) {
            // The upper half masks the byte that is to be kept: 0x12 goes out as 0xFF000012 to an
            // odd address and as 0x00FF1200 to an even one.
            if (wide && size == 1)
                value = address % 2 ? 0xFF000000 | value : 0x00FF0000 | value << 8;
            model_handled.emplace_back(found.offset & ~uint32_t{wide}, value);
        } else if (found.byte && found.what != kind::rom) {
            *found.byte = value;
        }
    }

    uint32_t read(uint32_t address, int size) const {
        if (size == 1)
            return wide ? memory_read8_bus24(address) : memory_read8_bus16(address);
        return size == 2 ? memory_read16_bus24(address) : memory_read32_bus24(address);
    }

    void write(uint32_t address, int size, uint32_t value) const {
        if (size == 1)
            wide ? memory_write8_bus24(address, value) : memory_write8_bus16(address, value);
        else
            size == 2 ? memory_write16_bus24(address, value) : memory_write32_bus24(address, value);
    }

    const bool wide;
    std::mt19937 random;
    std::vector<kind> kinds;
    std::array<std::vector<uint8_t>, 8> banks, model_banks;
    std::vector<uint8_t> model_image;
    std::vector<std::pair<uint32_t, uint32_t>> model_handled;
};

TEST_P(random_maps, agree_with_a_first_match_model) {
    for (int i = 0; i < 100'000; ++i) {
        const memory_read_entry& range = reads[random() % reads.size()];
        // A third of the accesses fall from four bytes before to three bytes after an edge; the
        // mask below brings those under zero back into the 64 KB.
        const uint32_t near_an_edge = (i % 2 ? range.start : range.end) + random() % 8 - 4;
        const int size = wide ? 1 << random() % 3 : 1;
        const uint32_t address = (i % 3 ? random() : near_an_edge) & (size > 1 ? 0xFFFE : 0xFFFF);
        const uint32_t value = random() >> (32 - 8 * size);
        // The read comes before the write, so it also checks what earlier turns have left there.
        ASSERT_EQ(read(address, size), model_read(address, size)) << std::hex << address << " size " << size;
        write(address, size, value);
        model_write(address, size, value);
    }
    EXPECT_TRUE(std::ranges::equal(image, model_image));
    EXPECT_TRUE(banks == model_banks);
    EXPECT_TRUE(handled == model_handled);
}

INSTANTIATE_TEST_SUITE_P(both_buses, random_maps,
                         testing::Combine(testing::Values(CPU_Z80, CPU_M68000), testing::Range(0, 6)));

TEST_F(bus_test, no_access_leaves_its_memory) {
    reads = {{0, 0xFFFF, map_code::ram}, {0xFFF000, 0xFFFFFF, map_code::bank1}};
    writes = {{0, 0xFFFF, map_code::ram}, {0xFFF000, 0xFFFFFF, map_code::bank1}};
    start(CPU_M68000, 0x100);  // far shorter than its map
    std::vector<uint8_t> bank(0x1000);
    cpu_bank_set(1, bank);

    memory_write32_bus24(0xFFFFFE, 0x11223344);  // wraps to address 0
    EXPECT_EQ(memory_read16_bus24(0), 0x3344);
    EXPECT_EQ(memory_read32_bus24(0xFFFFFE), 0x11223344U);

    memory_write16_bus24(0xFFFFFF, 0xAABB);  // an odd word at the end of the bank
    EXPECT_EQ(memory_read16_bus24(0xFFFFFF), 0x00BB);

    EXPECT_EQ(memory_read32_bus24(0x8000), 0U);
    // The high word fills the region's last two bytes and the low word begins the extra block.
    memory_write32_bus24(0xFE, 0x55667788);  // RAM beyond the region lives in an extra block
    EXPECT_EQ(memory_read32_bus24(0xFE), 0x55667788U);

    // 0x200 lies past the 0x100 bytes of the region, so the bank has no memory: the write is lost
    // and the read gives 0.
    cpu_bank_set(1, region_from(0, 0x200));
    memory_write8_bus24(0xFFF000, 1);
    EXPECT_EQ(memory_read8_bus24(0xFFF000), 0);
}

TEST_F(bus_test, a_map_entry_receives_its_memory_also_beyond_the_region) {
    std::span<uint8_t> inside, beyond;
    reads = {{0x10, 0x1F, map_code::ram, &inside}, {0x100000, 0x10FFFF, map_code::bank1, &beyond}};
    start(CPU_M68000, 0x1000);
    EXPECT_EQ(inside.data(), &image[0x10]);
    EXPECT_EQ(inside.size(), 0x10U);
    ASSERT_EQ(beyond.size(), 0x10000U);
    beyond[0xFFFF] = 0x5A;
    // Bytes are swapped within a word, so the last byte of the memory answers at the even address
    // 0x10FFFE.
    EXPECT_EQ(memory_read8_bus24(0x10FFFE), 0x5A);
}

TEST_F(bus_test, a_range_stays_unmapped_when_the_handler_slots_run_out) {
    for (uint32_t i = 0; i < 52; ++i)
        reads.push_back({i << 12, i << 12 | 0xFFF, read_offset});
    log_capture log;
    start(CPU_M68000, 0x40000);
    image[0] = 0xEE;
    EXPECT_EQ(memory_read16_bus24(0), 0);
    EXPECT_EQ(memory_read16_bus24(0x1002), read_offset(2));

    memory_install_read_handler(0, 0x1002, 0x1003, read_offset);
    // The old range still answers: a handler installed at 0x1002 would see offset 0 and return
    // 0x1234.
    EXPECT_EQ(memory_read16_bus24(0x1002), read_offset(2));
    EXPECT_THAT(log.text(), HasSubstr("read memory hardware pattern over !\nFailed to install new memory handler.\n"));
    EXPECT_THAT(log.text(), HasSubstr("warning - read unmapped memory address 00000000\n"));
}

TEST_F(bus_test, the_opcode_window_ends_where_its_memory_or_its_range_does) {
    reads = {{0, 0x7FFF, map_code::rom}, {0x8000, 0xBFFF, map_code::bank5}, {0xF800, 0xFFFF, map_code::ram}};
    start(CPU_Z80, 0x40000);
    const auto window_at = [](uint32_t pc) {
        memory_set_opbase_bus16(pc);
        return std::pair(opcode_base.start, opcode_base.size);
    };
    EXPECT_THAT(window_at(0x100), Pair(0, 0x8000));
    EXPECT_THAT(window_at(0xFFFF), Pair(0xF800, 0x800));
    EXPECT_THAT(window_at(0xC000), Pair(0, 0));
    EXPECT_THAT(window_at(0x8000), Pair(0x8000, 0x4000));

    // Moving a bank drops the window that lay in it. From 0x3F000 the region has 0x1000 bytes
    // left, fewer than the 0x4000 of the range.
    cpu_bank_set(5, region_from(0, 0x3F000));
    EXPECT_FALSE(opcode_base.contains(0x8000));
    EXPECT_THAT(window_at(0x8000), Pair(0x8000, 0x1000));
    EXPECT_EQ(opcode_base.opcodes, &image[0x3F000]);

    // Opcodes are not fetched through a handler, so the window stops in front of it.
    memory_install_read_handler(0, 0x200, 0x200, read_offset);
    EXPECT_THAT(window_at(0x100), Pair(0, 0x200));
}

TEST_F(bus_test, decoded_opcodes_lie_apart_from_their_operands) {
    std::vector<uint8_t> decoded(0x100);
    reads = {{0, 0xFF, map_code::rom}};
    writes = {{0, 0xFF, map_code::ram_and_opcodes}};
    memory_set_opcode_image(decoded);
    start(CPU_Z80, 0x100);
    memory_set_opbase_bus16(0);
    EXPECT_EQ(opcode_base.opcodes, decoded.data());
    EXPECT_EQ(opcode_base.arguments, image.data());
    memory_write8_bus16(5, 0x77);
    // The AND gives 0x77 when both copies hold its bits, so one write has reached the opcodes and
    // the operands.
    EXPECT_EQ(decoded[5] & image[5], 0x77);
}

TEST_F(bus_test, a_bank_slot_can_become_a_handler_nothing_or_a_bank_again) {
    reads = {{0x8000, 0x8FFF, map_code::bank2}};
    start(CPU_Z80, 0x10000);
    image[0x8003] = 0x42;
    memory_bank_read_slot_set(2, read_offset);
    EXPECT_EQ(memory_read8_bus16(0x8003), read_offset(3) & 0xFF);
    memory_bank_read_slot_set(2, map_code::nop);
    EXPECT_EQ(memory_read8_bus16(0x8003), 0);
    memory_bank_read_slot_set(2, map_code::bank2);
    EXPECT_EQ(memory_read8_bus16(0x8003), 0x42);
}

TEST_F(bus_test, port_numbers_have_eight_bits_unless_the_cpu_says_sixteen) {
    static constexpr port_entry<write_handler> ports[] = {{0x30, 0x3F, note_write}, {0x1200, 0x12FF, note_write}};
    start(CPU_Z80, 0);
    machine.board.cpu[0].port_write_map = ports;
    port_write(0x1234, 1);
    machine.board.cpu[0].wide_ports = true;
    port_write(0x1234, 2);
    port_write(0x0040, 3);
    // With eight bits 0x1234 is port 0x34, offset 4 of the first range; with sixteen it is offset
    // 0x34 of the second. Port 0x0040 lies in neither and calls nothing.
    EXPECT_THAT(handled, ElementsAre(Pair(4, 1), Pair(0x34, 2)));
    EXPECT_EQ(port_read(0x30), 0U);
}

TEST_F(bus_test, a_peek_reaches_handlers_but_does_not_put_the_cpu_to_sleep) {
    reads = {{0, 1, +[](uint32_t) {
                  cpu_spin_until_interrupt();
                  return 0x1234U;
              }}};
    start(CPU_M68000, 0);
    timer_cpu_suspend(0, false);
    EXPECT_EQ(cpu_peek(0, 1), 0x34);
    EXPECT_TRUE(cpu_is_running(0));
    // Beyond the 24 address bits a peek gives 0 and does not wrap to address 1; a processor that
    // does not exist gives 0 as well.
    EXPECT_EQ(cpu_peek(0, 0x1000001), 0);
    EXPECT_EQ(cpu_peek(9, 1), 0);
}

}  // namespace
