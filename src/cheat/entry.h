// One cheat, and what its type number means.
#pragma once

#include <cstdint>
#include <span>
#include <string>

/// The numbers are those of the database. `cheat_types` has every type that acts.
enum cheat_type : int {
    CHEAT_WRITE = 0,
    CHEAT_LINKED = 500,  ///< added to a type: switched on and off with the cheat before it
    CHEAT_WATCH = 998,
    CHEAT_COMMENT = 999,
};

enum class cheat_operation { store_byte, set_bits, clear_bits };

enum class cheat_timing {
    every_frame,
    once,
    periodic,        ///< then rests for `amount` frames
    after_delay,     ///< `amount` frames after the game has changed the byte
    unless_falling,  ///< when the game has changed the byte, unless it is counting it down by `amount`
    on_change,       ///< once, when the game first changes the byte
};

/// How the user picks the value of a cheat that asks for one.
struct cheat_choice {
    bool asked = false;
    bool bcd = false;
    bool zero_based = false;  ///< otherwise a range from 0 is shown from 1
    int minimum = 0;
};

struct cheat_type_info {
    int number = 0;
    cheat_operation operation = cheat_operation::store_byte;
    cheat_timing timing = cheat_timing::every_frame;
    int amount = 0;
    cheat_choice choice{};
};

/// In rising order, without their linked forms.
std::span<const cheat_type_info> cheat_types();

struct cheat_entry {
    int cpu = 0;
    uint32_t address = 0;
    uint32_t data = 0;  ///< its low byte is written; for a cheat that asks, 0 until the user has chosen
    int type = CHEAT_WRITE;
    uint32_t maximum = 255;  ///< of the value that the user may choose
    std::string name = "---- New Cheat ----";
    std::string more{};

    /// Null for a type that does nothing.
    const cheat_type_info* behaviour() const;
    cheat_choice choice() const;
    bool is_watch_or_comment() const { return type == CHEAT_WATCH || type == CHEAT_COMMENT; }
    bool is_linked() const { return type >= CHEAT_LINKED && !is_watch_or_comment(); }

    /// The number that the database and the editor hold: the data, or the highest value that may be chosen.
    uint32_t stored_value() const { return choice().asked ? maximum : data; }
    void set_stored_value(uint32_t value);

    bool operator==(const cheat_entry&) const = default;
};

/// Emulated memory, through the CPU's own maps. An absent CPU or address reads 0 and takes no write.
uint8_t cheat_read_byte(int cpu, uint32_t address);
void cheat_write_byte(int cpu, uint32_t address, uint8_t value);

/// An address in as many hexadecimal digits as its CPU's bus needs.
std::string cheat_address_format(int cpu, uint32_t address);

/// "address = value", with the CPU between them on a machine that has several.
std::string cheat_value_line(int cpu, uint32_t address, uint32_t value);
