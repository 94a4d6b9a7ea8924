/*
 * Interprets the programs of the digital and analog vector generators and turns them into points
 * for the vector display. A shared base class fetches 16-bit words, follows jumps and calls, and
 * tracks the beam, while each derived class decodes its own instruction set. A run empties the
 * display list, then fetches and executes words until something halts it, adding up in `work` how
 * long the beam would have been busy. Positions are 16.16 fixed point with y growing downwards. A
 * generator object lives for one run, so of its state only the ROM bank, held by reference,
 * carries over.
 */
#include "otherboards/vector_programs.h"

#include <algorithm>
#include <cstdlib>

#include "core/memory.h"
#include "otherboards/vector_display.h"
#include "util/log.h"

namespace {

constexpr size_t bank_size = 0x2000;
// Bounds a program that jumps in a circle and so would never leave its memory.
constexpr int max_instructions = 100'000;

// Moves the field's sign bit to bit 31 and shifts back arithmetically, so bits above the field
// drop out and callers may pass a whole instruction word. With 13 bits, 0x1FFF gives -1 and 0x1000
// gives -4096.
constexpr int signed_field(unsigned value, int bits) {
    return static_cast<int>(value << (32 - bits)) >> (32 - bits);
}

// For fields that keep their sign in a separate bit, unlike the two's complement ones of
// `signed_field`.
constexpr int with_sign(unsigned magnitude, unsigned negative) {
    return negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
}

constexpr int fixed(int whole) {
    return whole << 16;
}

/// What both generators have: a program counter, a stack of eight returns, and the beam.
class sequencer {
public:
    // The first span covers all of the memory, but `fetch` uses only its first 0x2000 bytes. The
    // second starts right behind them, or is empty when the memory is shorter, and can be pointed
    // elsewhere on its own.
    sequencer(std::span<const uint8_t> memory, bool big_endian)
        : banks{memory, memory.subspan(std::min(bank_size, memory.size()))}, big_endian(big_endian) {}

    /// Beyond the memory it gives 0 and ends the run.
    uint16_t fetch() {
        // The counter is in words and the banks are in bytes: word 0x1000 is byte 0x2000, the
        // first of bank 1. Both lines need the same `pc`, so only the second one advances it.
        const size_t bank = 2 * pc / bank_size;
        const size_t offset = 2 * pc++ % bank_size;
        if (bank < banks.size() && offset + 1 < banks[bank].size())
            return big_endian ? load_be16(&banks[bank][offset]) : load_le16(&banks[bank][offset]);
        halt();
        return 0;
    }

    void run(auto execute) {
        for (int count = 0; count < max_instructions && running; ++count) {
            // A fetch that leaves the memory also returns 0, which could pass for an instruction,
            // so `running` is tested again before the word is executed.
            if (const uint16_t word = fetch(); running)
                execute(word);
        }
    }

    void halt() { running = false; }
    void jump(size_t target) { pc = target; }

    void call(size_t target) {
        // `pc` already points behind the call, as `fetch` has advanced it. The eighth nested call
        // fills the stack and ends the run, so `depth` never indexes past the array.
        stack[depth++] = pc;
        pc = target;
        if (depth == stack.size()) {
            log_error("\n*** Vector generator stack overflow! ***\n");
            halt();
        }
    }

    void return_from_call() {
        if (depth > 0) {
            pc = stack[--depth];
        } else {
            log_error("\n*** Vector generator stack underflow! ***\n");
            halt();
        }
    }

    /// The generator's y runs upwards. Its counters wrap.
    void move(int right, int up) {
        // Adding in 64 bits and narrowing afterwards makes the position wrap, where an overflow of
        // plain int would be undefined.
        x = static_cast<int>(int64_t{x} + right);
        y = static_cast<int>(int64_t{y} - up);
    }

    std::array<std::span<const uint8_t>, 2> banks;
    bool running = true;
    int x = 0;  ///< 16.16
    int y = 0;
    // Starts at 1, which is also the answer for an analog run that finds no program.
    int work = 1;

private:
    bool big_endian;
    size_t pc = 0;  ///< in words
    std::array<size_t, 8> stack{};
    size_t depth = 0;
};

class digital_generator : public sequencer {
public:
    explicit digital_generator(std::span<const uint8_t> memory) : sequencer(memory, false) {}

