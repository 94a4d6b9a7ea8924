/*
 * Fills the settings of the video, sound, input, file and game code from text, by tables whose
 * rows tie a key to the address of its target. For each row the text is settled first, from the
 * file through the library and then from the parsed command line, and stored once at the end by
 * the type of the target. Values that need more than that land in `raw` and are converted after
 * the tables have been read. `config_open` has to come first, since keys are asked of the
 * library's current file and of the section list made there. Parsing the arguments relies on the
 * same tables, which tell whether a switch consumes the argument after it.
 */
#include "dos/config.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "dos/audio.h"
#include "dos/config_file.h"
#include "dos/fileio.h"
#include "dos/input.h"
#include "dos/profiler.h"
#include "dos/video/settings.h"
#include "util/log.h"
#include "util/text.h"

namespace {

using argument_list = std::span<const std::string>;

/// Values that reach their module only after a conversion.
struct raw_values {
    // The tables hold the addresses of these members, so they live as long as the program. Each is
    // meaningful only after `read_options` has gone through its table; reading the path table
    // alone leaves the others as they were.
    std::string stretch, vesamode, frameskip, joystick, resolution, rompath, samplepath;
    float beam = 0;
    float flicker = 0;
    bool ym3812opl = false;  // no chip of this board can be handed to a sound card's own
} raw;

/// The target's type tells how the key is read. `bool` and `tristate` take yes, no and auto, and are plain flags on
/// the command line; the others take a value there.
struct option {
    // Also the section that receives the key when the file lacks it.
    const char* section;
    const char* key;
    // Written as the file would hold it. It is stored without passing through `what_is_wanted`, so
    // a new row must have one that its target can read.
    const char* fallback;
    // Borrowed, never owned. The address also identifies a row where one key needs a rule of its
    // own, as gamma and frameskip do.
    std::variant<bool*, tristate*, int*, uint8_t*, float*, std::string*> target;
    // Looked at for keys that take a value, not for flags.
    const char* short_form = nullptr;

