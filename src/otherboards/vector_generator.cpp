/*
 * Connects the game's start, reset and colour writes to the programs that fill the vector list,
 * and sets up palette and artwork for the kind of monitor. `vecgen_palette_init` loads the
 * artwork, so it must run before `vecgen_start`, which maps the artwork's pens and starts the
 * display. A start write runs the whole vector program at once, then reports busy for as long as
 * the work would have taken. The updates pass the list on with whatever artwork was loaded.
 */
#include "otherboards/vector_generator.h"

#include <algorithm>
#include <functional>

#include "core/machine.h"
#include "core/timer.h"
#include "otherboards/artwork.h"
#include "otherboards/vector_display.h"
#include "otherboards/vector_programs.h"
#include "util/log.h"

namespace {

constexpr double digital_time_unit = 4.5 * microsecond;
constexpr double analog_time_unit = 1.5 * microsecond;

struct vector_generator {
    vecgen_type type = vecgen_type::digital;
    std::span<const uint8_t> memory;
    int rom_bank = 0;
    bool busy = false;
} generator;

struct cabinet_artwork {
    artwork_ptr backdrop;
    artwork_ptr overlay;
} cabinet;

/// `ram` and whatever follows it in its region.
std::span<const uint8_t> with_following_rom(std::span<const uint8_t> ram) {
    for (const std::vector<uint8_t>& region : current_machine.regions) {
        const uint8_t* end = region.data() + region.size();
        // `std::less` orders pointers into unrelated arrays, which the plain operators do not
        // guarantee. If no region holds the RAM, it is used alone.
        if (std::less_equal()(region.data(), ram.data()) && std::less()(ram.data(), end))
            return {ram.data(), end};
    }
    return ram;
}

void stay_busy(double seconds) {
    // If no timer could be started the generator stays idle, since nothing would ever end the busy
    // state.
    generator.busy = timer_start_oneshot(seconds, 1, [](int) { generator.busy = false; }) != nullptr;
}

// ---- Palettes. Entries 0 to 7 are the pure colours; the rest are what the display dims them to. ----

enum guns { blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, yellow = 6, white = 7 };

constexpr rgb lit(int which, int level) {
    // The colour number is a mask of guns: yellow is 6, red 4 plus green 2, so level 250 gives
    // 250, 250, 0.
    const auto gun = [&](int bit) { return static_cast<uint8_t>(which & bit ? level : 0); };
    return {gun(red), gun(green), gun(blue)};
}

void set_entry(std::span<rgb> palette, size_t entry, rgb colour) {
    // Entries past the end are dropped, so a ramp may be longer than a small palette.
    if (entry < palette.size())
        palette[entry] = colour;
}

void fill_ramp(std::span<rgb> palette, int first, int last, guns which, int darkest, int brightest, uint8_t glow = 0) {
    for (int entry = first; entry <= last; ++entry) {
        // `last` must be above `first`, or this divides by zero. From 8 to 136 and 0 to 255, entry
        // 72 gets 64 * 255 / 128 = 127.
        rgb colour = lit(which, darkest + (entry - first) * (brightest - darkest) / (last - first));
        colour.r |= glow;
        set_entry(palette, entry, colour);
    }
}

int colours_from(int first_pen) {
    return current_machine.machine->total_colors - first_pen;
}

bool load_backdrop(std::span<rgb> palette, const char* name, int first_pen) {
    cabinet.backdrop = artwork_load(name, first_pen, colours_from(first_pen));
    if (!cabinet.backdrop)
        return false;
    // The colours go in from `first_pen` on, the same place the loader was given for its pens.
    for (const rgb colour : cabinet.backdrop->colours)
        set_entry(palette, first_pen++, colour);
    return true;
}

void init_white_monitor(std::span<rgb> palette) {
    fill_ramp(palette, 8, 136, white, 0, 255);
    vector_colour_ram[1] = white;
}

void init_cyan_monitor(std::span<rgb> palette) {
    // With the backdrop, the beam keeps only entries 8 to 31, since the picture takes those from
    // 32 on. Without it, one long ramp uses the space.
    if (load_backdrop(palette, "astdelux.png", 32)) {
        fill_ramp(palette, 8, 23, cyan, 1, 254);
        fill_ramp(palette, 24, 31, cyan, 1, 254, 80);
    } else {
        fill_ramp(palette, 8, 136, cyan, 1, 254);
    }
    vector_colour_ram[0] = vector_colour_ram[1] = cyan;
}

void init_tinted_monitor(std::span<rgb> palette) {
    if (!load_backdrop(palette, "bzone_b.png", 8)) {
        fill_ramp(palette, 8, 132, red, 1, 254);
        fill_ramp(palette, 133, 254, green, 1, 254);
        return;
    }
    // The overlay's pens follow the backdrop's, so the two sets do not overlap.
    const int first_pen = 8 + static_cast<int>(cabinet.backdrop->colours.size());
    cabinet.overlay = artwork_load("bzone.png", first_pen, colours_from(first_pen));
    // An overlay without shades cannot tint the beam, so it is dropped and the backdrop is shown
    // alone.
    if (cabinet.overlay && overlay_make_shades(*cabinet.overlay, palette, colours_from(first_pen) - 1))
        vector_colour_ram[green] = vector_colour_ram[red] = white;  // the sheet gives the colour
    else
        cabinet.overlay.reset();
}

void init_colour_monitor(std::span<rgb> palette) {
    struct ramp {
        guns which;
        int length;
    };
    // The lengths add up to 187, filling entries 8 to 194. The 60 mixtures below end at 254, so
    // everything fits in 256 pens.
    constexpr ramp ramps[] = {{red, 40}, {blue, 40}, {magenta, 40}, {green, 20}, {yellow, 20}, {cyan, 14}, {white, 13}};
    int entry = 8;
    for (const auto [which, length] : ramps) {
        fill_ramp(palette, entry, entry + length - 1, which, 10, 250);
        entry += length;
    }

    // Where beams of two colours cross.
    constexpr std::pair<guns, guns> mixtures[] = {{red, green},  {red, blue},  {blue, red},
                                                  {blue, green}, {green, red}, {green, blue}};
    for (const auto& [strong, weak] : mixtures) {
        // The strong gun rises from 111 to 255 and the weak one from 55 to 127, about half as
        // bright.
        for (int level = 7; level <= 16; ++level) {
            const rgb a = lit(strong, 16 * level - 1);
            const rgb b = lit(weak, 8 * level - 1);
            set_entry(palette, entry++, {std::max(a.r, b.r), std::max(a.g, b.g), std::max(a.b, b.b)});
        }
    }
}

using colour_wiring = std::array<uint8_t, 16>;

void write_colour(uint32_t index, const colour_wiring& wiring, uint32_t data) {
    // Both remainders keep the indices in range, so only the low four bits of the data choose a
    // colour.
    vector_colour_ram[index % vector_colour_ram.size()] = wiring[data % wiring.size()];
}

}  // namespace

