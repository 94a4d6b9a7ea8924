// The port words: built once a frame from keys and joysticks, and at every read from analog devices.

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/cpu.h"
#include "core/input_ports.h"
#include "core/upcalls.h"
#include "util/bytes.h"
#include "util/log.h"

namespace {

constexpr int player_count = 4;
// The direction types from IPT_UP up to IPT_BUTTON form three groups of four.
constexpr int sticks_per_player = 3;

/// For up, down, left and right: the update in which the direction went down, 0 while it is up.
using direction_stamps = std::array<uint32_t, 4>;

// `device` is set anew in each frame update and is null for a port without an analog entry, while
// `value` lives on between frames. `restart` makes the next attach_analog begin from the default
// value.
struct analog_port {
    const input_port_entry* device = nullptr;
    int value = 0;  // the port's bits are value * sensitivity / 100
    bool restart = true;
};

/// Devices are sampled once a frame; a read in between is given a point on the way from one sample to the next.
struct sampled_axis {
    int previous = 0;
    int current = 0;

    // exchange hands back the old sample, which becomes the start of the next way.
    void push(int sample) { previous = std::exchange(current, sample); }
    int now() const { return previous + cpu_scale_by_frame_time(current - previous); }
};

struct player_axis {
    sampled_axis stick;
    sampled_axis mouse;  // the total motion
    // Movement is the difference between the total and this figure, so motion is neither lost nor
    // given twice however often the port is read.
    int mouse_read = 0;  // how much of it the game has been given
};

// Arrays of max_input_ports are indexed by port, those of max_input_entries by the index from
// for_each_entry. Everything here is cleared together by input_ports_restart.
struct input_state {
    std::array<uint16_t, max_input_ports> words{};
    // The bits flipped for vertical blank, kept so that input_port_vblank_end can flip them back.
    std::array<uint16_t, max_input_ports> vblank_bits{};
    std::array<analog_port, max_input_ports> analog{};
    std::array<bool, max_input_entries> pressed{};
    std::array<int, max_input_entries> impulse_frames{};
    std::array<direction_stamps, player_count * sticks_per_player> sticks{};
    // Starts at 1 because a stamp of 0 means that the direction is up.
    uint32_t update_count = 1;
    std::array<std::array<player_axis, 2>, player_count> axes{};
} input;

bool key_down(const input_port_entry& entry) {
    return osd_key_test(input_port_keycode(entry));
}

bool joystick_active(const input_port_entry& entry) {
    return osd_joy_test(input_port_joycode(entry));
}

bool is_active(const input_port_entry& entry) {
    return key_down(entry) || joystick_active(entry);
}

/// Calls `visit(entry, port, index)` for every entry but the port openers, which the index does not count.
void for_each_entry(auto visit) {
    // The first port opener raises this to 0. Entries beyond either limit are not visited, so
    // visitors can index the state arrays without a check of their own.
    int port = -1;
    int index = 0;
    for (input_port_entry& entry : current_machine.input_ports) {
        if (input_code(entry) == IPT_PORT)
            ++port;
        else if (port < max_input_ports && index < max_input_entries)
            visit(entry, port, index++);
    }
}

// The log holds two bytes per word, high byte first. When playback runs out, the word stays as
// built; nothing is recorded while a playback log is set.
void pass_through_log(uint16_t& word) {
    std::array<uint8_t, 2> bytes = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    if (options.playback && osd_file_read(*options.playback, bytes) == bytes.size())
        word = load_be16(bytes.data());
    else if (!options.playback && options.record)
        osd_file_write(*options.record, bytes);
}

// ---- Digital controls ----

bool is_direction(const input_port_entry& entry) {
    return input_code(entry) >= IPT_UP && input_code(entry) < IPT_BUTTON;
}

direction_stamps& stick_of(const input_port_entry& entry) {
    // Type 12 of player 1 gives 1 * 3 + (12 - 3) / 4 = 5, and direction_of gives 9 % 4 = 1, down.
    return input.sticks[input_player(entry) * sticks_per_player + (input_code(entry) - IPT_UP) / 4];
}

int direction_of(const input_port_entry& entry) {
    return static_cast<int>(input_code(entry) - IPT_UP) % 4;
}

void stamp_direction(const input_port_entry& entry) {
    const auto is_real = [](uint16_t code) { return code != 0 && code != code_none; };
    // An entry with no real code must not touch the stamp, or it would clear one set by another
    // entry for the same direction.
    if (!is_direction(entry) || (!is_real(input_port_keycode(entry)) && !is_real(input_port_joycode(entry))))
        return;
    // A direction that is still held keeps its first stamp, so stamps tell the order in which
    // directions went down.
    uint32_t& stamp = stick_of(entry)[direction_of(entry)];
    if (!is_active(entry))
        stamp = 0;
    else if (stamp == 0)
        stamp = input.update_count;
}

/// A real stick cannot point two opposite ways, and a four-way one points only the newest.
bool direction_counts(const input_port_entry& entry) {
    const direction_stamps& stamps = stick_of(entry);
    const int direction = direction_of(entry);
    // Flipping the lowest bit pairs up with down and left with right; if both of a pair are held,
    // neither counts. With up stamped 5 and right 9, a four-way stick gives right alone. Equal
    // stamps go to the earlier direction in the array.
    return stamps[direction ^ 1] == 0 &&
           (!(entry.type & IPF_FOUR_WAY) || std::ranges::max_element(stamps) - stamps.begin() == direction);
}

void press(input_port_entry& entry, uint16_t& word, int index) {
    // True in the first update of a press; update_digital clears the flag on release. Resets,
    // impulses and toggles depend on it to act once per press.
    const bool is_new = !std::exchange(input.pressed[index], true);
    if (entry.type & IPF_RESETS_CPU && is_new)
        cpu_reset_request(0);

    if (entry.type & IPF_IMPULSE) {
        const int frames = static_cast<int>(entry.type >> 8 & 0xFF);
        if (frames == 0)
            log_error("error in input port definition: IPF_IMPULSE with length = 0\n");
        // The bits are not flipped here: update_digital does that while this count lasts.
        if (is_new)
            input.impulse_frames[index] = frames;
    } else if (entry.type & IPF_TOGGLES) {
        if (is_new) {
            // The new default value carries the toggle into later frames and into the saved
            // settings. The word was already filled from the old one, so it needs its own flip.
            entry.default_value ^= entry.mask;
            word ^= entry.mask;
        }
    } else if (!is_direction(entry) || direction_counts(entry)) {
        word ^= entry.mask;
    }
}

void update_digital(input_port_entry& entry, uint16_t& word, int index) {
    // The subtraction is unsigned, so types below IPT_COIN wrap to huge numbers and one comparison
    // picks out the four coin entries.
    const uint32_t coin = input_code(entry) - IPT_COIN;
    if (!is_active(entry))
        input.pressed[index] = false;
    else if (coin < coin_slots.size() && coin_slots[coin].locked_out)
        return;
    else
        press(entry, word, index);

    // An impulse of 3 flips the bits in three updates in a row, even if the key is let go after
    // the first. Setting `pressed` keeps a second press during that time from starting a new
    // impulse.
    if (entry.type & IPF_IMPULSE && input.impulse_frames[index] > 0) {
        --input.impulse_frames[index];
        input.pressed[index] = true;
        word ^= entry.mask;
    }
}

// ---- Analog devices ----

/// An analog entry with the numbers of its details entry, in the units of the port's bits.
class analog_device {
public:
    // Reads the entry after `first`, so `first` must not be the last in the list; attach_analog
    // sees to that.
    explicit analog_device(const input_port_entry& first)
        : entry(first), second((&first)[1]), details(analog_details::of(second)), minimum(second.mask) {
        // from_bits and stick_value divide by the sensitivity, so it must not be 0.
        details.sensitivity = std::max<uint8_t>(details.sensitivity, 1);
        // With an 8-bit mask, a range from 0x80 to 0x7F gets the minimum 128 - 256 = -128, which
        // puts it below the maximum of 127.
        if (minimum > second.default_value)  // the range runs through 0
            minimum -= is_wide() ? 0x10000 : 0x100;
    }