    // Changing a setting from `int` to `bool` therefore changes its command line too: the switch
    // no longer consumes the argument after it.
    bool is_flag() const { return std::holds_alternative<bool*>(target) || std::holds_alternative<tristate*>(target); }
};

video_settings& video = video_options;
tweak_settings& tweak = video_options.tweaks;

// clang-format off
const option game_options[] = {
    {"config",    "scanlines",       "yes",       &video.scanlines},
    {"config",    "stretch",         "off",       &raw.stretch},
    {"config",    "artwork",         "yes",       &options.use_artwork},
    {"config",    "samples",         "yes",       &options.use_samples},
    {"config",    "double",          "auto",      &video.double_size},
    {"config",    "vsync",           "no",        &video.vsync},
    {"config",    "waitvsync",       "no",        &video.wait_vsync},
    {"config",    "antialias",       "yes",       &options.antialias},
    {"config",    "vesa",            "no",        &video.vesa},
    {"config",    "translucency",    "yes",       &options.translucency},
    {"config",    "vesamode",        "vesa2l",    &raw.vesamode},
    {"config",    "ntsc",            "no",        &video.ntsc},
    {"config",    "vgafreq",         "-1",        &video.vgafreq},
    {"config",    "alwayssynced",    "no",        &video.always_synced},
    {"config",    "depth",           "16",        &video.depth},
    {"config",    "skiplines",       "0",         &video.skiplines},
    {"config",    "skipcolumns",     "0",         &video.skipcolumns},
    {"config",    "beam",            "1.0",       &raw.beam},
    {"config",    "flicker",         "0.0",       &raw.flicker},
    {"config",    "gamma",           "1.2",       &video.gamma},
    {"config",    "frameskip",       "auto",      &raw.frameskip,            "fs"},
    {"config",    "norotate",        "no",        &options.norotate},
    {"config",    "ror",             "no",        &options.ror},
    {"config",    "rol",             "no",        &options.rol},
    {"config",    "flipx",           "no",        &options.flipx},
    {"config",    "flipy",           "no",        &options.flipy},
    {"config",    "soundcard",       "-1",        &audio_options.soundcard},
    {"config",    "ym3812opl",       "yes",       &raw.ym3812opl},
    {"config",    "samplerate",      "22050",     &options.samplerate,       "sr"},
    {"config",    "samplebits",      "8",         &options.samplebits,       "sb"},
    {"config",    "stereo",          "yes",       &audio_options.stereo},
    {"config",    "volume",          "0",         &audio_options.attenuation},
    {"config",    "mouse",           "yes",       &input_options.mouse},
    {"config",    "joystick",        "none",      &raw.joystick,             "joy"},
    {"config",    "cheat",           "no",        &options.cheat},
    {"config",    "debug",           "no",        &options.debug},
    {"config",    "cheatfile",       "CHEAT.DAT", &options.cheatfile,        "cf"},
    {"config",    "profiler",        "no",        &profiler_enabled},
    {"config",    "resolution",      "auto",      &raw.resolution},
    {"directory", "hi",              "HI",        &directories.hi},
    {"directory", "cfg",             "CFG",       &directories.cfg},
    {"directory", "pcx",             "PCX",       &directories.pcx},
    {"directory", "sta",             "STA",       &directories.sta},
    {"directory", "artwork",         "ARTWORK",   &directories.artwork},
    {"tweaked",   "256x224_hor",     "yes",       &tweak.square_for_256x224},
    {"tweaked",   "224x288ns_h",     "95",        &tweak.upright.plain.horizontal},
    {"tweaked",   "224x288ns_v",     "83",        &tweak.upright.plain.vertical},
    {"tweaked",   "224x288sc_h",     "95",        &tweak.upright.scanlines.horizontal},
    {"tweaked",   "224x288sc_v",     "67",        &tweak.upright.scanlines.vertical},
    {"tweaked",   "288x224ns_h",     "86",        &tweak.wide.plain.horizontal},
    {"tweaked",   "288x224ns_v",     "63",        &tweak.wide.plain.vertical},
    {"tweaked",   "288x224sc_h",     "95",        &tweak.wide.scanlines.horizontal},
    {"tweaked",   "288x224sc_v",     "11",        &tweak.wide.scanlines.vertical},
    {"tweaked",   "256x256ns_h",     "98",        &tweak.square_turned.plain.horizontal},
    {"tweaked",   "256x256ns_v",     "66",        &tweak.square_turned.plain.vertical},
    {"tweaked",   "256x256sc_h",     "95",        &tweak.square_turned.scanlines.horizontal},
    {"tweaked",   "256x256sc_v",     "35",        &tweak.square_turned.scanlines.vertical},
    {"tweaked",   "256x256ns_hor_h", "85",        &tweak.square.plain.horizontal},
    {"tweaked",   "256x256ns_hor_v", "66",        &tweak.square.plain.vertical},
    {"tweaked",   "256x256sc_hor_h", "82",        &tweak.square.scanlines.horizontal},
    {"tweaked",   "256x256sc_hor_v", "43",        &tweak.square.scanlines.vertical},
    {"tweaked",   "256x256ns_57_h",  "95",        &tweak.square_turned_57.plain.horizontal},
    {"tweaked",   "256x256ns_57_v",  "35",        &tweak.square_turned_57.plain.vertical},
    {"tweaked",   "256x256sc_57_h",  "95",        &tweak.square_turned_57.scanlines.horizontal},
    {"tweaked",   "256x256sc_57_v",  "16",        &tweak.square_turned_57.scanlines.vertical},
    {"tweaked",   "256x256ns_h57_h", "85",        &tweak.square_57.plain.horizontal},
    {"tweaked",   "256x256ns_h57_v", "97",        &tweak.square_57.plain.vertical},
    {"tweaked",   "256x256sc_h57_h", "84",        &tweak.square_57.scanlines.horizontal},
    {"tweaked",   "256x256sc_h57_v", "51",        &tweak.square_57.scanlines.vertical},
    {"config",    "clock",           "12",        &options.clock},
    {"directory", "savepath",        "sta",       &options.savepath},
    {"directory", "combopath",       "combo",     &options.combopath},
    {"config",    "altloader",       "no",        &options.altloader},
    {"config",    "force16",         "no",        &options.force16},
    {"config",    "eagle",           "no",        &video.eagle},
    {"config",    "nosfix",          "no",        &options.nosfix},
    {"config",    "trackball",       "no",        &options.trackball},
};

// Kept apart so that the paths can be read without storing any other option.
const option rom_path_options[] = {
    {"directory", "rompath",         ".;ROMS",    &raw.rompath},
    {"directory", "samplepath",      ".;SAMPLES", &raw.samplepath},
};

// Read without a game, so a game's own section cannot override it.
const option input_log_options[] = {
    {"directory", "inp",             "INP",       &directories.inp},
};
// clang-format on

const std::span<const option> option_tables[] = {game_options, rom_path_options, input_log_options};

/// A row's number serves as its name too. The first row is no joystick; the host drives all others alike.
constexpr std::string_view joystick_names[] = {"none",     "standard", "dual",    "4button",    "6button",
                                               "8button",  "fspro",    "wingex",  "sidewinder", "gamepadpro",
                                               "sneslpt1", "sneslpt2", "sneslpt3"};

// ---- The command line ----

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::ranges::any_of(names, [name](std::string_view one) { return equals_ignoring_case(name, one); });
}

