// The sharing out of 254 pens among many more colours, frame by frame. Private to the palette manager.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/palette.h"

/// The state for which a colour's pen was last settled: the first three are the wanted states, byte for byte. Kept
/// in a table of its own, apart from the colours, since every frame compares it with the wanted state of each.
enum class settled_state : uint8_t { unused, used, transparent, changed };

struct game_colour {
    rgb value;
    uint8_t slot = 0;  ///< into the table of the display's pens
    rgb pending;
    bool has_pending = false;  ///< a change to a colour that holds a pen waits for the next recalculation
};

/// Finds a slot of like colour in one lookup: by the top 6 bits of each gun, or failing that by fewer.
class pen_cube {
public:
    static constexpr uint8_t none = 254;

    void clear();
    uint8_t& exact(rgb colour) { return cell(0, colour); }
    void offer(rgb colour, uint8_t slot);
    uint8_t nearest(rgb colour);

private:
    uint8_t& cell(size_t level, rgb colour);

    std::array<std::vector<uint8_t>, 5> levels;
};

class dynamic_pens {
public:
    static constexpr int slot_count = 254;
    static constexpr int transparent_slot = 1;

    /// Takes the pens from the platform.
    dynamic_pens(std::span<game_colour> game_colours, std::span<settled_state> settled_states,
                 std::span<uint8_t> remapped_flags);

    uint16_t pen_of(int slot) const { return pens[slot]; }

    struct outcome {
        bool pens_changed = false;
        bool needs_redraw = false;
    };
    /// Keeps a change to a colour that holds a pen for the next recalculation.
    void defer_change(size_t number, rgb value);
    outcome recalculate();

private:
    static constexpr int first_free_slot = 2;

    /// What the colours that the coming picture draws still lack.
    struct shortfall {
        int unsettled = 0;  ///< colours whose pen was settled for another state, or that hold none
        int new_pens = 0;   ///< used colours whose pen was not settled as used
    };

    void apply_pending_changes();
    void apply_pending(size_t number);
    shortfall release_unwanted();
    void check_supply(int needed);
    void settle_wanted(int unsettled);
    void settle(size_t number);
    bool take_free_slot(size_t number);
    void release(size_t number);
    void assign(size_t number, int slot);
    void show(int slot, rgb value);
    void palette_build_pen_cube();
    int palette_compress_pens();

    std::span<game_colour> colours;
    std::span<settled_state> settled;
    std::span<uint8_t> just_remapped;
    std::vector<size_t> changed;  ///< the colours given a pending change since the last recalculation, with repeats
    std::array<uint16_t, slot_count> pens{};
    std::array<rgb, slot_count> shown{};
    std::array<int, slot_count> holders{};
    pen_cube cube;

    /// Of one recalculation.
    struct pass_state {
        outcome result;
        int cursor = first_free_slot;
        bool cube_built = false;
        bool compressed = false;
        int left_out = 0;
    } pass;
};
