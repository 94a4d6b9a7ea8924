// Runs the benchmarks, then prints every counter that they set as one "name value" line.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gathers the counters of each run, and whether one failed, while the base class still prints its
// usual console table. main hands it to the library and prints the gathered figures once the last
// benchmark is over. A run that ended in SkipWithError makes the exit status 1.
class figure_reporter : public benchmark::ConsoleReporter {
public:
    figure_reporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            failed |= run.error_occurred;
            // The library has applied rate and inversion flags by now, so the value is final.
            for (const auto& [name, counter] : run.counters)
                figures.emplace_back(name, counter.value);
        }
    }

    std::vector<std::pair<std::string, double>> figures;
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    figure_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const auto& [name, value] : reporter.figures)
        std::printf("%s %.2f\n", name.c_str(), value);
    return reporter.failed ? 1 : 0;
}
