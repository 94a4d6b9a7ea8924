// The two settings files, "default" and the game's own. Every number in them has its high byte first.

#include <algorithm>
#include <optional>
#include <vector>

#include "core/input_ports.h"
#include "util/bytes.h"

namespace {

using signature = std::array<uint8_t, 8>;
// The readers compare all eight bytes first, and a mismatch leaves the key table or the machine's
// entries as they were.
constexpr signature defaults_signature = {'D', 'A', 'D', 'U', 'Z', 'U', 'R', 2};
constexpr signature game_signature = {'R', 'A', 'Z', 'E', 'Z', 'U', 'Z', 4};

template <size_t Size>
std::optional<std::array<uint8_t, Size>> read_record(osd_file& file) {
    // A short read gives nullopt, so the end of the file and a record cut off in the middle look
    // the same to the callers.
    std::array<uint8_t, Size> bytes{};
    return osd_file_read(file, bytes) == Size ? std::optional(bytes) : std::nullopt;
}

std::optional<input_port_entry> read_entry(osd_file& file) {
    const auto record = read_record<12>(file);
    if (!record)
        return std::nullopt;
    const uint8_t* at = record->data();
    // Offsets are type 0, mask 4, default value 6, key 8 and joystick 10, the order in which
    // append_entries writes them. Names are not stored, so the name is null here.
    return input_port_entry{load_be16(at + 4), load_be16(at + 6), load_be32(at),
                            nullptr,           load_be16(at + 8), load_be16(at + 10)};
}

void append_entries(std::vector<uint8_t>& bytes, std::span<const input_port_entry> entries) {
    for (const input_port_entry& entry : entries) {
        append_be32(bytes, entry.type);
        for (const uint16_t field : {entry.mask, entry.default_value, entry.keycode, entry.joycode})
            append_be16(bytes, field);
    }
}

void write_settings_file(std::string_view name, std::span<const uint8_t> bytes) {
    if (const osd_file_ptr file = osd_fopen(name, "", file_type::config, file_mode::write))
        osd_file_write(*file, bytes);
}

bool same_definition(const input_port_entry& saved, const input_port_entry& defined) {
    // For analog details the low byte is enough: a file stays usable when the game's definition
    // gets another sensitivity, delta or clip.
    const bool same_type = input_code(defined) == IPT_ANALOG_DETAILS ? input_code(saved) == IPT_ANALOG_DETAILS
                                                                     : saved.type == defined.type;
    return same_type && saved.mask == defined.mask && saved.default_value == defined.default_value &&
           saved.keycode == defined.keycode && saved.joycode == defined.joycode;
}

/// Of the type word, only what the user can change is taken from the file.
void apply_saved(input_port_entry& entry, const input_port_entry& saved) {
    uint32_t changeable = input_is_analog(entry) ? IPF_REVERSED : 0;
    // A saved sensitivity of 0 is refused and the definition's upper three bytes stay. Otherwise
    // all three are taken: 0x0005322D over 0x000A642D changes sensitivity from 100 to 50 and delta
    // from 10 to 5.
    if (input_code(entry) == IPT_ANALOG_DETAILS && analog_details::of(saved).sensitivity != 0)
        changeable = ~0xFFU;
    const uint32_t type = (entry.type & ~changeable) | (saved.type & changeable);
    // Mask, default value and both codes come from the file as they are; the name is kept because
    // the file has none.
    entry = {saved.mask, saved.default_value, type, entry.name, saved.keycode, saved.joycode};
}

/// Stops at the first thing that is not as it should be, keeping what it has read.
void read_game_settings(osd_file& file) {
    const std::span<const input_port_entry> defined = current_machine.game->input_ports;
    if (read_record<8>(file) != game_signature)
        return;
    if (const auto count = read_record<4>(file); !count || load_be32(count->data()) != defined.size())
        return;

    // The saved definitions are all compared before any entry is changed, so a file made for
    // another list has no effect on the controls.
    for (const input_port_entry& entry : defined) {
        if (const auto saved = read_entry(file); !saved || !same_definition(*saved, entry))
            return;
    }
    // If the file ends here, the entries already applied keep their saved values and the counters
    // are not touched.
    for (input_port_entry& entry : current_machine.input_ports) {
        const auto saved = read_entry(file);
        if (!saved)
            return;
        apply_saved(entry, *saved);
    }

    const auto read_counter = [&file] {
        const auto record = read_record<4>(file);
        return record ? static_cast<int32_t>(load_be32(record->data())) : 0;
    };
    // Assigning a whole slot also clears line_high and locked_out. A counter missing from the file
    // becomes 0.
    for (coin_slot& slot : coin_slots)
        slot = {.count = read_counter()};
    tickets_dispensed = read_counter();
}

}  // namespace

