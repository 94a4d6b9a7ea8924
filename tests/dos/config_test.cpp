/*
 * Checks how vexo.cfg is read, how the command line overrides it, and how it is written back. Most
 * cases put a vexo.cfg into the temporary directory, go through one whole start and stop with
 * parse(), and then look at the global option structures, the captured console and the saved file.
 * Many repeat the start three times, because a file completed by the first start has to come out
 * of the later ones byte for byte the same. The helpers compare the saved text with the user's, by
 * key or by line.
 */
#include "dos/config.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "dos/audio.h"
#include "dos/config_file.h"
#include "dos/fileio.h"
#include "dos/input.h"
#include "dos/video/settings.h"
#include "host/window.h"
#include "support/temp_directory.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using testing::HasSubstr;
using testing::Not;

/// "section/key" and its value as the library reads them: the first of that name in any copy of the section.
std::map<std::string, std::string> keys_of(std::string_view text) {
    // Sections and keys are compared without regard to case, so "[GAME]" and "[game]" have to end
    // up as the same map key.
    const auto lower = [](std::string_view name) {
        std::string lowered(trim(name));
        std::ranges::transform(lowered, lowered.begin(), ascii_lower);
        return lowered;
    };
    // emplace leaves an existing entry alone, which is what makes the first of a name win: "clock
    // = 13" and later "clock = 9", both under [config], give 13.
    std::map<std::string, std::string> keys;
    std::string section;
    for (std::string_view line : split_lines(text)) {
        line = trim(line);
        // The length is the position of the bracket less one, so whatever follows the bracket is
        // dropped: in "[game] # mine" the bracket is at 5, and the four characters from 1 on are
        // "game".
        if (line.starts_with('['))
            section = lower(line.substr(1, line.find(']') - 1));
        else if (!line.empty() && !line.starts_with('#'))
            keys.emplace(section + "/" + lower(line.substr(0, line.find('='))), trim(line.substr(line.find('=') + 1)));
    }
    return keys;
}

