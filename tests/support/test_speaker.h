// The stand-in for the host's sound output. It plays as the test's clock moves, and keeps what it has played.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct test_speaker {
    bool present = true;
    double speed = 1;       ///< of its crystal; at 0 it hangs
    bool swallows = false;  ///< it plays whatever it gets at once
    int gulp = 64;          ///< frames that it takes at a time
    bool recording = true;

    int rate = 0;  ///< as opened; 0 while it is closed
    int channels = 0;
    int underruns = 0;
    int writes = 0;
    std::vector<int16_t> left;  ///< all that was written; in mono both sides are the same
    std::vector<int16_t> right;
};

inline test_speaker speaker;

/// In Hz, from the times at which the wave rises through its mean. 0 for silence.
double measure_pitch(std::span<const int16_t> samples, double sample_rate);

/// The largest distance from 0.
int peak_of(std::span<const int16_t> samples);
