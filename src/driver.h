// The records by which a machine is described.
//
// The core knows no hardware. A board is a `machine_driver` (CPUs with their maps, video and sound hooks) and a
// game is a `game_driver` (a board, a ROM list, controls). What is built from them for a run is `current_machine`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "osd.h"

inline constexpr int max_cpus = 4;
inline constexpr int max_sound_entries = 4;
inline constexpr int max_regions = 10;
inline constexpr int max_gfx_sets = 32;

// ---- Memory and port maps ----

/// A handler is given the offset within its range. On a 16-bit bus it serves whole words at even offsets, and
/// bits 16-31 of the written data mark the bits of the old word that stay (see `combine_word`).
using read_handler = uint32_t (*)(uint32_t offset);
using write_handler = void (*)(uint32_t offset, uint32_t data);

constexpr void combine_word(uint16_t& word, uint32_t data) {
    word = (word & data >> 16) | data;
}

/// What serves a range that needs no handler.
enum class map_code {
    nop,              ///< reads give 0, writes are dropped
    ram,              ///< the CPU's region
    rom,              ///< the CPU's region; writes are logged and dropped
    ram_and_opcodes,  ///< writes only: into the region and into the decoded opcodes
    bank1,            ///< banks 1 to 8: memory that `cpu_bank_set` can move
    bank2,
    bank3,
    bank4,
    bank5,
    bank6,
    bank7,
    bank8,
};

template <typename Handler>
using map_target = std::variant<map_code, Handler>;

/// One inclusive range of a memory map. Where ranges overlap, the earlier entry wins.
template <typename Handler>
struct memory_map_entry {
    uint32_t start = 0;
    uint32_t end = 0;
    map_target<Handler> handler{};
    std::span<uint8_t>* base = nullptr;  ///< receives the host memory of the range
};

using memory_read_entry = memory_map_entry<read_handler>;
using memory_write_entry = memory_map_entry<write_handler>;

/// One inclusive range of I/O ports. With a null handler reads give 0 and writes are dropped.
template <typename Handler>
struct port_entry {
    uint32_t start = 0;
    uint32_t end = 0;
    Handler handler = nullptr;
};

// ---- ROM lists ----

/// How the bytes of a file are laid into their region.
enum rom_flags : uint32_t {
    ROM_FLAG_NIBBLE = 0x10000000,     ///< each byte gives one nibble: the high one with ALTERNATE, else the low one
    ROM_FLAG_SWAPPED = 0x20000000,    ///< with WIDE: the file holds the low byte of each word first
    ROM_FLAG_WIDE = 0x40000000,       ///< 16-bit words, which are kept in the host's order
    ROM_FLAG_ALTERNATE = 0x80000000,  ///< every second byte
};

enum region_flags : uint32_t {
    REGION_FLAG_OPTIONAL = 0x40000000,  ///< not loaded when sound is off
    REGION_FLAG_DISPOSE = 0x80000000,   ///< freed once the game has started
};

enum class rom_kind {
    region,        ///< opens the next region
    file,          ///< the first bytes of a file
    continuation,  ///< the next bytes of the same file
    reload,        ///< the same file again from its start
};

struct rom_entry {
    rom_kind kind = rom_kind::region;
    std::string name{};
    uint32_t offset = 0;
    uint32_t length = 0;  ///< of the region, or of the bytes taken from the file
    uint32_t flags = 0;   ///< `region_flags` or `rom_flags`
    uint32_t crc = 0;     ///< of the whole file; 0 when no good dump is known
};

/// A game's regions in order, each followed by the files that fill it. core/roms.h has the forms of its entries.
using RomModule = std::vector<rom_entry>;

// ---- Controls ----

/// One control, DIP switch or port opener. core/input_ports.h has the type codes and flags.
struct input_port_entry {
    uint16_t mask = 0;
    uint16_t default_value = 0;
    uint32_t type = 0;
    const char* name = nullptr;
    uint16_t keycode = 0;
    uint16_t joycode = 0;
};

// ---- Graphics ----

/// All four edges are inclusive.
struct rectangle {
    int min_x = 0;
    int max_x = 0;
    int min_y = 0;
    int max_y = 0;

    constexpr int width() const { return max_x - min_x + 1; }
    constexpr int height() const { return max_y - min_y + 1; }
    bool operator==(const rectangle&) const = default;
};

enum orientation_flags : unsigned {
    ORIENTATION_FLIP_X = 1,
    ORIENTATION_FLIP_Y = 2,
    ORIENTATION_SWAP_XY = 4,
};

