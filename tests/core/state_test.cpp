/*
 * Writes arrays of 8, 16 and 32 bits to a state file, compares the text, and loads them again
 * through a second handle. A table of damaged texts then shows that a failed load logs its reason
 * and fills the caller's array with zeros.
 */
#include "core/state.h"

#include <gmock/gmock.h>

#include "support/temp_directory.h"
#include "support/test_machine.h"
#include "util/files.h"

namespace {

using testing::Each;
using testing::ElementsAre;

TEST(state, is_written_in_sections_and_rows_and_read_back_in_any_order) {
    const temp_directory directory;
    const uint8_t r[] = {5};
    const uint16_t x[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const int32_t n[] = {-1, 2, 3, 4};
    state_file out = state_create("game").value();
    state_save_UINT8(out, "z80", 0, "R", std::span(r));
    state_save_UINT16(out, "z80", 0, "X", std::span(x));
    state_save_INT32(out, "z80", 1, "R", std::span(n));
    state_close(out);
    // A row holds eight 16-bit values, so ten need two rows, each named with the index of its
    // first value. An array that fits one row has no index.
    EXPECT_EQ(read_text_file("STA/game.sta"),
              "[z80.0]\nR=05\nX.0000=0001 0002 0003 0004 0005 0006 0007 0008\nX.0008=0009 000A \n"
              "\n[z80.1]\nR=FFFFFFFF 00000002 00000003 00000004\n");

    state_file in = state_open("game").value();
    // The file holds four values, so the fifth element has to keep its 9.
    int32_t loaded_n[] = {9, 9, 9, 9, 9};
    uint16_t loaded_x[10] = {};
    state_load_INT32(in, "Z80", 1, "r", std::span(loaded_n));
    state_load_UINT16(in, "z80", 0, "X", std::span(loaded_x));
    EXPECT_THAT(loaded_n, ElementsAre(-1, 2, 3, 4, 9));
    EXPECT_THAT(loaded_x, testing::ElementsAreArray(x));
}

TEST(state, what_cannot_be_read_is_logged_and_gives_zeros) {
    const temp_directory directory;
    // Each text fails for a different reason, such as values of two digits where 16 bits need
    // four. In the fourth, the line without '=' ends the search, so the good line after it is not
    // used.
    const std::pair<std::string, const char*> cases[] = {
        {"[other.0]\nV=0001\n", "Section '[m.0]' not found"},
        {"[m.0]\r\n; note\r\nV=01 02 03 04\r\n", "state_load_UINT16: variable 'V' not found in section [m.0]"},
        {"[m.0]\n[m.1]\nV=0001\n", "variable 'V' not found"},
        {"[m.0]\nV\nV=0001\n", "Line contains no '=' character"},
        {"[m.0]\nV.0008=0001\n", "Invalid variable continuation found 'V.0008'"},
        {"[m.0]\nV=0001" + std::string(300, ' '), "Line to long in section '[m.0]'"},
    };
    for (const auto& [text, message] : cases) {
        replace_text_file("STA/game.sta", text);
        log_capture log;
        state_file in = state_open("game").value();
        uint16_t values[] = {9, 9};
        state_load_UINT16(in, "m", 0, "V", std::span(values));
        EXPECT_THAT(values, Each(0)) << text;
        EXPECT_THAT(log.text(), testing::HasSubstr(message));
    }
}

}  // namespace
