// The registers, banks and interrupts, as the two CPUs see them.

#include <gmock/gmock.h>

#include <algorithm>

#include "console.h"
#include "core/cpu.h"
#include "core/cpu_queries.h"
#include "core/input_ports.h"
#include "core/memory.h"
#include "core/timer.h"
#include "core/upcalls.h"
#include "cpu/m68000/m68000.h"
#include "cpu/z80/z80.h"
#include "dos/input.h"
#include "drivers/neogeo/backup_ram.h"
#include "drivers/neogeo/calendar.h"
#include "drivers/neogeo/video_memory.h"
#include "sound/ym2610.h"
#include "support/test_board.h"
#include "support/test_host.h"
#include "support/test_machine.h"
#include "util/text.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// GoogleTest builds a new fixture for each test and destroys it after the test body, so the
// directory outlives the boards declared there.
class Board : public testing::Test {
    temp_directory directory;
};

using byte_list = std::vector<uint8_t>;

constexpr uint32_t level1_count = 0x100000;
constexpr uint32_t level2_count = 0x100002;

/// The M68000 counts its interrupts and repeats `loop`. The Z80 answers each command with its complement.
void load_programs(std::initializer_list<uint16_t> loop = {}) {
    // The reset vector: the stack pointer starts at $10F000 and the program counter at $200. The
    // next line fills the vectors of interrupt levels 1 and 2, at $64 and $68.
    test_board::program(0x000, {0x0010, 0xF000, 0x0000, 0x0200});
    test_board::program(0x064, {0x0000, 0x0100, 0x0000, 0x0110});
    test_board::program(0x100, {0x5279, 0x0010, 0x0000, 0x4E73});  // addq.w #1,$100000; rte
    test_board::program(0x110, {0x5279, 0x0010, 0x0002, 0x4E73});
    // A reset leaves the interrupt mask at 7. This lowers it to 0 and stays in supervisor mode;
    // without it neither counter would move.
    test_board::program(0x200, {0x46FC, 0x2000});  // move #$2000,sr
    test_board::program(0x204, loop);
    // The jump goes right behind the loop words, at $20C for a loop of four. With an empty loop it
    // sits at $204 and jumps to itself.
    test_board::program(0x204 + 2 * loop.size(), {0x4EF8, 0x0204});  // jmp $204

    std::vector<uint8_t>& z80 = current_machine.regions[REGION_SOUND];
    std::ranges::copy(byte_list{0x31, 0xFE, 0xFF, 0x18, 0xFE}, z80.begin());             // ld sp,$fffe; jr $
    // This is the NMI handler at $66. It overwrites A without saving it, which is harmless because
    // the main program only spins, but it needs the stack pointer set above for its return.
    std::ranges::copy(byte_list{0xDB, 0x00, 0x2F, 0xD3, 0x0C, 0xED, 0x45}, &z80[0x66]);  // in; cpl; out; retn
}

void set_raster_line(int line, uint16_t command) {
    test_board::write(0x3C0008, line * 384 >> 16);
    test_board::write(0x3C000A, line * 384);
    test_board::write(0x3C0006, command);
}

// The matches are copied into strings because callers pass a temporary text, and views into it
// would dangle after the call.
std::vector<std::string> lines_starting(const std::string& text, std::string_view start) {
    std::vector<std::string> found;
    for (const std::string_view line : split_lines(text)) {
        if (line.starts_with(start))
            found.emplace_back(line);
    }
    return found;
}

