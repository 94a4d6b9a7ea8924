/*
 * Decompresses a raw deflate stream from memory into a buffer whose size must be known beforehand.
 * A bit reader feeds two lookup tables, one for literals and match lengths and one for distances;
 * each block either copies stored bytes or sets up these tables and decodes through them. Reader,
 * tables and write position live on from block to block, since matches reach back into earlier
 * blocks. Reading past the input yields zeros instead of stopping at once, so the block loop
 * checks afterwards how much was consumed. Success means that the last block ended with the output
 * exactly full and the input exactly used up.
 */
#include "core/inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "util/bytes.h"
#include "util/log.h"

namespace {

constexpr int max_code_length = 15;
constexpr int max_literal_codes = 288;
constexpr int max_distance_codes = 32;
constexpr int end_of_block = 256;

/// Takes bits from the low end of each byte. Past the input's end it gives zeros, and knows that it has.
class bit_reader {
public:
    explicit bit_reader(std::span<const uint8_t> bytes) : input(bytes) {}

    /// Makes at least 56 bits ready: enough for a length and a distance with their extra bits.
    void refill() {
        // Loads eight bytes but counts only the whole ones that fit: with 13 bits ready, position
        // moves by 6 and count becomes 61. Bits of the next byte may already lie above count; they
        // do no harm, because the next refill ORs the same bits into the same place.
        if (position + 8 <= input.size()) [[likely]] {
            buffer |= load<uint64_t>(&input[position]) << count;
            position += (63 - count) / 8;
            count |= 56;
            return;
        }
        for (; count < 56; count += 8, ++position)
            buffer |= uint64_t{position < input.size() ? input[position] : 0U} << count;
    }

    uint32_t peek(unsigned bits) const { return buffer & ((1U << bits) - 1); }

    uint32_t take(unsigned bits) {
        const uint32_t value = peek(bits);
        buffer >>= bits;
        count -= bits;
        return value;
    }

    // Whole bytes still in the buffer count as unread, a partly taken byte as used. Made-up zeros
    // count only once they are taken.
    size_t bytes_used() const { return position - count / 8; }

    /// Goes on at the next byte boundary. The answer is short when the input is.
    std::span<const uint8_t> take_bytes(size_t length) {
        const size_t start = std::min(bytes_used(), input.size());
        // Moves on by the full length even when the input is short, so that run() sees the
        // overrun. The buffer must be emptied, as its leftover bits belong to the old position.
        position = bytes_used() + length;
        buffer = count = 0;
        return input.subspan(start, std::min(length, input.size() - start));
    }

private:
    std::span<const uint8_t> input;
    size_t position = 0;
    uint64_t buffer = 0;
    unsigned count = 0;
};

/// What a code stands for, packed so that a lookup is one load.
struct code {
    enum kind_type : uint8_t { invalid, literal, base, end, subtable };

    uint8_t length = 0;
    kind_type kind : 4 = invalid;
    uint8_t extra_bits : 4 = 0;
    uint16_t value = 0;
};

/// Lengths and distances grow alike: a few plain values, then each group doubles the step of the one before.
constexpr code ranged_code(int index, int group_size, int first_value) {
    // Symbol 266 has index 9 in groups of 4: one extra bit, start (4 + 1) << 1 = 10, and with
    // first value 3 it covers lengths 13 and 14.
    const int extra = std::max(index / group_size - 1, 0);
    const int start = extra == 0 ? index : (group_size + index % group_size) << extra;
    return {.kind = code::base,
            .extra_bits = static_cast<uint8_t>(extra),
            .value = static_cast<uint16_t>(first_value + start)};
}

code literal_meaning(int symbol) {
    constexpr int longest_match = 285;
    if (symbol <= end_of_block)
        return {.kind = symbol < end_of_block ? code::literal : code::end, .value = static_cast<uint16_t>(symbol)};
    if (symbol < longest_match)
        return ranged_code(symbol - 257, 4, 3);
    // The longest match breaks the pattern, which would give 259 with six extra bits. Symbols 286
    // and 287 take up room in the fixed codes but have no meaning, so decoding one fails the
    // block.
    return symbol == longest_match ? code{.kind = code::base, .value = 258} : code{};
}

code distance_meaning(int symbol) {
    return symbol < 30 ? ranged_code(symbol, 2, 1) : code{};
}

// Codes are stored highest bit first while the reader takes the low bit first, so the tables are
// indexed by the reversed code: 110 becomes 011. Works for up to 16 bits.
constexpr uint32_t reverse_bits(uint32_t value, int bits) {
    value = (value & 0x5555) << 1 | (value >> 1 & 0x5555);
    value = (value & 0x3333) << 2 | (value >> 2 & 0x3333);
    value = (value & 0x0F0F) << 4 | (value >> 4 & 0x0F0F);
    return ((value & 0xFF) << 8 | value >> 8) >> (16 - bits);
}

enum class code_set { complete, incomplete, empty, overfull };

/// Codes of up to `Bits` bits are found in one lookup, longer ones in a second.
template <int Bits, int MaxSymbols>
class huffman_table {
public:
    // Codes follow from the lengths alone: shorter ones first, and by symbol within a length.
    // Lengths 2, 1, 3, 3 give 10, 0, 110, 111. An overfull set returns before the entries are
    // touched, so the table must not be used then. Patterns without a code stay invalid.
    code_set build(std::span<const uint8_t> lengths, code (*meaning)(int symbol)) {
        std::array<uint32_t, max_code_length + 1> counts{};
        for (const uint8_t length : lengths)
            ++counts[length];

        std::array<uint32_t, max_code_length + 1> next_code{};
        uint32_t used = 0;
        for (int length = 1; length <= max_code_length; ++length) {
            next_code[length] = used * 2;
            used = next_code[length] + counts[length];
            if (used > 1U << length)
                return code_set::overfull;
        }

        std::fill_n(entries.begin(), 1 << Bits, code{});
        next_subtable = 1 << Bits;
        for (int symbol = 0; symbol < std::ssize(lengths); ++symbol) {
            if (const int length = lengths[symbol])
                insert(reverse_bits(next_code[length]++, length), length, meaning(symbol));
        }
        if (used == 0)
            return code_set::empty;
        return used == 1U << max_code_length ? code_set::complete : code_set::incomplete;
    }