// The search goes on one character after each hit, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
size_t count_of(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every test gets a fresh temporary directory, in which the relative name vexo.cfg resolves, so no
// test sees a file that another one saved.
class config : public testing::Test {
protected:
    // One start and stop of the game. The saved file may be looked at only after this returns,
    // since config_close comes after the options are parsed. The expectations rely on each call
    // setting out from the defaults again: after a run that ends with gamma at 1.5, the next one
    // reports that gamma stays 1.2.
    static void parse(const std::vector<std::string>& arguments, const char* game_name = "game") {
        desktop_start();
        config_open("vexo.cfg");
        config_parse_options(arguments, game_driver{.name = game_name});
        config_close();
        desktop_stop();
    }

    /// Opens and saves the file three times, as three starts of the game would, and answers what the first saved.
    static std::string saved_by_three_starts(const std::string& name) {
        std::vector<std::string> runs;
        // The first start adds the missing keys; the second and third then read a complete file
        // and must find nothing to add or move. A third run is there to catch a change that shows
        // only once the second has rewritten the file.
        for (int run = 0; run < 3; ++run) {
            parse({});
            runs.push_back(read_text_file("vexo.cfg").value());
        }
        EXPECT_EQ(runs[1], runs[0]) << name;
        EXPECT_EQ(runs[2], runs[0]) << name;
        return runs[0];
    }

    temp_directory directory;
};

TEST_F(config, the_command_line_beats_the_games_section_which_beats_the_general_one) {
    std::ofstream("vexo.cfg") << "# mine\n[config]\nclock = 13\nstereo = NO\n[game]\nclock = 14\nhi = scores\n";
    // For a game named "other" the [game] section does not count, so the general clock of 13 holds
    // and the high score directory keeps its default.
    parse({}, "other");
    EXPECT_EQ(options.clock, 13);
    EXPECT_FALSE(audio_options.stereo);
    EXPECT_EQ(directories.hi, "HI");
    parse({});
    EXPECT_EQ(options.clock, 14);
    EXPECT_EQ(directories.hi, "scores");
    // The last of several equal switches wins, in any case. "015" is read as decimal 15; as octal
    // it would be 13, the value already in the file. The final -clock has no value after it and
    // changes nothing.
    parse({"-clock", "20", "-CLOCK", "015", "-nostereo", "-stereo", "-clock"});
    EXPECT_EQ(options.clock, 15);
    EXPECT_TRUE(audio_options.stereo);

    // The saved file holds the user's comment and both clocks with the values from the file, not
    // the 15 from the command line, beside keys that were added with their defaults.
    const std::string file = read_text_file("vexo.cfg").value();
    for (const char* line : {"# mine", "clock = 13", "clock = 14", "double = auto", "rompath = .;ROMS"})
        EXPECT_THAT(file, HasSubstr(line));
}

TEST_F(config, a_games_section_is_read_in_each_of_its_copies_and_in_any_case) {
    // The heading "[game" has no closing bracket, so the samplerate below it belongs to no section
    // and 22050 stays. The other three spellings are all sections of the game, even the one with a
    // comment behind the bracket.
    std::ofstream("vexo.cfg") << "[GAME]\nClock = 14\n[config]\nstereo = no\n[game]\nHI = scores\n"
                                 "[game\nsamplerate = 11025\n[Game] # mine\nsamplebits = 16\n";
    parse({});
    EXPECT_EQ(options.clock, 14);
    EXPECT_EQ(directories.hi, "scores");
    EXPECT_EQ(options.samplerate, 22050) << "a key under a heading that cannot be read is no game's";
    EXPECT_EQ(options.samplebits, 16);
    EXPECT_FALSE(audio_options.stereo);
}

TEST_F(config, an_ignored_file_is_neither_read_nor_written) {
    std::ofstream("vexo.cfg") << "[config]\nclock = 13\n";
    // With the flag set, the clock stays at its default of 12 instead of the file's 13, and the
    // file does not gain the keys that a normal start would add.
    ignore_config_flag = true;
    parse({});
    EXPECT_EQ(options.clock, 12);
    EXPECT_EQ(read_text_file("vexo.cfg"), "[config]\nclock = 13\n");
}

TEST_F(config, a_save_that_is_cut_short_is_reported_and_leaves_the_old_file) {
    const std::string mine = "[config]\nclock = 13\n";
    std::ofstream("vexo.cfg") << mine;
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Once it
    // is ignored, the write fails with an error instead, and that error is what the test is after.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to 500 bytes, less than a complete configuration takes. The hard
    // limit stays unlimited, because a process without privileges could not raise it again
    // afterwards.
    constexpr rlimit room{500, RLIM_INFINITY}, unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &room), 0);
    testing::internal::CaptureStdout();
    parse({});
    const std::string console = testing::internal::GetCapturedStdout();
    // The limit holds for the whole process, so it is lifted before the expectations run;
    // otherwise it would cut short the files of later tests as well.
    setrlimit(RLIMIT_FSIZE, &unlimited);

    EXPECT_THAT(console, HasSubstr("Unable to write vexo.cfg"));
    EXPECT_EQ(read_text_file("vexo.cfg"), mine);
    // The failed save does not undo the reading: the clock is the 13 from the file.
    EXPECT_EQ(options.clock, 13);
}

TEST_F(config, the_artwork_switch_is_a_flag_and_names_the_directory) {
    // The word after -artwork is taken as the directory, so "game" is what remains as the game's
    // name, whether it stands before or after the switch. The -noartwork in front is overruled by
    // the later -artwork.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-noartwork", "-artwork", "art", "game"},
                                                      {"-noartwork", "game", "-artwork", "art"}}) {
        parse(arguments);
        EXPECT_TRUE(options.use_artwork);
        EXPECT_EQ(directories.artwork, "art");
        EXPECT_EQ(config_game_argument(arguments), "game");
    }
    // Here a switch follows -artwork, so it acts as a plain flag: the directory keeps its default
    // and -nostereo is still read as a switch of its own.
    parse({"game", "-artwork", "-nostereo"});
    EXPECT_EQ(directories.artwork, "ARTWORK");
    EXPECT_FALSE(audio_options.stereo);
}