TEST_F(Board, ProgramBanksStayInsideTheRom) {
    struct {
        uint32_t size;
        uint16_t bank;
        uint16_t megabyte_seen;
        const char* warning;
    } const cases[] = {
        {0x100000, 1, 0, "warning: bankswitch to 01 but no banks available\n"},
        {0x180000, 0, 1, ""},
        {0x180000, 1, 1, "warning: bankswitch to empty bank 01\n"},
        {0x500000, 3, 4, ""},
        {0x500000, 0x0A, 3, ""},
        {0x500000, 4, 1, "warning: bankswitch to empty bank 04\n"},
    };
    for (const auto& [size, bank, megabyte_seen, warning] : cases) {
        const test_board board(blank_cartridge{.program_size = size}.record());
        // The first word of each megabyte holds that megabyte's number, so a read at the start of
        // the window tells which one is mapped.
        for (uint32_t address = 0; address < size; address += 0x100000)
            board.program(address, {uint16_t(address >> 20)});
        EXPECT_EQ(board.read(0x200000), size > 0x100000 ? 1 : 0);

        log_capture log;
        board.write(0x2FFFF0, bank);
        EXPECT_EQ(log.text(), warning);
        EXPECT_EQ(board.read(0x200000), megabyte_seen);
        // A ROM of 0x180000 bytes fills only half of the window, so its last word lies past the
        // end and must still read as 0.
        EXPECT_EQ(board.read(0x2FFFFE), 0);
    }
}

TEST_F(Board, SoundWindowsFollowTheUpperAddressLines) {
    const test_board board;
    for (int page = 0; page < 0x80; ++page)
        current_machine.regions[REGION_SOUND][page * 0x800] = page;
    const auto pages = [] {
        return std::vector{cpu_peek(1, 0x8000), cpu_peek(1, 0xC000), cpu_peek(1, 0xE000), cpu_peek(1, 0xF000)};
    };
    EXPECT_THAT(pages(), ElementsAre(0x10, 0x18, 0x1C, 0x1E));

    const cpu_context_scope context(sound_cpu);
    // Reading a port is what switches. The low byte picks the window and the high byte the bank,
    // which wraps at the 256 KB: 0x12 becomes 2 of sixteen 16 KB banks, so page 2 * 8 shows. The
    // other windows hold 4, 2 and 1 pages.
    for (const uint32_t port : {0x120B, 0xFF0A, 0x4309, 0xFF08})
        port_read(port);
    EXPECT_THAT(pages(), ElementsAre(2 * 8, 0x1F * 4, 3 * 2, 0x7F));
}

TEST_F(Board, ACommandIsPendingUntilTheZ80ReadsIt) {
    options.samplerate = 22050;
    test_board board;
    load_programs();
    board.power_on();
    board.run_frames(1);
    board.write(0x320000, 0x0300);
    board.run_frames(2);
    EXPECT_EQ(board.read(0x320000) >> 8, 0xFC);

    // While the command waits, the previous answer is read with its top bit clear, 0xFC becoming
    // 0x7C. Once the Z80 has run, the bit is back and the answer is the complement of 0x11, 0xEE.
    board.write(0x320000, 0x1100);
    EXPECT_EQ(board.read(0x320000) >> 8, 0x7C);
    board.run_frames(2);
    EXPECT_EQ(board.read(0x320000) >> 8, 0xEE);

    current_machine.sample_rate = 0;
    EXPECT_EQ(board.read(0x320000) >> 8, 0x01);
}

TEST_F(Board, ControlsAppearInTheirRegisters) {
    const test_board board;
    EXPECT_EQ(current_machine.input_ports.size(), 208U);
    board.set_switch("Free Play", 0);
    EXPECT_EQ(board.read(0x300000), 0xFFBF);
    EXPECT_EQ(board.read(0x340000), 0xFF00);
    EXPECT_EQ(board.read(0x380000), 0xFF00);
    EXPECT_EQ(board.read(0x300080), 0x0080);
    EXPECT_EQ(board.read(0x320000), 0x0107);

    current_machine.input_ports[21].keycode = scancode::y;  // player 2's D
    host.hold({scancode::up, scancode::y, scancode::digit7, scancode::f2});
    // The held keys have to be taken in first, since the ports are then worked out from them.
    // Pressed controls read as 0 bits: up turns 0xFF into 0xFE.
    input_frame_end();
    input_ports_update_frame();
    EXPECT_EQ(board.read(0x300000), 0xFEBF);
    EXPECT_EQ(board.read(0x380000), 0xF700);
    EXPECT_EQ(board.read(0x300080), 0x0000);
    EXPECT_EQ(board.read(0x340000), 0x7F00);
    // The option acts at the read itself, on a board already built: the register now gives 0xFE,
    // the same high byte as the first controller.
    options.trackball = true;
    EXPECT_EQ(board.read(0x340000), 0xFE00);
}

