/*
 * Rewrites the players' port words once a frame, to play combos from the extra buttons and to
 * pulse held buttons for autofire. Loading parses the combo file into one flat store of frame
 * words, where each combo has a start index and is closed by an end word. The settings step then
 * links buttons to combos; it has to follow the load, which clears those links. Port words are
 * active low, so pressing something clears its bit.
 */
#include "drivers/neogeo/combos.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/input_ports.h"
#include "core/upcalls.h"
#include "drivers/neogeo/controls.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr int player_count = 2;
constexpr int button_count = 4;  // A to D, and as many extra ones
constexpr size_t max_combos = 8;
constexpr size_t store_size = 2048;

/// Closes a combo, which is why a neutral stick has a word of its own.
constexpr uint16_t end_word = 0xFFFF;
// The low byte is all ones, so nothing on the controller is pressed, and the empty high byte tells
// it from end_word. The words made by pressing() differ from end_word by their cleared bit.
constexpr uint16_t neutral_word = 0x00FF;

struct playback {
    // An index into combos.words, empty while the player has no combo running.
    std::optional<size_t> position;
    bool faces_left = false;
};

struct combo_state {
    std::vector<uint16_t> words;  // a port word for every frame, of a player who faces right
    std::array<size_t, max_combos> starts{};
    std::array<int, button_count> choice{};  // of each extra button, from 1
    std::array<playback, player_count> players{};
} combos;

struct autofire_state {
    uint16_t buttons = 0;
    int delay = 0;
    int frames = 0;
    std::array<uint16_t, player_count> let_through{};  // flips for every held button each `delay` frames
} autofire;

// ---- The combo file ----

struct move {
    std::string_view name;
    std::array<uint16_t, 5> words;  // the unused ones are 0
};

constexpr uint16_t pressing(uint16_t bits) {
    return ~bits;
}

// clang-format off
constexpr uint16_t
    ub = pressing(pad::up | pad::left),   u = pressing(pad::up),   uf = pressing(pad::up | pad::right),
    b  = pressing(pad::left),                                      f  = pressing(pad::right),
    db = pressing(pad::down | pad::left), d = pressing(pad::down), df = pressing(pad::down | pad::right);

constexpr move moves[] = {
    {"ub", {ub}}, {"u", {u}},            {"uf", {uf}},
    {"b",  {b}},  {"n", {neutral_word}}, {"f",  {f}},
    {"db", {db}}, {"d", {d}},            {"df", {df}},
    {"qcf", {d, df, f}},        {"qcb", {d, db, b}},         // quarter circles
    {"hcf", {b, db, d, df, f}}, {"hcb", {f, df, d, db, b}},  // half circles
    {"dp",  {f, d, df}},        {"rdp", {b, d, db}},         // the zigzag, and its reverse
};
// clang-format on

/// 0 for what is not one of A to D.
uint16_t button_named(std::string_view word) {
    // Counts on a to d being neighbouring bits: "C" gives 0x10 << 2 = 0x40, which is pad::c. Only
    // capitals match, so "d" stays the move down.
    return word.size() == 1 && word[0] >= 'A' && word[0] <= 'D' ? pad::a << (word[0] - 'A') : 0;
}

/// Reads combos into the store, which cuts off what it has no room for.
class combo_reader {
public:
    explicit combo_reader(std::string_view text) : rest(text) {}

    int read_all() {
        read_first_hold();
        while (!rest.empty() && count < max_combos)
            act_on(take_word(rest));
        return static_cast<int>(count);
    }

private:
    void read_first_hold() {
        // An empty optional compares as less than 0, so without a number the hold of the combo
        // before carries on. The very first combo starts with a hold of 0, and its inputs add no
        // frames until a number is read.
        if (const std::optional<int> frames = take_integer(rest); frames >= 0)
            hold = *frames;
    }

    // Words that fit none of the branches are passed over without a message.
    void act_on(std::string_view word) {
        if (const move* found = std::ranges::find(moves, word, &move::name); found != std::end(moves)) {
            for (const uint16_t input : found->words)
                append(input, input == 0 ? 0 : hold);
        } else if (const uint16_t button = button_named(word)) {
            append(pressing(button), hold);
        } else if (word == "+") {
            add_button();
        } else if (equals_ignoring_case(word, "end")) {
            close_combo();
        } else if (const std::optional<int> frames = take_integer(word); frames > 0) {
            hold = *frames;
        }
    }

    static void append(uint16_t word, size_t frames) {
        // The size never goes beyond store_size, so this can only grow the store or leave it as it
        // is. What lies past the 2048th word is dropped.
        combos.words.resize(std::min(combos.words.size() + frames, store_size), word);
    }

