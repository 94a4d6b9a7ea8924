#include "dos/config.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "dos/audio.h"
#include "dos/config_file.h"
#include "dos/fileio.h"
#include "dos/input.h"
#include "dos/video/settings.h"
#include "host/window.h"
#include "support/temp_directory.h"
#include "util/files.h"

namespace {

using testing::HasSubstr;

class config : public testing::Test {
protected:
    static void parse(const std::vector<std::string>& arguments, const char* game_name = "game") {
        desktop_start();
        config_open("vexo.cfg");
        config_parse_options(arguments, game_driver{.name = game_name});
        config_close();
        desktop_stop();
    }

    temp_directory directory;
};

TEST_F(config, the_command_line_beats_the_games_section_which_beats_the_general_one) {
    std::ofstream("vexo.cfg") << "# mine\n[config]\nclock = 13\nstereo = NO\n[game]\nclock = 14\nhi = scores\n";
    parse({}, "other");
    EXPECT_EQ(options.clock, 13);
    EXPECT_FALSE(audio_options.stereo);
    EXPECT_EQ(directories.hi, "HI");
    parse({});
    EXPECT_EQ(options.clock, 14);
    EXPECT_EQ(directories.hi, "scores");
    parse({"-clock", "20", "-CLOCK", "015", "-nostereo", "-stereo", "-clock"});
    EXPECT_EQ(options.clock, 15);
    EXPECT_TRUE(audio_options.stereo);

    const std::string file = read_text_file("vexo.cfg").value();
    for (const char* line : {"# mine", "clock = 13", "clock = 14", "double = auto", "rompath = .;ROMS"})
        EXPECT_THAT(file, HasSubstr(line));
}

TEST_F(config, an_ignored_file_is_neither_read_nor_written) {
    std::ofstream("vexo.cfg") << "[config]\nclock = 13\n";
    ignore_config_flag = true;
    parse({});
    EXPECT_EQ(options.clock, 12);
    EXPECT_EQ(read_text_file("vexo.cfg"), "[config]\nclock = 13\n");
}

TEST_F(config, a_save_that_is_cut_short_is_reported_and_leaves_the_old_file) {
    const std::string mine = "[config]\nclock = 13\n";
    std::ofstream("vexo.cfg") << mine;
    std::signal(SIGXFSZ, SIG_IGN);
    constexpr rlimit room{500, RLIM_INFINITY}, unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &room), 0);
    testing::internal::CaptureStdout();
    parse({});
    const std::string console = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &unlimited);

    EXPECT_THAT(console, HasSubstr("Unable to write vexo.cfg"));
    EXPECT_EQ(read_text_file("vexo.cfg"), mine);
    EXPECT_EQ(options.clock, 13);
}

TEST_F(config, the_artwork_switch_is_a_flag_and_names_the_directory) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-noartwork", "-artwork", "art", "game"},
                                                      {"-noartwork", "game", "-artwork", "art"}}) {
        parse(arguments);
        EXPECT_TRUE(options.use_artwork);
        EXPECT_EQ(directories.artwork, "art");
        EXPECT_EQ(config_game_argument(arguments), "game");
    }
    parse({"game", "-artwork", "-nostereo"});
    EXPECT_EQ(directories.artwork, "ARTWORK");
    EXPECT_FALSE(audio_options.stereo);
}

TEST_F(config, values_are_converted_and_kept_in_range) {
    parse({"-beam", "1e30", "-flicker", "50", "-fs", "4", "-joy", "8", "-vesa", "-vesamode", "vesa1", "-800X600",
           "-volume", "-6", "-288x224sc_h", "257"});
    EXPECT_EQ(options.beam, 0x100000);
    EXPECT_EQ(options.flicker, 127);
    EXPECT_EQ(video_options.frame_skip.level, 4);
    EXPECT_FALSE(video_options.frame_skip.automatic);
    EXPECT_TRUE(input_options.joystick);
    EXPECT_EQ(video_options.driver, vesa_driver::vesa1);
    EXPECT_EQ(std::pair(video_options.width, video_options.height), std::pair(800, 600));
    EXPECT_EQ(audio_options.attenuation, -6);
    EXPECT_EQ(video_options.tweaks.wide.scanlines.horizontal, 1);

    for (const char* gamma : {"0", "-1", "nan", "inf", "bright"}) {
        testing::internal::CaptureStdout();
        parse({"-gamma", gamma, "-beam", gamma, "-joy", gamma});
        EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Gamma must be"));
        EXPECT_EQ(video_options.gamma, 1);
        EXPECT_FALSE(input_options.joystick);
    }
}

}  // namespace