/// What a switch makes of a yes/no/auto key, as the text that the file would hold.
const char* flag_setting(std::string_view name, const option& key) {
    // For "vsync", the switch "vsync" gives "yes", "novsync" gives "no" and "autovsync" gives
    // "auto". The prefix goes before the whole key, so for the key "norotate" the switch
    // "norotate" gives "yes" and "nonorotate" gives "no". The results are literals, which the
    // caller may keep.
    for (const auto& [prefix, setting] : {std::pair{"", "yes"}, {"no", "no"}, {"auto", "auto"}})
        if (equals_ignoring_case(name, std::string(prefix) + key.key))
            return setting;
    // The switch is about some other key; callers go on to the next one.
    return nullptr;
}

// With the short form "fs", both "-fs 3" and "-frameskip 3" reach the frameskip row.
bool names_value_of(std::string_view name, const option& key) {
    return equals_ignoring_case(name, key.key) || (key.short_form && equals_ignoring_case(name, key.short_form));
}

/// The keys of the tweaked modes begin with a size too, but go on with an underscore.
bool is_resolution_switch(std::string_view name) {
    // "640x480" passes and "256x224_hor" does not. The rest of the name is not examined: "640"
    // passes too, and `set_resolution` makes its height 0.
    return !name.empty() && ascii_is_digit(name.front()) && name.find_first_of("_/") == name.npos;
}

// Both members point into the caller's arguments, which must outlive this.
struct given_switch {
    std::string_view name;
    // Null for a flag, for an unknown switch, and for a switch whose value is absent.
    const std::string* value = nullptr;
};

// Sorts the arguments into switches and loose words without copying their text. Every public
// function that takes arguments, but for the one that classifies a switch, builds its own, so all
// of them agree on which argument is a value.
struct command_line {
    // In the order given and with repeats, which is what lets the last of several equal switches
    // win.
    std::vector<given_switch> switches;
    std::vector<std::string_view> words;

    // A value is consumed only after a switch known to take one. In "-vsync demo" the flag leaves
    // "demo" as a word, while in "-depth 8 demo" the 8 belongs to the switch. After an unknown
    // switch the next argument is judged by itself.
    explicit command_line(argument_list arguments) {
        const std::string* artwork_directory = nullptr;
        // No step in the loop header, because one turn may consume two arguments.
        for (auto next = arguments.begin(); next != arguments.end();) {
            const std::string_view argument = *next++;
            if (!argument.starts_with('-')) {
                words.push_back(argument);
                continue;
            }
            // The reference stays valid for the rest of this turn, as nothing else is appended to
            // `switches` in it.
            given_switch& given = switches.emplace_back(given_switch{argument.substr(1)});
            const bool has_value = next != arguments.end() && frontend_is_value(*next);
            if (has_value && config_kind_of_switch(given.name) == switch_kind::takes_value)
                given.value = &*next++;
            else if (next != arguments.end() && !next->starts_with('-') &&
                     config_kind_of_switch(given.name) == switch_kind::flag_or_value)
                artwork_directory = given.value = &*next++;
        }
        // "-artwork" is a flag, and names the directory too when a word follows. That word may be the only game name.
        if (words.empty() && artwork_directory)
            words.push_back(*artwork_directory);
    }
};