    void execute(uint16_t word) {
        enum opcode { labs = 10, halt_run, jsrl, rtsl, jmpl, svec };  // those below are vectors, each twice as long
        switch (word >> 12) {
            case labs: load_position(word, fetch()); break;
            case halt_run: halt(); break;
            case jsrl: call(word & 0xFFF); break;
            case rtsl: return_from_call(); break;
            case jmpl: jump(word & 0xFFF); break;
            case svec: short_vector(word); break;
            default: long_vector(word, fetch()); break;
        }
    }

private:
    void load_position(uint16_t first, uint16_t second) {
        const rectangle& visible = current_machine.machine->visible_area;
        // The position is absolute. It is shifted by the visible area's origin, and y is flipped
        // so that 0 lands on the bottom line.
        x = fixed(signed_field(second, 12) - visible.min_x);
        y = fixed(visible.max_y - signed_field(first, 12));
        scale = second >> 12;
    }

    void long_vector(uint16_t first, uint16_t second) {
        // The second word may have been missing, in which case `fetch` has halted the run and
        // there is nothing to draw.
        if (running)
            draw(with_sign(second & 0x3FF, second & 0x400), with_sign(first & 0x3FF, first & 0x400), second >> 12,
                 first >> 12);
    }

    void short_vector(uint16_t word) {
        // Bit 3 adds 2 and bit 11 adds 1, so the size is 2 to 5. The lengths are multiples of 256:
        // at scale 0, a length of 256 with size 2 moves the beam by 256 >> 7 = 2 pixels.
        const int size = 2 + (word >> 2 & 2) + (word >> 11 & 1);
        draw(with_sign((word & 3) << 8, word & 4), with_sign(word & 0x300, word & 0x400), word >> 4 & 15, size);
    }

    void draw(int right, int up, int z, int size) {
        constexpr int full_size = 9;
        // The sum wraps at 16. Size 9 draws at full length and each step below halves it, so 100
        // at size 7 becomes 25. Sums of 10 to 15 count as -1, a shift by 10.
        size = (scale + size) & 15;
        if (size > full_size)
            size = -1;
        move(fixed(right) >> (full_size - size), fixed(up) >> (full_size - size));
        work += size;
        const int intensity = options.translucency ? z * 12 : z * 16 + 15;
        // A dark vector is added as well, because the next line starts from its end.
        vector_add_point(x, y, vector_colour_ram[1], z == 0 ? 0 : intensity);
    }

    int scale = 0;
};

class analog_generator : public sequencer {
public:
    analog_generator(std::span<const uint8_t> memory, vecgen_type type, int& rom_bank)
        : sequencer(memory, type == vecgen_type::analog_big_endian), type(type), rom_bank(rom_bank) {
        // The base class leaves the beam at 0, 0, but analog programs start from the centre.
        centre_beam();
        if (type == vecgen_type::analog_banked)
            select_bank(rom_bank);
    }

    /// The CPU may start the generator before it has written a program.
    bool has_program() {
        constexpr uint16_t banked_boards_filler = 0xAFE2;
        const uint16_t first = fetch();
        const uint16_t second = fetch();
        jump(0);
        if (first == 0 && second == 0) {
            log_error("VGO with zeroed vector memory\n");
            return false;
        }
        return type != vecgen_type::analog_banked || first != banked_boards_filler;
    }

    void execute(uint16_t word) {
        enum opcode { vctr, halt_run, svec, stat_or_scal, cntr, jsrl, rtsl, jmpl };
        // Jump targets are word addresses of 13 bits, which span both banks exactly. Target 0 ends
        // the run instead of starting the program over.
        const int operand = word & 0x1FFF;
        switch (word >> 13) {
            case vctr: long_vector(word, fetch()); break;
            case svec: short_vector(word); break;
            case stat_or_scal: word & 0x1000 ? set_scale(word) : set_status(word); break;
            case cntr:
                centre_beam();
                vector_add_point(x, y, 0, 0);
                break;
            case jsrl: operand != 0 ? call(operand) : halt(); break;
            case rtsl: return_from_call(); break;
            case jmpl: operand != 0 ? jump(operand) : halt(); break;
            default: halt(); break;
        }
    }

private:
    static constexpr int green = 2;
    static constexpr int red = 4;
    static constexpr int red_band_height = 0x50;
    static constexpr int banked_window_top = 0x48;

    void centre_beam() {
        x = fixed((visible.min_x + visible.max_x) / 2);
        y = fixed((visible.min_y + visible.max_y) / 2);
    }

    // Replaces only the upper 0x2000 bytes that the program sees. Storing the number through the
    // reference lets the next run begin with the same bank.
    void select_bank(int bank) {
        constexpr size_t first_bank = 0x18000;
        rom_bank = bank;
        banks[1] = region_from(0, first_bank + bank * bank_size);
    }

