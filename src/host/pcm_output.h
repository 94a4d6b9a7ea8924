// The ways out to a speaker that the host knows, beneath what host/pcm.h promises. Counts are in frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class pcm_output {
public:
    virtual ~pcm_output() = default;

    unsigned rate = 0;
    int channels = 0;
    long capacity = 0;  ///< the most it can hold
    long period = 0;    ///< the steps in which it plays and reports
    /// Why it did not open or start, or why it cannot go on; empty while all is well.
    std::string failure;
    /// How far it came with a sound server. ALSA's default device may lead to a server that answered, and would be
    /// held up by one that did not answer.
    enum class server_contact { none, answered, silent } contact = server_contact::none;

    /// Playing starts when so many frames are queued, and again after it has run dry. False, with `failure` set,
    /// when it cannot start.
    virtual bool start_at(long frames) = 0;
    /// Written and not yet played. Nothing when it cannot tell, or has broken.
    virtual std::optional<long> queued() = 0;
    /// Written and not yet heard: what is queued and what is on its way to the speaker. It may be as of the last look
    /// at the queue. Nothing when it cannot tell.
    virtual std::optional<long> delay() = 0;
    /// Started and not run dry since, as far as it knows.
    virtual bool running() = 0;
    /// Never waits, and never takes more than it has room for. Answers how many frames it took, or nothing when it
    /// broke.
    virtual std::optional<long> write(std::span<const int16_t> samples) = 0;
    /// False once it cannot go on.
    virtual bool usable() const = 0;
};

/// Where ALSA looks for its default device.
enum class alsa_configuration {
    host,  ///< ALSA's own configuration with what the host and the user add to it, which may lead to a sound server
    own,   ///< ALSA's own configuration alone: the card's default device, which never leads to a sound server
};

/// A sound server's own protocol. One that did not open says why in `failure`.
std::unique_ptr<pcm_output> open_sound_server(unsigned rate, int channels);
/// ALSA's default device. One that did not open says why in `failure`.
std::unique_ptr<pcm_output> open_alsa(unsigned rate, int channels, alsa_configuration configuration);

/// Each output tells these to what holds the queue.
void note_underrun();
void note_event(const char* event, long frames);