    // The product is formed in 64 bits so that a large value cannot overflow. At sensitivity 50, a
    // value of 200 stands for 100 in the port.
    int to_bits(int value) const { return static_cast<int>(int64_t{value} * details.sensitivity / 100); }
    int from_bits(int bits) const { return static_cast<int>(int64_t{bits} * 100 / details.sensitivity); }

    int moved(int value) const {
        // Taking away the whole distance from the default means that a centring device other than
        // a stick reports the movement since the last read.
        if (entry.type & IPF_CENTRES && !is_stick())
            value -= from_bits(to_bits(value) - entry.default_value);
        // This runs even if the joystick then decides the value, so mouse motion is used up and
        // does not turn up in a later read.
        int movement = mouse_and_keys();
        if (is_stick()) {
            const int centre = from_bits(entry.default_value);
            // With nothing moving it, a centring stick goes back by about one step of the port's
            // bits per read.
            if (movement == 0 && entry.type & IPF_CENTRES)
                movement = from_bits((value < centre) - (value > centre));
            // The previous sample counts too, so the way back to rest is still followed after the
            // stick is let go.
            if (axis().stick.current != 0 || axis().stick.previous != 0)
                return bounded(stick_value());
        }
        // Dials and trackballs have no bounds and may run on for long; unsigned addition wraps
        // where signed overflow would be undefined.
        value = static_cast<int>(static_cast<unsigned>(value) + movement);
        return is_stick() || input_code(entry) == IPT_PADDLE ? bounded(value) : value;
    }

private:
    bool is_wide() const { return entry.mask > 0xFF; }
    bool is_stick() const { return input_code(entry) >= IPT_STICK_X; }
    int sign() const { return entry.type & IPF_REVERSED ? -1 : 1; }