TEST_F(Board, TheTrackballsAxesShareTheFirstController) {
    options.trackball = true;
    const test_board board;
    const auto y_axis = std::ranges::find(current_machine.input_ports, IPT_TRACK_Y, input_code);
    y_axis->default_value = 0x20;
    input_ports_restart();
    input_ports_update_frame();

    std::vector<int> positions;
    // The axis changes when the select goes from 0 to 1 and not when it falls back, so the third
    // read repeats the second and the fourth returns to the first axis.
    for (const uint16_t select : {0, 1, 0, 1}) {
        board.write(0x380000, select);
        positions.push_back(board.read(0x300000) >> 8);
    }
    EXPECT_THAT(positions, ElementsAre(0x7F, 0x20, 0x20, 0x7F));
}

TEST_F(Board, TheVideoRamPortStepsByItsModulo) {
    test_board board;
    board.start_video();
    board.write(0x3C0000, 0xFFFF);
    board.write(0x3C0002, 0x1111);
    board.write(0x3C0004, 0xFFFE);
    // The first write stepped the address by one, from 0xFFFF round to 0, where this word lands.
    // The new modulo of -2 then moves it to 0xFFFE, which the CPU sees at 0x61FFFC.
    board.write(0x3C0002, 0x2222);
    cpu_poke(main_cpu, 0x61FFFD, 0x33);
    EXPECT_THAT((std::vector{board.read(0x61FFFE), board.read(0x600000), board.read(0x3C0004)}),
                ElementsAre(0x1111, 0x2222, 0xFFFE));
    // Three equal answers also show that reading does not step the address.
    for (const uint32_t port : {0x3C0000, 0x3C0002, 0x3C000A})
        EXPECT_EQ(board.read(port), 0x0033);
}

TEST_F(Board, ThePaletteHasTwoBanksOfFiveBitGuns) {
    test_board board;
    board.start_video();
    board.write(0x401FFE, 0x1234);
    cpu_poke(main_cpu, 0x401FFE, 0x56);
    // The address written to selects the bank, not the value: both writes carry 0. The colour was
    // stored in the bank that 0x3A001E selects.
    board.write(0x3A000E, 0);
    EXPECT_EQ(board.read(0x401FFE), 0);
    board.write(0x3A001E, 0);
    EXPECT_EQ(board.read(0x401FFE), 0x5634);

    EXPECT_EQ(neogeo_colour_convert(0x7FFF), (rgb{255, 255, 255}));
    // Bit 14 is the lowest bit of red, and 1 of 31 widens to 8; bit 15 has no effect here. In the
    // next colour green is 8 * 2 = 16, widened to 16 * 8 + 16 / 4 = 132.
    EXPECT_EQ(neogeo_colour_convert(0xC000), (rgb{8, 0, 0}));
    EXPECT_EQ(neogeo_colour_convert(0x1080), (rgb{0, 132, 8}));
}

