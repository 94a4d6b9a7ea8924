/*
 * Measures how the running time divides among activities and draws the shares on the screen.
 * `profiler_mark` charges the time since the previous mark to the activity on top of a stack, so
 * nested activities interrupt each other without being counted twice. The ticks gather in a ring
 * of frame slots, which `profiler_report` adds up into lines of text. `profiler_show` draws these
 * and moves the ring on, so it belongs once in each frame.
 */
#include "dos/profiler.h"

#include <array>
#include <numeric>

#include "host/clock.h"
#include "osd.h"
#include "ui/text.h"
#include "util/log.h"
#include "util/text.h"

namespace {

// Indexed by the value of `activity`, so both orders must agree. The names are five wide to keep
// the report's columns straight.
constexpr std::array profiler_activity_names = {"CPU 1", "CPU 2", "CPU 3", "CPU 4", "Video", "Blit ", "Sound", "Cllbk",
                                                "Extra", "User1", "User2", "User3", "User4", "Prflr", "Idle "};

/// The activities before the profiler's own count as work.
constexpr size_t work_activities = static_cast<size_t>(activity::profiler);
constexpr size_t deepest_nesting = 10;
constexpr size_t frames_kept = 6;

struct frame_counts {
    std::array<int64_t, profiler_activity_names.size()> ticks{};
    int64_t cpu_switches = 0;
};

// The top of `stack` is the activity now running, `last_mark` is when it last began or resumed,
// and `current` is the slot being filled.
struct profiler_state {
    std::vector<activity> stack;
    int64_t last_mark = 0;
    std::array<frame_counts, frames_kept> frames;
    size_t current = 0;
} profiler;

frame_counts sum_of_frames() {
    frame_counts sum;
    for (const frame_counts& frame : profiler.frames) {
        for (size_t i = 0; i < sum.ticks.size(); ++i)
            sum.ticks[i] += frame.ticks[i];
        sum.cpu_switches += frame.cpu_switches;
    }
    return sum;
}

int percent(int64_t part, int64_t whole) {
    // Half of the whole is added to round to the nearest: 2 of 3 gives 201 / 3 = 67. The whole
    // must not be zero.
    return static_cast<int>((100 * part + whole / 2) / whole);
}

}  // namespace

void profiler_mark(activity next) {
    if (!profiler_enabled)
        return;
    frame_counts& frame = profiler.frames[profiler.current];
    if (next >= activity::cpu1 && next <= activity::cpu4)
        ++frame.cpu_switches;

    if (next == activity::end && profiler.stack.empty()) {
        log_error("Profiler error: FILO buffer underflow\n");
        return;
    }
    if (next != activity::end && profiler.stack.size() == deepest_nesting) {
        log_error("Profiler error: FILO buffer overflow\n");
        return;
    }

    const int64_t now = uclock();
    // Video begun at 100, sound at 130, and ends at 150 and 160 give sound 20 ticks and video 30 +
    // 10. With an empty stack the time since the last mark belongs to nobody.
    if (!profiler.stack.empty())
        frame.ticks[static_cast<size_t>(profiler.stack.back())] += now - profiler.last_mark;
    profiler.last_mark = now;
    if (next == activity::end)
        profiler.stack.pop_back();
    else
        profiler.stack.push_back(next);
}

std::vector<std::string> profiler_report() {
    const auto [ticks, cpu_switches] = sum_of_frames();
    const int64_t work = std::reduce(ticks.begin(), ticks.begin() + work_activities);
    const int64_t whole = std::reduce(ticks.begin(), ticks.end());
    // This also keeps the divisions below from having zero as their divisor.
    if (work == 0)
        return {};

    std::vector<std::string> lines;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const char* name = profiler_activity_names[i];
        if (ticks[i] == 0)
            continue;
        // Work shows its share of all time and then its share of the work alone. With 60 ticks of
        // CPU 1 and 40 idle, CPU 1 reads 60% and 100%, idle just 40%.
        if (i < work_activities)
            lines.push_back(format_text("%s%3d%%%3d%%", name, percent(ticks[i], whole), percent(ticks[i], work)));
        else
            lines.push_back(format_text("%s%3d%%", name, percent(ticks[i], whole)));
    }
    lines.push_back(format_text("CPU switches%4d", static_cast<int>(cpu_switches / frames_kept)));
    return lines;
}

void profiler_show() {
    const profiler_scope scope(activity::profiler);
    int y = 0;
    for (const std::string& line : profiler_report()) {
        ui_text(line, 0, y);
        y += ui_cell_height();
    }
    // The next slot holds the oldest frame and is emptied before it is filled again; after slot 5
    // comes slot 0.
    profiler.current = (profiler.current + 1) % frames_kept;
    profiler.frames[profiler.current] = {};
}
