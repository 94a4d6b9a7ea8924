// The ways out to a speaker that the host knows, beneath what host/pcm.h promises. Counts are in frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class pcm_output {
public:
    virtual ~pcm_output() = default;

    unsigned rate = 0;
    int channels = 0;
    long capacity = 0;  ///< the most it can hold
    long period = 0;    ///< the steps in which it plays and reports

    /// Playing starts when so many frames are queued, and again after it has run dry.
    virtual bool start_at(long frames) = 0;
    /// Written and not yet played. Nothing when it cannot tell, or has broken.
    virtual std::optional<long> queued() = 0;
    /// Written and not yet heard: what is queued and what is on its way to the speaker. It may be as of the last look
    /// at the queue.
    virtual std::optional<long> delay() = 0;
    /// Started and not run dry since.
    virtual bool running() = 0;
    /// Never waits. Answers how many frames it took, or nothing when it broke.
    virtual std::optional<long> write(std::span<const int16_t> samples) = 0;
    /// False once it cannot go on.
    virtual bool usable() const = 0;
};

/// A sound server's own protocol. Nothing when none answers.
std::unique_ptr<pcm_output> open_sound_server(unsigned rate, int channels);
/// ALSA's default device.
std::unique_ptr<pcm_output> open_alsa(unsigned rate, int channels);

/// Each output tells these to what holds the queue.
void note_underrun();
void note_event(const char* event, long frames);
