/*
 * Opens test screens with chosen game sizes and options, lets frames be shown, and examines the
 * outcome: the host's picture and palette, the console text, and the snapshot files. screen.open
 * takes the command line and sets up the shared display state, osd_frame_update brings the bitmap
 * to the host's picture, and the tests then read both. Anything changed on the bitmap or the pens
 * is therefore checked after the next frame. Snapshot tests work with relative paths and create a
 * temporary directory before the screen.
 */
#include "dos/video/display.h"

#include <allegro.h>
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <random>

#include "core/drawing.h"
#include "dos/fileio.h"
#include "dos/video/blit.h"
#include "host/video_card.h"
#include "support/temp_directory.h"
#include "support/test_display.h"
#include "support/test_host.h"
#include "support/test_machine.h"
#include "ui/text.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using testing::HasSubstr;

// The screen must refuse these arguments. The reason it printed is returned for the caller to
// match.
std::string console_after_failing(test_display& screen, const std::vector<std::string>& arguments) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(screen.open(arguments));
    return testing::internal::GetCapturedStdout();
}

TEST(display, the_defaults_double_the_picture_in_the_middle_of_640_by_480_with_dark_odd_lines) {
    test_display screen;
    ASSERT_TRUE(screen.open());
    std::ranges::fill(display.bitmap->pixels, 7);
    osd_frame_update();

    ASSERT_EQ(host.picture->width, 640);
    ASSERT_EQ(host.picture->height, 480);
    // The bitmap's first 8 columns lie outside the game's shown area.
    EXPECT_EQ(display.skipcolumns, 8);
    // The 304 by 224 picture doubles to 608 by 448, which leaves (640 - 608) / 2 = 16 columns and
    // (480 - 448) / 2 = 16 lines on each side. It starts on an even line, so its own lines are the
    // even ones.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(host.picture->line(y)[x],
                      x >= 16 && x < 16 + 608 && y >= 16 && y < 16 + 448 && y % 2 == 0 ? 7 : 0);
}

TEST(display, a_tweaked_mode_lights_its_dark_lines_under_the_interface_until_the_game_draws_again) {
    for (const std::string mode : {"-ntsc", "-288x224", "-256x256", "-224x288"}) {
        SCOPED_TRACE(mode);
        test_display screen;
        ASSERT_TRUE(screen.open({mode}));
        std::mt19937 random(1);
        // Pens run from 1 to 200, so a lit pixel is never 0 and cannot pass for a dark one.
        std::ranges::generate(display.bitmap->pixels, [&] { return 1 + random() % 200; });
        // From outside the shown window on the left to past the bitmap's bottom.
        const rectangle drawn = {display.skipcolumns - 4, display.skipcolumns + 40, display.skiplines + 200, 1000};
        osd_interface_mark(drawn.min_x, drawn.min_y, drawn.max_x, drawn.max_y);

        for (const bool forgotten : {false, true}) {
            osd_frame_update();
            const frame_buffer& shown = *host.picture;
            for (int y = 1; y < shown.height; y += 2) {
                for (int x = 0; x < shown.width; ++x) {
                    // The window shows a tweaked mode at twice its size both ways, so window
                    // coordinates are halved before the picture's offset is taken off.
                    const int column = x / 2 - display.gfx_xoffset, row = y / 2 - display.gfx_yoffset;
                    // A row above the picture needs no test of its own: the marked area begins 200
                    // lines down, so a negative row fails the last condition.
                    const bool under = !forgotten && column >= 0 && column < display.gfx_display_columns &&
                                       row < display.gfx_display_lines && display.skipcolumns + column <= drawn.max_x &&
                                       display.skiplines + row >= drawn.min_y;
                    // A lit odd line repeats the even line above it.
                    ASSERT_EQ(shown.line(y)[x], under ? shown.line(y - 1)[x] : 0)
                        << (forgotten ? "after the game drew, " : "") << "at " << x << ", " << y;
                    ASSERT_TRUE(!under || shown.line(y)[x]);
                }
            }
            // The mark is dropped after the first frame, so the second one has to turn the same
            // lines dark again.
            osd_interface_forget();
        }
    }
}