    void clip_from(int top) const {
        vector_add_clip(fixed(visible.min_x), fixed(top), fixed(visible.max_x), fixed(visible.max_y));
    }

    void set_scale(uint16_t word) {
        // The low byte scales linearly and downwards, and bits 8-10 halve the result. 0 and 0 give
        // 0xFF00, just under 1.0; 0x7F and 1 give 128 / 512 = 0.25.
        scale = fixed(255 - (word & 255)) >> ((word >> 8 & 7) + 8);
        if (type == vecgen_type::analog_banked && (word & 0x800)) {
            log_error("CLIP %d\n", word & 0x800);
            // Each clip instruction switches between the full window and the lower one, beginning
            // with the full one in every run.
            clip_from(next_window_is_narrow ? banked_window_top : visible.min_y);
            next_window_is_narrow = !next_window_is_narrow;
        }
    }

    void set_status(uint16_t word) {
        const bool wide_level = type == vecgen_type::analog_big_endian;
        colour = wide_level ? word >> 8 & 7 : word & 15;
        level = wide_level ? word & 255 : word >> 4 & 15;

        if (type == vecgen_type::analog_sparkle) {
            sparkle = !(word & 0x800);
        } else if (type == vecgen_type::analog_banked) {
            sparkle = word & 0x800;
            mirrored = word & 0x400;
            select_bank(word >> 8 & 3);
        } else if (type == vecgen_type::analog_tinted) {
            // Colour 0 keeps the beam out of the red band by clipping and fixes it to green.
            // Otherwise `long_vector` picks the colour from where each line ends.
            may_enter_red_band = colour != 0;
            clip_from(may_enter_red_band ? visible.min_y : red_band_height);
            if (!may_enter_red_band)
                colour = green;
        }
    }

    void long_vector(uint16_t first, uint16_t second) {
        if (!running)
            return;
        const int bits = type == vecgen_type::analog_12_bit ? 12 : 13;
        advance(signed_field(second, bits), signed_field(first, bits));
        if (type == vecgen_type::analog_tinted && may_enter_red_band)
            colour = y < fixed(red_band_height) ? red : green;
        // The brightness is in the top three bits and arrives as an even number from 0 to 14.
        light(second >> 12 & 14);
    }

    void short_vector(uint16_t word) {
        advance(2 * signed_field(word, 5), 2 * signed_field(word >> 8, 5));
        light(word >> 4 & 14);
    }

    void advance(int right, int up) {
        move((mirrored ? -right : right) * scale, up * scale);
        // The longer of the two components sets the time: 100 by -300 at scale 0.5 adds 150.
        work += std::max(std::abs(right), std::abs(up)) * scale >> 16;
        if (sparkle)
            colour = std::rand() & 7;
    }

    int intensity_of(int z) const {
        constexpr int use_level = 2;
        if (type == vecgen_type::analog_big_endian)
            return options.translucency ? z * level / 6 : z * level >> 3;
        // Brightness 2 stands for the level of the last status instruction. It is replaced before
        // the test for zero, so that a level of 0 is dark too.
        if (z == use_level)
            z = level;
        if (z == 0)
            return 0;
        return options.translucency ? z * 12 : z << 4 | 0x1F;
    }

    void light(int z) const { vector_add_point(x, y, vector_colour_ram[colour], intensity_of(z)); }

    const rectangle& visible = current_machine.machine->visible_area;
    vecgen_type type;
    int& rom_bank;
    int scale = 0;  ///< 16.16
    int level = 0;
    int colour = 0;
    bool sparkle = false;
    bool mirrored = false;
    bool next_window_is_narrow = false;
    bool may_enter_red_band = true;
};

int run_into_list(auto& generator) {
    vector_clear_list();
    generator.run([&](uint16_t word) { generator.execute(word); });
    // Digital vectors of size -1 lower `work`, so the sum can fall below zero.
    return std::max(generator.work, 0);
}

}  // namespace

int vecgen_run_dvg(std::span<const uint8_t> memory) {
    digital_generator generator(memory);
    return run_into_list(generator);
}

int vecgen_run_avg(std::span<const uint8_t> memory, vecgen_type type, int& rom_bank) {
    analog_generator generator(memory, type, rom_bank);
    // Without a program the display list is not cleared here, and the work is the initial 1.
    return generator.has_program() ? run_into_list(generator) : generator.work;
}