    void add_button() {
        // Looks at the next word through a copy, so that a word which is no button is left in
        // place and read as usual.
        std::string_view ahead = rest;
        const uint16_t button = button_named(take_word(ahead));
        if (button == 0)
            return;
        rest = ahead;
        // Only the last input gets the button: in "2 qcf + A", the two words of f go from 0xFFF7
        // to 0xFFE7. The limit of size minus start keeps the change out of the combo before, whose
        // end word must stay whole.
        for (uint16_t& word : std::span(combos.words).last(std::min(hold, combos.words.size() - start)))
            word &= pressing(button);
    }

    void close_combo() {
        append(end_word, 1);
        // The loop in read_all stops at max_combos, which keeps this index within the array. The
        // rest of the line after "end" is then skipped.
        combos.starts[count++] = start;
        start = combos.words.size();
        take_line(rest);
        read_first_hold();
    }

    std::string_view rest;
    size_t hold = 0;
    size_t start = 0;  // of the combo being read
    size_t count = 0;
};

// ---- Playing ----

uint16_t stored_word(size_t position) {
    // Answers an end word past the store, so a combo whose own end word was cut off still stops.
    return position < combos.words.size() ? combos.words[position] : end_word;
}

uint16_t mirrored(uint16_t word) {
    // Swaps the bits of left and right and keeps the others: 0xFFF7, which is right, becomes
    // 0xFFFB, which is left.
    return (word & ~(pad::left | pad::right)) | (word & pad::left ? pad::right : 0) |
           (word & pad::right ? pad::left : 0);
}

/// The players face each other, unless they hold the stick the other way.
playback combo_started_by(int player, std::span<const bool> pressed) {
    for (int button = 0; button < button_count; ++button) {
        // The lowest extra button wins when several are held. A choice of 0 plays nothing, and the
        // others count from 1, hence the - 1.
        if (combos.choice[button] != 0 && pressed[ENTRY_EXTRA_BUTTONS + button])
            return {combos.starts[combos.choice[button] - 1],
                    player == 0 ? pressed[ENTRY_LEFT] : !pressed[ENTRY_RIGHT]};
    }
    return {};
}

uint16_t play_frame(playback& combo) {
    const uint16_t word = stored_word((*combo.position)++);
    // Looks one word ahead, so that the combo ends in the frame of its last input. A button that
    // is still held can then start it again in the next frame, without an idle frame between.
    if (word == end_word || stored_word(*combo.position) == end_word)
        combo.position.reset();
    return combo.faces_left ? mirrored(word) : word;
}

extra_button_setting setting_of(int button) {
    const size_t value = input_port_read(PORT_EXTRA_BUTTONS + button) & 0x1F;
    // Five bits reach 31 but the table ends at 21, so higher values give a blank setting, which
    // presses and plays nothing.
    return value < std::size(extra_button_settings) ? extra_button_settings[value] : extra_button_setting{};
}

}  // namespace

int neogeo_combo_file_load() {
    combos = {};
    autofire = {};
    const std::string path = format_text("%s\\%s.cmb", options.combopath.c_str(), current_machine.game->name.c_str());
    const std::optional<std::string> text = read_text_file(host_path(path));
    return text ? combo_reader(without_byte_order_mark(*text)).read_all() : 0;
}

void neogeo_combo_settings_read() {
    autofire.buttons = 0;
    autofire.delay = input_port_read(PORT_AUTOFIRE_DELAY) & 0x0F;
    for (int button = 0; button < button_count; ++button) {
        if (input_port_read(PORT_AUTOFIRE + button) != 0)
            autofire.buttons |= pad::a << button;

        const extra_button_setting setting = setting_of(button);
        combos.choice[button] = setting.combo;
        for (input_port_entry& entry : current_machine.input_ports) {
            // Buttons 5 to 8 have the codes IPT_BUTTON + 4 to + 7. Changing the mask in the
            // running machine's list is what makes such a button press several inputs.
            if (input_code(entry) == IPT_BUTTON + button_count + uint32_t(button))
                entry.mask = setting.mask;
        }
    }
}

void neogeo_combo_stop() {
    combos.players = {};
}

void neogeo_autofire_update(std::span<uint16_t> ports) {
    if (++autofire.frames < autofire.delay)
        return;
    autofire.frames = 0;
    for (int player = 0; player < player_count; ++player) {
        // Inverting the port turns its low bits into ones, so `held` has a 1 for each pressed
        // button that has autofire. With A held, its bit in let_through goes to 1 and the press
        // stays; at the next turn it goes to 0 and the |= releases A for that frame.
        const uint16_t held = ~ports[player] & autofire.buttons;
        autofire.let_through[player] ^= held;
        ports[player] |= held & ~autofire.let_through[player];
    }
}

void neogeo_combo_update(std::span<uint16_t> ports, std::span<const bool> pressed) {
    for (int player = 0; player < player_count; ++player) {
        playback& combo = combos.players[player];
        // A running combo is not looked at again until it has ended, so other buttons cannot break
        // into it. Its words replace the player's whole port, the stick included.
        if (!combo.position)
            combo = combo_started_by(player, pressed.subspan(player * ENTRIES_PER_PLAYER));
        if (combo.position)
            ports[player] = play_frame(combo);
    }
}
