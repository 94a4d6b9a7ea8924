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

#include "host/pcm_output.h"
#include "util/log.h"

namespace {

constexpr long period_microseconds = 15'000;
constexpr long buffer_microseconds = 200'000;
/// How long the server may take to answer the connection and the stream.
constexpr auto patience = std::chrono::seconds(3);

class sound_server_output final : public pcm_output {
public:
    ~sound_server_output() override { close(); }

    bool open(unsigned asked_rate, int asked_channels) {
        rate = asked_rate;
        channels = asked_channels;
        capacity = static_cast<long>(rate) * buffer_microseconds / 1'000'000;
        period = static_cast<long>(rate) * period_microseconds / 1'000'000;
        loop = pa_mainloop_new();
        if (!loop)
            return false;
        context = pa_context_new(pa_mainloop_get_api(loop), "VEXO");
        if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        return wait_until([this] { return settled(pa_context_get_state(context)); }) &&
               pa_context_get_state(context) == PA_CONTEXT_READY;
    }

    bool start_at(long frames) override {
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
        if (!wait_until([this] { return settled(pa_stream_get_state(stream)); }) ||
            pa_stream_get_state(stream) != PA_STREAM_READY)
            return refused(pa_strerror(pa_context_errno(context)));
        // Without a first report the queue would read as empty, and the time until the server begins to play
        // would be taken for playing.
        ask_for_timing();
        if (!wait_until([this] { return pa_stream_get_timing_info(stream) != nullptr; }))
            return refused("it gave no timing");
        return true;
    }

    std::optional<long> queued() override {
        if (!look())
            return std::nullopt;
        ask_for_timing();
        return latency();
    }

    /// As of the last look: reading the server's news costs more than what a moment adds to it.
    std::optional<long> delay() override { return stream ? latency() : std::nullopt; }

    bool running() override { return stream && playing; }

    std::optional<long> write(std::span<const int16_t> samples) override {
        if (!stream)
            return std::nullopt;
        const long room = std::max(capacity - latency().value_or(0), 0L);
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
    /// host it was found some 30 ms above what the server held, enough to let it run dry.
    std::optional<long> latency() {
        const pa_timing_info* report = pa_stream_get_timing_info(stream);
        if (!report || report->write_index_corrupt || report->read_index_corrupt)
            return std::nullopt;  // the first report is still on its way
        timeval now{};
        gettimeofday(&now, nullptr);
        const double since = report->playing ? pa_timeval_diff(&now, &report->timestamp) / 1e6 : 0;
        const double held = static_cast<double>(report->write_index - report->read_index) / frame_bytes() +
                            (report->sink_usec / 1e6 - since) * rate;
        return std::max(static_cast<long>(held), 0L);
    }

    static bool settled(pa_context_state_t state) { return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state); }
    static bool settled(pa_stream_state_t state) { return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state); }

    static void ran_dry(pa_stream*, void* self) {
        static_cast<sound_server_output*>(self)->playing = false;
        note_underrun();
        log_error("Sound output interrupted: it ran dry\n");
    }

    static void started(pa_stream*, void* self) { static_cast<sound_server_output*>(self)->playing = true; }

    /// Left to itself the library asks the server less and less often. Asked every few frames, the queue is never
    /// known from long ago; and a server held up since its report holds more than the reckoning says, not less. A
    /// report from before the server started or stopped is asked again at once: one taken while it waited to start
    /// would have the queue stand still.
    void ask_for_timing() {
        constexpr auto interval = std::chrono::milliseconds(50);
        const auto now = std::chrono::steady_clock::now();
        const pa_timing_info* report = pa_stream_get_timing_info(stream);
        const bool outdated = !report || (report->playing != 0) != playing || now - last_asked >= interval;
        if (!outdated || (timing && pa_operation_get_state(timing) == PA_OPERATION_RUNNING))
            return;
        if (timing)
            pa_operation_unref(timing);
        timing = pa_stream_update_timing_info(stream, nullptr, nullptr);
        last_asked = now;
    }

    long frame_bytes() const { return channels * static_cast<long>(sizeof(int16_t)); }

    template <typename Done>
    bool wait_until(Done done) {
        for (const auto start = std::chrono::steady_clock::now(); !done();) {
            if (pa_mainloop_iterate(loop, 0, nullptr) < 0 || std::chrono::steady_clock::now() - start > patience)
                return false;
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
        log_error("Sound server: %s\n", why);
        close();
        return false;
    }

    bool interrupted(const char* why) {
        note_event("error", 0);
        log_error("Sound output interrupted: %s\n", why);
        close();
        return false;
    }

    void close() {
        if (timing) {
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
    std::chrono::steady_clock::time_point last_asked;
    bool playing = false;
};

}  // namespace

std::unique_ptr<pcm_output> open_sound_server(unsigned rate, int channels) {
    auto output = std::make_unique<sound_server_output>();
    if (!output->open(rate, channels))
        return nullptr;
    return output;
}
