/*
 * Gives a cheat's type number its meaning and provides the byte access and texts that the rest of
 * the engine shares. A constant table maps each number to an operation, a timing, an amount and a
 * choice. behaviour() looks a cheat up there, and choice() and set_stored_value() build on its
 * answer, so the type must be set before either is called. Memory goes through the CPU's own peek
 * and poke, and addresses are printed as wide as that CPU needs.
 */
#include "cheat/entry.h"

#include <algorithm>

#include "core/cpu.h"
#include "core/cpu_queries.h"
#include "util/text.h"

namespace {

using enum cheat_operation;
using enum cheat_timing;

// clang-format off
constexpr cheat_choice decimal_from_0       = {.asked = true, .zero_based = true};
constexpr cheat_choice decimal_shown_from_1 = {.asked = true};
constexpr cheat_choice decimal_from_1       = {.asked = true, .minimum = 1};
constexpr cheat_choice bcd_from_0           = {.asked = true, .bcd = true, .zero_based = true};
constexpr cheat_choice bcd_shown_from_1     = {.asked = true, .bcd = true};
constexpr cheat_choice bcd_from_1           = {.asked = true, .bcd = true, .minimum = 1};

// The amount depends on the timing: frames to wait for periodic and delayed types, the size of the
// drop for falling ones. The bit types repeat the numbers 0 to 4, with 20 added for setting and 40
// for clearing. Types 60 to 65 and 70 to 75 offer the same choices, but the former wait for the
// byte to change.
constexpr cheat_type_info types[] = {
    { 0, store_byte, every_frame},
    { 1, store_byte, once},
    { 2, store_byte, periodic,       60},
    { 3, store_byte, periodic,       120},
    { 4, store_byte, periodic,       300},
    { 5, store_byte, after_delay,    60},
    { 6, store_byte, after_delay,    120},
    { 7, store_byte, after_delay,    300},
    { 8, store_byte, unless_falling, 1},
    { 9, store_byte, unless_falling, 2},
    {10, store_byte, unless_falling, 3},
    {11, store_byte, unless_falling, 4},
    {20, set_bits,   every_frame},
    {21, set_bits,   once},
    {22, set_bits,   periodic,       60},
    {23, set_bits,   periodic,       120},
    {24, set_bits,   periodic,       300},
    {40, clear_bits, every_frame},
    {41, clear_bits, once},
    {42, clear_bits, periodic,       60},
    {43, clear_bits, periodic,       120},
    {44, clear_bits, periodic,       300},
    {60, store_byte, on_change,      0, decimal_from_0},
    {61, store_byte, on_change,      0, decimal_shown_from_1},
    {62, store_byte, on_change,      0, decimal_from_1},
    {63, store_byte, on_change,      0, bcd_from_0},
    {64, store_byte, on_change,      0, bcd_shown_from_1},
    {65, store_byte, on_change,      0, bcd_from_1},
    {70, store_byte, once,           0, decimal_from_0},
    {71, store_byte, once,           0, decimal_shown_from_1},
    {72, store_byte, once,           0, decimal_from_1},
    {73, store_byte, once,           0, bcd_from_0},
    {74, store_byte, once,           0, bcd_shown_from_1},
    {75, store_byte, once,           0, bcd_from_1},
};
// clang-format on

}  // namespace

std::span<const cheat_type_info> cheat_types() {
    return types;
}

// A linked cheat behaves like the type CHEAT_LINKED below its own. Null means that the cheat does
// not act, so callers must test for it. Otherwise the pointer is into the constant table and stays
// valid.
const cheat_type_info* cheat_entry::behaviour() const {
    const auto* info = std::ranges::find(types, is_linked() ? type - CHEAT_LINKED : type, &cheat_type_info::number);
    // Nobody is asked for the value of a linked cheat, so one that needs a choice has nothing to write.
    return info == std::end(types) || (is_linked() && info->choice.asked) ? nullptr : info;
}

cheat_choice cheat_entry::choice() const {
    const cheat_type_info* info = behaviour();
    return info ? info->choice : cheat_choice{};
}

// The number in the file has two meanings. For type 62, which asks, a stored 9 becomes the maximum
// and the data stays 0 until a value is chosen. For type 0 it is the data, and the maximum is 255.
void cheat_entry::set_stored_value(uint32_t value) {
    const bool asked = choice().asked;
    maximum = asked ? value : 255;
    data = asked || is_watch_or_comment() ? 0 : value;
}

uint8_t cheat_read_byte(int cpu, uint32_t address) {
    return cpu_peek(cpu, address);
}

void cheat_write_byte(int cpu, uint32_t address, uint8_t value) {
    cpu_poke(cpu, address, value);
}

std::string cheat_address_format(int cpu, uint32_t address) {
    // Four bits make one digit, rounded up: 16 address bits give 4 digits, 17 to 20 give 5.
    return format_text("%0*X", (cpu_address_bits(cpu) + 3) / 4, address);
}

std::string cheat_value_line(int cpu, uint32_t address, uint32_t value) {
    // The CPU is named only where there is more than one. With 16 address bits, value 5 at C000
    // reads "C000 = 05", or "C000 (0) = 05" for the first of several.
    return cheat_address_format(cpu, address) +
           (cpu_total_count() > 1 ? format_text(" (%01X) = %02X", cpu, value) : format_text(" = %02X", value));
}
