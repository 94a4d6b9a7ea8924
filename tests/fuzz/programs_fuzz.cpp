// The cartridge's two programs, on the whole board with the sound on.
//
// The first byte chooses the machine, some options and the number of frames before a reset. The Z80's program
// follows, then the M68000's from its vectors on. The input also fills the graphics and the samples.

#include <algorithm>
#include <random>

#include "core/cpu.h"
#include "fuzz/harness.h"
#include "support/rom_files.h"
#include "util/bytes.h"

namespace {

constexpr size_t sound_program_size = 0x400;

void fill_region(int number, fuzz_input bytes) {
    std::vector<uint8_t>& region = current_machine.regions[number];
    std::copy_n(bytes.begin(), std::min(bytes.size(), region.size()), region.begin());
}

void run(fuzz_input input) {
    if (input.size() <= 1 + sound_program_size)
        return;
    machine_driver* const machines[] = {&neogeo_machine_driver, &neogeo_16bit_machine_driver,
                                        &neogeo_raster_machine_driver, &neogeo_mgd2_machine_driver};
    options.ror = input[0] & 4;
    options.flipx = input[0] & 8;
    options.samplebits = input[0] & 16 ? 16 : 8;
    options.samplerate = 11025;
    options.clock = 4;
    test_board board(
        blank_cartridge{.machine = machines[input[0] & 3], .program_size = 0x100802, .sprites_size = 0x380}.record());

    for (const int region : {REGION_FIX, REGION_SPRITES_LOW, REGION_SPRITES_HIGH, REGION_ADPCM_A})
        fill_region(region, input);
    fill_region(REGION_SOUND, input.subspan(1, sound_program_size));
    byte_vector main_program(input.begin() + 1 + sound_program_size, input.end());
    swap_byte_pairs(main_program);
    fill_region(REGION_PROGRAM, main_program);

    board.power_on();
    board.run_frames(2 + (input[0] >> 5));
    cpu_reset_machine();
    board.run_frames(1);
}

// Random code seldom finds the hardware, so each seed's programs work through tables of writes to it.

byte_vector sound_program(std::mt19937& random) {
    // clang-format off
    byte_vector program = {
        0x31, 0x00, 0x00, 0xED, 0x56, 0xFB,  //        ld sp,0 / im 1 / ei
        0x21, 0x68, 0x00,                    //        ld hl,table
        0x4E, 0x23, 0xED, 0xA3,              // next:  ld c,(hl) / inc hl / outi
        0x0C, 0xED, 0xA3, 0xED, 0x78,        //        inc c / outi / in a,(c)
        0x10, 0xFE, 0x18, 0xF3,              //        djnz $ / jr next
    };
    // clang-format on
    program.resize(0x66);
    program.insert(program.end(), {0xED, 0x45});  // retn, which both interrupts come to
    while (program.size() < sound_program_size) {
        const uint8_t port = random() % 2 ? 4 : 6, number = random() % (random() % 2 ? 0x30 : 0xB8), value = random();
        program.insert(program.end(), {port, number, value});
    }
    program.resize(sound_program_size);
    return program;
}

void append_main_program(byte_vector& seed, std::mt19937& random) {
    // clang-format off
    constexpr uint16_t code[] = {
        0x46FC, 0x2000, 0x41F8, 0x00A6,  // 80     move #$2000,sr / lea table,a0
        0x2258, 0x3018, 0x3218, 0x3418,  // next:  address to a1; count, value and step to d0, d1 and d2
        0x0240, 0x03FF,                  //        and #$3ff,d0
        0x3281, 0x4A51, 0xD242,          // write: move d1,(a1) / tst (a1) / add d2,d1
        0x51C8, 0xFFF8, 0x60E8,          //        dbra d0,write / bra next
        0x54AF, 0x0002,                  // A0     addq.l #2,2(sp), to pass over what is at fault
        0x4E73,                          // A4     rte
    };
    // clang-format on
    append_be32(seed, 0x10F000);
    append_be32(seed, 0x80);
    for (int vector = 2; vector < 32; ++vector)
        append_be32(seed, vector < 24 ? 0xA0 : 0xA4);
    for (const uint16_t word : code)
        append_be16(seed, word);

    const auto write = [&](uint32_t address, uint16_t count, uint16_t value) {
        append_be32(seed, address);
        for (const uint16_t word : {uint16_t(count - 1), value, uint16_t(random())})
            append_be16(seed, word);
    };
    for (const uint16_t raster_command : {0xD0, 0x90}) {  // from line 50, and again every 50 lines
        write(0x3C000A, 1, 50 * 384);
        write(0x3C0006, 1, raster_command);
    }
    write(0x3C0004, 1, 1);
    for (const uint16_t table : {0x0000, 0x7000, 0x8000, 0x8200, 0x8400}) {
        write(0x3C0000, 1, table);
        write(0x3C0002, 0x200, random());
    }
    for (const uint32_t address : {0x2FFFF0, 0x300000, 0x320000, 0x380050, 0x3A000A, 0x3A000E, 0x3A001C, 0x3C0006,
                                   0x3C0008, 0x3C000A, 0x400002, 0x401FFE, 0x610400, 0xD00100})
        write(address, 2, random());
}

seed_list seeds() {
    seed_list list;
    std::mt19937 random;
    for (const uint8_t machine : {0x20, 0x31, 0x22, 0x23, 0x36, 0x2D}) {
        byte_vector& seed = list.emplace_back(sound_program(random));
        seed.insert(seed.begin(), machine);
        append_main_program(seed, random);
    }
    return list;
}

}  // namespace

const fuzz_target programs_target = {"programs", run, seeds};
