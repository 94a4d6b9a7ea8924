/*
 * Keeps a BCD clock that moves on by one second for every 60 ticks, and hands it out one bit at a
 * time. Control writes step a position through a 48-bit word, which is put together from the
 * fields at each output command, and the data read answers the bit picked last. All of it shares
 * one static record that calendar_start clears, so the time has to be set after the start.
 */
#include "drivers/neogeo/calendar.h"

namespace {

constexpr int frames_per_second = 60;
constexpr uint32_t serial_length = 48;

enum command : uint8_t { command_output = 0, command_shift = 2, command_rewind = 4 };

struct calendar_chip {
    uint8_t seconds = 0;  // these five are BCD
    uint8_t minutes = 0;
    uint8_t hours = 0;
    uint8_t day = 0;
    uint8_t year = 0;
    uint8_t month = 0;    // 1 to 12
    uint8_t weekday = 0;  // 0 is Sunday
    int frames = 0;
    bool pulse = false;
    bool data_out = false;
    uint32_t shift_position = 0;
} chip;

constexpr uint8_t to_bcd(int value) {
    return value / 10 << 4 | value % 10;
}

constexpr int from_bcd(uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0F);
}

/// Counts a BCD field on from `first` to `last`. True when it has started over.
bool count(uint8_t& field, int first, int last) {
    const int next = from_bcd(field) + 1;
    field = to_bcd(next > last ? first : next);
    return next > last;
}

int days_in_month() {
    switch (chip.month) {
        // Only two digits of the year are kept, so 00 counts as a leap year like every fourth one.
        case 2: return from_bcd(chip.year) % 4 == 0 ? 29 : 28;
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        default: return 31;
    }
}

void next_day() {
    chip.weekday = (chip.weekday + 1) % 7;
    if (!count(chip.day, 1, days_in_month()))
        return;
    // The old month's length has been used by now. December gives 12 % 12 + 1 = 1, which also
    // moves the year on.
    chip.month = chip.month % 12 + 1;
    if (chip.month == 1)
        count(chip.year, 0, 99);
}

/// The bits in the order in which they are shifted out, the first in bit 0.
uint64_t serial_bits() {
    // Weekday and month take four bits each and share a byte, so the year ends at bit 47, the last
    // within serial_length.
    return chip.seconds | chip.minutes << 8 | chip.hours << 16 | uint64_t{chip.day} << 24 |
           uint64_t{chip.weekday} << 32 | uint64_t{chip.month} << 36 | uint64_t{chip.year} << 40;
}

}  // namespace

void calendar_start() {
    chip = {};
}

void calendar_set(const std::tm& time) {
    chip.seconds = to_bcd(time.tm_sec);
    chip.minutes = to_bcd(time.tm_min);
    chip.hours = to_bcd(time.tm_hour);
    chip.day = to_bcd(time.tm_mday);
    chip.year = to_bcd(time.tm_year % 100);
    chip.month = time.tm_mon + 1;
    chip.weekday = time.tm_wday;
}

void calendar_tick() {
    chip.pulse = !chip.pulse;
    if (++chip.frames < frames_per_second)
        return;
    chip.frames = 0;
    // Each field is counted only if the one before it has just started over, so the order of the
    // && chain is the carry.
    if (count(chip.seconds, 0, 59) && count(chip.minutes, 0, 59) && count(chip.hours, 0, 23))
        next_day();
}

uint32_t calendar_pulse_bit_r() {
    return chip.pulse;
}

uint32_t calendar_data_bit_r() {
    return chip.data_out;
}

void calendar_control_w(uint32_t /*offset*/, uint32_t data) {
    switch (data & 0xFF) {
        case command_output:
            // Shifting alone leaves data_out as it was; it takes an output command to pick the new
            // bit. Past bit 47 the last one stays.
            if (chip.shift_position < serial_length)
                chip.data_out = serial_bits() >> chip.shift_position & 1;
            break;
        case command_shift: ++chip.shift_position; break;
        case command_rewind: chip.shift_position = 0; break;
        default: break;
    }
}
