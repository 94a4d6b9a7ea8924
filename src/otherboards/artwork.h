// The printed parts of a cabinet: a backdrop shows where the picture is black, and an overlay is a coloured sheet
// in front of a monochrome picture.
//
// Artwork takes a run of the game's colours. It is made while the palette is set up, and mapped to pens once they
// are known. It serves 8-bit displays only, and a failure is reported only to the error log.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver.h"

struct artwork_record {
    bitmap_ptr picture;        ///< in pens, as shown
    bitmap_ptr source;         ///< in indices into `colours`
    bitmap_ptr vector_bitmap;  ///< the beams before they are tinted; only on a vector machine

    std::vector<rgb> colours;    ///< the translucent ones come first
    std::vector<uint8_t> alpha;  ///< one for each translucent colour; 0 is clear
    int first_pen = 0;           ///< the game's colour that holds `colours[0]`

    std::array<uint8_t, 256> brightness{};  ///< of every pen
    /// What a translucent colour shows at each brightness: a colour of the game, and after `overlay_map_pens` a pen.
    std::vector<std::array<uint16_t, 256>> shades;
};

using artwork_ptr = std::unique_ptr<artwork_record>;

// ---- Making artwork. Sizes are those of the bitmaps, after any exchange of the axes. Null is failure. ----

artwork_ptr artwork_alloc(int width, int height);

/// From an indexed PNG file, stretched to the screen or to the given size. Null while the artwork option is off.
artwork_ptr artwork_load(const std::string& name, int first_pen, int max_colours);
artwork_ptr artwork_load_scaled(const std::string& name, int first_pen, int max_colours, int width, int height);

/// A rectangle or a disc of coloured sheet.
struct artwork_element {
    static constexpr uint8_t opaque = 255;

    rectangle area{};  ///< or `artwork_disc`
    rgb colour{};
    uint8_t alpha = opaque;
};

constexpr rectangle artwork_disc(int centre_x, int centre_y, int radius) {
    return {centre_x, radius, centre_y, -1};
}

/// Later elements cover earlier ones.
artwork_ptr artwork_build_overlay(std::span<const artwork_element> elements, int first_pen, int max_colours);

/// Scales all elements so that the first one reaches the far edges of a bitmap of this size.
void artwork_elements_fit(std::span<artwork_element> elements, int width, int height);

/// Around the disc the bitmap holds 255.
bitmap_ptr artwork_make_disc(int radius, uint8_t pen);

// ---- Colours ----

/// Shares the colours that are left among the translucent ones, by the area that each covers. Nothing when memory
/// runs out.
std::optional<std::vector<int>> overlay_count_shades(const artwork_record& overlay, int max_colours);

/// Puts the overlay's colours into `palette`, followed by the brighter shades that a beam lights in them.
[[nodiscard]] bool overlay_make_shades(artwork_record& overlay, std::span<rgb> palette, int max_colours);

void backdrop_map_pens(artwork_record& artwork);
void overlay_map_pens(artwork_record& overlay);

/// Gives the artwork's pens these colours, on a machine whose palette can change.
void backdrop_apply_palette(artwork_record& artwork, std::span<const rgb> colours);

// ---- Drawing, in the game's own coordinates ----

/// Which pens are black. Its user updates it when pens change; the answer tells whether it has changed.
inline std::array<bool, 256> artwork_black_table{};
bool artwork_black_table_update();

/// Puts the backdrop, with its corner at (x, y), in the place of the black pixels.
void backdrop_copy_behind(osd_bitmap& target, const osd_bitmap& backdrop, int x, int y, const rectangle* clip);

/// Draws a tile whose black pixels show the backdrop.
void element_draw_over_backdrop(osd_bitmap& target, const gfx_element& set, uint32_t code, uint32_t colour, bool flip_x,
                                bool flip_y, int x, int y, const rectangle* clip, const osd_bitmap& backdrop);

/// Gives every lit pixel the colour of the overlay.
void overlay_paint_picture(osd_bitmap& target, const artwork_record& overlay);
