/*
 * Starts a small game's controls from their table, changes or damages the files in CFG, and starts
 * again to see what is loaded. Every start() copies the table afresh, so a changed value can only
 * have come from a file.
 */
#include <gmock/gmock.h>

#include "core/input_ports.h"
#include "support/temp_directory.h"
#include "support/test_machine.h"
#include "util/bytes.h"
#include "util/files.h"

namespace {

constexpr input_port_entry controls[] = {
    PORT_START,
    port_bits(0x01, IPT_BUTTON + 4 + for_player(1)),
    {0x02, 0x02, IPT_PLAIN, "Same key", code_as_previous, code_as_previous},
    port_dip_switch(0x0C, 0x04, "Lives"),
    port_bits(0x10, IPT_COIN | IPF_CHEAT_ONLY),
    PORT_START,
    port_bits(0xFF, IPT_PADDLE, 0x80),
    port_bits(0x20, analog_details{.sensitivity = 50, .delta = 4}.type(), 0xE0),
};
// Positions in controls, where each PORT_START takes a place too: 0 and 5 are skipped. They must
// follow the table.
enum { button = 1, same_key, lives, cheat, paddle = 6, paddle_details };

constexpr size_t record_size = 12;
// After 12 bytes of header comes a list of the defaults and then the list in use, with one record
// for each control in both.
constexpr size_t running_list_offset = 12 + record_size * std::size(controls);

class input_settings : public testing::Test {
protected:
    input_settings() { machine.game.input_ports = controls; }

    bool start() {
        ports.assign(machine.game.input_ports.begin(), machine.game.input_ports.end());
        // Cleared so that a count seen after loading comes from the file.
        coin_slots = {};
        return input_port_load_settings();
    }

    temp_directory directory;
    test_machine machine;
    std::vector<input_port_entry>& ports = current_machine.input_ports;
};

TEST_F(input_settings, names_and_codes_come_from_the_default_table_and_its_file) {
    using namespace std::string_view_literals;
    // The suffix sv keeps the zero bytes, at which a plain string would end. The last record
    // breaks off and has no effect.
    replace_text_file("CFG/default.cfg", "DADUZUR\2\0\1\0\x13\0\x2C\0\0cut"sv);
    start();
    EXPECT_EQ(default_key_table().size(), 114);
    EXPECT_STREQ(input_port_display_name(ports[button]), "P2 Button 5");
    EXPECT_EQ(input_port_keycode(ports[button]), scancode::z);
    EXPECT_EQ(input_port_keycode(ports[same_key]), scancode::z);
    EXPECT_EQ(input_port_keycode(ports[cheat]), code_none);
    // The paddle's own entry holds the code for moving down, and the details entry after it the
    // one for moving up.
    EXPECT_EQ(input_port_keycode(ports[paddle]), scancode::left);
    EXPECT_EQ(input_port_joycode(ports[paddle_details]), joycode::right);
}

TEST_F(input_settings, come_back_in_the_next_run_unless_the_list_has_changed) {
    EXPECT_FALSE(start());
    ports[lives].default_value = 0x08;
    ports[button].keycode = scancode::p;
    // Only a change from 0 to 1 counts, so these four writes make 2 coins.
    for (const uint32_t level : {1, 1, 0, 1})
        coin_counter_write(3, level);
    input_port_save_settings();
    const std::vector<uint8_t> file = read_file("CFG/test.cfg").value();
    ASSERT_EQ(file.size(), 32 + 2 * record_size * std::size(controls));
    // The button's record among the defaults, which does not show the new key.
    EXPECT_THAT(std::vector(&file[24], &file[36]),
                testing::ElementsAre(0, 1, 0, 0x13, 0, 1, 255, 255, 255, 255, 255, 255));

    EXPECT_TRUE(start());
    // 0x01 + 0x02 + 0x10 from the untouched controls and 0x08 for the new setting of the lives.
    EXPECT_EQ(input_port_read(0), 0x1B);
    EXPECT_EQ(ports[button].keycode, scancode::p);
    EXPECT_EQ(coin_slots[3].count, 2);

    machine.game.input_ports = std::span(controls).first(5);
    // The file is there, but its defaults no longer match the shorter list, so the lives are back
    // at 0x04.
    EXPECT_TRUE(start());
    EXPECT_EQ(input_port_read(0), 0x17);
}

TEST_F(input_settings, a_damaged_file_changes_no_type_and_gives_no_sensitivity_of_0) {
    start();
    input_port_save_settings();
    for (const uint16_t word : {uint16_t{0}, code_as_previous}) {
        std::vector<uint8_t> file = read_file("CFG/test.cfg").value();
        // The defaults stay intact, so the file still matches the game and its damaged list gets
        // loaded.
        file.resize(running_list_offset);
        for (size_t i = 0; i < record_size / 2 * std::size(controls); ++i)
            append_be16(file, word);
        replace_file("CFG/test.cfg", file);

        start();
        for (size_t i = 0; i < ports.size(); ++i)
            EXPECT_EQ(input_code(ports[i]), input_code(controls[i]));
        EXPECT_NE(analog_details::of(ports[paddle_details]).sensitivity, 0);
        // When the whole chain of entries refers to the one before, no code is found at its start.
        EXPECT_EQ(input_port_keycode(ports[same_key]), word == 0 ? 0 : code_none);
    }
}

}  // namespace