// ---- Reading a key ----

int leading_number(std::string_view text, int base = 10) {
    // What follows the number is ignored, so "640x480" gives 640; text that begins with no number
    // gives 0.
    return take_integer(text, base).value_or(0);
}

// "no" needs no case of its own: it holds no number and so gives 0. Other numbers pass through as
// they are, and the callers narrow them. Since "auto" is -1, a plain `bool` takes it as true.
int config_get_bool(std::string_view text) {
    if (equals_ignoring_case(text, "yes"))
        return 1;
    return equals_ignoring_case(text, "auto") ? -1 : leading_number(text);
}

/// Whole numbers are decimal on the command line; in the file they may tell their base, as in C.
struct option_text {
    // Text and base travel together, so a value is checked and later stored under the same
    // reading.
    std::string text;
    int base = 0;

    // `std::visit` in `read_options` picks among these overloads by the target's type. A type
    // added to the variant needs an overload here, or the visit does not compile.
    void store(bool* target) const { *target = config_get_bool(text) != 0; }
    // The clamp keeps the cast within the three values: "5" becomes 1, the same as "yes".
    void store(tristate* target) const { *target = tristate{std::clamp(config_get_bool(text), -1, 1)}; }
    void store(int* target) const { *target = leading_number(text, base); }
    void store(uint8_t* target) const { *target = static_cast<uint8_t>(leading_number(text, base)); }
    void store(float* target) const { *target = std::strtof(text.c_str(), nullptr); }
    void store(std::string* target) const { *target = text; }
};

// `take_integer` moves the view past the digits, so what is left in `text` must be blank: "12 " is
// 12, while "12a" is nothing.
std::optional<int> whole_number(std::string_view text, int base) {
    const std::optional<int> number = take_integer(text, base);
    return number && trim(text).empty() ? number : std::nullopt;
}

// `strtof` also accepts "inf" and "nan", so they count as numbers here. Gamma refuses them in
// `what_is_wanted`, and `scaled` copes with them for beam and flicker.
bool is_number(const std::string& text) {
    char* end = nullptr;
    std::strtof(text.c_str(), &end);
    return !text.empty() && end != text.c_str() && trim(end).empty();
}

/// What a value must be, in words; nothing when it is that, or when any text will do. A value that is not is passed
/// over, rather than read as "no" or 0.
std::optional<std::string_view> what_is_wanted(const option& key, const option_text& value) {
    const std::string& text = value.text;
    const bool is_whole = std::holds_alternative<int*>(key.target) || std::holds_alternative<uint8_t*>(key.target);
    // Flags are tested in base 10 wherever they come from, because `config_get_bool` reads them
    // so.
    if (key.is_flag() && !is_one_of(text, {"yes", "no", "auto"}) && !whole_number(text, 10))
        return "yes, no, auto or a number";
    if (is_whole && !whole_number(text, value.base))
        return "a whole number";
    if (std::holds_alternative<float*>(key.target) && !is_number(text))
        return "a number";
    // The display raises each level of a gun to the power of one over the gamma.
    const float* const* number = std::get_if<float*>(&key.target);
    // Every key but gamma gets 1 here, which passes the test below.
    const float gamma = number && *number == &video.gamma ? std::strtof(text.c_str(), nullptr) : 1;
    if (!std::isfinite(gamma) || gamma <= 0)
        return "a number above 0";
    // Frameskip is kept as text because it may be "auto", so its number has to be checked here
    // rather than by the target's type.
    const std::string* const* string = std::get_if<std::string*>(&key.target);
    if (string && *string == &raw.frameskip && !equals_ignoring_case(text, "auto") && !whole_number(text, 10))
        return "auto or a whole number";
    // Other text is accepted as it stands. A wrong vesamode or joystick is dealt with only when it
    // is converted.
    return std::nullopt;
}