TEST_F(config, values_are_converted_and_kept_in_range) {
    parse({"-beam", "1e30", "-flicker", "50", "-fs", "4", "-joy", "8", "-vesa", "-vesamode", "vesa1", "-800X600",
           "-volume", "-6", "-288x224sc_h", "257"});
    // The beam is a fixed-point number with 16 bits of fraction: 2.0 is kept as 0x20000 in another
    // test. 1e30 is therefore held at 0x100000, which is 16.0, rather than overflowing the
    // integer.
    EXPECT_EQ(options.beam, 0x100000);
    // The option does not hold the number as typed: 50 is stored as 127.
    EXPECT_EQ(options.flicker, 127);
    EXPECT_EQ(video_options.frame_skip.level, 4);
    EXPECT_FALSE(video_options.frame_skip.automatic);
    EXPECT_TRUE(input_options.joystick);
    EXPECT_EQ(video_options.driver, vesa_driver::vesa1);
    EXPECT_EQ(std::pair(video_options.width, video_options.height), std::pair(800, 600));
    EXPECT_EQ(audio_options.attenuation, -6);
    // This value is cut to its low byte instead of being held at a maximum: 257 - 256 = 1.
    EXPECT_EQ(video_options.tweaks.wide.scanlines.horizontal, 1);

    // All four are texts that a floating-point parser accepts, "nan" and "inf" included, so a
    // check of the syntax alone would let them through. Gamma has to refuse each and keep 1.2. The
    // same texts go to -beam and -joy, where none of them may turn the joystick on.
    for (const char* gamma : {"0", "-1", "nan", "inf"}) {
        testing::internal::CaptureStdout();
        parse({"-gamma", gamma, "-beam", gamma, "-joy", gamma});
        EXPECT_THAT(
            testing::internal::GetCapturedStdout(),
            HasSubstr(format_text("Ignoring -gamma %s: it is not a number above 0, so gamma stays 1.2\n", gamma)));
        EXPECT_EQ(video_options.gamma, 1.2f) << gamma;
        EXPECT_FALSE(input_options.joystick);
    }
}

TEST_F(config, a_value_that_is_not_understood_is_named_and_passed_over) {
    // The check is a function because it reads the global options, which have their final values
    // only after parse() has run for that row.
    struct case_ {
        std::string file;
        std::vector<std::string> arguments;
        std::string console;  // empty when nothing is ignored
        std::function<bool()> holds;
    };
    // The console is compared as a whole, so a row also proves that nothing else was said. A value
    // that cannot be read is skipped and the earlier one stays, as with the general clock of 13
    // under "clock = fast". One that is merely out of range goes to the nearer end: 12 becomes 11
    // and -1 becomes 0. A message gives the value in force at that moment, so gamma "stays 1.2"
    // although the game's section later makes it 2. Long settings are cut after 80 characters:
    // "clock = " has 8, which leaves 72 nines.
    const case_ cases[] = {
        {"[config]\nscanlines = no # off\n",
         {},
         "Ignoring scanlines = no # off in [config] of vexo.cfg: it is not yes, no, auto or a number, so scanlines "
         "stays yes\n",
         [] { return video_options.scanlines; }},
        {"[config]\nclock = 13\n[game]\nclock = fast\n",
         {},
         "Ignoring clock = fast in [game] of vexo.cfg: it is not a whole number, so clock stays 13\n",
         [] { return options.clock == 13; }},
        {"[config]\nframeskip = abc\n",
         {},
         "Ignoring frameskip = abc in [config] of vexo.cfg: it is not auto or a whole number, so frameskip stays "
         "auto\n",
         [] { return video_options.frame_skip.automatic; }},
        {"",
         {"-frameskip", "abc"},
         "Ignoring -frameskip abc: it is not auto or a whole number, so frameskip stays auto\n",
         [] { return video_options.frame_skip.automatic; }},
        {"[config]\nframeskip = 3\n",
         {"-fs", "4x"},
         "Ignoring -fs 4x: it is not auto or a whole number, so frameskip stays 3\n",
         [] { return video_options.frame_skip.level == 3 && !video_options.frame_skip.automatic; }},
        {"",
         {"-fs", "12"},
         "-fs 12: frameskip goes from 0 to 11, so 11 is used\n",
         [] { return video_options.frame_skip.level == 11 && !video_options.frame_skip.automatic; }},
        {"[config]\nframeskip = 3\n",
         {"-frameskip", "-1"},
         "-frameskip -1: frameskip goes from 0 to 11, so 0 is used\n",
         [] { return video_options.frame_skip.level == 0 && !video_options.frame_skip.automatic; }},
        {"[config]\nframeskip = 99\n",
         {},
         "frameskip = 99 in [config] of vexo.cfg: frameskip goes from 0 to 11, so 11 is used\n",
         [] { return video_options.frame_skip.level == 11; }},
        {"[config]\nclock = 13\n[game]\nclock = " + std::string(1000, '9') + "x\n",
         {},
         "Ignoring clock = " + std::string(72, '9') +
             "... in [game] of vexo.cfg: it is not a whole number, so clock stays 13\n",
         [] { return options.clock == 13; }},
        {"",
         {"-gamma", "bright"},
         "Ignoring -gamma bright: it is not a number, so gamma stays 1.2\n",
         [] { return video_options.gamma == 1.2f; }},
        {"[config]\ngamma = 1.5\n",
         {"-gamma", "-1"},
         "Ignoring -gamma -1: it is not a number above 0, so gamma stays 1.5\n",
         [] { return video_options.gamma == 1.5f; }},
        {"[config]\ngamma = 0\n[game]\ngamma = 2\n",
         {},
         "Ignoring gamma = 0 in [config] of vexo.cfg: it is not a number above 0, so gamma stays 1.2\n",
         [] { return video_options.gamma == 2; }},
        {"[config]\nbeam = 2.0\n",
         {"-beam", "wide"},
         "Ignoring -beam wide: it is not a number, so beam stays 2.0\n",
         [] { return options.beam == 0x20000; }},
        {"[tweaked]\n224x288ns_h = 0x20\n[config]\nvolume = -3\neagle = 1\n",
         {"-clock", "015", "-skiplines", "-2"},
         "",
         [] {
             // These spellings must pass without a word: a hexadecimal number, negative numbers
             // after "=" and after a switch, 1 for yes, and a leading zero.
             return video_options.tweaks.upright.plain.horizontal == 0x20 && audio_options.attenuation == -3 &&
                    video_options.eagle && options.clock == 15 && video_options.skiplines == -2;
         }},
    };
    for (const case_& one : cases) {
        // Opening the stream truncates the file that the previous row saved, so each row starts
        // from its own text alone.
        std::ofstream("vexo.cfg") << one.file;
        testing::internal::CaptureStdout();
        parse(one.arguments);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(one.holds()) << one.file << testing::PrintToString(one.arguments);
        EXPECT_EQ(console, one.console);
        // Even the lines that were ignored or corrected have to be in the saved file as the user
        // wrote them; the value actually used is not written over them.
        for (const std::string_view line : split_lines(one.file))
            EXPECT_THAT(read_text_file("vexo.cfg").value(), HasSubstr(line));
    }
}