void vecgen_palette_init(std::span<rgb> palette, std::span<uint16_t> /*colortable*/, std::span<const uint8_t> prom) {
    // Artwork from an earlier start is released before a monitor can load its own.
    cabinet = {};
    for (int colour = 0; colour <= white; ++colour) {
        set_entry(palette, colour, lit(colour, 255));
        vector_colour_ram[colour] = vector_colour_ram[colour + 8] = colour;
    }
    constexpr std::array monitors = {init_white_monitor, init_cyan_monitor, init_tinted_monitor, init_colour_monitor,
                                     init_colour_monitor};
    // The first PROM byte selects the monitor. With no PROM or a larger number, only the eight
    // pure colours are set.
    if (!prom.empty() && prom[0] < monitors.size())
        monitors[prom[0]](palette);
}

bool vecgen_start(vecgen_type type) {
    if (vectorram.empty()) {
        log_error("Error: vectorram_size not initialized\n");
        return false;
    }
    // Relies on the enumerators being in order from `digital` to `analog_12_bit`.
    if (type < vecgen_type::digital || type > vecgen_type::analog_12_bit) {
        log_error("Error: unknown Atari Vector Game Type\n");
        return false;
    }
    if (cabinet.backdrop)
        backdrop_map_pens(*cabinet.backdrop);
    if (cabinet.overlay)
        overlay_map_pens(*cabinet.overlay);
    // The fields not named return to bank 0 and idle.
    generator = {type, with_following_rom(vectorram)};
    vector_set_shift(16);
    return vector_vh_start();
}

void vecgen_stop() {
    generator = {};
    cabinet = {};
    vector_vh_stop();
}

void vecgen_update_dvg(osd_bitmap& screen, bool full_refresh) {
    if (cabinet.backdrop)
        vector_vh_update_backdrop(screen, *cabinet.backdrop, full_refresh);
    else
        vector_vh_update(screen, full_refresh);
}

void vecgen_update_avg(osd_bitmap& screen, bool full_refresh) {
    // An overlay is used only together with a backdrop; all other cases go through the digital
    // update.
    if (cabinet.overlay && cabinet.backdrop)
        vector_vh_update_artwork(screen, *cabinet.overlay, *cabinet.backdrop, full_refresh);
    else
        vecgen_update_dvg(screen, full_refresh);
}

// A start while busy is ignored. Work of 1000 units keeps a digital generator busy for 4.5 ms and
// an analog one for 1.5 ms. An analog run of at most one unit counts as no update and leaves the
// generator idle.
void vecgen_go_w(uint32_t /*offset*/, uint32_t /*data*/) {
    if (generator.busy)
        return;
    const bool digital = generator.type == vecgen_type::digital;
    const int work = digital ? vecgen_run_dvg(generator.memory)
                             : vecgen_run_avg(generator.memory, generator.type, generator.rom_bank);
    if (digital || work > 1) {
        ++vector_updates;
        stay_busy(work * (digital ? digital_time_unit : analog_time_unit));
    }
}

void vecgen_reset_w(uint32_t /*offset*/, uint32_t /*data*/) {
    generator.busy = false;
}

bool vecgen_idle() {
    return !generator.busy;
}

void vecgen_colour_w_a(uint32_t offset, uint32_t data) {
    // Set bits switch guns off: bit 1 red, bit 2 blue and bit 3 green, while bit 0 has no effect.
    // Data 4 therefore gives 6, yellow.
    write_colour(offset, {7, 7, 3, 3, 6, 6, 2, 2, 5, 5, 1, 1, 4, 4, 0, 0}, data);
}

void vecgen_colour_w_b(uint32_t offset, uint32_t data) {
    log_error("colorram: %02x: %02x\n", offset, data);
    // Here bit 0 switches off blue, bit 1 green and bit 3 red, and bit 2 has no effect.
    write_colour(offset, {7, 6, 5, 4, 7, 6, 5, 4, 3, 2, 1, 0, 3, 2, 1, 0}, data);
}

void vecgen_colour_w_c(uint32_t offset, uint32_t data) {
    // Two neighbouring offsets reach the same entry, and bit 3 of the data has no effect.
    write_colour(offset >> 1, {7, 0, 3, 1, 2, 5, 6, 4, 7, 0, 3, 1, 2, 5, 6, 4}, data);
}