    player_axis& axis() const {
        return input.axes[input_player(entry)][input_code(entry) == IPT_TRACK_Y || input_code(entry) == IPT_STICK_Y];
    }

    int mouse_and_keys() const {
        const int position = axis().mouse.now();
        int movement = position - std::exchange(axis().mouse_read, position);
        // The details entry holds the codes for increasing, the first entry those for decreasing.
        // Key and joystick add up: with delta 10, both held for increasing give 20.
        movement +=
            details.delta * (key_down(second) + joystick_active(second) - key_down(entry) - joystick_active(entry));
        // The clip is in the port's bits. At sensitivity 50 with clip 5, a movement of 40 is 20
        // bits, so it is cut to from_bits(5) = 10.
        if (details.clip != 0 && std::abs(to_bits(movement)) > details.clip)
            movement = from_bits(movement < 0 ? -details.clip : details.clip);
        return sign() * movement;
    }

    /// The sensitivity bends the curve from the centre to either end.
    int stick_value() const {
        const int position = sign() * axis().stick.now();
        const double deflection = std::min(std::abs(position) / (is_wide() ? 32768.0 : 128.0), 1.0);
        const int limit = position > 0 ? second.default_value : minimum;
        const double gain = 100.0 / details.sensitivity;
        // At sensitivity 50 the gain is 2: half deflection becomes 0.25, and with default 128 and
        // maximum 255 that is 159.75. The last factor turns bits into value units, giving 319,
        // which to_bits shows as 159.
        return static_cast<int>((std::pow(deflection, gain) * (limit - entry.default_value) + entry.default_value) *
                                gain);
    }

    // The comparison is made in bits, but a value within range is returned unchanged and so keeps
    // its finer fraction.
    int bounded(int value) const {
        if (to_bits(value) < minimum)
            return from_bits(minimum);
        return to_bits(value) > second.default_value ? from_bits(second.default_value) : value;
    }