/// A number of frames to skip beyond those there are becomes the nearest that there is, and is named.
template <typename Description>
void keep_in_range(option_text& value, const option& key, Description where) {
    // Rows other than frameskip leave at the test below, and so does "auto", which holds no
    // number.
    const std::string* const* string = std::get_if<std::string*>(&key.target);
    const std::optional<int> level = whole_number(value.text, 10);
    if (!string || *string != &raw.frameskip || !level)
        return;
    // For example, -3 becomes 0.
    const int used = std::clamp(*level, 0, frame_skip_setting::highest_level);
    if (used != *level) {
        std::printf("%s: %s goes from 0 to %d, so %d is used\n", where().c_str(), key.key,
                    frame_skip_setting::highest_level, used);
        // The text itself is replaced, since `convert_video_options` reads the number from it
        // again.
        value.text = std::to_string(used);
    }
}

/// Takes the value from where `where` tells unless it is not understood, which is named on the console.
template <typename Description>
void take(option_text& value, option_text given, const option& key, Description where) {
    // `where` is a function so that its description is only put together when a message is
    // printed. On refusal `value` keeps what the earlier source gave, and the message quotes it.
    if (const std::optional<std::string_view> wanted = what_is_wanted(key, given)) {
        std::printf("Ignoring %s: it is not %.*s, so %s stays %s\n", where().c_str(), static_cast<int>(wanted->size()),
                    wanted->data(), key.key, config_quoted(value.text).c_str());
        return;
    }
    // Range is looked at after the move, so an outlying number still replaces the earlier value,
    // by its nearest limit.
    value = std::move(given);
    keep_in_range(value, key, where);
}

/// The names of the keys in a section of the file. Asking the library for a key that a section lacks reads through
/// the whole file, and a game's section holds few of the keys, so its names are found once.
struct section_keys {
    // Null when there is no game; `names` is then empty and `has` finds nothing.
    const char* section = nullptr;
    std::string as_read;  // by the library, for a game's short name need not be UTF-8
    std::vector<std::string> names;

    explicit section_keys(const char* name)
        : section(name),
          as_read(name ? config_as_read(name) : ""),
          names(name && !ignore_config_flag ? config_section_keys(name) : std::vector<std::string>{}) {}

    /// As the library compares names.
    bool has(const char* key) const {
        // Both sides are in the library's form of the text.
        return std::ranges::any_of(names, [key](const std::string& name) { return ustricmp(name.c_str(), key) == 0; });
    }
};

/// The built-in default, then the key's section, then the game's. A key that its section lacks is added to it.
option_text text_in_file(const option& key, const section_keys& game) {
    // Take depth, whose default is "16": with "depth = 8" in [config] and "depth = high" in the
    // game's section, the first replaces the default, the second is refused, and 8 remains.
    option_text value{key.fallback, 10};
    // Leaving here also skips the `set_config_string` below, so no key is added either.
    if (ignore_config_flag)
        return value;
    // The order gives the game's section the last word. Its entry is null unless that section
    // holds the key, which spares the library a fruitless search.
    for (const char* section : {key.section, game.has(key.key) ? game.section : nullptr}) {
        // Comparing pointers is enough to tell the two apart. Only the game's name needs the
        // converted form.
        const char* as_read = section == key.section ? section : game.as_read.c_str();
        // The null default distinguishes a missing key from one that is present.
        const char* read = section ? get_config_string(as_read, key.key, nullptr) : nullptr;
        // Only the general section gains keys; a game's section is left as the user made it. The
        // addition reaches the disk with the next `config_save`.
        if (!read && section == key.section)
            set_config_string(key.section, key.key, key.fallback);
        if (read) {
            const std::string text = config_as_written(read);
            take(value, {text}, key, [&] {
                return format_text("%s in [%s] of %s",
                                   config_quoted(format_text("%s = %s", key.key, text.c_str())).c_str(),
                                   escaped(section).c_str(), config_file_name());
            });
        }
    }
    return value;
}

