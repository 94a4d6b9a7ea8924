#include "otherboards/mathbox.h"

#include <algorithm>
#include <array>

#include "util/log.h"

namespace {

/// R0 and R1 are a cosine and a sine, R2 and R3 an origin, R4 and R5 a point, R6 counts steps, and R7 to R9
/// receive the rotated point. R12 to R15 are scratch; a negative R15 ends a sequence early.
std::array<int16_t, 16> r;
int16_t result = 0;

constexpr int16_t wrap(int value) {
    return static_cast<int16_t>(value);
}

constexpr int16_t magnitude(int16_t value) {
    return wrap(value < 0 ? -value : value);
}

void load_low(int number, uint8_t data) {
    result = r[number] = wrap((r[number] & 0xFF00) | data);
}

void load_high(int number, uint8_t data) {
    result = r[number] = wrap((r[number] & 0x00FF) | data << 8);
}

/// The lower words of two products are added at half their value, so that the carry shows in bit 15.
constexpr int16_t half_low(int32_t product) {
    return wrap((product & 0xFFFF) >> 1);
}

/// Restoring division of `high`:`low` by R7, with R6 + 1 quotient bits.
void divide(int16_t high, int16_t low) {
    r[14] = wrap(r[7] ^ high);
    r[13] = high;
    int16_t quotient = low;
    if (high < 0) {
        quotient = wrap(-low);
        r[13] = wrap(low <= 0 ? -high : -high - 1);
    }
    r[12] = magnitude(r[7]);
    r[15] = r[6];
    do {
        const int next_bit = quotient < 0 ? 1 : 0;
        const bool fits = wrap(r[13] - r[12]) >= 0;
        if (fits)
            r[13] = wrap(r[13] - r[12]);
        quotient = wrap(2 * quotient + (fits ? 1 : 0));
        r[13] = wrap(2 * r[13] + next_bit);
    } while (--r[15] >= 0);
    result = wrap(r[14] < 0 ? -quotient : quotient);
}

void rotate_y() {
    const int32_t first = r[4] * r[1];
    const int32_t second = r[5] * r[0];
    r[12] = half_low(second);
    const int16_t fraction = wrap(half_low(first) + r[12]);
    result = r[8] = wrap((first >> 16) + (second >> 16) + (fraction < 0 ? 1 : 0));
    r[9] = wrap(2 * fraction);
    if (r[15] < 0)
        return;
    r[8] = wrap(r[8] + r[3]);
    r[9] = wrap(r[9] & 0xFF00);
    divide(r[8], r[9]);
}

void rotate_x() {
    const int32_t first = r[4] * r[0];
    const int32_t second = wrap(-r[1]) * r[5];
    r[14] = half_low(first);
    r[12] = half_low(second);
    result = r[7] = wrap((first >> 16) + (second >> 16) + (wrap(r[12] + r[14]) < 0 ? 1 : 0));
    if (r[15] < 0)
        return;
    r[7] = wrap(r[7] + r[2]);
    rotate_y();
}

/// The longer side and three eighths of the shorter.
void estimate_distance() {
    const int16_t shorter = std::min(r[2], r[3]);
    r[12] = wrap(shorter >> 3);
    result = r[13] = wrap(std::max(r[2], r[3]) + (shorter >> 2) + r[12]);
}

/// Closes in on the point where the line from (R4, R5) to (R7, R8) enters the field of view.
void bisect() {
    do {
        r[14] = wrap((r[4] + r[7]) >> 1);
        r[15] = wrap((r[5] + r[8]) >> 1);
        const bool inside = r[11] < r[14] && r[15] < r[14] && wrap(r[14] + r[15]) >= 0;
        r[inside ? 7 : 4] = r[14];
        r[inside ? 8 : 5] = r[15];
    } while (--r[6] >= 0);
    result = r[8];
}

void rotate_about_origin(uint8_t data) {
    load_high(5, data);
    r[15] = -1;
    r[4] = wrap(r[4] - r[2]);
    r[5] = wrap(r[5] - r[3]);
    rotate_x();
}

void rotate_and_project(uint8_t data) {
    load_high(5, data);
    r[15] = 0;
    rotate_x();
}

void clip_line(uint8_t data) {
    load_high(5, data);
    bisect();
}

void measure_distance(uint8_t data) {
    load_high(3, data);
    r[2] = magnitude(wrap(r[2] - r[0]));
    r[3] = magnitude(wrap(r[3] - r[1]));
    estimate_distance();
}

}  // namespace

void mathbox_command_w(uint32_t offset, uint32_t data) {
    switch (offset) {
        case 0x00: load_low(0, data); break;
        case 0x01: load_high(0, data); break;
        case 0x02: load_low(1, data); break;
        case 0x03: load_high(1, data); break;
        case 0x04: load_low(2, data); break;
        case 0x05: load_high(2, data); break;
        case 0x06: load_low(3, data); break;
        case 0x07: load_high(3, data); break;
        case 0x08: load_low(4, data); break;
        case 0x09: load_high(4, data); break;
        case 0x0A: load_low(5, data); break;
        case 0x0B: rotate_about_origin(data); break;
        case 0x0C: result = r[6] = wrap(data & 0xFF); break;
        case 0x0D: load_low(10, data); break;
        case 0x0E: load_high(10, data); break;
        case 0x0F: load_low(11, data); break;
        case 0x10: load_high(11, data); break;
        case 0x11: rotate_and_project(data); break;
        case 0x12: rotate_y(); break;
        case 0x13: divide(r[8], r[9]); break;
        case 0x14: divide(r[11], r[10]); break;
        case 0x15: load_low(7, data); break;
        case 0x16: load_high(7, data); break;
        case 0x17: result = r[7]; break;
        case 0x18: result = r[9]; break;
        case 0x19: result = r[8]; break;
        case 0x1A: load_low(8, data); break;
        case 0x1B: load_high(8, data); break;
        case 0x1C: clip_line(data); break;
        case 0x1D: measure_distance(data); break;
        case 0x1E: estimate_distance(); break;
        case 0x1F: log_error("math box function 0x1f\n"); break;
        default: break;
    }
}

uint32_t mathbox_busy_r(uint32_t /*offset*/) {
    return 0;
}

uint32_t mathbox_result_low_r(uint32_t /*offset*/) {
    return result & 0xFF;
}

uint32_t mathbox_result_high_r(uint32_t /*offset*/) {
    return result >> 8 & 0xFF;
}
