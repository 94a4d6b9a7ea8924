/*
 * Turns the instruction at an address into one line of text and tells how many bytes it takes. A
 * compact table of forms is expanded once, on first use, into rows with a fixed operand size,
 * sorted so that the most specific come first; each of the 65536 opcode words then gets the index
 * of the first row that accepts it. Decoding is one lookup, after which the row's formatter reads
 * the remaining words and writes the operands. The validity test uses the same lookup, so it
 * agrees with the text.
 */
#include "otherboards/dasm/m68000_dasm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "otherboards/dasm/formatters.h"

namespace dasm {
namespace {

/// The addressing modes that a form admits in the low six bits of its opcode. From bit 11 down:
/// Dn, An, (An), (An)+, -(An), (d,An), (d,An,Xn), short, long, immediate, (d,PC), (d,PC,Xn).
enum mode_set : unsigned {
    // Zero switches the test off in accepts() rather than refusing every mode, so it suits rows
    // whose mask and match already settle the low six bits or use them for something else.
    none = 0,  ///< those bits are no effective address
    // Has a name of its own so that add_sized_rows can take An away from the byte row of a ".*"
    // form.
    address_register = 0x400,
    all = 0xFFF,
    data = 0xBFF,
    data_in_place = 0xBFB,  ///< all but the immediate
    // The last three bits of a set are the immediate and the two PC modes, which cannot be written
    // to. The alterable sets have those bits clear.
    data_alterable = 0xBF8,
    alterable = 0xFF8,
    memory_alterable = 0x3F8,
    control = 0x27B,
    storable = 0x2F8,         ///< control alterable or predecrement
    loadable = 0x37B,         ///< control or postincrement
    field = 0xA7B,            ///< Dn or control
    field_alterable = 0xA78,  ///< Dn or control alterable
    // Lies above the twelve mode bits, so mode_is_in does not see it and it can be joined to a set
    // with "|". The set then describes the source, and the destination is tested separately.
    moved = 0x1000,           ///< the opcode also holds a destination, which must be data alterable
};

// One line of the table of forms. A word fits when its bits under mask equal match, so match must
// have no bit outside mask, or the row would accept nothing. In a ".*" row the mask must cover
// bits 6-7 and match must leave them zero, because the size is put there later.
struct m68000_dasm_opcode_info {
    uint16_t mask;
    uint16_t match;
    unsigned modes;
    const char* mnemonic;  ///< its suffix is the operand size; ".*" stands for all three, in bits 6-7 of the opcode
    // Called after the mnemonic and the operand size have been set in the instruction. It also
    // serves as an identity: m68000_dasm_is_valid compares this pointer with m68000_dasm_illegal.
    formatter format;
    // Null adds nothing. Any other text goes behind the operands, after a remark that the
    // formatter may have written itself.
    const char* remark = nullptr;
};

// Where two rows take a word, the one that fixes more bits wins.
// clang-format off
constexpr m68000_dasm_opcode_info m68000_dasm_opcode_info_table[] = {
    // Words that are no instruction, or that the system software gives a meaning.
    {0xFFFF, 0x4AFC, none,             "dc.w",    m68000_dasm_illegal},
    {0xF000, 0xA000, none,             "dc.w",    form<opcode_word>,                  "opcode 1010"},
    {0xF000, 0xF000, none,             "dc.w",    form<opcode_word>,                  "opcode 1111"},

    // Moves.
    {0xF000, 0x1000, data | moved,     "move.b",  form<ea, destination>},
    {0xF000, 0x3000, all | moved,      "move.w",  form<ea, destination>},
    {0xF000, 0x2000, all | moved,      "move.l",  form<ea, destination>},
    {0xF1C0, 0x3040, all,              "movea.w", form<ea, ax>},
    {0xF1C0, 0x2040, all,              "movea.l", form<ea, ax>},
    {0xF100, 0x7000, none,             "moveq",   form<low_byte, dx>},
    {0xFFC0, 0x44C0, data,             "move",    form<ea, ccr>},
    {0xFFC0, 0x42C0, data_alterable,   "move",    form<ccr, ea>,                      "(1+)"},
    {0xFFC0, 0x46C0, data,             "move",    form<ea_word, sr>},
    {0xFFC0, 0x40C0, data_alterable,   "move",    form<sr, ea>},
    {0xFFF8, 0x4E60, none,             "move",    form<ay, usp>},
    {0xFFF8, 0x4E68, none,             "move",    form<usp, ay>},
    {0xFFF8, 0x48A0, none,             "movem.w", extended<reversed_registers, ea>},
    {0xFFF8, 0x48E0, none,             "movem.l", extended<reversed_registers, ea>},
    {0xFFC0, 0x4880, storable,         "movem.w", extended<registers, ea>},
    {0xFFC0, 0x48C0, storable,         "movem.l", extended<registers, ea>},
    {0xFFC0, 0x4C80, loadable,         "movem.w", extended<ea, registers>},
    {0xFFC0, 0x4CC0, loadable,         "movem.l", extended<ea, registers>},
    {0xF1F8, 0x0108, none,             "movep.w", form<ay_offset, dx>},
    {0xF1F8, 0x0148, none,             "movep.l", form<ay_offset, dx>},
    {0xF1F8, 0x0188, none,             "movep.w", form<dx, ay_offset>},
    {0xF1F8, 0x01C8, none,             "movep.l", form<dx, ay_offset>},
    {0xFFFE, 0x4E7A, none,             "movec",   move_control},
    {0xFFC0, 0x0E00, memory_alterable, "moves.*", move_space,                         "(1+)"},
    {0xF1C0, 0x41C0, control,          "lea",     form<ea, ax>},
    {0xFFC0, 0x4840, control,          "pea",     form<ea>},
    {0xF1F8, 0xC140, none,             "exg",     form<dx, dy>},
    {0xF1F8, 0xC148, none,             "exg",     form<ax, ay>},
    {0xF1F8, 0xC188, none,             "exg",     form<dx, ay>},
    {0xFFF8, 0x4840, none,             "swap",    form<dy>},
    {0xFFF8, 0x4E50, none,             "link",    form<ay, imm_word>},
    {0xFFF8, 0x4808, none,             "link",    form<ay, imm_long>,                 "(2+)"},
    {0xFFF8, 0x4E58, none,             "unlk",    form<ay>},

    // Addition, subtraction and comparison.
    {0xF1C0, 0xD000, all,              "add.*",   form<ea, dx>},
    {0xF1C0, 0xD100, memory_alterable, "add.*",   form<dx, ea>},
    {0xF1C0, 0xD0C0, all,              "adda.w",  form<ea, ax>},
    {0xF1C0, 0xD1C0, all,              "adda.l",  form<ea, ax>},
    {0xFFC0, 0x0600, data_alterable,   "addi.*",  form<imm, ea>},
    {0xF1C0, 0x5000, alterable,        "addq.*",  form<quick, ea>},
    {0xF1F8, 0xD100, none,             "addx.*",  form<dy, dx>},
    {0xF1F8, 0xD108, none,             "addx.*",  form<ay_down, ax_down>},
    {0xF1C0, 0x9000, all,              "sub.*",   form<ea, dx>},
    {0xF1C0, 0x9100, memory_alterable, "sub.*",   form<dx, ea>},
    {0xF1C0, 0x90C0, all,              "suba.w",  form<ea, ax>},
    {0xF1C0, 0x91C0, all,              "suba.l",  form<ea, ax>},
    {0xFFC0, 0x0400, data_alterable,   "subi.*",  form<imm, ea>},
    {0xF1C0, 0x5100, alterable,        "subq.*",  form<quick, ea>},
    {0xF1F8, 0x9100, none,             "subx.*",  form<dy, dx>},
    {0xF1F8, 0x9108, none,             "subx.*",  form<ay_down, ax_down>},
    {0xF1C0, 0xB000, all,              "cmp.*",   form<ea, dx>},
    {0xF1C0, 0xB0C0, all,              "cmpa.w",  form<ea, ax>},
    {0xF1C0, 0xB1C0, all,              "cmpa.l",  form<ea, ax>},
    {0xFFC0, 0x0C00, data_alterable,   "cmpi.*",  form<imm, ea>},
    {0xFFFF, 0x0C3A, none,             "cmpi.*",  form<imm, ea>,                      "(2+)"},
    {0xFFFF, 0x0C3B, none,             "cmpi.*",  form<imm, ea>,                      "(2+)"},
    {0xF1F8, 0xB108, none,             "cmpm.*",  form<ay_up, ax_up>},
    {0xFFC0, 0x4000, data_alterable,   "negx.*",  form<ea>},
    {0xFFC0, 0x4200, data_alterable,   "clr.*",   form<ea>},
    {0xFFC0, 0x4400, data_alterable,   "neg.*",   form<ea>},
    {0xFFC0, 0x4A00, data_alterable,   "tst.*",   form<ea>},
    {0xFFFF, 0x4A3A, none,             "tst.*",   form<ea>,                           "(2+)"},
    {0xFFFF, 0x4A3B, none,             "tst.*",   form<ea>,                           "(2+)"},
    {0xFFFF, 0x4A3C, none,             "tst.*",   form<ea>,                           "(2+)"},
    {0xFFF8, 0x4A48, none,             "tst.w",   form<ea>,                           "(2+)"},
    {0xFFF8, 0x4A88, none,             "tst.l",   form<ea>,                           "(2+)"},
    {0xFFF8, 0x4880, none,             "ext.w",   form<dy>},
    {0xFFF8, 0x48C0, none,             "ext.l",   form<dy>},
    {0xFFF8, 0x49C0, none,             "extb.l",  form<dy>,                           "(2+)"},

    // Multiplication and division.
    {0xF1C0, 0xC1C0, data,             "muls.w",  form<ea, dx>},
    {0xF1C0, 0xC0C0, data,             "mulu.w",  form<ea, dx>},
    {0xFFC0, 0x4C00, data,             "mul.l",   multiply_long,                      "(2+)"},
    {0xF1C0, 0x81C0, data,             "divs.w",  form<ea, dx>},
    {0xF1C0, 0x80C0, data,             "divu.w",  form<ea, dx>},
    {0xFFC0, 0x4C40, data,             "div.l",   divide_long,                        "(2+)"},

    // Decimal arithmetic.
    {0xF1F8, 0xC100, none,             "abcd",    form<dy, dx>},
    {0xF1F8, 0xC108, none,             "abcd",    form<ay_down, ax_down>},
    {0xF1F8, 0x8100, none,             "sbcd",    form<dy, dx>},
    {0xF1F8, 0x8108, none,             "sbcd",    form<ay_down, ax_down>},
    {0xFFC0, 0x4800, data_alterable,   "nbcd",    form<ea>},
    {0xF1F8, 0x8140, none,             "pack",    form<dy, dx, raw_word>,             "(2+)"},
    {0xF1F8, 0x8148, none,             "pack",    form<ay_down, ax_down, raw_word>,   "(2+)"},
    {0xF1F8, 0x8180, none,             "unpk",    form<dy, dx, raw_word>,             "(2+)"},
    {0xF1F8, 0x8188, none,             "unpk",    form<ay_down, ax_down, raw_word>,   "(2+)"},

    // Logic.
    {0xF1C0, 0xC000, data,             "and.*",   form<ea, dx>},
    {0xF1C0, 0xC100, memory_alterable, "and.*",   form<dx, ea>},
    {0xFFC0, 0x0200, data_alterable,   "andi.*",  form<imm, ea>},
    {0xFFFF, 0x023C, none,             "andi",    form<imm, ccr>},
    {0xFFFF, 0x027C, none,             "andi",    form<imm_word, sr>},
    {0xF1C0, 0x8000, data,             "or.*",    form<ea, dx>},
    {0xF1C0, 0x8100, memory_alterable, "or.*",    form<dx, ea>},
    {0xFFC0, 0x0000, data_alterable,   "ori.*",   form<imm, ea>},
    {0xFFFF, 0x003C, none,             "ori",     form<imm, ccr>},
    {0xFFFF, 0x007C, none,             "ori",     form<imm_word, sr>},
    {0xF1C0, 0xB100, data_alterable,   "eor.*",   form<dx, ea>},
    {0xFFC0, 0x0A00, data_alterable,   "eori.*",  form<imm, ea>},
    {0xFFFF, 0x0A3C, none,             "eori",    form<imm, ccr>},
    {0xFFFF, 0x0A7C, none,             "eori",    form<imm_word, sr>},
    {0xFFC0, 0x4600, data_alterable,   "not.*",   form<ea>},

    // Shifts and rotations.
    {0xF1F8, 0xE000, none,             "asr.*",   form<quick, dy>},
    {0xF1F8, 0xE020, none,             "asr.*",   form<dx, dy>},
    {0xFFC0, 0xE0C0, memory_alterable, "asr.w",   form<ea>},
    {0xF1F8, 0xE100, none,             "asl.*",   form<quick, dy>},
    {0xF1F8, 0xE120, none,             "asl.*",   form<dx, dy>},
    {0xFFC0, 0xE1C0, memory_alterable, "asl.w",   form<ea>},
    {0xF1F8, 0xE008, none,             "lsr.*",   form<quick, dy>},
    {0xF1F8, 0xE028, none,             "lsr.*",   form<dx, dy>},
    {0xFFC0, 0xE2C0, memory_alterable, "lsr.w",   form<ea>},
    {0xF1F8, 0xE108, none,             "lsl.*",   form<quick, dy>},
    {0xF1F8, 0xE128, none,             "lsl.*",   form<dx, dy>},
    {0xFFC0, 0xE3C0, memory_alterable, "lsl.w",   form<ea>},
    {0xF1F8, 0xE010, none,             "roxr.*",  form<quick, dy>},
    {0xF1F8, 0xE030, none,             "roxr.*",  form<dx, dy>},
    {0xFFC0, 0xE4C0, memory_alterable, "roxr.w",  form<ea>},
    {0xF1F8, 0xE110, none,             "roxl.*",  form<quick, dy>},
    {0xF1F8, 0xE130, none,             "roxl.*",  form<dx, dy>},
    {0xFFC0, 0xE5C0, memory_alterable, "roxl.w",  form<ea>},
    {0xF1F8, 0xE018, none,             "ror.*",   form<quick, dy>},
    {0xF1F8, 0xE038, none,             "ror.*",   form<dx, dy>},
    {0xFFC0, 0xE6C0, memory_alterable, "ror.w",   form<ea>},
    {0xF1F8, 0xE118, none,             "rol.*",   form<quick, dy>},
    {0xF1F8, 0xE138, none,             "rol.*",   form<dx, dy>},
    {0xFFC0, 0xE7C0, memory_alterable, "rol.w",   form<ea>},

    // Single bits and bit fields.
    {0xF1C0, 0x0100, data,             "btst",    form<dx, ea>},
    {0xF1C0, 0x0140, data_alterable,   "bchg",    form<dx, ea>},
    {0xF1C0, 0x0180, data_alterable,   "bclr",    form<dx, ea>},
    {0xF1C0, 0x01C0, data_alterable,   "bset",    form<dx, ea>},
    {0xFFC0, 0x0800, data_in_place,    "btst",    form<imm, ea>},
    {0xFFC0, 0x0840, data_alterable,   "bchg",    form<imm, ea>},
    {0xFFC0, 0x0880, data_alterable,   "bclr",    form<imm, ea>},
    {0xFFC0, 0x08C0, data_alterable,   "bset",    form<imm, ea>},
    {0xFFC0, 0xE8C0, field,            "bftst",   extended<bit_field>,                "(2+)"},
    {0xFFC0, 0xE9C0, field,            "bfextu",  extended<bit_field, dn>,            "(2+)"},
    {0xFFC0, 0xEAC0, field_alterable,  "bfchg",   extended<bit_field>,                "(2+)"},
    {0xFFC0, 0xEBC0, field,            "bfexts",  extended<bit_field, dn>,            "(2+)"},
    {0xFFC0, 0xECC0, field_alterable,  "bfclr",   extended<bit_field>,                "(2+)"},
    {0xFFC0, 0xEDC0, field,            "bfffo",   extended<bit_field, dn>,            "(2+)"},
    {0xFFC0, 0xEEC0, field_alterable,  "bfset",   extended<bit_field>,                "(2+)"},
    {0xFFC0, 0xEFC0, field_alterable,  "bfins",   extended<bit_field, dn>,            "(2+)"},

    // Branches, calls and conditions.
    {0xF000, 0x6000, none,             "b",       conditional<near_target>},
    {0xF0FF, 0x6000, none,             "b",       conditional<word_target>},
    {0xF0FF, 0x60FF, none,             "b",       conditional<long_target>,           "(2+)"},
    {0xFF00, 0x6000, none,             "bra",     form<near_target>},
    {0xFFFF, 0x6000, none,             "bra",     form<word_target>},
    {0xFFFF, 0x60FF, none,             "bra",     form<long_target>,                  "(2+)"},
    {0xFF00, 0x6100, none,             "bsr",     form<near_target>},
    {0xFFFF, 0x6100, none,             "bsr",     form<word_target>},
    {0xFFFF, 0x61FF, none,             "bsr",     form<long_target>,                  "(2+)"},
    {0xF0F8, 0x50C8, none,             "db",      conditional<dy, word_target>},
    {0xFFF8, 0x51C8, none,             "dbra",    form<dy, word_target>},
    {0xF0C0, 0x50C0, data_alterable,   "s",       conditional<ea>},
    {0xFFC0, 0x4EC0, control,          "jmp",     form<ea>},
    {0xFFC0, 0x4E80, control,          "jsr",     form<ea>},
    {0xFFFF, 0x4E71, none,             "nop",     form<>},
    {0xFFFF, 0x4E74, none,             "rtd",     form<imm_word>,                     "(1+)"},
    {0xFFFF, 0x4E75, none,             "rts",     form<>},
    {0xFFFF, 0x4E77, none,             "rtr",     form<>},
    {0xFFC0, 0x06C0, control,          "callm",   form<raw_byte, ea>,                 "(2)"},
    {0xFFF0, 0x06C0, none,             "rtm",     form<module_register>,              "(2+)"},

    // Traps and system control.
    {0xFFF0, 0x4E40, none,             "trap",    form<trap_number>},
    {0xFFFF, 0x4E76, none,             "trapv",   form<>},
    {0xF0FF, 0x50FC, none,             "trap",    conditional<>,                      "(2+)"},
    {0xF0FF, 0x50FA, none,             "trap",    conditional<raw_word>,              "(2+)"},
    {0xF0FF, 0x50FB, none,             "trap",    conditional<raw_long>,              "(2+)"},
    {0xF1C0, 0x4180, data,             "chk.w",   form<ea, dx>},
    {0xF1C0, 0x4100, data,             "chk.l",   form<ea, dx>,                       "(2+)"},
    {0xFFC0, 0x00C0, control,          "chk2.b",  check_bounds,                       "(2+)"},
    {0xFFC0, 0x02C0, control,          "chk2.w",  check_bounds,                       "(2+)"},
    {0xFFC0, 0x04C0, control,          "chk2.l",  check_bounds,                       "(2+)"},
    {0xFFF8, 0x4848, none,             "bkpt",    breakpoint,                         "(1+)"},
    {0xFFFF, 0x4E70, none,             "reset",   form<>},
    {0xFFFF, 0x4E72, none,             "stop",    form<imm_word>},
    {0xFFFF, 0x4E73, none,             "rte",     form<>},

    // Indivisible accesses.
    {0xFFC0, 0x4AC0, data_alterable,   "tas",     form<ea>},
    {0xFFC0, 0x0AC0, memory_alterable, "cas.b",   extended<d_compare, d_update, ea>,  "(2+)"},
    {0xFFC0, 0x0CC0, memory_alterable, "cas.w",   extended<d_compare, d_update, ea>,  "(2+)"},
    {0xFFC0, 0x0EC0, memory_alterable, "cas.l",   extended<d_compare, d_update, ea>,  "(2+)"},
    {0xFFFF, 0x0CFC, none,             "cas2.w",  compare_and_swap2,                  "(2+)"},
    {0xFFFF, 0x0EFC, none,             "cas2.l",  compare_and_swap2,                  "(2+)"},

    // The coprocessor interface.
    {0xF1C0, 0xF000, none,             "gen",     cp_form<raw_long>,                  "(2-3)"},
    {0xF1C0, 0xF100, storable,         "save",    cp_form<ea>,                        "(2-3)"},
    {0xF1C0, 0xF140, loadable,         "restore", cp_form<ea>,                        "(2-3)"},
    {0xF1C0, 0xF080, none,             "b",       cp_branch<word_target>,             "(2-3)"},
    {0xF1C0, 0xF0C0, none,             "b",       cp_branch<long_target>,             "(2-3)"},
    {0xF1F8, 0xF048, none,             "db",      cp_conditional<cp_loop>,            "(2-3)"},
    {0xF1C0, 0xF040, data_alterable,   "s",       cp_conditional<ea>,                 "(2-3)"},
    {0xF1FF, 0xF07C, none,             "trap",    cp_conditional<>,                   "(2-3)"},
    {0xF1FF, 0xF07A, none,             "trap",    cp_conditional<raw_word>,           "(2-3)"},
    {0xF1FF, 0xF07B, none,             "trap",    cp_conditional<raw_long>,           "(2-3)"},

    // The caches and line moves of the 68040.
    {0xFF20, 0xF400, none,             "cinv",    cache_control,                      "(4)"},
    {0xFF20, 0xF420, none,             "cpush",   cache_control,                      "(4)"},
    {0xFFF8, 0xF620, none,             "move16",  extended<ay_up, an_up>,             "(4)"},
    {0xFFF8, 0xF600, none,             "move16",  form<ay_up, raw_long>,              "(4)"},
    {0xFFF8, 0xF608, none,             "move16",  form<raw_long, ay_up>,              "(4)"},
    {0xFFF8, 0xF610, none,             "move16",  form<ay_indirect, raw_long>,        "(4)"},
    {0xFFF8, 0xF618, none,             "move16",  form<raw_long, ay_indirect>,        "(4)"},
};
// clang-format on

bool mode_is_in(unsigned modes, int ea_field) {
    // Mode 7 is told apart by its register field. The order here differs from the order of the
    // bits in a set, where the immediate stands before the PC modes: field 2 is (d,PC) and field 4
    // the immediate. Fields 5 to 7 have no initializer and are zero, so no set admits them.
    constexpr unsigned special_modes[8] = {0x010, 0x008, 0x002, 0x001, 0x004};
    const int mode = ea_field >> 3;
    // Modes 0 to 6 count down from bit 11. (A2)+ is field $1A, mode 3, and gives $100, which is in
    // loadable ($37B) but not in storable ($2F8). The immediate, field $3C, gives $004, which is
    // in data but not in data_in_place.
    return (modes & (mode == 7 ? special_modes[ea_field & 7] : 0x800U >> mode)) != 0;
}

/// A row for one operand size.
struct sized_row {
    // A copy, since add_sized_rows changes match and modes for each size. Its own mnemonic pointer
    // still shows the text of the table, with ".*" where the form has it; the finished name is the
    // string below.
    m68000_dasm_opcode_info info;
    std::string mnemonic;
    size operand_size = size::byte;