// The scale is the largest that fits. A 256 by 224 game stretched to 800 by 600 goes three times
// wide, 768, but only two tall, 448, since three would take 672. At 1024 by 768 it goes four wide,
// 1024, and three tall, 672.
TEST(display, the_mode_and_the_routine_follow_from_the_game_and_the_options) {
    // A row gives the game's size, attributes and orientation, then the options, then what must
    // come of them. The window size is that of the host's picture, which for a tweaked mode is
    // about twice the mode: -288x224 shows as 576 by 448. The routine is given without its common
    // prefix.
    struct choice {
        int width, height;
        unsigned attributes, orientation;
        std::vector<std::string> arguments;
        int window_width, window_height;
        std::string routine;
    };
    // A turned game swaps width and height before a mode is chosen, so 288 by 224 shows as 448 by
    // 576.
    constexpr unsigned deep = VIDEO_NEEDS_16BIT, turned = ORIENTATION_SWAP_XY;
    // clang-format off
    const choice choices[] = {
        {304, 224, deep, 0,      {},                              640,  480, "dirty0_vesa_2x_2xs_16bpp"},
        {304, 224, deep, 0,      {"-depth", "8"},                 640,  480, "dirty0_vesa_2x_2xs_8bpp"},
        {304, 224, deep, 0,      {"-eagle", "-noscanlines"},      640,  480, "eagle_16bpp"},
        {304, 224, 0,    0,      {"-noscanlines"},                320,  240, "dirty0_vesa_1x_1x_8bpp"},
        {304, 224, 0,    0,      {"-noscanlines", "-800x600"},    800,  600, "dirty0_vesa_2x_2x_8bpp"},
        {304, 224, 0,    0,      {"-400x300"},                    400,  300, "dirty0_vesa_1x_1x_8bpp"},
        {304, 224, 0,    0,      {"-400x300", "-double"},         400,  300, "dirty0_vesa_2x_2xs_8bpp"},
        {304, 224, 0,    0,      {"-320x480"},                    320,  480, "dirty0_vesa_1x_2xs_8bpp"},
        {304, 224, 0,    turned, {},                              512,  384, "dirty0_vesa_1x_1x_8bpp"},
        {304, 224, deep, 0,      {"-ntsc"},                       576,  448, "dirty0_vga"},
        {304, 224, 0,    0,      {"-vesa"},                       640,  480, "dirty0_vesa_2x_2xs_8bpp"},
        {304, 224, 0,    0,      {"-vesa", "-ntsc"},              576,  448, "dirty0_vga"},  // a size decides alone
        {304, 224, 0,    0,      {"-vesa", "-288x224"},           576,  448, "dirty0_vga"},
        {304, 224, deep, 0,      {"-256x256"},                    512,  512, "dirty0_vga"},
        {304, 224, 0,    0,      {"-224x288", "-noscanlines"},    448,  576, "dirty0_vga"},
        {304, 224, 0,    0,      {"-200x320"},                    400,  640, "dirty0_vga"},
        {288, 224, 0,    0,      {"-noscanlines"},                576,  448, "dirty0_vga"},
        {288, 224, 0,    turned, {},                              448,  576, "dirty0_vga"},
        {256, 256, 0,    turned, {},                              512,  512, "dirty0_vga"},
        {320, 200, VIDEO_SUPPORTS_DIRTY, 0, {},                   640,  408, "dirty1_vga"},
        {256, 224, 0,    0,      {"-no256x224_hor"},              576,  448, "dirty0_vga"},
        {256, 224, deep, 0,      {"-stretch", "800x600"},         800,  600, "dirty0_vesa_3x_2xs_8bpp"},
        {256, 224, 0,    0,      {"-stretch", "1024X768"},        1024, 768, "dirty0_vesa_4x_3xs_8bpp"},
        {512, 224, VIDEO_TALL_PIXELS, 0, {"-autovesa"},           640,  480, "dirty0_vesa_1x_2xs_8bpp"},
        {400, 300, VIDEO_VECTOR, 0, {},                           640,  480, "dirty1_vesa_1x_1x_8bpp"},
    };
    // clang-format on
    for (const choice& expected : choices) {
        SCOPED_TRACE(testing::PrintToString(expected.arguments) + expected.routine);
        test_display screen;
        screen.set_screen(expected.width, expected.height, expected.attributes);
        ASSERT_TRUE(screen.open(expected.arguments, expected.orientation));
        osd_frame_update();
        EXPECT_EQ(host.picture->width, expected.window_width);
        EXPECT_EQ(host.picture->height, expected.window_height);
        // The bitmap's depth is not always the one the game wants: -depth 8 and the tweaked modes
        // bring a 16-bit game down to 8, and the picture has to follow.
        EXPECT_EQ(host.picture->depth, display.bitmap->depth);
        EXPECT_EQ(blit_routine_for_display().name, "blitscreen_" + expected.routine);
    }
}

