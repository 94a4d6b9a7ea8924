// The beam of the vector display: lines, smooth or plain, blended into a bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "driver.h"

struct vector_pixel {
    uint16_t x = 0;
    uint16_t y = 0;
};

using vector_gamma_table = std::array<uint8_t, 256>;

class vector_beam {
public:
    /// Builds the tables from the options and from the colours that the pens have now.
    explicit vector_beam(const vector_gamma_table& gamma);

    /// Starts a frame: no pixel is noted, and the whole bitmap is open. Coordinates have `shift` fraction bits.
    void begin(osd_bitmap& bitmap, int shift);

    void vector_set_clip(int x1, int y1, int x2, int y2);

    /// With intensity 0 the beam only moves.
    void vector_draw_to(int x, int y, uint8_t pen, uint8_t intensity, bool mark_dirty);

    /// What has been drawn since `begin`, in order.
    std::span<const vector_pixel> pixels() const { return vector_pixel_list; }

private:
    /// 16.16 fixed point, with room for a beam far off the screen.
    struct position {
        int64_t x = 0;
        int64_t y = 0;
    };
    using pen_table = std::array<std::array<uint8_t, 256>, 256>;

    position scaled(int x, int y) const;
    void plot(int64_t x, int64_t y, uint8_t pen);

    /// `x` is the major axis; `Steep` says that it runs down the bitmap.
    template <bool Steep>
    void draw_smooth(position from, position to, uint8_t pen);
    template <bool Steep>
    void draw_plain(position from, position to, uint8_t pen);

    const vector_gamma_table& gamma;
    const bool antialias;
    const int width;

    pen_table dimmed{};                   ///< by intensity and pen
    pen_table blended{};                  ///< by the two pens that cross
    std::array<int32_t, 2049> secants{};  ///< how much wider a beam is at each slope from 0 to 1; 4.28

    osd_bitmap* target = nullptr;
    position scale;
    rectangle window;
    position beam;
    bool marking = false;
    std::vector<vector_pixel> vector_pixel_list;
};