TEST_F(Board, RasterInterruptsComeAtTheirLinesInEveryFrame) {
    // The second program sends commands without pause, so the M68000 is waiting for the Z80 as the frame ends.
    for (const bool sends_commands : {false, true}) {
        options.samplerate = 22050;
        test_board board(blank_cartridge{.machine = &neogeo_raster_machine_driver}.record());
        sends_commands ? load_programs({0x13FC, 0x0001, 0x0032, 0x0000}) : load_programs();
        board.power_on();
        set_raster_line(40, 0xD0);
        // The first position sets where the interrupts begin and this one how far apart they are:
        // 40, 56 and so on to 248, fourteen in a frame.
        set_raster_line(16, 0x90);

        std::vector<std::string> expected;
        for (int line = 40; line <= 248; line += 16)
            expected.push_back(format_text("trigger IRQ2 at line %d (%d)", line, line - 36));
        expected.emplace_back("trigger IRQ1");
        for (int frame = 1; frame <= 20; ++frame) {
            log_capture log;
            board.run_frames(1);
            EXPECT_EQ(lines_starting(log.text(), "trigger"), expected);
            EXPECT_THAT(log.text(), testing::AllOf(HasSubstr("refresh 0-3\n"), HasSubstr("refresh 196-211\n"),
                                                   HasSubstr("REFRESH 212-223\n")));
            EXPECT_EQ(board.read(level2_count), 14 * frame);
            EXPECT_THAT(board.read(level1_count), testing::AnyOf(frame, frame - 1));  // the last may still be pending
        }
    }
}

TEST_F(Board, TheOtherMachinesRaiseLevel2OnceAFrameAfterTheStartCommand) {
    test_board board;
    load_programs();
    board.power_on();
    set_raster_line(40, 0xD0);
    board.run_frames(3);
    board.write(0x3C0006, 0x90);
    board.run_frames(3);
    // The three frames before the start command add nothing to level 2, while level 1 counts all
    // six.
    EXPECT_EQ(board.read(level2_count), 3);
    EXPECT_EQ(board.read(level1_count), 6);

    host.hold({scancode::f1});
    input_frame_end();
    board.run_frames(2);
    EXPECT_EQ(board.read(level2_count), 5);
}

TEST_F(Board, TheAnimationCounterFollowsItsSpeed) {
    test_board board;
    load_programs();
    board.power_on();
    const auto counts = [&](int frames) {
        std::string seen;
        while (frames-- > 0) {
            board.run_frames(1);
            seen += std::to_string(board.read(0x3C0006) & 0xFF);
        }
        return seen;
    };
    // The counter moves every four frames at first and every two after the write of 2. A speed of
    // 0 keeps the two, and the count wraps from 7 to 0.
    EXPECT_EQ(counts(9), "000011112");
    board.write(0x3C0006, 0x0200);
    EXPECT_EQ(counts(4), "2334");
    board.write(0x3C0006, 0x1100);  // no speed, with a bit beyond the field
    EXPECT_EQ(counts(8), "45566770");
}

TEST_F(Board, AResetClearsTheRamAndWritesTheTerritory) {
    test_board board;
    board.power_on();
    EXPECT_EQ(board.read(0xC00400), 0x8002);
    board.write(0x10FFFE, 1);
    board.set_switch("Territory", 1);
    board.set_switch("Machine Mode", 0);
    // The switches reach the system ROM only through this reset. Territory is the low byte and the
    // machine mode the top bit, so 0x8002 becomes 0x0001.
    cpu_reset_machine();
    EXPECT_EQ(board.read(0xC00400), 0x0001);
    EXPECT_EQ(board.read(0x10FFFE), 0);
}

TEST_F(Board, EitherLayoutOfTheSystemRomIsPatched) {
    const test_board board;
    // The ROM is blank, so every word that is not zero is a patch. A 4e71, the M68000's nop, is
    // listed by its address alone; 4ef9 with the two words after it is a long jump.
    const auto patched = [&] {
        std::string words;
        for (uint32_t address = 0xC00000; address < 0xC20000; address += 2) {
            if (const uint16_t word = board.read(address))
                words += word == 0x4E71 ? format_text("%x ", address & 0xFFFFF)
                                        : format_text("%x=%x ", address & 0xFFFFF, word);
        }
        return words;
    };
    EXPECT_EQ(patched(), "10c2a 10c2c 10c40=4ef9 10c42=c1 10c44=c94 10d3e 10d40 10d46 10d48 10d8c 10d8e ");

    std::ranges::fill(current_machine.regions[REGION_SYSTEM], 0);
    // This word marks the second layout, whose patches all lie 0xED6 higher: 10c2a becomes 11b00.
    // The ROM is cleared first so that the earlier patches do not show up again.
    store<uint16_t>(&current_machine.regions[REGION_SYSTEM][0x11B00], 0x4EBA);
    neogeo_driver_init();
    EXPECT_EQ(patched(), "11b00 11b02 11b16=4ef9 11b18=c1 11b1a=1b6a 11c14 11c16 11c1c 11c1e 11c62 11c64 ");
}