TEST_F(config, a_switch_without_its_value_leaves_the_next_switch_alone) {
    // A switch that needs a value must not swallow another switch. -frameskip is followed by
    // -soundcard and so stays automatic, while -volume does take -12, because a dash before a
    // number makes a value. -playback has no value since -record follows, -record takes "log", and
    // "demo" is left as the game. The last switch has nothing after it at all.
    const std::vector<std::string> arguments = {"-frameskip", "-soundcard", "0",   "-volume", "-12",       "-640x480",
                                                "-playback",  "-record",    "log", "demo",    "-skiplines"};
    parse(arguments);
    EXPECT_TRUE(video_options.frame_skip.automatic);
    EXPECT_EQ(audio_options.soundcard, 0);
    EXPECT_EQ(audio_options.attenuation, -12);
    EXPECT_EQ(video_options.width, 640);
    EXPECT_EQ(config_switch_value(arguments, "playback"), std::nullopt);
    EXPECT_EQ(config_switch_value(arguments, "record"), "log");
    EXPECT_EQ(config_game_argument(arguments), "demo");
    // A value after a dash is made of digits with at most one point among them. A second point, a
    // letter or an exponent makes the word a switch, which is why "-1e5" and "-640x480" are
    // refused here.
    for (const char* value : {"-1", "-0.5", "-.5", "7"})
        EXPECT_TRUE(frontend_is_value(value)) << value;
    for (const char* other : {"-", "-x", "-1x", "-1.5.", "-640x480", "-.", "-1e5"})
        EXPECT_FALSE(frontend_is_value(other)) << other;
}