// The switches come after the file and in the order given, so they override it and the last one
// wins. One switch may serve two rows: "-artwork pics" turns the flag on and also names the
// directory.
void read_options(std::span<const option> table, const command_line& line, const game_driver* game) {
    // Made once for the whole table rather than for each key.
    const section_keys game_keys(game ? game->name.c_str() : nullptr);
    for (const option& key : table) {
        option_text value = text_in_file(key, game_keys);
        for (const given_switch& given : line.switches) {
            // A flag's text comes from `flag_setting` and is one of three known words, so it needs
            // no check by `take`.
            if (const char* setting = key.is_flag() ? flag_setting(given.name, key) : nullptr)
                value = {setting};
            else if (!key.is_flag() && given.value && names_value_of(given.name, key))
                take(value, {*given.value, 10}, key, [&given] {
                    return config_quoted(format_text("-%s %s", std::string(given.name).c_str(), given.value->c_str()));
                });
        }
        // The target is written once, when all sources have been heard, and so never holds a value
        // that is overridden later in this pass.
        std::visit([&value](auto* target) { value.store(target); }, key.target);
    }
}

// ---- Conversions ----

int scaled(float value, double factor, int low, int high) {
    // Clamping comes before the cast because a double that does not fit an `int` has no defined
    // conversion, and NaN is caught first because it would pass through the clamp. A flicker of 50
    // gives 50 * 2.55, cut to 127; a beam of 0.5 gives 32768, raised to the low limit of 65536.
    return std::isnan(value) ? low : static_cast<int>(std::clamp<double>(value * factor, low, high));
}

// Any other name, misspelled ones included, means off and is not reported.
stretch_mode stretch_named(std::string_view name) {
    if (equals_ignoring_case(name, "800x600"))
        return stretch_mode::to_800x600;
    return equals_ignoring_case(name, "1024x768") ? stretch_mode::to_1024x768 : stretch_mode::off;
}

// Called only while vesa is "yes", so a wrong name goes unreported otherwise.
vesa_driver vesa_driver_named(const std::string& name) {
    for (const vesa_driver driver : {vesa_driver::vesa1, vesa_driver::vesa2b, vesa_driver::vesa2l, vesa_driver::vesa3})
        if (equals_ignoring_case(name, vesa_driver_name(driver)))
            return driver;
    log_error("%s is not a valid entry for vesamode\n", config_quoted(name).c_str());
    return vesa_driver::vesa2l;
}

// Either the name or the row's number will do: "3" is the same as "4button", and "0" the same as
// "none". Which joystick was named is not passed on, only that there is one.
bool names_a_joystick(const std::string& name) {
    for (size_t row = 0; row < std::size(joystick_names); ++row)
        if (is_one_of(name, {joystick_names[row], std::to_string(row)}))
            return row != 0;
    log_error("%s is not a valid entry for a joystick\n", config_quoted(name).c_str());
    return false;
}

// "640x480" gives 640 and 480. "auto" has neither a number nor a cross, so both become 0.
void set_resolution(std::string_view text) {
    text = text.substr(0, 10);
    const size_t cross = text.find_first_of("xX");
    video.width = leading_number(text);
    video.height = cross == text.npos ? 0 : leading_number(text.substr(cross + 1));
}