    // Tests one opcode word against this row without regard to the others. Several rows may accept
    // the same word, and the sorted order in m68000_dasm_build_table decides between them.
    bool accepts(uint16_t opcode) const {
        if ((opcode & info.mask) != info.match)
            return false;
        // The destination has its register above its mode, so destination_field swaps them first.
        // $3240 names A1 (mode 1, register 1), which data_alterable lacks; the move.w row refuses
        // it and the movea.w row takes it.
        if ((info.modes & moved) && !mode_is_in(data_alterable, destination_field(opcode)))
            return false;
        return info.modes == none || mode_is_in(info.modes, bits(opcode, 0, 6));
    }
};

// A mnemonic without a suffix counts as a byte. The forms of andi, ori and eori for the CCR rely
// on this, as imm then takes the low byte of its word; their SR forms name imm_word because the
// byte would be too narrow.
size size_named_by(const std::string& mnemonic) {
    if (mnemonic.ends_with(".l"))
        return size::longword;
    return mnemonic.ends_with(".w") ? size::word : size::byte;
}

// Appends one row for a form of fixed size and three for a ".*" form. Order does not matter here,
// because the rows are sorted after all of them have been added.
void add_sized_rows(std::vector<sized_row>& rows, const m68000_dasm_opcode_info& info) {
    const std::string mnemonic = info.mnemonic;
    if (!mnemonic.ends_with(".*")) {
        rows.push_back({info, mnemonic, size_named_by(mnemonic)});
        return;
    }
    for (const size width : {size::byte, size::word, size::longword}) {
        sized_row row = {info, mnemonic, width};
        row.mnemonic.back() = suffix_of(width);
        // Relies on the enumerators being 0, 1 and 2, the codes that bits 6-7 hold for byte, word
        // and long. "add.*" with match $D000 yields $D000, $D040 and $D080. The fourth code, $C0,
        // is left for other forms, here adda.w at $D0C0.
        row.info.match |= static_cast<int>(width) << 6;
        // Address registers have no byte operands, so add.b refuses A0 as a source while add.w
        // accepts it. A set made of address_register alone would turn into none here, and the byte
        // row would then skip the mode test altogether.
        if (width == size::byte)
            row.info.modes &= ~address_register;
        rows.push_back(row);
    }
}

// Puts the rows with more fixed bits first. $6000 is accepted by four branch rows whose masks fix
// 4, 8, 12 and 16 bits, and the last of these, bra with a word displacement, has to win. The
// comparison must stay strict for std::sort, which also leaves equal counts in no set order, so
// two rows with the same count should not accept the same word.
bool m68000_dasm_row_compare(const sized_row& a, const sized_row& b) {
    return std::popcount(a.info.mask) > std::popcount(b.info.mask);
}

// The finished lookup. The table holds positions in rows, so rows must not be reordered or
// shortened once it is filled, and their number has to fit 16 bits.
struct decoder {
    std::vector<sized_row> rows;
    std::vector<uint16_t> m68000_dasm_instruction_table;  ///< the row of every opcode word
};

// Expands, sorts and then indexes the forms, in that order, since the indexes are positions in the
// sorted rows. The search runs through the rows for each opcode word, which is why row_of keeps
// the result.
decoder m68000_dasm_build_table() {
    std::vector<sized_row> rows;
    for (const m68000_dasm_opcode_info& info : m68000_dasm_opcode_info_table)
        add_sized_rows(rows, info);
    // A mask of zero accepts every word and fixes no bits, so this row is sorted behind all the
    // others. It shares its formatter with the row for $4AFC, which makes both count as invalid.
    add_sized_rows(rows, {0, 0, none, "dc.w", m68000_dasm_illegal});  // takes whatever is left
    std::sort(rows.begin(), rows.end(), m68000_dasm_row_compare);

    std::vector<uint16_t> table(0x10000);
    // The counter is wider than an opcode because a 16-bit one would wrap from $FFFF to 0 and the
    // loop would not end.
    for (size_t opcode = 0; opcode < table.size(); ++opcode) {
        const auto accepts = [opcode](const sized_row& row) { return row.accepts(opcode); };
        // The search cannot run off the end, as the row with the empty mask takes what the others
        // refuse. The difference is therefore a valid index.
        table[opcode] = std::find_if(rows.begin(), rows.end(), accepts) - rows.begin();
    }
    return {std::move(rows), std::move(table)};
}

// Looks up the row for an opcode word. The reference stays valid for the rest of the run while
// static objects live, since the decoder is static and constant.
const sized_row& row_of(uint16_t opcode) {
    // Built by the first call, whichever public function makes it; the language lets one thread
    // build while others wait. Later calls cost two array accesses.
    static const decoder built = m68000_dasm_build_table();
    return built.rows[built.m68000_dasm_instruction_table[opcode]];
}

}  // namespace
}  // namespace dasm