TEST_F(config, a_hand_written_file_gains_the_missing_keys_in_their_own_sections_once) {
    // Every row sets the clock to 13 and turns stereo off for the game, so the same checks fit
    // them all. The rows differ in what could mislead the search for the place of an added key:
    // missing blank lines, comments above a heading, repeated or empty sections, line ends, and a
    // last line without one.
    const std::pair<const char*, std::string> files[] = {
        {"no blank lines", "[config]\nclock = 13\n[game]\nstereo = no\n"},
        {"blank lines", "[config]\nclock = 13\n\n[game]\nstereo = no\n\n"},
        {"CRLF", "[config]\r\nclock = 13\r\n[game]\r\nstereo = no\r\n"},
        {"comments", "# mine\n[config]\n# faster\nclock = 13\n# the game\n# of mine\n[game]\n# quiet\nstereo = no\n"},
        {"repeated", "[config]\nclock = 13\n[game]\nstereo = no\n[config]\nclock = 9\ndepth = 8\n[game]\nclock = 13"},
        {"any order",
         "[tweaked]\n256x224_hor = no\n[game]\nstereo = no\n[directory]\nhi = scores\n[config]\nclock = 13\n"},
        // The game's first key is one that the library also adds to [config], as it would write it.
        {"no blank lines, gamma", "[config]\nclock = 13\n[game]\ngamma = 1.2\nstereo = no\n"},
        {"no blank lines, eagle", "[config]\nclock = 13\n[game]\neagle = no\nstereo = no\n"},
        {"CRLF, no last line end", "[config]\r\nclock = 13\r\n[game]\r\ntrackball = no\r\nstereo = no"},
        {"an empty section last", "[game]\nstereo = no\n[config]\nclock = 13\n[tweaked]\n"},
        {"three sections close",
         "[config]\nclock = 13\n[game]\nforce16 = no\nstereo = no\n[tweaked]\n256x224_hor = no\n"},
    };
    for (const auto& [name, mine] : files) {
        std::ofstream("vexo.cfg", std::ios::binary) << mine;
        std::vector<std::string> runs;
        for (int run = 0; run < 3; ++run) {
            parse({});
            EXPECT_EQ(options.clock, 13) << name;
            EXPECT_FALSE(audio_options.stereo) << name;
            runs.push_back(read_text_file("vexo.cfg").value());
        }
        EXPECT_EQ(runs[1], runs[0]) << name;
        EXPECT_EQ(runs[2], runs[0]) << name;

        // Both texts are reduced to their effective keys. Nothing of the user's may change its
        // value, and no added key may land in [game], where it would override the general setting
        // for that game.
        const auto before = keys_of(mine), after = keys_of(runs[0]);
        for (const auto& [key, value] : before)
            EXPECT_EQ(after.at(key), value) << name << ": " << key;
        for (const auto& [key, value] : after) {
            if (!before.contains(key)) {
                EXPECT_THAT(key, Not(testing::StartsWith("game/"))) << name;
            }
        }
        for (const char* key : {"config/samplerate", "config/scanlines", "config/flicker", "config/trackball",
                                "directory/rompath", "tweaked/224x288ns_h"})
            EXPECT_TRUE(after.contains(key)) << name << ": " << key;
        // The new keys must go into the sections that exist: a second [config] would still read
        // correctly but shows up in this count.
        for (const char* heading : {"[config]", "[game]"})
            EXPECT_EQ(count_of(runs[0], heading), count_of(mine, heading)) << name << ": " << heading;
    }
}

/// The lines of a text with their line ends.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Without a line feed, find answers npos and the minimum falls back to the last character,
        // so the rest is taken whole. "a\nb" gives an end of 2 for "a\n" and then 1 for "b". The
        // loop condition keeps size() - 1 from wrapping around.
        const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

/// The user's lines, each with its line end, in their order among the added ones.
void expect_each_line_kept(const std::string& mine, const std::string& saved, const std::string& name) {
    std::vector<std::string> kept = lines_of(saved);
    std::vector<std::string> written = lines_of(mine);
    // Needs a text of at least one line. The line end is CRLF because the texts passed in without
    // a final one use CRLF elsewhere.
    if (!written.back().ends_with('\n'))
        written.back() += "\r\n";  // a line follows it now, and has the file's line end
    auto next = kept.begin();
    for (const std::string& line : written) {
        // The search resumes behind the previous match, so the order counts, and a line that the
        // user wrote twice has to be there twice.
        next = std::find(next, kept.end(), line);
        EXPECT_NE(next, kept.end()) << name << ": " << line;
        // After a miss the iterator is at the end and must not be advanced; one missing line would
        // make the later ones fail too.
        if (next == kept.end())
            return;
        ++next;
    }
}

