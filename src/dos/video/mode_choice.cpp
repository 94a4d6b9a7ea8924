/*
 * Turns the user's settings and the running machine's picture size into a mode request, without
 * touching the card. The steps share three values: the picture's size, the screen size and the
 * mode being built. A screen size of 0 x 0 means undecided, and the later steps look for one only
 * then, though a small game can have its size replaced. VESA sizes come last because a failed
 * search for a tweaked mode falls back on them.
 */
#include <algorithm>

#include "dos/video/display.h"
#include "util/log.h"

namespace {

struct extent {
    int width = 0;
    int height = 0;

    bool operator==(const extent&) const = default;
    bool fits(extent room) const { return width <= room.width && height <= room.height; }
    // Both sides must be larger: 320 x 240 passes, while 320 x 200 and 288 x 224 do not.
    bool beyond_vga() const { return width > 319 && height > 239; }
};

constexpr extent doubled_sizes[] = {{640, 480}, {800, 600}};
constexpr extent plain_sizes[] = {{320, 240}, {400, 300}, {512, 384}, {640, 480}, {800, 600}};
constexpr extent largest_size{1024, 768};

/// The steps of the choice, in order. Each may overrule the ones before it.
class mode_chooser {
public:
    display_mode choose() {
        fit_pixel_shape();
        choose_adapter();
        if (!mode.vesa)
            choose_tweaked_size();
        if (mode.vesa && size == extent{})
            choose_vesa_size();

        mode.gfx_width = size.width;
        mode.gfx_height = size.height;
        mode.depth = deep && mode.vesa ? 16 : 8;
        return mode;
    }

private:
    // The picture's height grows with the scale, so that later comparisons are in screen lines: at
    // 1 x 2, 224 lines count as 448.
    void set_scale(pixel_scale scale) {
        mode.doubling = tristate::no;
        mode.scale = scale;
        game.height *= scale.tall;
    }

    void fit_pixel_shape() {
        // Tested before any scaling. The limit follows from the largest stretch: 256 x 256 at 4 x
        // 3 is exactly 1024 x 768.
        const bool can_stretch = !vector && !turned && game.fits({256, 256});
        if (board.video_attributes & VIDEO_TALL_PIXELS)
            set_scale(scale_1x2);
        if (can_stretch && settings.stretch != stretch_mode::off) {
            const bool to_800x600 = settings.stretch == stretch_mode::to_800x600;
            set_scale(to_800x600 ? scale_3x2 : scale_4x3);
            size = to_800x600 ? extent{800, 600} : largest_size;
            mode.driver = vesa_driver::vesa2l;
            deep = false;
        }
        if (turned)
            std::swap(game.width, game.height);
    }

    void choose_adapter() {
        mode.vesa = settings.vesa == tristate::automatic ? game.beyond_vga() : settings.vesa == tristate::yes;
        if (deep) {
            log_error("Game needs 16-bit colors. Using VESA\n");
            mode.vesa = true;
        }
        if (settings.ntsc) {
            log_error("Using special NTSC video mode.\n");
            size = {288, 224};
        }
        // A size that is already settled decides the adapter, whatever was found above: 640 x 480
        // means VESA, 288 x 224 a tweaked mode.
        if (size.width != 0 && size.height != 0)
            mode.vesa = size.beyond_vga();
        if (size == extent{320, 480} || size == extent{400, 600})
            set_scale(scale_1x2);
    }

    void choose_tweaked_size() {
        // Small games get this size even if the user gave another. The NTSC size is kept.
        if (game.fits({256, 244}) && !settings.ntsc)
            size = settings.tweaks.square_for_256x224 ? extent{256, 256} : extent{288, 224};
        if (size != extent{})
            return;

        const tweaked_size found = tweaked_mode_for(game.width, game.height);
        size = {found.width, found.height};
        if (found.width == 0) {
            log_error("Did not find a tweaked VGA mode. Using VESA.\n");
            // The size is still 0 x 0 here, which sends choose() on to the VESA sizes.
            mode.vesa = true;
        } else if (!found.scanlines) {
            mode.scanlines = false;
        }
    }

    void choose_vesa_size() {
        mode.auto_resolution = true;
        if (vector) {
            size = {640, 480};
            return;
        }
        // A 256 x 224 game needs 512 x 448 and gets 640 x 480. One of 512 x 384 would need 1024 x
        // 768, so it goes on undoubled.
        if (mode.scanlines && mode.doubling != tristate::no &&
            take_first(doubled_sizes, {2 * game.width, 2 * game.height}))
            return;
        mode.doubling = tristate::no;
        if (!take_first(plain_sizes, game))
            size = largest_size;
    }

    // The sizes must ascend, since the first that fits is taken as the smallest. Without a fit,
    // `size` is left alone.
    bool take_first(std::span<const extent> sizes, extent picture) {
        const auto found = std::ranges::find_if(sizes, [picture](extent room) { return picture.fits(room); });
        if (found != sizes.end())
            size = *found;
        return found != sizes.end();
    }

    // Members are initialised in the order of declaration, and the later ones read the earlier, so
    // keep this order.
    const video_settings& settings = video_options;
    const machine_driver& board = *current_machine.machine;
    const bool vector = board.video_attributes & VIDEO_VECTOR;
    const bool turned = current_machine.orientation & ORIENTATION_SWAP_XY;

    bool deep = settings.depth == 16 && board.video_attributes & VIDEO_NEEDS_16BIT;
    extent game = vector ? extent{board.screen_width, board.screen_height}
                         : extent{board.visible_area.width(), board.visible_area.height()};
    extent size{settings.width, settings.height};
    display_mode mode{.driver = settings.driver, .scanlines = settings.scanlines, .doubling = settings.double_size};
};

}  // namespace

display_mode video_pick_mode() {
    return mode_chooser().choose();
}
