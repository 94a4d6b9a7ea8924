// The sound output through a sound server's own protocol, which PulseAudio and PipeWire both speak.
//
// The server's messages are read on the program's own thread, whenever it looks at the queue or writes, about once
// a frame. A client thread of the library's would wake for each of them and cost more than the mixing.

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "host/pcm_output.h"
#include "util/log.h"
#include "util/text.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr long period_microseconds = 15'000;
constexpr long buffer_microseconds = 200'000;
/// How long the server may take to answer the connection, the stream and the first report, all told. One that takes
/// longer has hung, and the program starts without it.
constexpr int patience_seconds = 2;
constexpr auto patience = std::chrono::seconds(patience_seconds);
/// A report asked for so long ago and not given: the server has stopped, and what it holds is no longer known. It
/// answers within a millisecond or two when it runs.
constexpr auto longest_answer = std::chrono::milliseconds(100);

class sound_server_output final : public pcm_output {
public:
    ~sound_server_output() override { close(); }

    void open(unsigned asked_rate, int asked_channels) {
        rate = asked_rate;
        channels = asked_channels;
        capacity = static_cast<long>(rate) * buffer_microseconds / 1'000'000;
        period = static_cast<long>(rate) * period_microseconds / 1'000'000;
        deadline = steady::now() + patience;
        loop = pa_mainloop_new();
        if (loop)
            context = pa_context_new(pa_mainloop_get_api(loop), "VEXO");
        if (!context) {
            refused("out of memory");
            return;
        }
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            refused(pa_strerror(pa_context_errno(context)));
        } else if (wait_until([this] { return settled(pa_context_get_state(context)); })) {
            if (pa_context_get_state(context) == PA_CONTEXT_READY)
                contact = server_contact::answered;
            else
                refused(pa_strerror(pa_context_errno(context)));
        }
    }

    bool start_at(long frames) override {
        lead = frames;
        const pa_sample_spec format{PA_SAMPLE_S16NE, rate, static_cast<uint8_t>(channels)};
        stream = pa_stream_new(context, "VEXO", &format, nullptr);
        if (!stream)
            return refused("it refused the stream");
        pa_stream_set_underflow_callback(stream, ran_dry, this);
        pa_stream_set_started_callback(stream, started, this);

        // The server may hold the whole buffer, and its sink is asked to keep no more than a period of its own. It
        // starts playing at the lead, and again at the lead after it has run dry.
        const auto bytes = [&](long count) { return static_cast<uint32_t>(count * frame_bytes()); };
        const pa_buffer_attr buffer{static_cast<uint32_t>(-1), bytes(capacity), bytes(frames), bytes(period),
                                    static_cast<uint32_t>(-1)};
        if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_EARLY_REQUESTS, nullptr, nullptr) < 0)
            return refused(pa_strerror(pa_context_errno(context)));
        if (!wait_until([this] { return settled(pa_stream_get_state(stream)); }))
            return false;
        if (pa_stream_get_state(stream) != PA_STREAM_READY)
            return refused(pa_strerror(pa_context_errno(context)));
        // Without a first report the queue would read as empty, and the time until the server begins to play
        // would be taken for playing.
        ask_for_timing();
        return wait_until([this] { return pa_stream_get_timing_info(stream) != nullptr; });
    }

    std::optional<long> queued() override {
        if (!look())
            return std::nullopt;
        ask_for_timing();
        return latency();
    }

    /// As of the last look: reading the server's news costs more than what a moment adds to it.
    std::optional<long> delay() override { return stream ? latency() : std::nullopt; }

    bool running() override { return stream && playing && !held_up && !unanswered(); }

    std::optional<long> write(std::span<const int16_t> samples) override {
        if (!stream)
            return std::nullopt;
        // What the server has asked for and not been sent is all the room it has said it has. While it does not
        // answer it asks for no more, and the sound of that time is dropped rather than played late.
        const size_t asked = pa_stream_writable_size(stream);
        const long asked_frames = asked == static_cast<size_t>(-1) ? 0 : static_cast<long>(asked) / frame_bytes();
        const long room = std::clamp(capacity - latency().value_or(0), 0L, asked_frames);
        const long frames = std::min(static_cast<long>(samples.size()) / channels, room);
        if (frames > 0 &&
            pa_stream_write(stream, samples.data(), frames * frame_bytes(), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            interrupted(pa_strerror(pa_context_errno(context)));
            return std::nullopt;
        }
        pa_mainloop_iterate(loop, 0, nullptr);  // sends it now
        return frames;
    }

    bool usable() const override { return stream != nullptr; }

private:
    /// From the server's last report: what its buffer held and its sink had still to play, less what has been played
    /// since, and with what has been written since. The library's own estimate smooths the reports, and on a busy
    /// host it was found some 30 ms above what the server held, enough to let it run dry. Nothing while the server
    /// does not answer: what it plays then is not known.
    std::optional<long> latency() {
        const pa_timing_info* report = pa_stream_get_timing_info(stream);
        if (!report || report->write_index_corrupt || report->read_index_corrupt || unanswered())
            return std::nullopt;  // the first report is still on its way
        timeval now{};
        gettimeofday(&now, nullptr);
        return std::max(static_cast<long>(held(*report, now)), 0L);
    }

    /// What the report reckons that the server holds at a moment after it.
    double held(const pa_timing_info& report, const timeval& at) const {
        const double since = report.playing ? pa_timeval_diff(&at, &report.timestamp) / 1e6 : 0;
        return static_cast<double>(report.write_index - report.read_index) / frame_bytes() +
               (report.sink_usec / 1e6 - since) * rate;
    }

    static bool settled(pa_context_state_t state) { return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state); }
    static bool settled(pa_stream_state_t state) { return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state); }

    /// A server that runs dry while it is held up, or as it goes on after that, tells of its own hold-up, not of the
    /// program's.
    static void ran_dry(pa_stream*, void* self) {
        auto& output = *static_cast<sound_server_output*>(self);
        output.playing = false;
        if (!output.held_up && !output.unanswered())
            note_underrun();
        log_error("Sound output interrupted: it ran dry\n");
    }

    static void started(pa_stream*, void* self) { static_cast<sound_server_output*>(self)->playing = true; }

    static void reported(pa_stream*, int success, void* self) {
        if (success)
            static_cast<sound_server_output*>(self)->take_report();
    }

    /// Left to itself the library asks the server less and less often. Asked every few frames, the queue is never
    /// known from long ago; and a server held up since its report holds more than the reckoning says, not less. A
    /// report from before the server started or stopped is asked again at once: one taken while it waited to start
    /// would have the queue stand still.
    void ask_for_timing() {
        constexpr auto interval = std::chrono::milliseconds(50);
        const auto now = steady::now();
        const pa_timing_info* report = pa_stream_get_timing_info(stream);
        const bool outdated = !report || (report->playing != 0) != playing || now - last_asked >= interval;
        if (!outdated || waiting_for_report())
            return;
        if (timing)
            pa_operation_unref(timing);
        timing = pa_stream_update_timing_info(stream, reported, this);
        last_asked = now;
    }

    bool waiting_for_report() const { return timing && pa_operation_get_state(timing) == PA_OPERATION_RUNNING; }

    bool unanswered() const { return waiting_for_report() && steady::now() - last_asked > longest_answer; }

    /// A report that comes after the server has not answered for a while may have been taken before it went on with
    /// its sink, so another is asked at once. What the server holds beyond what it would hold had it played all
    /// along is late by as long as it stopped: it is dropped, and playing starts again at the lead.
    void take_report() {
        const pa_timing_info& report = *pa_stream_get_timing_info(stream);
        // The messages that it sent as it went on come before the answer to a question asked after it, so the
        // hold-up is over with the first answer in time that finds it playing.
        const bool late_answer = steady::now() - last_asked > longest_answer;
        if (late_answer)
            last_asked = {};
        held_up = late_answer || (held_up && !report.playing);
        const std::optional<pa_timing_info> before = std::exchange(previous, report);
        const auto sound = [](const pa_timing_info& known) {
            return !known.write_index_corrupt && !known.read_index_corrupt;
        };
        if (!before || !sound(*before) || !sound(report) || !report.playing)
            return;
        const double written = static_cast<double>(report.write_index - before->write_index) / frame_bytes();
        const double expected = std::max(held(*before, report.timestamp) + written, 0.0);
        const auto late = static_cast<long>(held(report, report.timestamp) - expected);
        if (late <= lead / 2)
            return;
        note_event("stale", late);
        held_up = true;
        previous.reset();  // the flush moves the server's write index
        last_asked = {};
        if (pa_operation* flush = pa_stream_flush(stream, nullptr, nullptr))
            pa_operation_unref(flush);
    }

    long frame_bytes() const { return channels * static_cast<long>(sizeof(int16_t)); }

    /// False, with the reason in `failure`, when the server is gone or has not answered by the deadline.
    template <typename Done>
    bool wait_until(Done done) {
        while (!done()) {
            if (pa_mainloop_iterate(loop, 0, nullptr) < 0)
                return refused(pa_strerror(pa_context_errno(context)));
            if (steady::now() > deadline) {
                contact = server_contact::silent;
                return refused(format_text("no answer within %d s", patience_seconds).c_str());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    /// Reads what the server has said since the last look. False once the stream is gone.
    bool look() {
        if (!stream)
            return false;
        if (pa_mainloop_iterate(loop, 0, nullptr) < 0 || pa_stream_get_state(stream) != PA_STREAM_READY)
            return interrupted(pa_strerror(pa_context_errno(context)));
        return true;
    }

    bool refused(const char* why) {
        failure = format_text("Sound server: %s", why);
        close();
        return false;
    }

    bool interrupted(const char* why) {
        note_event("error", 0);
        failure = format_text("Sound output interrupted: %s", why);
        log_error("%s\n", failure.c_str());
        close();
        return false;
    }

    void close() {
        if (timing) {
            if (waiting_for_report())
                pa_operation_cancel(timing);  // its answer would come to an output that is gone
            pa_operation_unref(timing);
            timing = nullptr;
        }
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        if (loop) {
            pa_mainloop_free(loop);
            loop = nullptr;
        }
    }

    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_operation* timing = nullptr;
    steady::time_point deadline;
    steady::time_point last_asked;
    std::optional<pa_timing_info> previous;  // the report before the last, as it came
    long lead = 0;
    bool playing = false;
    bool held_up = false;  // since the server answered late or held back its sound, until it is found playing
};

}  // namespace

std::unique_ptr<pcm_output> open_sound_server(unsigned rate, int channels) {
    auto output = std::make_unique<sound_server_output>();
    output->open(rate, channels);
    return output;
}