TEST_F(config, every_line_that_the_user_wrote_is_kept_as_written_and_one_that_is_passed_over_is_named) {
    struct case_ {
        const char* name;
        std::string mine;
        std::vector<std::string> passed_over;  // as the console names them
    };
    const auto repeated = [](std::string_view text, int times) {
        std::string repeats;
        while (times-- > 0)
            repeats += text;
        return repeats;
    };
    // The lines named on the console are counted from 1, with bytes that cannot be printed shown
    // as escapes such as \x0b, and cut after 80 characters: "k = " has 4, which leaves 76. A line
    // that begins with a semicolon is kept without being named. Under a heading that cannot be
    // used only the heading is named, not the keys below it, and those keys have no effect: the
    // clock stays 13 although 1, 2 and 3 follow it.
    const case_ cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[config]\nclock = 13\n[game]\nstereo = no\n", {}},
        {"lines it cannot use",
         "[config]\nclock = 13\njunkline\n; note\n= nothing\nmy key = 1\nstereo\ndepth =\nso#und = 1\n\v[odd = "
         "1\n[game]\nstereo = "
         "no\n",
         {"line 3: \"junkline\"", "line 5: \"= nothing\"", "line 6: \"my key = 1\"", "line 7: \"stereo\"",
          "line 8: \"depth =\"", "line 9: \"so#und = 1\"", "line 10: \"\\x0b[odd = 1\""}},
        {"headings it cannot use",
         "[config]\nclock = 13\n[ config ]\nclock = 1\n[config\nclock = 2\n[game] # mine\nstereo = no\n[]\nclock = 3\n",
         {"line 3: \"[ config ]\"", "line 5: \"[config\"", "line 9: \"[]\""}},
        {"layout", "  [config]  \n  clock=13  \n\t\n   # indented\ncfg ==mine\n[game]\n\tstereo\t=\tno\t\n", {}},
        {"not UTF-8",
         "# caf\xE9\n[config]\nclock = 13\n# \xFF\xFE\n\xE9t\xE9\n# \xE0\x90\x91 in three bytes, not "
         "two\n[game]\nstereo = no\n",
         {"line 5: \"\\xe9t\\xe9\""}},
        {"CRLF, no last line end",
         "[config]\r\njunkline\r\nclock = 13\r\n[game]\r\nstereo = no",
         {"line 2: \"junkline\""}},
        {"a lone CR", "[config]\n# cr only\rnext = 1\nclock = 13\r\r\n[game]\nstereo = no\n", {}},
        {"lone CRs that begin a line or make it up",
         "[config]\nclock = 13\n\r# mine\n \r \n\r\t\n[game]\nstereo = no\n",
         {}},
        {"a key before any section",
         "soundcard = 0\n[config]\nclock = 13\n[game]\nstereo = no\n",
         {"line 1: \"soundcard = 0\""}},
        {"a long line",
         "[config]\nclock = 13\n" + std::string(100'000, 'x') + "\n[game]\nstereo = no\n",
         {"line 3: \"" + std::string(80, 'x') + "...\""}},
        {"characters across the ends of the library's blocks",
         "[config]\nclock = 13\n#aa" + repeated("\u20ac", 84) + "aa" + repeated("\u20ac", 256) + "\nrompath = abc" +
             repeated("\U0001F600", 300) + "\n[game]\nstereo = no\n",
         {}},
        {"a key that no blanks move clear of them",
         "[config]\nclock = 13\nk = " + std::string(100, 'x') + repeated("\u20ac", 300) + "xx" +
             repeated("\u20ac", 700) + "\n[game]\nstereo = no\n",
         {"line 3: \"k = " + std::string(76, 'x') + "...\""}},
    };
    for (const auto& [name, mine, passed_over] : cases) {
        std::ofstream("vexo.cfg", std::ios::binary) << mine;
        std::vector<std::string> runs;
        for (int run = 0; run < 3; ++run) {
            testing::internal::CaptureStdout();
            parse({});
            const std::string console = testing::internal::GetCapturedStdout();
            EXPECT_EQ(options.clock, 13) << name;
            EXPECT_FALSE(audio_options.stereo) << name;
            // The number of complaints has to be the same in each run, since the lines that cause
            // them are still in the file.
            EXPECT_EQ(std::ranges::count(split_lines(console), true,
                                         [](std::string_view line) { return line.find("passed over") != line.npos; }),
                      passed_over.size())
                << name << ":\n"
                << console;
            // The exact texts are compared for the first run only: they contain line numbers, and
            // keys added by the first save can move the lines down.
            for (const std::string& line : run == 0 ? passed_over : std::vector<std::string>{})
                EXPECT_THAT(console, HasSubstr("vexo.cfg, " + line + " is passed over")) << name;
            // This bounds what a line of 100,000 characters can put on the console.
            for (const std::string_view line : split_lines(console))
                EXPECT_LT(line.size(), 200U) << name;
            runs.push_back(read_text_file("vexo.cfg").value());
        }
        EXPECT_EQ(runs[1], runs[0]) << name;
        EXPECT_EQ(runs[2], runs[0]) << name;
        EXPECT_THAT(runs[0], HasSubstr("samplerate = 22050")) << name;
        // 12 is the default clock. Finding it would mean that the key was added although the
        // user's own was already there.
        EXPECT_THAT(runs[0], Not(HasSubstr("clock = 12"))) << name;
        // The mark at the start of the file must be neither lost nor introduced.
        EXPECT_EQ(runs[0].starts_with("\xEF\xBB\xBF"), mine.starts_with("\xEF\xBB\xBF")) << name;

        expect_each_line_kept(mine, runs[0], name);
    }
}

