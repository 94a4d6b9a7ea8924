/*
 * Turns writes to colour RAM into palette entries, guided by a layout string that names each bit.
 * A write is stored first and the whole colour is then read back, since one write may carry just a
 * part of it. Its red, green and blue fields are cut out, scaled to eight bits and sent to the
 * palette manager. The handlers share the two RAM spans; an offset beyond a span reads as zero and
 * stores nothing.
 */
#include "core/palette_ram.h"

#include "core/palette.h"

namespace {

constexpr uint8_t palette_intensity_table[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

uint32_t byte_at(std::span<const uint8_t> ram, uint32_t offset) {
    return offset < ram.size() ? ram[offset] : 0;
}

uint32_t word_at(std::span<const uint8_t> ram, uint32_t offset) {
    return byte_at(ram, offset) | byte_at(ram, offset + 1) << 8;
}

void put(std::span<uint8_t> ram, uint32_t offset, uint8_t value) {
    if (offset < ram.size())
        ram[offset] = value;
}

struct bit_field {
    unsigned value = 0;
    int bits = 0;
};

// The letter's bits must lie side by side, as the last one sets the shift and their count the
// mask. In "BBGGGRRR", G gives shift 8 - 1 - 4 = 3 and mask 7.
bit_field field_of(uint32_t colour, std::string_view layout, char letter) {
    const int bits = static_cast<int>(std::ranges::count(layout, letter));
    return {bits == 0 ? 0 : colour >> (layout.size() - 1 - layout.rfind(letter)) & ((1U << bits) - 1), bits};
}

uint8_t gun_of(uint32_t colour, std::string_view layout, char letter) {
    const bit_field gun = field_of(colour, layout, letter);
    const bit_field intensity = field_of(colour, layout, 'I');
    if (intensity.bits == 4)
        return gun.value * palette_intensity_table[intensity.value];
    if (intensity.bits == 2)  // they are the gun's low bits; where they lead the byte, they light no dark gun
        return layout[0] == 'I' && gun.value == 0 ? 0 : (gun.value << 2 | intensity.value) * 0x11;
    if (gun.bits >= 4)
        return gun.bits == 4 ? gun.value * 0x11 : widen5(gun.value);

    // A ladder of three resistors, of which a 2-bit gun lacks the weakest.
    const unsigned ladder = gun.value << (3 - gun.bits);
    // The weights add up to 0xFF for a 3-bit gun of 7; a 2-bit gun of 3 becomes ladder 6 and gives
    // 0xDE.
    return (ladder & 1) * 0x21 + (ladder >> 1 & 1) * 0x47 + (ladder >> 2) * 0x97;
}

}  // namespace

uint32_t paletteram_r(uint32_t offset) {
    return byte_at(paletteram, offset);
}

uint32_t paletteram_2_r(uint32_t offset) {
    return byte_at(paletteram_2, offset);
}

uint32_t paletteram_word_r(uint32_t offset) {
    return word_at(paletteram, offset);
}

uint32_t paletteram_2_word_r(uint32_t offset) {
    return word_at(paletteram_2, offset);
}

void paletteram_write(palette_access access, std::string_view layout, uint32_t offset, uint32_t data) {
    using enum palette_access;
    // Needs an even offset, since the colour is read back from the pair that starts at the even
    // byte.
    if (access == word) {
        uint16_t combined = word_at(paletteram, offset);
        combine_word(combined, data);
        data = combined;
        put(paletteram, offset + 1, data >> 8);
    }
    put(access == split_high ? paletteram_2 : paletteram, offset, data);

    const bool in_pairs = access == little_pair || access == big_pair || access == word;
    uint32_t colour = in_pairs ? word_at(paletteram, offset & ~1U) : paletteram_r(offset) | paletteram_2_r(offset) << 8;
    // Bytes 0x12, 0x34 were read as 0x3412 and become 0x1234.
    if (access == big_pair)
        colour = (colour & 0xFF) << 8 | colour >> 8;
    palette_change_color(static_cast<int>(in_pairs ? offset / 2 : offset),
                         {gun_of(colour, layout, 'R'), gun_of(colour, layout, 'G'), gun_of(colour, layout, 'B')});
}
