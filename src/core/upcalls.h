// What the core calls, at fixed points, of the folders above it. Each of them defines its own group.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "driver.h"

// ---- cpu/ ----

struct cpu_interface;
extern const cpu_interface z80_interface;
extern const cpu_interface m68000_interface;

// ---- sound/ ----

[[nodiscard]] bool sound_start();
void sound_stop();
void sound_update();
void sound_reset();

// ---- drivers/neogeo/ ----

/// Loads the game's combos and applies the clock and force16 options to the machine record.
[[nodiscard]] bool neogeo_ext_start();

void neogeo_autofire_update(std::span<uint16_t> ports);
/// `pressed` has a flag for every input entry but the port openers.
void neogeo_combo_update(std::span<uint16_t> ports, std::span<const bool> pressed);

/// The alternative loader of the sprite regions, which `readroms` then leaves to it.
bool neogeo_altloader_serves(const game_driver& game);
[[nodiscard]] bool neogeo_altloader_load();

// ---- ui/ ----

gfx_element_ptr ui_font_build();
/// These two answer false when the user refuses.
[[nodiscard]] bool ui_show_disclaimer();
[[nodiscard]] bool ui_show_warnings();
void ui_show_driver_credits();
void ui_sliders_init();
/// Draws over the finished frame and acts on the interface's keys. True when the user asks to quit.
bool ui_frame_handler();
void ui_message_show(std::string_view text);

// ---- cheat/ ----

void cheat_init();
void cheat_stop();