TEST_F(Board, OnlyWholeBlocksOfHalfBlankSamplesAreRepaired) {
    const test_board board(blank_cartridge{.samples_size = 0x500000}.record());
    std::vector<uint8_t>& samples = current_machine.regions[REGION_ADPCM_A];
    std::ranges::fill(samples, 0xFF);
    // One odd byte other than 0xFF spares the whole first 2 MB block. In the second block the odd
    // bytes become 0x80 and the even ones stay, and the last megabyte is no whole block.
    samples[0x1FFFFF] = 0;
    neogeo_driver_init();
    EXPECT_THAT((std::vector{samples[1], samples[0x200000], samples[0x200001], samples[0x3FFFFF], samples[0x400001]}),
                ElementsAre(0xFF, 0xFF, 0x80, 0x80, 0xFF));
    EXPECT_EQ(neogeo_ym2610_interface.chips[0].adpcm_b_region, REGION_ADPCM_A);
}

TEST_F(Board, IdleLoopsAreKnownByGameAndProgramCounter) {
    struct {
        const char* game;
        uint32_t address, pc;
        uint16_t word, answer;
        bool waits;
    } const cases[] = {
        {"ridhero", 0x1000CA, 0xEDB0, 7, 0, true},
        {"ridhero", 0x1000CA, 0xEDB2, 7, 7, false},
        {"ridhero", 0x1000CA, 0, 7, 7, false},
        {"Ridhero", 0x1000CA, 0xEDB0, 7, 7, false},
        {"zedblade", 0x109004, 0xA3FA, 7, 0, true},
        {"trally", 0x100206, 0x1295C, 0, 0xFFFF, true},
        {"wjammers", 0x10005A, 0x1362E, 0x8007, 7, true},
        {"pulstar", 0x101000, 0x2052, 0, 0xFFFF, true},
        {"pulstar", 0x101000, 0x2052, 7, 0xFFFF, false},
        {"cyberlip", 0x107BB4, 0x2218, 7, 0x0F0F, true},
    };
    for (const auto& [game, address, pc, word, answer, waits] : cases) {
        SCOPED_TRACE(format_text("%s at %x", game, pc));
        // A new board for each case keeps a suspension from carrying over into the next.
        const test_board board(blank_cartridge{.name = game}.record());
        cpu_halt_line_set(main_cpu, true);
        cpu_set_reg(main_cpu, M68000_PC, pc);
        board.write(address, word);
        EXPECT_EQ(board.read(address), answer);
        EXPECT_EQ(timer_cpu_is_suspended(main_cpu), waits);
    }

    options.samplerate = 22050;
    const test_board board(blank_cartridge{.name = "maglord"}.record());
    cpu_halt_line_set(sound_cpu, true);
    cpu_set_reg(sound_cpu, Z80_PC, 0xD487);
    cpu_poke(sound_cpu, 0xFB91, 9);
    // The read has to come from the sound CPU, because its program counter is the one compared.
    // Here the stored 9 is returned unchanged although the CPU is suspended.
    const cpu_context_scope context(sound_cpu);
    EXPECT_EQ(memory_read8_bus16(0xFB91), 9);
    EXPECT_TRUE(timer_cpu_is_suspended(sound_cpu));
}