/// Where the bits of a tile lie in its ROM. All offsets count bits, from the top bit of each byte.
struct gfx_layout {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t count = 0;
    uint16_t planes = 0;
    std::array<uint32_t, 8> plane_offsets{};
    std::array<uint32_t, 64> x_offsets{};
    std::array<uint32_t, 64> y_offsets{};
    int16_t increment = 0;  ///< from one element to the next
};

struct gfx_decode_entry {
    int region = 0;
    uint32_t start = 0;
    const gfx_layout* layout = nullptr;
    int first_colour = 0;  ///< index into the remapped colour table
    int colour_codes = 0;
};

/// A decoded set of tiles, one byte a pixel, already turned for the game's orientation.
struct gfx_element {
    int width = 0;
    int height = 0;
    bitmap_ptr pixels;  ///< one element wide; element n starts at row n * height
    uint32_t count = 0;
    int colour_granularity = 0;  ///< colour-table entries per colour code
    std::span<const uint16_t> colortable;
    int colour_codes = 0;
    std::vector<uint32_t> pen_usage;  ///< per element, bit v for pixel value v; empty above 32 values
};

void gfx_element_free(gfx_element* set);
using gfx_element_ptr = std::unique_ptr<gfx_element, released_by<gfx_element_free>>;

// ---- The board ----

/// Indexes `cpu_interface_table`.
enum cpu_type_id { CPU_DUMMY, CPU_Z80, CPU_M68000, CPU_TYPE_COUNT };

/// Answers the interrupt to raise: a level or vector, or the CPU's value for "none" or "NMI".
using interrupt_hook = int (*)();

struct machine_cpu {
    cpu_type_id cpu_type = CPU_DUMMY;  ///< CPU_DUMMY ends the list
    bool audio = false;                ///< stays suspended while sound is off
    bool wide_ports = false;           ///< a Z80 whose port numbers have 16 bits
    int clock = 0;                     ///< Hz
    int memory_region = 0;
    std::span<const memory_read_entry> read_map{};
    std::span<const memory_write_entry> write_map{};
    std::span<const port_entry<read_handler>> port_read_map{};
    std::span<const port_entry<write_handler>> port_write_map{};
    interrupt_hook vblank_irq_hook = nullptr;
    int vblank_irqs_per_frame = 0;
    interrupt_hook timed_irq_hook = nullptr;
    int timed_irqs_per_second = 0;  ///< from 50,000 up it is a period in nanoseconds instead
    const void* reset_param = nullptr;
};

/// Indexes `sound_interface_table`.
enum sound_type : int { SOUND_NONE, SOUND_YM2610 };

struct machine_sound {
    sound_type type = SOUND_NONE;  ///< SOUND_NONE ends the list
    void* interface = nullptr;     ///< the chip's own configuration record
};

enum video_flags : unsigned {
    VIDEO_VECTOR = 0x01,
    VIDEO_SUPPORTS_DIRTY = 0x02,
    VIDEO_MODIFIES_PALETTE = 0x04,
    VIDEO_NEEDS_16BIT = 0x08,
    VIDEO_UPDATE_AT_VBLANK_START = 0x10,
    VIDEO_TALL_PIXELS = 0x20,
};

enum sound_flags : unsigned { SOUND_STEREO = 0x01 };

struct machine_driver {
    std::array<machine_cpu, max_cpus> cpu{};
    int frames_per_second = 0;
    int vblank_duration = 0;       ///< microseconds
    int cpu_slices_per_frame = 0;  ///< how often in a frame all CPUs are brought to the same time
    void (*reset_hook)() = nullptr;

    int screen_width = 0;
    int screen_height = 0;
    rectangle visible_area{};
    std::span<const gfx_decode_entry> gfx_decode_list{};
    int total_colors = 0;
    int colortable_length = 0;
    void (*palette_init_hook)(std::span<rgb> palette, std::span<uint16_t> colortable,
                              std::span<const uint8_t> prom) = nullptr;
    unsigned video_attributes = 0;
    bool (*video_start_hook)() = nullptr;
    void (*video_stop_hook)() = nullptr;
    void (*video_update_hook)(osd_bitmap& screen, bool full_refresh) = nullptr;

    unsigned sound_attributes = 0;
    bool (*sound_start_hook)() = nullptr;
    void (*sound_stop_hook)() = nullptr;
    void (*sound_update_hook)() = nullptr;
    std::array<machine_sound, max_sound_entries> sound{};

    constexpr std::span<const machine_cpu> cpus() const {
        size_t count = 0;
        while (count < cpu.size() && cpu[count].cpu_type != CPU_DUMMY)
            ++count;
        return {cpu.data(), count};
    }