    const input_port_entry& entry;
    const input_port_entry& second;
    analog_details details;
    int minimum;
};

void attach_analog(const input_port_entry& entry, analog_port& port) {
    if (&entry == &current_machine.input_ports.back())
        return;  // it lacks its details
    // If a port lists several analog entries, the last one attached is the one sampled.
    port.device = &entry;
    if (std::exchange(port.restart, false))
        port.value = analog_device(entry).from_bits(entry.default_value);
}

void update_analog_port(int number) {
    analog_port& port = input.analog[number];
    if (port.device->type & IPF_CHEAT_ONLY && !options.cheat)
        return;
    const analog_device device(*port.device);
    // The value moves on at each read, so a held key adds its delta per read and not per frame.
    port.value = device.moved(port.value);

    uint16_t& word = input.words[number];
    // Bits outside the mask keep what the frame update gave them. A negative value goes in as
    // two's complement: -1 under mask 0xFF becomes 0xFF.
    word = (word & ~port.device->mask) | (device.to_bits(port.value) & port.device->mask);
    // One word is logged per analog read, in between the frame's words, so playback needs the same
    // sequence of reads as the recording.
    pass_through_log(word);
}

bool drives_bits(const input_port_entry& entry) {
    // Choices and details use their mask and default value for other purposes, which must not
    // reach the word.
    return input_code(entry) != IPT_DIP_CHOICE && input_code(entry) != IPT_ANALOG_DETAILS;
}

void update_entry(input_port_entry& entry, int port, int index) {
    if (input_code(entry) == IPT_VBLANK) {
        input.vblank_bits[port] ^= entry.mask;
        input.words[port] ^= entry.mask;
        if (current_machine.machine->vblank_duration == 0) {
            log_error(
                "Warning: you are using IPT_VBLANK with vblank_duration = 0. "
                "You need to increase vblank_duration for IPT_VBLANK to work.\n");
        }
    } else if (input_is_analog(entry)) {
        attach_analog(entry, input.analog[port]);
    } else if (drives_bits(entry)) {
        update_digital(entry, input.words[port], index);
    }
}

}  // namespace

void input_ports_restart() {
    input = {};
}

void input_ports_update_frame() {
    input.words = {};
    input.vblank_bits = {};
    for (analog_port& port : input.analog)
        port.device = nullptr;
    if (current_machine.input_ports.empty())
        return;
    // for_each_entry would pass port -1 for entries ahead of the first opener, so such a list is
    // refused here and all words stay 0.
    if (input_code(current_machine.input_ports[0]) != IPT_PORT) {
        log_error("Error in InputPort definition: expecting PORT_START\n");
        return;
    }

    // A separate first pass: every direction must be stamped before direction_counts compares
    // them, and the default bits must be laid down before controls flip them.
    for_each_entry([](const input_port_entry& entry, int port, int /*index*/) {
        stamp_direction(entry);
        if (drives_bits(entry))
            input.words[port] = (input.words[port] & ~entry.mask) | (entry.default_value & entry.mask);
    });
    // Raised after stamping, so a direction that goes down in the next update gets a higher stamp.
    ++input.update_count;
    for_each_entry(update_entry);

    neogeo_autofire_update(input.words);
    neogeo_combo_update(input.words, input.pressed);
    // The log comes last, so a recording includes autofire and combos, and playback replaces
    // whatever they did.
    std::ranges::for_each(input.words, pass_through_log);
}

void input_port_vblank_end() {
    // A second flip restores the bits, and exchange clears the mask so that another call changes
    // nothing.
    for (int port = 0; port < max_input_ports; ++port)
        input.words[port] ^= std::exchange(input.vblank_bits[port], 0);

    osd_joy_poll();
    for (int player = 0; player < player_count; ++player) {
        auto& [x, y] = input.axes[player];
        const axis_pair stick = osd_analog_joy_read(player);
        const axis_pair motion = osd_mouse_read(player);
        x.stick.push(stick.x);
        y.stick.push(stick.y);
        // The mouse reports motion, so it is added to the running total, whereas the stick reports
        // a position and is stored as it is.
        x.mouse.push(x.mouse.current + motion.x);
        y.mouse.push(y.mouse.current + motion.y);
    }
}

uint16_t input_port_read(int port) {
    // Ports without an analog device return the word from the last frame update, however often
    // they are read.
    if (input.analog[port].device)
        update_analog_port(port);
    return input.words[port];
}
