// The services that the platform offers to the machine: display, pens, sound, controls and files.
// src/dos carries them out. A service that cannot act (no sound device, a voice above 15) does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "keys.h"

// ---- Devices ----

/// Opens the audio device, whose measured rate becomes the machine's, then the keyboard, joystick and mouse.
[[nodiscard]] bool osd_start_devices();
void osd_stop_devices();

/// The user has closed the window. Every loop that waits for the user must end on this.
bool osd_quit_requested();

/// Sleeps for a moment and keeps the window painted; for loops that wait without drawing frames.
void osd_idle();

/// Waits for Return on the console. Meanwhile the window's title asks for it there, as the window shows nothing yet.
void osd_wait_for_return();

std::tm osd_local_time();

// ---- Bitmaps and the display ----

/// A picture of 8-bit or 16-bit pens. One wider than 64 pixels has a margin: 8 rows above and below, and
/// 8 bytes left and 8 pixels right of every row.
struct osd_bitmap {
    int width = 0;
    int height = 0;
    int depth = 8;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t*> line;  ///< the first pixel of every row

    template <typename Pixel>
    Pixel* row(int y) const {
        return reinterpret_cast<Pixel*>(line[y]);
    }
};

void osd_bitmap_free(osd_bitmap* bitmap);

/// Lets `std::unique_ptr` give a record back through the function of its module.
template <auto Release>
struct released_by {
    void operator()(auto* record) const { Release(record); }
};

using bitmap_ptr = std::unique_ptr<osd_bitmap, released_by<osd_bitmap_free>>;

/// A cleared bitmap, or null. Width and height are exchanged when the game's orientation swaps X and Y.
bitmap_ptr osd_bitmap_create(int width, int height, int depth);
void osd_bitmap_clear(osd_bitmap& bitmap);

/// Notes that an inclusive rectangle of the screen bitmap has changed.
void osd_dirty_mark(int x1, int y1, int x2, int y2);

/// Notes that the interface has drawn over an inclusive rectangle of the screen bitmap. Its text does not survive a
/// dark line under every row, so the display shows it without scanlines until the game draws its picture again.
void osd_interface_mark(int x1, int y1, int x2, int y2);
/// The game is about to draw its picture, over what the interface drew.
void osd_interface_forget();

/// Chooses and sets a display mode. The screen bitmap, null on failure, lives until `osd_display_close`.
osd_bitmap* osd_display_create(int width, int height, unsigned video_attributes);
void osd_display_close();

struct frame_skip_setting {
    static constexpr int highest_level = 11;  ///< one frame of every twelve is always drawn

    int level = 0;  ///< so many frames of every twelve are not drawn
    bool automatic = false;
};

frame_skip_setting osd_frame_skip_get();
void osd_frame_skip_set(frame_skip_setting setting);
bool osd_frame_is_skipped();

/// Ends a frame: hands over the sound, paces, uploads the pens and shows the screen bitmap.
void osd_frame_update();

void osd_snapshot_save();

// ---- Pens ----

struct rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    bool operator==(const rgb&) const = default;
};

/// A 16-bit display has one fixed pen for every 5-5-5 colour.
inline constexpr size_t direct_colour_count = 32768;

/// Fills `allocated` with a pen for each colour of `palette`; for `direct_colour_count` pens `palette` is empty.
void osd_palette_alloc(std::span<const rgb> palette, std::span<uint16_t> allocated);
void osd_modify_pen(int pen, rgb colour);
rgb osd_pen_read(int pen);

void osd_gamma_set(float gamma);
float osd_gamma_get();
void osd_brightness_set(int percent);
int osd_brightness_get();

// ---- Sound ----

inline constexpr int osd_voice_count = 16;

enum class sound_pan { centre, left, right };

/// One frame of a stream. The samples must stay in place until the next `osd_frame_update`. Volume is 0 to 100.
void osd_stream_submit8(int voice, std::span<const int8_t> samples, int rate, int volume, sound_pan pan);
void osd_stream_submit16(int voice, std::span<const int16_t> samples, int rate, int volume, sound_pan pan);