// Writes the instruction at pc as text ending in a zero and returns its length in bytes. For the
// words $0640 $0010 the text is "addi.w  #$10, D0" and the result 4: two bytes for the opcode and
// two for the immediate. A caller gets to the next instruction by adding the result to pc.
int m68000_dasm_to_buffer(std::span<char, m68000_dasm_text_size> buffer, uint32_t pc) {
    dasm::instruction in(buffer, pc);
    const dasm::sized_row& row = dasm::row_of(in.opcode);
    // Mnemonic and size have to be in place before the formatter runs: form prints the one, and
    // operands such as imm and ea read as many words as the other demands. The instruction borrows
    // the row's string, which outlives it.
    in.mnemonic = row.mnemonic.c_str();
    in.operand_size = row.operand_size;
    row.info.format(in);
    // Comes after the operands so that the processor note ends the line, as in "extb.l  D0; (2+)".
    // If the formatter has already begun a remark, remark() adds a space instead of a second
    // semicolon.
    if (row.info.remark) {
        in.remark();
        in.print("%s", row.info.remark);
    }
    // The constructor and the formatter have moved in.pc past each word they read, so the
    // difference is the length, even if the text was cut to fit the buffer. Being unsigned, it
    // also holds when the address wraps past the top of 32 bits.
    return static_cast<int>(in.pc - pc);
}

// Returns a buffer that is shared by all calls: the text lasts until the next one, so two results
// cannot be used side by side without copying the first, and threads must not call this at the
// same time. The length is dropped; use m68000_dasm_to_buffer where it is needed.
const char* m68000_dasm_to_string(uint32_t pc) {
    static std::array<char, m68000_dasm_text_size> text;
    m68000_dasm_to_buffer(text, pc);
    return text.data();
}

// Judges the opcode word alone and reads no memory, so the words behind it are not checked. False
// means $4AFC or a word that no form accepts. Words such as $A000 are shown as "dc.w" too, but
// have the formatter form<opcode_word> and count as valid.
bool m68000_dasm_is_valid(uint16_t opcode) {
    return dasm::row_of(opcode).info.format != dasm::m68000_dasm_illegal;
}