TEST_F(Board, TheBackupRamHasALockAndAFilter) {
    const test_board board(blank_cartridge{.name = "kof98"}.record());
    board.write(0xD00100, 2);
    board.write(0xD00100, 1);
    // The filter refuses a 1 written as a word or to the odd byte, so the 2 stays. The even byte
    // accepts it, which gives 0x0102.
    cpu_poke(main_cpu, 0xD00101, 1);
    cpu_poke(main_cpu, 0xD00100, 1);
    EXPECT_EQ(board.read(0xD00100), 0x0102);

    board.write(0x3A000C, 0);
    board.write(0xD00000, 0x1234);
    EXPECT_EQ(board.read(0xD00000), 0);
    board.write(0x3A001C, 0);
    board.write(0xD00000, 0x1234);
    board.write(0xD02000, 0x5678);

    neogeo_sram_save();
    neogeo_sram_load();
    EXPECT_EQ(board.read(0xD00000), 0x1234);
    // The word at 0xD02000 was written with the lock open, yet it does not survive saving and
    // loading.
    EXPECT_EQ(board.read(0xD02000), 0);
}

TEST_F(Board, TheCalendarRollsOverBitByBit) {
    const test_board board;
    const auto read_out = [&] {
        uint64_t bits = 0;
        // This loads the time into the shift register. Each bit is read before the clock pulse
        // that moves on to the next, lowest bit first, so the seconds arrive before the minutes.
        board.write(0x380050, 4);
        for (int position = 0; position < 48; ++position) {
            board.write(0x380050, 0);
            bits |= uint64_t(board.read(0x320000) >> 7 & 1) << position;
            board.write(0x380050, 2);
        }
        return bits;
    };
    struct {
        int year, month, day, weekday;
        uint64_t next_day;  // year, month, weekday and day, as hexadecimal digits
    } const cases[] = {
        {1999, 12, 31, 6, 0x00'1'0'01}, {2000, 2, 28, 1, 0x00'2'2'29}, {2000, 2, 29, 2, 0x00'3'3'01},
        {2001, 2, 28, 3, 0x01'3'4'01},  {2026, 9, 30, 3, 0x26'A'4'01}, {2019, 12, 31, 2, 0x20'1'3'01},
        {2026, 8, 30, 0, 0x26'8'1'31},
    };
    for (const auto& [year, month, day, weekday, next_day] : cases) {
        std::tm time{};
        time.tm_sec = time.tm_min = 59;
        time.tm_hour = 23;
        std::tie(time.tm_year, time.tm_mon, time.tm_mday, time.tm_wday) =
            std::tuple(year - 1900, month - 1, day, weekday);
        calendar_set(time);
        // Sixty ticks make a second. After 59 the time still reads 23:59:59, and the one below
        // carries through to the date.
        for (int frame = 1; frame < 60; ++frame)
            calendar_tick();
        EXPECT_EQ(read_out() & 0xFFFFFF, 0x235959U);
        EXPECT_TRUE(board.read(0x320000) & 0x40);
        calendar_tick();
        EXPECT_EQ(read_out(), next_day << 24);
        EXPECT_FALSE(board.read(0x320000) & 0x40);
    }
}

TEST_F(Board, TheClockSettingMustFit) {
    options.clock = 16;
    options.force16 = true;
    const test_board board;
    EXPECT_EQ(current_machine.machine->cpu[main_cpu].clock, 16'000'000);
    EXPECT_TRUE(current_machine.machine->video_attributes & VIDEO_NEEDS_16BIT);
    // The megahertz become hertz in a signed 32-bit range: 2147 gives 2,147,000,000, which fits,
    // and 2148 would pass 2,147,483,647.
    for (const int clock : {0, -12, 2148}) {
        options.clock = clock;
        EXPECT_THAT(console_of([] { EXPECT_FALSE(neogeo_ext_start()); }), HasSubstr("is not between 1 and 2147 MHz"));
    }
}

}  // namespace