    constexpr std::span<const machine_sound> sound_chips() const {
        size_t count = 0;
        while (count < sound.size() && sound[count].type != SOUND_NONE)
            ++count;
        return {sound.data(), count};
    }
};

// ---- The game ----

enum game_flags : unsigned {
    GAME_NOT_WORKING = 0x01,
    GAME_COLOURS_WRONG = 0x02,
    GAME_COLOURS_IMPERFECT = 0x04,
    GAME_HAS_NO_SOUND = 0x08,
    GAME_SOUND_IMPERFECT = 0x10,
};

/// A colour PROM: its bytes, or the number of the region that holds them.
using colour_prom_source = std::variant<std::span<const uint8_t>, int>;

struct game_driver {
    std::string source_file{};
    const game_driver* parent = nullptr;  ///< ROMs are also looked for under its name and its parent's
    std::string name{};                   ///< the short name: of the ROM set, and of every per-game file
    std::string description{};
    std::string year{};
    std::string manufacturer{};
    std::string credits{};
    unsigned flags = 0;
    machine_driver* machine = nullptr;
    void (*init_hook)() = nullptr;  ///< once, when the memory tables stand

    RomModule roms{};
    void (*rom_decode_hook)() = nullptr;
    void (*opcode_decode_hook)() = nullptr;       ///< fills a separate opcode image for the first CPU
    std::span<const char* const> sample_names{};  ///< a first name "*set" names a shared set
    std::span<const input_port_entry> input_ports{};

    colour_prom_source colour_prom{};
    std::span<const rgb> palette{};
    std::span<const uint16_t> colortable{};
    unsigned orientation = 0;

    bool (*hiscore_load_hook)() = nullptr;  ///< called every frame after a reset until it answers true
    void (*hiscore_save_hook)() = nullptr;  ///< called only after that
};

/// The built-in games. A parent that is only a ROM set, such as the system ROMs, is not among them.
std::span<game_driver* const> driver_list();

// ---- The run ----

struct game_sample {
    int frequency = 0;
    uint8_t resolution = 0;  ///< 8 or 16 bits
    uint8_t volume = 0;
    std::vector<uint8_t> data;  ///< empty when the file was missing or unusable
};

using sample_set = std::vector<game_sample>;

struct running_machine {
    std::array<std::vector<uint8_t>, max_regions> regions;  ///< empty when absent or disposed of
    std::array<uint32_t, max_regions> region_lengths{};     ///< as listed; they outlast disposal
    std::array<gfx_element_ptr, max_gfx_sets> gfx;
    osd_bitmap* screen_bitmap = nullptr;
    std::vector<uint16_t> pens;                 ///< the pen of every game colour
    std::vector<uint16_t> remapped_colortable;  ///< the pen of every colour-table entry
    const game_driver* game = nullptr;
    machine_driver* machine = nullptr;
    int sample_rate = 0;  ///< 0: sound is off for the whole run
    int sample_bits = 0;
    sample_set samples;
    std::vector<input_port_entry> input_ports;  ///< the game's list with the user's changes
    unsigned orientation = 0;                   ///< the game's, after the rotation and flip options

    gfx_element_ptr ui_font;
    int ui_font_width = 0;
    int ui_font_height = 0;
    int ui_x_min = 0;
    int ui_y_min = 0;
    int ui_width = 0;
    int ui_height = 0;
    unsigned ui_orientation = 0;
};

inline running_machine current_machine;

/// The user's choices that the machine reads. The platform fills them before `game_run`.
struct run_options {
    osd_file* record = nullptr;  ///< the input logs, positioned behind their headers
    osd_file* playback = nullptr;
    bool debug = false;
    bool cheat = false;
    std::string cheatfile = "CHEAT.DAT";
    bool no_prompts = false;  ///< nothing waits for the user at start-up

    int samplerate = 0;
    int samplebits = 8;
    bool use_samples = true;

    bool norotate = false;
    bool ror = false;
    bool rol = false;
    bool flipx = false;
    bool flipy = false;

    // Vector displays and artwork.
    int beam = 0x10000;  ///< width, 16.16
    int flicker = 0;     ///< 0 to 255
    bool translucency = true;
    bool antialias = true;
    bool use_artwork = true;

    // The Neo Geo board.
    int clock = 12;  ///< of the M68000, MHz
    bool force16 = false;
    bool altloader = false;
    bool nosfix = false;
    bool trackball = false;
    std::string savepath = "sta";
    std::string combopath = "combo";
};

inline run_options options;