    code decode(bit_reader& bits) const {
        code found = entries[bits.peek(Bits)];
        if (found.kind == code::subtable) [[unlikely]]
            found = entries[found.value + (bits.peek(max_code_length) >> Bits)];
        // Entries in a subtable hold the full length of their code, so one take covers both
        // lookups.
        bits.take(found.length);
        return found;
    }

private:
    static constexpr int subtable_size = 1 << (max_code_length - Bits);

    void insert(uint32_t pattern, int length, code meaning) {
        meaning.length = length;
        if (length <= Bits) {
            // The bits above a short code belong to whatever follows, so every index ending in the
            // pattern gets the entry: a 3-bit code fills 256 of 2048.
            for (uint32_t index = pattern; index < 1U << Bits; index += 1U << length)
                entries[index] = meaning;
            return;
        }
        code& link = entries[pattern % (1U << Bits)];
        if (link.kind != code::subtable) {
            link = {.kind = code::subtable, .value = next_subtable};
            std::fill_n(&entries[next_subtable], subtable_size, code{});
            next_subtable += subtable_size;
        }
        for (uint32_t index = pattern >> Bits; index < subtable_size; index += 1U << (length - Bits))
            entries[link.value + index] = meaning;
    }

    // A long code opens at most one subtable, so one for each symbol is always enough.
    std::array<code, (1 << Bits) + MaxSymbols * subtable_size> entries;
    uint16_t next_subtable = 0;
};

/// Repeats earlier output. Where there is room behind the match, it copies in words and may write past its end.
inline void copy_match(uint8_t* to, size_t distance, size_t length, size_t room) {
    constexpr size_t word = 8;
    const uint8_t* from = to - distance;
    // A distance of at least 8 means that each word read has already been written, by the first of
    // the pair if need be. Length 20 writes 32 bytes; the 12 too many lie within the room and are
    // overwritten by later output.
    if (distance >= word && length + 2 * word <= room) [[likely]] {
        for (size_t i = 0; i < length; i += 2 * word) {
            std::memcpy(to + i, from + i, word);
            std::memcpy(to + i + word, from + i + word, word);
        }
    } else if (distance == 1) {
        std::memset(to, *from, length);
    } else {
        // Must go byte by byte, as the source may overlap the target: distance 3 and length 7 turn
        // abc into abcabca.
        for (size_t i = 0; i < length; ++i)
            to[i] = from[i];
    }
}

class inflater {
public:
    inflater(std::span<const uint8_t> input, std::span<uint8_t> out)
        : reader(input), input_size(input.size()), output(out) {}

    bool run() {
        for (bool last = false; !last;) {
            reader.refill();
            last = reader.take(1);
            if (!block(reader.take(2)) || reader.bytes_used() > input_size)
                return false;
        }
        return written == output.size() && reader.bytes_used() == input_size;
    }

private:
    bool block(uint32_t type) {
        switch (type) {
            case 0: return stored_block();
            case 1: use_fixed_codes(); return coded_block();
            case 2: return read_dynamic_codes() && coded_block();
            default: return false;
        }
    }

    bool stored_block() {
        const std::span<const uint8_t> header = reader.take_bytes(4);
        if (header.size() < 4 || (load_le16(&header[0]) ^ load_le16(&header[2])) != 0xFFFF)
            return false;
        // If the input is short, what there is gets copied, and run() then rejects the stream.
        const std::span<const uint8_t> bytes = reader.take_bytes(load_le16(&header[0]));
        if (bytes.size() > output.size() - written)
            return false;
        std::ranges::copy(bytes, output.subspan(written).begin());
        written += bytes.size();
        return true;
    }