TEST_F(config, a_value_and_a_heading_are_read_as_their_bytes_are_and_an_empty_heading_last_keeps_one_empty_line) {
    // Of single bytes, in ASCII and Latin-1, past the library's first line blocks: folders of eight accented letters
    // and a plain one.
    std::string latin;
    // Each pass appends ten bytes: eight accented letters, one plain letter that runs from a to z
    // and starts again, and a semicolon. The loop ends after 129 passes at 1,290 bytes, and
    // dropping the last semicolon leaves 1,289.
    for (char last = 'a'; latin.size() < 1'290; last = last == 'z' ? 'a' : static_cast<char>(last + 1))
        latin += std::string("\xE0\xE9\xE8\xEA\xEB\xEC\xED\xEE") + last + ";";
    latin.pop_back();
    struct case_ {
        const char* name;
        std::string mine;
        const char* game;
        std::function<bool(const std::string& saved)> holds;
    };
    // Values and headings are compared byte by byte, without converting between encodings. The
    // same word in Latin-1 and in UTF-8 thus names two games: the first gets a clock of 14, the
    // second 15. Carriage returns around a value are trimmed, but the one inside it stays.
    const case_ cases[] = {
        {"a long value in single bytes", "[directory]\nhi = " + latin + "\n", "game",
         [&latin](const std::string&) { return directories.hi == latin; }},
        {"a value in the bytes of a character of UTF-8 that they stand for", "[directory]\nhi = \xDE\x80\xDF\xBF\n",
         "game", [](const std::string&) { return directories.hi == "\xDE\x80\xDF\xBF"; }},
        {"a game named in Latin-1", "[config]\nclock = 13\n[caf\xE9]\nclock = 14\n[caf\xC3\xA9]\nclock = 15\n",
         "caf\xE9", [](const std::string&) { return options.clock == 14; }},
        {"a game named in UTF-8", "[config]\nclock = 13\n[caf\xE9]\nclock = 14\n[caf\xC3\xA9]\nclock = 15\n",
         "caf\xC3\xA9", [](const std::string&) { return options.clock == 15; }},
        {"lone CRs in a value and around it", "[directory]\nhi = \rin\rp\r\r\n", "game",
         [](const std::string&) { return directories.hi == "in\rp"; }},
        {"an empty heading last", "[config]\nsoundcard = 0\n\n[game]\n", "game",
         [](const std::string& saved) {
             // The empty section keeps one blank line before and after it; three line feeds in a
             // row would mean that a second blank line had been added.
             return saved.find("\n\n[game]\n\n[directory]\n") != saved.npos && saved.find("\n\n\n") == saved.npos;
         }},
    };
    for (const auto& [name, mine, game, holds] : cases) {
        std::ofstream("vexo.cfg", std::ios::binary) << mine;
        // The second run reads what the first one saved, so the condition has to survive a save as
        // well.
        for (int run = 0; run < 2; ++run) {
            testing::internal::CaptureStdout();
            parse({}, game);
            EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("passed over"))) << name;
            EXPECT_TRUE(holds(read_text_file("vexo.cfg").value())) << name << ":\n"
                                                                   << read_text_file("vexo.cfg").value();
        }
        expect_each_line_kept(mine, read_text_file("vexo.cfg").value(), name);
    }
}

