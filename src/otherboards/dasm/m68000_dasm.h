// A disassembler for the whole M68000 family, from the 68000 to the 68040.
//
// There is no choice of model: a form that a later one added ends with a marker such as "(2+)". Instructions are
// read over the bus of the CPU whose context is in, so a read of a hardware range has its usual effects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t m68000_dasm_text_size = 100;

/// Writes the instruction at `pc` as a text with its ending zero, and answers its length in bytes.
int m68000_dasm_to_buffer(std::span<char, m68000_dasm_text_size> buffer, uint32_t pc);

/// The text lasts until the next call.
const char* m68000_dasm_to_string(uint32_t pc);

/// False for ILLEGAL and for the words that no model decodes. Lines A and F count as valid.
bool m68000_dasm_is_valid(uint16_t opcode);