void input_port_load_defaults() {
    const osd_file_ptr file = osd_fopen("default", "", file_type::config, file_mode::read);
    if (!file || read_record<8>(*file) != defaults_signature)
        return;
    while (const auto record = read_record<8>(*file)) {
        // There is no early exit, so every row with this type gets the codes. A type that the
        // table lacks is passed over.
        for (default_key_entry& row : default_key_table()) {
            if (row.type == load_be32(record->data())) {
                row.keycode = load_be16(record->data() + 4);
                row.joycode = load_be16(record->data() + 6);
            }
        }
    }
}

void input_port_save_defaults() {
    std::vector<uint8_t> bytes(defaults_signature.begin(), defaults_signature.end());
    // Each record is eight bytes: four of type, two of key and two of joystick code, as
    // input_port_load_defaults expects.
    for (const default_key_entry& row : default_key_table()) {
        append_be32(bytes, row.type);
        append_be16(bytes, row.keycode);
        append_be16(bytes, row.joycode);
    }
    write_settings_file("default", bytes);
}

bool input_port_load_settings() {
    input_port_load_defaults();
    const osd_file_ptr file = osd_fopen(current_machine.game->name, "", file_type::config, file_mode::read);
    if (file)
        read_game_settings(*file);
    // The restart has to follow the loading, because the next update starts analog ports from
    // their entries' default values, which the file may have changed.
    input_ports_restart();
    input_ports_update_frame();
    return file != nullptr;
}

void input_port_save_settings() {
    input_port_save_defaults();

    // The game's own list goes first, so that a file made for other definitions is recognised.
    std::vector<uint8_t> bytes(game_signature.begin(), game_signature.end());
    // One count serves both lists that follow, and the reader checks it against the size of the
    // game's own list, so the two must be equally long.
    append_be32(bytes, current_machine.input_ports.size());
    append_entries(bytes, current_machine.game->input_ports);
    append_entries(bytes, current_machine.input_ports);
    for (const coin_slot& slot : coin_slots)
        append_be32(bytes, slot.count);
    append_be32(bytes, tickets_dispensed);
    write_settings_file(current_machine.game->name, bytes);
}

void coin_counter_write(uint32_t counter, uint32_t data) {
    if (counter >= coin_slots.size())
        return;
    coin_slot& slot = coin_slots[counter];
    // A coin counts when the line goes from low to high: writing 1, 1, 0, 1 adds two. The count
    // stops at INT32_MAX instead of overflowing.
    if (data != 0 && !slot.line_high && slot.count < INT32_MAX)
        ++slot.count;
    slot.line_high = data != 0;
}

// A locked slot makes update_digital ignore the coin entry with the same number. Slots out of
// range are ignored.
void coin_lockout_write(uint32_t slot, uint32_t data) {
    if (slot < coin_slots.size())
        coin_slots[slot].locked_out = data != 0;
}

void coin_lockout_all_write(uint32_t /*offset*/, uint32_t data) {
    for (coin_slot& slot : coin_slots)
        slot.locked_out = data != 0;
}