TEST_F(config, the_blanks_that_the_library_trims_are_read_as_it_reads_them_and_kept_as_written) {
    // Beside space and tab, the other ASCII blanks and the Unicode spaces that the library trims and splits at.
    for (const std::string blank : {"\v", "\f", "\u1680", "\u2000", "\u2007", "\u200A", "\u2028", "\u202F", "\u3000"}) {
        // The blank is put everywhere that trimming matters: behind a heading, around the key, the
        // equals sign and the value, before a comment, and alone on a line.
        const std::string mine = "[config]" + blank + "\n" + blank + "clock" + blank + "=" + blank + "13" + blank +
                                 "\n" + blank + "# mine\n" + blank + "\n" + blank + "[game]\nstereo" + blank + "= no\n";
        std::ofstream("vexo.cfg", std::ios::binary) << mine;
        const std::string saved = saved_by_three_starts(mine);
        EXPECT_EQ(options.clock, 13) << mine;
        EXPECT_FALSE(audio_options.stereo) << mine;
        EXPECT_THAT(saved, HasSubstr("samplerate = 22050")) << mine;
        expect_each_line_kept(mine, saved, mine);
    }
    // Those that it keeps in a name, which makes it another key.
    for (const std::string other : {"\u00A0", "\u200B", "\u2029", "\u205F", "\uFEFF", "\x1F"}) {
        // If the character were trimmed, there would be two clock keys with 14 as the first. A
        // result of 13 shows that the first line has a name of its own.
        const std::string mine = "[config]\nclock" + other + " = 14\nclock = 13\n[game]\nstereo = no\n";
        std::ofstream("vexo.cfg", std::ios::binary) << mine;
        expect_each_line_kept(mine, saved_by_three_starts(mine), mine);
        EXPECT_EQ(options.clock, 13) << mine;
    }
}

TEST_F(config, a_file_of_thousands_of_lines_that_the_library_would_write_otherwise_keeps_them_as_written) {
    std::string mine = "; my settings\n[config]\nframeskip=2\nvolume =\n[my games\nfoo = 1\n";
    // Each line ends in an ideographic space, which is trimmed on reading, so writing the keys out
    // anew would lose it on all 1,100 lines.
    for (int key = 0; key < 1'100; ++key)
        mine += format_text("k%d = v\u3000\n", key);
    std::ofstream("vexo.cfg", std::ios::binary) << mine;
    testing::internal::CaptureStdout();
    const std::string saved = saved_by_three_starts("many");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(video_options.frame_skip.level, 2);
    EXPECT_TRUE(saved.starts_with("; my settings\n[config]\nframeskip=2\n"));
    EXPECT_THAT(saved, HasSubstr("samplerate = 22050"));
    expect_each_line_kept(mine, saved, "many");
}

TEST_F(config, the_added_keys_keep_off_a_comment_that_heads_the_next_section) {
    std::ofstream("vexo.cfg") << "[config]\nclock = 13\n# the game\n[game]\nstereo = no\n";
    parse({});
    const std::string file = read_text_file("vexo.cfg").value();
    // The new keys go between the clock and the comment, set off by a blank line, so the comment
    // still stands directly above the heading it describes.
    EXPECT_THAT(file, HasSubstr("\n\n# the game\n[game]\nstereo = no\n"));
    EXPECT_THAT(file, testing::StartsWith("[config]\nclock = 13\n"));
}

TEST_F(config, an_unreadable_file_is_reported_and_left_alone) {
    // A directory of that name can be opened but not read as a file, which brings about the error
    // without depending on permissions. It must still be there, and empty, after the save.
    std::filesystem::create_directory("vexo.cfg");
    testing::internal::CaptureStdout();
    parse({"-stereo"});
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Unable to read vexo.cfg: Is a directory"));
    EXPECT_TRUE(std::filesystem::is_empty("vexo.cfg"));
    // Without a readable file the defaults hold, but the command line is still obeyed.
    EXPECT_EQ(options.clock, 12);
    EXPECT_TRUE(audio_options.stereo);

    // Root reads whatever the permissions say, so the unprivileged user tries.
    std::filesystem::remove("vexo.cfg");
    std::ofstream("vexo.cfg") << "[config]\nclock = 13\n";
    ASSERT_EQ(chmod("vexo.cfg", 0), 0);
    // The unprivileged child has to be able to enter the directory. It may also write there, so
    // the file does not stay unchanged merely because the directory refuses a replacement.
    ASSERT_EQ(chmod(directory.path().c_str(), 0777), 0);
    constexpr uid_t nobody = 65534;
    // The block runs in a child process, so giving up root does not affect the other tests. The
    // group goes first, because after setuid the process may no longer change it. The exit code is
    // 2 if that fails, 1 if the clock is not the default, and 0 otherwise. The captured console is
    // passed on to stderr, since that is the stream the expected message is matched against.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
                std::_Exit(2);
            testing::internal::CaptureStdout();
            parse({});
            std::fputs(testing::internal::GetCapturedStdout().c_str(), stderr);
            std::_Exit(options.clock == 12 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "Unable to read vexo.cfg: Permission denied");
    // The owner gets access again, so that this process can compare the contents even when it is
    // not root.
    ASSERT_EQ(chmod("vexo.cfg", 0600), 0);
    EXPECT_EQ(read_text_file("vexo.cfg"), "[config]\nclock = 13\n");
}

}  // namespace