// Runs after `read_options` has filled `raw` and the plain video settings, both of which it reads.
void convert_video_options(const command_line& line) {
    video.stretch = stretch_named(raw.stretch);
    // "auto" holds no number, so the level is 0 beside the automatic flag. A number was brought
    // into range when it was taken.
    video.frame_skip = {leading_number(raw.frameskip), equals_ignoring_case(raw.frameskip, "auto")};
    // With vesa at "auto" the vesamode key is not consulted.
    video.driver = video.vesa == tristate::yes ? vesa_driver_named(raw.vesamode) : vesa_driver::vesa2l;

    // Comes after the options are read, so it overrides the user's own scanlines, force16 and
    // double. Only the settings change; the keys in the file stay as they are.
    if (video.eagle) {
        video.scanlines = options.force16 = true;
        video.double_size = tristate::yes;
    }

    // The key goes first, so that a bare "-640x480" beats "-resolution" wherever it stands on the
    // command line. Among several bare sizes the last one counts.
    set_resolution(raw.resolution);
    for (const given_switch& given : line.switches)
        if (is_resolution_switch(given.name))
            set_resolution(given.name);
}

}  // namespace

// The order matters: the tables are read before the conversions that use `raw`, and the save comes
// last so that it includes the keys added on the way. The "inp" key is not among those read here.
void config_parse_options(argument_list arguments, const game_driver& game) {
    const command_line line(arguments);
    read_options(game_options, line, &game);
    config_get_rom_paths(arguments, game);

    convert_video_options(line);
    options.beam = scaled(raw.beam, 0x10000, 0x10000, 0x100000);
    options.flicker = scaled(raw.flicker, 2.55, 0, 255);
    input_options.joystick = names_a_joystick(raw.joystick);
    config_save();
}

// May be called by itself, and runs again as a part of `config_parse_options`. It does not save,
// so keys that it adds wait for a later `config_save`.
void config_get_rom_paths(argument_list arguments, const game_driver& game) {
    read_options(rom_path_options, command_line(arguments), &game);
    // This one has no row in the tables: it comes from the command line alone and is reset when
    // the switch is absent.
    directories.romdir = config_switch_value(arguments, "romdir").value_or("");
    fileio_set_paths(raw.rompath, raw.samplepath);
}

void config_get_inp_path(argument_list arguments) {
    read_options(input_log_options, command_line(arguments), nullptr);
}

// `command_line` calls this for the switches it meets, so this must never build one itself. A new
// table has to be listed in `option_tables`, or its switches are unknown here and their values are
// taken for words.
switch_kind config_kind_of_switch(std::string_view name) {
    // "artwork" is both a flag and a directory, which need not be given.
    if (equals_ignoring_case(name, "artwork"))
        return switch_kind::flag_or_value;
    // All tables are searched whichever group is being read, so that another group's value is not
    // mistaken for the game's name.
    for (const std::span<const option> table : option_tables) {
        for (const option& key : table)
            if (key.is_flag() ? flag_setting(name, key) != nullptr : names_value_of(name, key))
                return key.is_flag() ? switch_kind::flag : switch_kind::takes_value;
    }
    // These switches have no key in the file, and so no row that would tell their kind.
    if (is_one_of(name, {"playback", "record", "romdir"}))
        return switch_kind::takes_value;
    if (is_one_of(name, {"ignorecfg", "log", "olddrv"}) || is_resolution_switch(name))
        return switch_kind::flag;
    return switch_kind::unknown;
}

// Only the name as it was typed counts: asking for "vsync" finds neither "novsync" nor a short
// form.
bool config_has_switch(argument_list arguments, std::string_view name) {
    return std::ranges::any_of(command_line(arguments).switches,
                               [name](const given_switch& given) { return equals_ignoring_case(given.name, name); });
}

// A switch without a value does not undo an earlier one that had it: "-record a -record" still
// gives "a".
std::optional<std::string> config_switch_value(argument_list arguments, std::string_view name) {
    const command_line line(arguments);
    std::optional<std::string> value;
    for (const given_switch& given : line.switches)
        if (given.value && equals_ignoring_case(given.name, name))
            value = *given.value;
    return value;
}

// For "-artwork demo" with no other word this is "demo", which `command_line` adds to the words in
// that case. The result is a copy and does not depend on the arguments.
std::optional<std::string> config_game_argument(argument_list arguments) {
    const command_line line(arguments);
    return line.words.empty() ? std::nullopt : std::optional<std::string>(line.words.front());
}
