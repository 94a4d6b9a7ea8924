// A press and release that both fall while the program is not looking, however long it sleeps between frames.

#include "interface_fixture.h"
#include "util/text.h"

namespace {

using namespace scancode;

/// With -vsync or not, throttled or not.
class ShortTaps : public interface_fixture, public testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        const auto [vsync, throttled] = GetParam();
        start_at_title(vsync ? std::vector<std::string>{"-vsync"} : std::vector<std::string>{});
        host.on_sleep = [this] { tap_now(); };
        host.on_step = [this, step = host.on_step] {
            tap_now();
            step();
        };
        if (!throttled)
            tap(f10);
        tap(f11);  // the speed text stays up, and tells the level
    }

    void TearDown() override {
        game.reset();
        host.on_sleep = nullptr;
    }

    /// Presses and lets go at the next moment when the program sleeps, or, unthrottled, shows a picture.
    void tap(int key, int steps = 4) {
        pending = key;
        game->run(steps);
        ASSERT_EQ(pending, none) << "the program never gave way";
    }

    bool speed_shown() { return screen_text().find("fskp") != std::string::npos; }

    bool menu_shown() { return screen_text().find("Dip Switches") != std::string::npos; }

private:
    void tap_now() {
        if (pending != none)
            host.tap(std::exchange(pending, none));
    }

    int pending = none;
};

TEST_P(ShortTaps, ReachTheGameAndTheInterfaceOnceAtEveryFrameSkipLevel) {
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE(format_text("frame-skip level %d", level));
        if (level > 0)
            tap(f9);
        EXPECT_THAT(screen_text(), HasSubstr(format_text("fskp%2d", level)));

        const int x = plane_x();
        tap(left);
        EXPECT_EQ(plane_x(), x - 2) << "the stick moves the plane two pixels in each frame that sees it";

        tap(f11);
        EXPECT_FALSE(speed_shown());
        tap(f11);
        EXPECT_TRUE(speed_shown());

        tap(p);
        const int paused_at = vertical_blanks();
        game->run(3);
        EXPECT_EQ(vertical_blanks(), paused_at);
        tap(p);
        EXPECT_GT(vertical_blanks(), paused_at);

        tap(tab);
        EXPECT_TRUE(menu_shown());
        tap(tab);
        EXPECT_FALSE(menu_shown());
    }
    tap(esc);
    EXPECT_TRUE(game->has_ended());
}

INSTANTIATE_TEST_SUITE_P(Pacing, ShortTaps, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "Vsync" : "Timer") +
                                    (std::get<1>(info.param) ? "Throttled" : "Unthrottled");
                         });

}  // namespace