/// Under the sanitizers this also shows that no blit leaves the bitmap or the card's memory.
TEST(display, any_mixture_of_options_keeps_the_picture_on_the_screen) {
    // Options with a value stay together as one choice, so that mixing cannot part them. The 999s
    // ask for far more than a bitmap here has.
    const std::vector<std::vector<std::string>> choices = {{"-256x256"},
                                                           {"-200x320"},
                                                           {"-321x241"},
                                                           {"-320x480"},
                                                           {"-400x600"},
                                                           {"-ntsc"},
                                                           {"-vesa"},
                                                           {"-autovesa"},
                                                           {"-double"},
                                                           {"-nodouble"},
                                                           {"-noscanlines"},
                                                           {"-eagle"},
                                                           {"-stretch", "800x600"},
                                                           {"-stretch", "1024x768"},
                                                           {"-skiplines", "999"},
                                                           {"-skipcolumns", "999"}};
    std::mt19937 random(1);
    // The generator's sequence is fixed by the standard, and a plain remainder keeps it so,
    // whereas the library's distributions may differ between implementations. With the fixed seed
    // a failing round comes back in every run.
    const auto pick = [&](size_t count) { return static_cast<int>(random() % count); };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> arguments;
        // Up to four choices are drawn, and the same one or contradicting ones may come together.
        for (int count = pick(5); count > 0; --count)
            std::ranges::copy(choices[pick(choices.size())], std::back_inserter(arguments));
        SCOPED_TRACE(testing::PrintToString(arguments));
        test_display screen;
        const int width = 200 + pick(130), height = 200 + pick(100);
        // pick(64) gives any mixture of the six lowest attribute bits, and pick(8) below any of
        // the three orientation bits.
        screen.set_screen(width, height, pick(64));
        ASSERT_TRUE(screen.open(arguments, pick(8)));
        update_screen();

        // These two keep what is written inside the mode, at the scale in use. The two after them
        // keep what is read inside the bitmap.
        ASSERT_LE(display.gfx_xoffset + display.scale.wide * display.gfx_display_columns, display.mode.gfx_width);
        ASSERT_LE(display.gfx_yoffset + display.scale.tall * display.gfx_display_lines, display.mode.gfx_height);
        ASSERT_LE(display.skipcolumns + display.gfx_display_columns, display.bitmap->width);
        ASSERT_LE(display.skiplines + display.gfx_display_lines, display.bitmap->height);
    }
}

TEST(display, a_game_that_marks_its_changes_gets_only_those_copied) {
    test_display screen;
    screen.set_screen(640, 480, VIDEO_SUPPORTS_DIRTY);
    ASSERT_TRUE(screen.open());
    osd_frame_update();
    // A cell is copied while it is marked for this frame or the last, so the marks made by opening
    // take two frames to fade.
    osd_frame_update();

    // Writing to the pixels directly marks nothing, so the 7s reach the screen only where
    // something else marks a cell.
    std::ranges::fill(display.bitmap->pixels, 7);
    const rectangle area = {47, 48, 31, 31};
    bitmap_fill(*display.bitmap, 9, &area);
    osd_frame_update();
    const std::span<const uint8_t> shown = host.picture->bytes;
    EXPECT_EQ(std::ranges::count(shown, 9), 2);
    // Both cells are copied whole: 2 * 16 * 16 = 512 pixels, of which two are the 9s and 510 show
    // the unmarked 7s.
    EXPECT_EQ(std::ranges::count(shown, 7), 2 * 16 * 16 - 2);

    osd_clear_screen();
    // Clearing reaches the picture at once, without a frame. It also has to mark every cell, or
    // the next frame would leave zeros standing.
    EXPECT_EQ(std::ranges::count(shown, 0), 640 * 480);
    osd_frame_update();
    EXPECT_EQ(std::ranges::count(shown, 0), 0);
}

TEST(display, a_mode_that_the_card_lacks_gives_way_or_is_reported) {
    test_display screen;
    // The card offers only modes 640 wide, and none at 16 bits. A 16-bit game then gets 15 bits at
    // the same size.
    host.has_mode = [](int width, int, int depth) { return width == 640 && depth != 16; };
    screen.board.video_attributes = VIDEO_NEEDS_16BIT;
    ASSERT_TRUE(screen.open({"-noscanlines"}));
    EXPECT_EQ(card_vesa_frame().width, 640);
    EXPECT_EQ(card_vesa_frame().depth, 15);
    EXPECT_EQ(display.scale, scale_2x2);

    // The same card lacks every mode 800 wide, and a size asked for by name is not replaced by
    // another.
    EXPECT_THAT(console_after_failing(screen, {"-800x600"}), HasSubstr("No 16-bit 800x600 VESA mode available."));
    EXPECT_THAT(console_after_failing(screen, {"-99999x9999"}), HasSubstr("VESA mode available."));
    EXPECT_THAT(console_after_failing(screen, {"-100x100"}), HasSubstr("No 100x100 tweaked VGA mode available."));
    EXPECT_THAT(console_after_failing(screen, {"-640"}), HasSubstr("Please specify height AND width"));
}

