// Measures our code against a library that does the same job.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

double cpu_time(auto work) {
    const std::clock_t start = std::clock();
    work();
    return static_cast<double>(std::clock() - start);
}

/// Their time over ours. The two take turns, and each is judged by its best round.
double speed_ratio(benchmark::State& state, auto theirs, auto ours) {
    double their_best = INFINITY;
    double our_best = INFINITY;
    while (state.KeepRunning()) {
        their_best = std::min(their_best, cpu_time(theirs));
        our_best = std::min(our_best, cpu_time(ours));
    }
    return their_best / our_best;
}