void osd_play_sample8(int voice, std::span<const int8_t> samples, int rate, int volume, bool loop);
void osd_play_sample16(int voice, std::span<const int16_t> samples, int rate, int volume, bool loop);
void osd_voice_stop(int voice);
void osd_voice_restart(int voice);
/// A rate or volume of -1 stays as it is.
void osd_voice_adjust(int voice, int rate, int volume);
/// Also true when there is no such voice or no sound.
bool osd_voice_stopped(int voice);

/// In decibels, 0 or negative.
void osd_master_volume_set(int attenuation);
int osd_master_volume_get();
void osd_sound_enable(bool enable);

// ---- Keyboard, joysticks and mouse ----

/// True while the key is down.
bool osd_key_test(int code);
/// True on the first call that sees the key down.
bool osd_key_pressed_once(int code);
/// True when the key goes down and then at intervals; `speed` is the interval in sixtieths of a second.
bool osd_key_pressed_repeat(int code, int speed);
/// A key that has newly gone down, or 0.
int key_any_pressed();
/// Waits for the next key. Answers Esc once the window has been closed.
int osd_key_read();
/// The keys of the user interface, which cannot be given to a game's control.
bool osd_key_is_reserved(int code);
const char* osd_key_name(int code);
void osd_led_set(int led, bool on);

bool osd_joy_test(int code);
void osd_joy_poll();
bool osd_joy_present();
const char* osd_joy_name(int code);

void osd_joy_calibrate_start();
/// What the user is to do next; null when the calibration is finished.
const char* osd_joy_calibrate_message();
void osd_joy_calibrate_step();
void osd_joy_calibrate_save();

struct axis_pair {
    int x = 0;
    int y = 0;
};

/// The position of a player's stick.
axis_pair osd_analog_joy_read(int player);
/// The motion since the last call.
axis_pair osd_mouse_read(int player);

// ---- Files ----

enum class file_type { rom = 1, sample, hiscore, config, input_log, state, artwork };
enum class file_mode { read, write };
enum class seek_origin { start, current, end };

/// A stream, or a whole ROM or archive member held in memory.
struct osd_file;

/// Closing is what puts a written settings or hi-score file in the place of the old one.
void osd_file_close(osd_file* file);
using osd_file_ptr = std::unique_ptr<osd_file, released_by<osd_file_close>>;

/// Finds a file in the directories and archives that are configured for its type. Null when there is none.
osd_file_ptr osd_fopen(std::string_view game, std::string_view name, file_type type, file_mode mode);

/// These four answer the number of bytes moved. The byteswap forms exchange the bytes of every 16-bit word.
size_t osd_file_read(osd_file& file, std::span<uint8_t> bytes);
size_t osd_file_write(osd_file& file, std::span<const uint8_t> bytes);
size_t osd_file_read_byteswap(osd_file& file, std::span<uint8_t> bytes);
size_t osd_file_write_byteswap(osd_file& file, std::span<const uint8_t> bytes);

bool osd_file_seek(osd_file& file, long offset, seek_origin origin);
/// Length and CRC-32 of a file held in memory; 0 for a stream.
size_t osd_file_size(const osd_file& file);
uint32_t osd_file_crc(const osd_file& file);

/// Shows which ROM is being loaded; an empty name blanks the line.
void osd_loading_message(std::string_view name);

// ---- Profiler ----

enum class activity {
    end = -1,
    cpu1,
    cpu2,
    cpu3,
    cpu4,
    video,
    blit,
    sound,
    timer_callback,
    extra,
    user1,
    user2,
    user3,
    user4,
    profiler,
    idle,
};

/// Starts an activity on top of the current one, or ends the current one.
void profiler_mark(activity next);

/// Books the time until the end of the block to an activity.
class profiler_scope {
public:
    explicit profiler_scope(activity current) { profiler_mark(current); }
    ~profiler_scope() { profiler_mark(activity::end); }
    profiler_scope(const profiler_scope&) = delete;
    profiler_scope& operator=(const profiler_scope&) = delete;
};