TEST(display, vsync_needs_a_game_near_the_monitors_rate_and_retunes_the_sound) {
    test_display screen;
    screen.board.frames_per_second = 57;
    current_machine.sample_rate = 22050;
    ASSERT_TRUE(screen.open({"-vsync"}));
    // At 57 frames a second, 22050 * 57 / 60 = 20947.5 is 367.5 samples a frame. Shown at the
    // monitor's 60 frames, that makes 22050 a second again.
    EXPECT_NEAR(current_machine.sample_rate, 22050 * 57 / 60.0, 1);

    // The refusal goes to the log and not to the console, so the capture has to exist before the
    // screen is opened.
    log_capture log;
    screen.board.frames_per_second = 50;
    EXPECT_FALSE(screen.open({"-vsync"}));
    EXPECT_THAT(log.text(), HasSubstr("-vsync option cannot be used"));
}

TEST(display, a_window_smaller_than_the_game_pans_to_its_edges_and_no_further) {
    test_display screen;
    ASSERT_TRUE(screen.open({"-400x300", "-double", "-skiplines", "2147483647", "-skipcolumns", "-2147483648"}));
    // Doubled, 400 by 300 has room for 200 by 150 game pixels. The largest int is cut back to 224
    // - 150 = 74, the last position that still fills the window, and the smallest to 8, the left
    // edge of the shown area.
    EXPECT_EQ(display.skiplines, 224 - 150);
    EXPECT_EQ(display.skipcolumns, 8);

    // Page Up is held alone and then with Shift. In 120 frames each direction can cross its whole
    // way, 74 lines or 112 - 8 = 104 columns, and must then stop at the edge.
    for (const std::set<int>& keys : {std::set<int>{scancode::page_up}, {scancode::left_shift, scancode::page_up}}) {
        host.hold(keys);
        for (int frame = 0; frame < 120; ++frame)
            osd_frame_update();
    }
    EXPECT_EQ(display.skiplines, 0);
    EXPECT_EQ(display.skipcolumns, 312 - 200);
    // The interface's left edge has to move along, or its text would be drawn outside the window.
    EXPECT_EQ(current_machine.ui_x_min, 312 - 200);
}

TEST(pens, gamma_and_brightness_reach_the_card_but_spare_the_text) {
    test_display screen;
    ASSERT_TRUE(screen.open({"-gamma", "2"}));
    const rgb palette[] = {{64, 255, 0}};
    uint16_t pen[1];
    osd_palette_alloc(palette, pen);
    osd_frame_update();
    // The card takes 6 bits a channel. Gamma 2 is a square root: 64 / 255 is about 0.25, its root
    // 0.5, and half of 255 brought down to 6 bits is 31. Without gamma it would be 16.
    EXPECT_EQ(host.palette[pen[0]], (rgb{31, 63, 0}));

    osd_brightness_set(50);
    osd_modify_pen(pen[0], {0, 255, 64});
    osd_frame_update();
    // Brightness halves the result after gamma: 255 becomes 31, and 64, which gamma had raised to
    // about half, becomes a quarter, 15.
    EXPECT_EQ(host.palette[pen[0]], (rgb{0, 31, 15}));
    EXPECT_EQ(host.palette[ui_font_colortable[1]], (rgb{63, 63, 63}));
    // Reading a pen returns the game's own colour, without gamma or brightness, so reading a pen
    // and writing it back does not darken it.
    EXPECT_EQ(osd_pen_read(pen[0]), (rgb{0, 255, 64}));
}

TEST(pens, a_full_palette_lends_its_darkest_and_brightest_to_the_interface) {
    test_display screen;
    ASSERT_TRUE(screen.open());
    // All 256 pens are the game's, so none is left over for the interface's text.
    std::vector<rgb> palette(256, {90, 90, 90});
    palette[5] = {1, 2, 3};
    palette[9] = {250, 250, 0};
    std::vector<uint16_t> pens(256);
    osd_palette_alloc(palette, pens);
    // The darkest colour, 5, trades places with colour 0: the game's colour 0 is drawn with pen 5,
    // and pen 0 holds colour 5. The brightest stays at pen 9, and the font uses 0 and 9.
    EXPECT_EQ(pens[0], 5);
    EXPECT_EQ(osd_pen_read(0), palette[5]);
    EXPECT_THAT(ui_font_colortable, testing::ElementsAre(0, 9, 9, 0));
}

