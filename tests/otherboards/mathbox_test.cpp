/*
 * Drives the math box through its command port and compares its answers with ordinary integer
 * arithmetic. A table of calculations gives register loads and then commands with the result
 * expected after each. One loop plays the whole table, and nothing resets the box between rows, so
 * a row starts with what earlier rows left: "negative divisor" sends no command 0x0C and works
 * with the 8 that "division" sent.
 */
#include "otherboards/mathbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// The command that loads the low byte; the next one loads the high byte.
enum word_command {
    r0 = 0x00,
    r1 = 0x02,
    r2 = 0x04,
    r3 = 0x06,
    r4 = 0x08,
    r10 = 0x0D,
    r11 = 0x0F,
    r7 = 0x15,
    r8 = 0x1A
};

struct load {
    word_command command;
    int value;
};

// The result is compared as a signed 16-bit number, so it must lie between -32768 and 32767.
struct step {
    int command;
    uint8_t data;
    int result;
};

struct calculation {
    const char* name;
    std::vector<load> loads;
    std::vector<step> steps;
};

// Products are scaled by 1/65536, so a cosine of 4000h is a quarter.
// clang-format off
const calculation calculations[] = {
    {"loads",            {{r7, 0x1234}},                  {{0x15, 0xFF, 0x12FF}, {0x20, 1, 0x12FF}, {0x0C, 0xF0, 0xF0}}},
    {"rotation",         {{r0, 0x4000}, {r1, 0x2000}, {r2, 100}, {r3, 56}, {r4, 900}},
                         {{0x0A, 0, 0}, {0x0B, 1, 800 / 4 - 200 / 8}, {0x12, 0, 800 / 8 + 200 / 4}}},
    {"carry",            {{r0, 0x4000}, {r1, 0x4000}, {r2, 0}, {r3, 0}, {r4, 3}},
                         {{0x0A, 2, 2}, {0x0B, 0, 0}, {0x12, 0, 1}, {0x18, 0, 0x4000}}},
    {"projection",       {{r0, 0x4000}, {r1, 0}, {r2, 300}, {r3, 36}, {r4, 400}},
                         {{0x0C, 16, 16}, {0x0A, 0, 0}, {0x11, 1, 0x10000 * 100 / 400}, {0x12, 0, 64}}},
    {"division",         {{r7, 1000}, {r10, 0}, {r11, 125}},  {{0x0C, 8, 8}, {0x14, 0, 256 * 125 / 1000}}},
    {"negative divisor", {{r7, -1000}, {r10, 0}, {r11, 125}}, {{0x14, 0, -32}}},
    {"both negative",    {{r7, -1000}, {r10, 0}, {r11, -125}},{{0x14, 0, 32}}},
    {"distance",         {{r0, 500}, {r1, 16}, {r2, 100}},    {{0x06, 96, 96}, {0x1D, 0, 400 + 80 * 3 / 8}}},
    {"bisection",        {{r4, 0}, {r7, 1024}, {r8, 0}, {r11, 100}},
                         {{0x0C, 9, 9}, {0x0A, 0, 0x100}, {0x1C, 0, 0}, {0x17, 0, 101}}},
};
// clang-format on

TEST(mathbox, computes_what_plain_arithmetic_gives) {
    for (const calculation& each : calculations) {
        for (const load& word : each.loads) {
            // The value goes out in two's complement: -1000 is 0xFC18, sent as 0x18 and then as
            // 0xFC to the next command.
            mathbox_command_w(word.command, word.value & 0xFF);
            mathbox_command_w(word.command + 1, word.value >> 8 & 0xFF);
        }
        for (const step& next : each.steps) {
            mathbox_command_w(next.command, next.data);
            // The cast restores the sign, so that 0xFFE0 compares equal to -32.
            EXPECT_EQ(static_cast<int16_t>(mathbox_result_high_r(0) << 8 | mathbox_result_low_r(0)), next.result)
                << each.name << ", command " << next.command;
        }
    }
}

}  // namespace
