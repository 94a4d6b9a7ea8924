/*
 * Checks the 68000 disassembler for the text it gives and the number of bytes it takes. The tests
 * place opcode words in the memory of an emulated machine, disassemble them there and look at the
 * returned length and the text buffer. A table of examples fixes the wording, a sweep tries all
 * 65,536 opcode words, and a last test compares lengths with objdump on real program code.
 */
#include "otherboards/dasm/m68000_dasm.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/m68000_machine.h"
#include "util/text.h"

namespace {

// The machine supplies the memory from which the disassembler reads, and the test class adds a
// buffer for the text. Every call of disassemble overwrites that buffer, so a test must look at it
// before the next call.
class disassembler : public testing::Test, public m68000_machine {
protected:
    int disassemble(const std::vector<uint16_t>& words, uint32_t address = 0x1000) {
        // Memory is filled at the low 24 bits of the address, while the disassembler gets the
        // whole of it.
        place(address & 0xFFFFFF, words);
        return m68000_dasm_to_buffer(text, address);
    }

    std::array<char, m68000_dasm_text_size> text{};
};

// The words must be exactly those of one instruction, as their number is the expected length.
// Branch texts show the displacement and then the target, counted from the word after the opcode:
// 6702 at 1000 goes to 1002 + 2 = 1004.
struct example {
    std::vector<uint16_t> words;  ///< at address 1000
    const char* text;
};

// clang-format off
const example examples[] = {
    {{0x4E71},                                 "nop"},
    {{0x4AFC},                                 "dc.w $4afc; ILLEGAL"},
    {{0x4E7C},                                 "dc.w $4e7c; ILLEGAL"},
    {{0x35C0},                                 "dc.w $35c0; ILLEGAL"},
    {{0xA123},                                 "dc.w    $a123; opcode 1010"},
    {{0xF37C},                                 "dc.w    $f37c; opcode 1111"},
    // Effective addresses.
    {{0x23FC, 0x1234, 0x5678, 0x00AB, 0xCDEF}, "move.l  #$12345678, $abcdef.l"},
    {{0x113C, 0x12FF},                         "move.b  #$ff, -(A0)"},
    {{0x3040},                                 "movea.w D0, A0"},
    {{0x31E9, 0x0000, 0x8000},                 "move.w  ($0,A1), $8000.w"},
    {{0x41FA, 0xFFFC},                         "lea     (-$4,PC), A0"},
    {{0x4870, 0x1004},                         "pea     ($4,A0,D1.w)"},
    {{0x487B, 0xA8FE},                         "pea     (-$2,PC,A2.l)"},
    {{0x4873, 0x0600},                         "pea     (A3,D0.w*8)"},
    {{0x4870, 0x1D26, 0x0010, 0x0020},         "pea     ([$10,A0],D1.l*4,$20)"},
    {{0x4870, 0x1D22, 0x0010, 0x0020},         "pea     ([$10,A0,D1.l*4],$20)"},
    {{0x4870, 0x0390},                         "pea     (D0.w*2)"},
    {{0x4870, 0x01D0},                         "pea     0"},
    {{0x487B, 0x0170, 0x1234, 0x5678},         "pea     ($12345678,PC)"},
    {{0x4870, 0x0166, 0x8000},                 "pea     ([-$8000,A0])"},
    // The 68000 and the 68010.
    {{0x0468, 0xFFFE, 0x0004},                 "subi.w  #-$2, ($4,A0)"},
    {{0x0C80, 0x8000, 0x0000},                 "cmpi.l  #-$80000000, D0"},
    {{0x027C, 0xF8FF},                         "andi    #-$701, SR"},
    {{0x44FC, 0x1234},                         "move    #$34, CCR"},
    {{0x42C1},                                 "move    CCR, D1; (1+)"},
    {{0x508B},                                 "addq.l  #8, A3"},
    {{0x7080},                                 "moveq   #-$80, D0"},
    {{0xD54B},                                 "addx.w  -(A3), -(A2)"},
    {{0xB50B},                                 "cmpm.b  (A3)+, (A2)+"},
    {{0xE3B2},                                 "roxl.l  D1, D2"},
    {{0xE04A},                                 "lsr.w   #8, D2"},
    {{0xC34F},                                 "exg     A1, A7"},
    {{0x01C9, 0xFFFE},                         "movep.l D0, ($fffe,A1)"},
    {{0x48E7, 0xFFFE},                         "movem.l D0-D7/A0-A6, -(A7)"},
    {{0x4890, 0x01A5},                         "movem.w D0/D2/D5/D7/A0, (A0)"},
    {{0x4CE8, 0x0107, 0x0002},                 "movem.l ($2,A0), D0-D2/A0"},
    {{0x6000, 0xFFFE},                         "bra     #-$2; 1000"},
    {{0x6702},                                 "beq     #$2; 1004"},
    {{0x51C8, 0xFFFC},                         "dbra    D0, #-$4; ffe"},
    {{0x50C9, 0x0002},                         "dbt     D1, #$2; 1004"},
    {{0x51C2},                                 "sf      D2"},
    {{0x4E4F},                                 "trap    #$f"},
    {{0x484B},                                 "bkpt #3; (1+)"},
    {{0x4E7B, 0x0801},                         "movec D0, VBR; (1+)"},
    {{0x4E7A, 0x9002},                         "movec CACR, A1; (2+)"},
    {{0x4E7A, 0x0123},                         "movec $123, D0; (?)"},
    {{0x0E50, 0x8800},                         "moves.w A0, (A0); (1+)"},
    {{0x0E50, 0x8000},                         "moves.w (A0), A0; (1+)"},
    // The 68020 and later.
    {{0x60FF, 0x0000, 0x0100},                 "bra     #$100; 1102 (2+)"},
    {{0x4C00, 0x0C01},                         "muls.l D0, D1-D0; (2+)"},
    {{0x4C3C, 0x0800, 0x0001, 0x0002},         "muls.l  #$10002, D0; (2+)"},
    {{0x4C40, 0x1002},                         "divul.l D0, D2:D1; (2+)"},
    {{0x4C40, 0x1402},                         "divu.l  D0, D2:D1; (2+)"},
    {{0x4C40, 0x1401},                         "divu.l  D0, D1; (2+)"},
    {{0x02D0, 0x9000},                         "cmp2.w  (A0), A1; (2+)"},
    {{0x0CD0, 0x0181},                         "cas.w   D1, D6, (A0); (2+)"},
    {{0x0EFC, 0x90C1, 0x5102},                 "cas2.l  D1:D2:D3:D4, (A1):(D5); (2+)"},
    {{0x06D0, 0x1234},                         "callm   #$34, (A0); (2)"},
    {{0x06CB},                                 "rtm     A3; (2+)"},
    {{0x8549, 0xFFFF},                         "pack    -(A1), -(A2), #$ffff; (2+)"},
    {{0x50FC},                                 "trapt ; (2+)"},
    {{0x57FA, 0x0007},                         "trapeq  #$7; (2+)"},
    {{0xE9C0, 0x2144},                         "bfextu  D0 {5:4}, D2; (2+)"},
    {{0xE9C0, 0x2963},                         "bfextu  D0 {D5:D3}, D2; (2+)"},
    {{0xE8E8, 0x0000, 0x0006},                 "bftst   ($6,A0) {0:32}; (2+)"},
    {{0xF280, 0x0000, 0x0010},                 "1bf     #$10; 1014 (extension = 0) (2-3)"},
    {{0xF2E0, 0x0005, 0x0000, 0x0010},         "1b?     #$10; 1014 (extension = 5) (2-3)"},
    {{0xF24A, 0x0016, 0x0009, 0x0002},         "1dbgl   D2,#$2; 1008 (extension = 9) (2-3)"},
    {{0xF250, 0x001F, 0x0009},                 "1sst    (A0); (extension = 9) (2-3)"},
    {{0xF27C, 0x0017, 0x0009},                 "1trapgle ; (extension = 9) (2-3)"},
    {{0xF27A, 0x0018, 0x0009, 0x0001},         "1trapngle #$1; (extension = 9) (2-3)"},
    {{0xF200, 0x0001, 0x0002},                 "1gen    #$10002; (2-3)"},
    {{0xF358},                                 "1restore (A0)+; (2-3)"},
    {{0xF400},                                 "cinv (illegal scope); (4)"},
    {{0xF4B3},                                 "cpushp  2, (A3); (4)"},
    {{0xF4D8},                                 "cinva   3; (4)"},
    {{0xF621, 0xA000},                         "move16  (A1)+, (A2)+; (4)"},
    {{0xF619, 0x0001, 0x0000},                 "move16  #$10000, (A1); (4)"},
};
// clang-format on

TEST_F(disassembler, gives_the_text_and_the_length_of_each_kind_of_form) {
    for (const example& each : examples) {
        // The length is in bytes and a word has two: the five words of the first move.l example
        // make 10.
        EXPECT_EQ(disassemble(each.words), 2 * std::ssize(each.words)) << each.text;
        EXPECT_STREQ(text.data(), each.text);
    }
}

TEST_F(disassembler, a_target_keeps_the_address_bits_above_the_bus) {
    place(0x1000, {0x6104});
    // The bus has 24 bits, so the word placed at 1000 is also read at FF001000. The target is the
    // address plus 2 plus 4, with the upper byte kept: ff001006.
    EXPECT_STREQ(m68000_dasm_to_string(0xFF001000), "bsr     #$4; ff001006");
}

TEST_F(disassembler, takes_every_opcode_word_with_the_longest_operands) {
    // Taken as an index extension word, this asks for a long base displacement and a long outer
    // displacement. An operand then takes 1 + 2 + 2 = 5 words.
    constexpr uint16_t longest_extension = 0xFF37;
    // One opcode word and two operands of 5 words each: 11 is the longest form that can come up.
    std::vector<uint16_t> words(11, longest_extension);
    int valid = 0;
    int longest = 0;
    // The counter is wider than 16 bits because a 16-bit one would wrap to 0 after FFFF and the
    // loop would not end.
    for (unsigned opcode = 0; opcode < 0x10000; ++opcode) {
        words[0] = opcode;
        longest = std::max(longest, disassemble(words));
        // Text that fills the buffer up to its terminator may have lost its end, so at least one
        // character must be left over.
        ASSERT_LT(std::strlen(text.data()), text.size() - 1) << "cut short: " << text.data();
        ASSERT_EQ(std::strstr(text.data(), "INVALID"), nullptr) << text.data();
        // Validity is judged from the opcode word alone, and must agree with whether the text
        // calls the instruction illegal.
        ASSERT_EQ(m68000_dasm_is_valid(opcode), std::strstr(text.data(), "ILLEGAL") == nullptr);
        valid += m68000_dasm_is_valid(opcode);
    }
    // Fixes the number of opcode words that are accepted; the other 9,925 are shown as illegal. A
    // change to the opcode table that adds or drops a form shows up here.
    EXPECT_EQ(valid, 55'611);
    // In bytes: the 11 words in full, so the longest operands were really reached.
    EXPECT_EQ(longest, 22);
}

TEST_F(disassembler, agrees_with_objdump_on_the_length_of_every_instruction_of_the_cartridge) {
    // A width of 12 bytes lets up to six words stand on one line of the listing, so that an
    // instruction is not split over two.
    std::FILE* listing = popen("cd '" VEXO_CARTRIDGE_DIR
                               "/parts' && "
                               "m68k-linux-gnu-objdump -d -j .text --insn-width=12 game.elf system.elf",
                               "r");
    // This catches a failure to start the shell. If objdump is missing or fails, the exit status
    // from pclose tells of it at the end.
    ASSERT_NE(listing, nullptr);
    int compared = 0;
    for (std::array<char, 512> line{}; std::fgets(line.data(), line.size(), listing);) {
        // Address, words and text. What objdump cannot decode, such as a table of jumps, begins with a dot.
        std::vector<std::string_view> columns = split(line.data(), '\t');
        // Headings, labels and empty lines have fewer than three columns and are passed over.
        if (columns.size() < 3 || columns[2].starts_with('.'))
            continue;
        std::vector<uint16_t> words;
        // Words are taken from the front of the column until what comes next is not a hexadecimal
        // number, as at its end.
        while (const std::optional<uint32_t> word = parse_hex(take_word(columns[1])))
            words.push_back(*word);
        // The words are placed at 1000, not at the address in the listing. Branch targets in the
        // text would therefore differ, and only the length is compared.
        EXPECT_EQ(disassemble(words), 2 * std::ssize(words)) << line.data() << text.data();
        ++compared;
    }
    EXPECT_EQ(pclose(listing), 0);
    // Guards against a listing that is empty or laid out otherwise, with which the loop would
    // compare nothing and the test would still pass.
    EXPECT_GT(compared, 1000);
}

}  // namespace