TEST(snapshots, get_a_directory_and_a_free_name_and_stay_within_the_screen) {
    temp_directory directory;
    test_display screen;
    ASSERT_TRUE(screen.open({"-pcx", "new/pictures"}));
    osd_snapshot_save();
    // The first numbered name is now in use, so the second snapshot has to go on to disp0002 and
    // leave this file as it is.
    std::ofstream("new/pictures/disp0001.pcx") << "taken";
    osd_snapshot_save();

    EXPECT_EQ(read_text_file("new/pictures/disp0001.pcx"), "taken");
    for (const char* name : {"new/pictures/display.pcx", "new/pictures/disp0002.pcx"}) {
        const std::vector<uint8_t> file = read_file(name).value();
        // A PCX header holds the last column in bytes 8 and 9 and the last line in bytes 10 and
        // 11, low byte first, so one is added to get the size. The picture starts 16 pixels into
        // the 640 by 480 screen, which leaves 624 by 464.
        EXPECT_EQ(file[8] + 256 * file[9] + 1, 640 - 16);
        EXPECT_EQ(file[10] + 256 * file[11] + 1, 480 - 16);
    }

    // A directory cannot be made beneath a plain file, so saving must fail and name the path.
    directories.pcx = "new/pictures/display.pcx/below-a-file";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    osd_snapshot_save();
    EXPECT_THAT(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr(),
                HasSubstr("below-a-file"));
}

/// Its size, and the colour of its first pixel.
std::string describe_pcx(const char* path) {
    PALETTE colours;
    // Without this Allegro may convert the picture on loading, and the depth read below would not
    // be the file's.
    set_color_conversion(COLORCONV_NONE);
    const std::unique_ptr<BITMAP, released_by<destroy_bitmap>> picture(load_pcx(path, colours));
    if (!picture)
        return "unreadable";
    // For an 8-bit picture getr_depth and its companions look the pixel up in the current palette,
    // so the file's own has to be selected first.
    select_palette(colours);
    const int depth = bitmap_color_depth(picture.get()), pixel = getpixel(picture.get(), 0, 0);
    return format_text("%dx%d %02x%02x%02x", picture->w, picture->h, getr_depth(depth, pixel), getg_depth(depth, pixel),
                       getb_depth(depth, pixel));
}

TEST(snapshots, keep_the_colours_of_every_kind_of_mode) {
    temp_directory directory;
    const auto snap = [](const std::vector<std::string>& arguments) {
        test_display screen;
        screen.board.video_attributes = VIDEO_NEEDS_16BIT;
        EXPECT_TRUE(screen.open(arguments));
        osd_modify_pen(5, {255, 255, 0});
        // The mode's depth decides, not the game's attribute: an option may have brought a 16-bit
        // game down to pens, and pen 5 then holds the same yellow that makecol gives directly.
        bitmap_fill(*display.bitmap, display.mode.depth == 8 ? 5 : makecol(255, 255, 0), nullptr);
        osd_frame_update();
        // Earlier snapshots are removed, as a directory is listed in no fixed order and the first
        // entry has to be the new file.
        std::filesystem::remove_all("PCX");
        osd_snapshot_save();
        return describe_pcx(std::filesystem::directory_iterator("PCX")->path().c_str());
    };
    EXPECT_EQ(snap({}), "624x464 ffff00");
    EXPECT_EQ(snap({"-depth", "8"}), "624x464 ffff00");
    EXPECT_EQ(snap({"-288x224"}), "320x256 ffff00");
}

/// So small a picture stays in a stream's buffer until the file is closed.
TEST(snapshots, one_that_the_disk_has_no_room_for_is_reported_and_leaves_nothing) {
    temp_directory directory;
    test_display screen;
    screen.set_screen(64, 64);
    ASSERT_TRUE(screen.open());

    // Writing past the limit raises this signal, which ends the process by default. Ignored, it
    // lets the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit is lowered. The hard one stays, or the process might not be allowed to
    // raise the limit again.
    const rlimit full_disk{500, usual.rlim_max};
    testing::internal::CaptureStdout();
    setrlimit(RLIMIT_FSIZE, &full_disk);
    osd_snapshot_save();
    // The limit holds for every file that the process writes, the one behind the captured output
    // included, so it is lifted right after the save.
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Unable to write PCX/disp"));
    // The directory has been made, but the partly written file must be gone from it.
    EXPECT_TRUE(std::filesystem::is_empty("PCX"));
}

}  // namespace