    void use_fixed_codes() {
        // The fixed tables survive from one fixed block to the next; a dynamic block overwrites
        // them and clears the flag.
        if (std::exchange(fixed_codes_built, true))
            return;
        std::array<uint8_t, max_literal_codes> lengths{};
        for (int symbol = 0; symbol < max_literal_codes; ++symbol)
            lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
        literals.build(lengths, literal_meaning);
        lengths.fill(5);
        distances.build(std::span(lengths).first(max_distance_codes), distance_meaning);
    }

    /// The code lengths are themselves coded, with three symbols for runs.
    bool read_code_lengths(std::span<uint8_t> lengths) {
        constexpr uint8_t order[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::array<uint8_t, std::size(order)> length_code{};
        for (const uint8_t symbol : std::span(order).first(reader.take(4) + 4)) {
            reader.refill();
            length_code[symbol] = reader.take(3);
        }
        // The literal table is borrowed for the code lengths' own code and rebuilt afterwards.
        // Symbols below 256 decode to themselves, so the value is the symbol.
        if (literals.build(length_code, literal_meaning) != code_set::complete)
            return false;

        for (size_t done = 0; done < lengths.size();) {
            reader.refill();
            const int symbol = literals.decode(reader).value;
            size_t run = 1;
            if (symbol >= 16)
                run = symbol == 18 ? 11 + reader.take(7) : 3 + reader.take(symbol == 16 ? 2 : 3);
            if (run > lengths.size() - done || (symbol == 16 && done == 0))
                return false;
            // 16 repeats the previous length, hence needs one; 17 and 18 write zeros. A run may
            // cross from the literal lengths into the distance lengths, which is why both are read
            // as one list.
            std::fill_n(&lengths[done], run, symbol == 16 ? lengths[done - 1] : symbol < 16 ? symbol : 0);
            done += run;
        }
        return true;
    }

    bool read_dynamic_codes() {
        fixed_codes_built = false;
        const size_t literal_count = reader.take(5) + 257;
        const size_t distance_count = reader.take(5) + 1;
        std::array<uint8_t, max_literal_codes + max_distance_codes> all{};
        const std::span<uint8_t> lengths = std::span(all).first(literal_count + distance_count);
        if (!read_code_lengths(lengths))
            return false;

        if (literals.build(lengths.first(literal_count), literal_meaning) != code_set::complete) {
            log_error("(incomplete l-tree)  ");
            return false;
        }
        const code_set distance_set = distances.build(lengths.last(distance_count), distance_meaning);
        // An incomplete distance set is accepted, since its unused patterns decode as invalid. An
        // empty one passes only with 257 literal codes, when no match length exists that would
        // need a distance.
        if (distance_set == code_set::overfull || (distance_set == code_set::empty && literal_count > 257)) {
            log_error("(incomplete d-tree)  ");
            return false;
        }
        return true;
    }

    /// Works on local copies, which the stores into the output cannot touch, so that they stay in registers.
    bool coded_block() {
        bit_reader bits = reader;
        uint8_t* const start = output.data();
        uint8_t* const end = start + output.size();
        // Each round either writes output or leaves, so the loop ends even when the reader
        // supplies nothing but zeros.
        for (uint8_t* next = start + written;;) {
            bits.refill();
            code found = literals.decode(bits);
            // Three codes take at most 45 of the 56 bits. Without this shortcut, a match needs at
            // most 15 + 5 + 15 + 13 = 48, so it too gets by on one refill.
            if (found.kind == code::literal && end - next >= 2) {  // one refill serves three codes
                *next++ = found.value;
                if ((found = literals.decode(bits)).kind == code::literal) {
                    *next++ = found.value;
                    found = literals.decode(bits);
                }
                bits.refill();
            }
            if (found.kind == code::literal && next != end) {
                *next++ = found.value;
                continue;
            }
            if (found.kind != code::base) {
                reader = bits;
                written = next - start;
                return found.kind == code::end;
            }

            const ptrdiff_t length = found.value + bits.take(found.extra_bits);
            const code back = distances.decode(bits);
            const ptrdiff_t distance = back.value + bits.take(back.extra_bits);
            // Checked before copying: a match may neither start before the output nor run past its
            // end.
            if (back.kind != code::base || distance > next - start || length > end - next)
                return false;
            copy_match(next, distance, length, end - next);
            next += length;
        }
    }

    bit_reader reader;
    size_t input_size;
    std::span<uint8_t> output;
    size_t written = 0;
    huffman_table<11, max_literal_codes> literals;
    huffman_table<9, max_distance_codes> distances;
    bool fixed_codes_built = false;
};

}  // namespace

bool inflate_from_memory(std::span<const uint8_t> input, std::span<uint8_t> output) {
    return inflater(input, output).run();
}

bool inflate_from_zip(std::FILE* file, size_t length, std::span<uint8_t> output) {
    std::vector<uint8_t> input;
    // Reads `length` as a single item, so a short file gives 0 and nothing is decoded.
    return length > 0 && try_resize(input, length) && std::fread(input.data(), length, 1, file) == 1 &&
           inflate_from_memory(input, output);
}
