/*
 * Keeps a table of sliders and lets the selected one run for each frame. A handler applies the
 * left or right step, reads the value back and draws it, so the display shows what the device or
 * mixer reports. The table must be built before the first frame, since choosing a slider divides
 * by its size. Channel sliders also share a remembered mix, which relative changes use and
 * absolute changes discard.
 */
#include "ui/sliders.h"

#include <algorithm>
#include <array>
#include <optional>

#include "otherboards/vector_display.h"
#include "sound/streams.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "util/text.h"

namespace {

using channel_volumes = std::array<int, osd_voice_count>;

struct slider {
    /// Moves the value by `delta` steps, then draws it.
    void (*handler)(int delta, int argument) = nullptr;
    // The channel number for volume sliders; the other handlers ignore it.
    int argument = 0;
};

struct sliders_state {
    std::vector<slider> ui_slider_table;
    int selected = 0;
    /// The mix whose proportions a run of relative changes keeps, so that rounding does not wear it down.
    std::optional<channel_volumes> ui_volume_reference;
} sliders;

// Sizes are in character cells, measured up from the bottom edge. With cells 8 high, the box
// starts 28 above the bottom and ends 4 above it, the bar starts at 24 and the label at 14.
void ui_slider_display(std::string_view label, int percent) {
    const int cell = ui_cell_height();
    const int box_width = ui_columns() * 19 / 20 * ui_cell_width();
    const int bar_width = box_width - ui_cell_width();
    ui_draw_box((ui_width() - box_width) / 2, ui_height() - 7 * cell / 2, box_width, 3 * cell);
    ui_draw_bar((ui_width() - bar_width) / 2, ui_height() - 3 * cell, bar_width, cell, percent);
    ui_text_centred(label, ui_height() - 2 * cell + 2);
}

void ui_slider_master_volume(int delta, int /*argument*/) {
    constexpr int range = 32;  // dB
    // The limits are shifted by `delta` so that the sum stays within -32 to 0: at 0 with a step of
    // 1, the clamp gives -1 and the result is 0.
    if (delta != 0)
        osd_master_volume_set(std::clamp(osd_master_volume_get(), -range - delta, -delta) + delta);
    const int attenuation = osd_master_volume_get();
    // Maps -32..0 dB to 0..100 percent; -8 dB gives 24 * 100 / 32 = 75.
    ui_slider_display(format_text("Volume %3ddB", attenuation),
                      (std::clamp(attenuation, -range, 0) + range) * 100 / range);
}

// Scales from the remembered mix rather than the current volumes. From a mix of 50 and 25, raising
// the first to 55 gives 25 * 55 / 50 = 27, and then to 60 gives exactly 30; scaling the rounded 27
// would give 29.
void scale_all_channels(int channel, int step) {
    if (!sliders.ui_volume_reference) {
        channel_volumes& volumes = sliders.ui_volume_reference.emplace();
        for (int other = 0; other < osd_voice_count; ++other)
            volumes[other] = stream_get_volume(other);
    }

    channel_volumes volumes = *sliders.ui_volume_reference;
    const int reference = volumes[channel];
    const int wanted = stream_get_volume(channel) + step;
    for (int other = 0; other < osd_voice_count; ++other) {
        if (reference != 0)
            volumes[other] = volumes[other] * wanted / reference;
        // One named channel outside 0 to 100 cancels the whole change, as clipping it would spoil
        // the proportions. Nothing has been set by this point.
        if (stream_get_name(other) && (volumes[other] < 0 || volumes[other] > 100))
            return;
    }
    for (int other = 0; other < osd_voice_count; ++other)
        stream_set_volume(other, volumes[other]);
}

void set_channels(int channel, int step, bool all) {
    // An absolute change makes a new mix, so the next relative change must take a fresh reference.
    sliders.ui_volume_reference.reset();
    const int volume = std::clamp(stream_get_volume(channel) + step, 0, 100);
    for (int other = 0; other < osd_voice_count; ++other) {
        // With `all`, the other channels take this channel's new volume, not their own plus the
        // step.
        if (all || other == channel)
            stream_set_volume(other, volume);
    }
}

void ui_slider_channel_volume(int delta, int channel) {
    // Control gives fine steps of 1 percent in place of 5.
    const int step = ui_control_held() ? delta : 5 * delta;
    if (delta != 0 && ui_alt_held())
        scale_all_channels(channel, step);
    else if (delta != 0)
        set_channels(channel, step, ui_shift_held());

    const int volume = stream_get_volume(channel);
    if (ui_alt_held())
        ui_slider_display(format_text("ALL CHANNELS Relative %3d%%", volume), volume);
    else if (ui_shift_held())
        ui_slider_display(format_text("ALL CHANNELS Volume %3d%%", volume), volume);
    else
        ui_slider_display(format_text("%s Volume %3d%%", stream_get_name(channel), volume), volume);
}

void ui_slider_brightness(int delta, int /*argument*/) {
    if (delta != 0)
        osd_brightness_set(std::clamp(osd_brightness_get() + 5 * delta, 0, 100));
    ui_slider_display(format_text("Brightness %3d%%", osd_brightness_get()), osd_brightness_get());
}

void ui_slider_gamma(int delta, int /*argument*/) {
    constexpr float lowest = 0.5F;
    constexpr float highest = 2.0F;
    // Vector games keep their gamma in the vector display, so both reading and writing are
    // redirected.
    const bool vector = current_machine.machine->video_attributes & VIDEO_VECTOR;
    const auto get = vector ? vector_get_gamma : osd_gamma_get;
    const auto set = vector ? vector_set_gamma : osd_gamma_set;

    if (delta != 0)
        set(std::clamp(get() + 0.05F * static_cast<float>(delta), lowest, highest));
    // The bar shows the position within the range: 1.25 gives 0.75 / 1.5, or 50 percent.
    const float part = (std::clamp(get(), lowest, highest) - lowest) / (highest - lowest);
    ui_slider_display(format_text("Gamma %1.2f", get()), static_cast<int>(part * 100));
}

}  // namespace

void ui_sliders_build() {
    sliders = {};
    sliders.ui_slider_table.push_back({ui_slider_master_volume});
    for (int channel = 0; channel < osd_voice_count; ++channel) {
        if (stream_get_name(channel))
            sliders.ui_slider_table.push_back({ui_slider_channel_volume, channel});
    }
    sliders.ui_slider_table.push_back({ui_slider_brightness});
    sliders.ui_slider_table.push_back({ui_slider_gamma});
}

void ui_sliders_handle() {
    const int delta = ui_horizontal_step();
    // Moves first, so a newly chosen slider is drawn, and takes any sideways step, in this same
    // frame.
    ui_move_selection(sliders.selected, static_cast<int>(sliders.ui_slider_table.size()));
    const slider& current = sliders.ui_slider_table[sliders.selected];
    current.handler(delta, current.argument);
}
