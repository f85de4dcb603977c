#pragma once
// The ratio table of the benchmarks that measure us beside an anchor.
//
// A pair is named X/us and X/<anchor>; after the usual table the ratio
// us / anchor of every pair is printed (below 1.0 is faster than the anchor).
// Each side's time is the median of its repetitions, not the last one, so
// that one disturbed repetition does not move the ratio. Without a
// --benchmark_repetitions argument the programs run five.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qz7bench {

class TRATIOREPORTER : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
                Times[PairName(run)].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                Medians[PairName(run)] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::map<std::string, double> times = Medians;
        for (auto& [name, samples] : Times)
            times[name] = Median(samples);
        size_t repetitions = 0;
        for (const auto& [name, samples] : Times)
            repetitions = std::max(repetitions, samples.size());
        std::printf("\nus / anchor, medians of %zu repetitions each\n", repetitions);
        std::printf("%-32s %-22s %10s\n", "pair", "anchor", "us/anchor");
        for (const auto& [name, time] : times) {
            const size_t slash = name.rfind("/us");
            if (slash == std::string::npos || slash + 3 != name.size())
                continue;
            const std::string stem = name.substr(0, slash + 1);
            for (const auto& [other, anchorTime] : times)
                if (other != name && other.compare(0, stem.size(), stem) == 0 && anchorTime > 0)
                    std::printf("%-32s %-22s %10.3f\n", name.substr(0, slash).c_str(),
                                other.substr(stem.size()).c_str(), time / anchorTime);
        }
    }

private:
    // The name as registered, without the suffixes the library adds for
    // settings such as real time.
    static std::string PairName(const Run& run)
    {
        std::string name = run.run_name.str();
        for (const char* suffix : {"/real_time", "/manual_time"}) {
            const size_t n = std::strlen(suffix);
            if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
                name.resize(name.size() - n);
        }
        return name;
    }
    static double Median(std::vector<double> samples)
    {
        std::sort(samples.begin(), samples.end());
        const size_t n = samples.size();
        return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> Times;
    std::map<std::string, double> Medians;
};

// The arguments with --benchmark_repetitions=5 added unless one was given.
inline std::vector<char*> WithRepetitions(int argc, char** argv)
{
    static char fiveRepetitions[] = "--benchmark_repetitions=5";
    std::vector<char*> args(argv, argv + argc);
    const bool given = std::any_of(args.begin(), args.end(), [](const char* a) {
        return std::strncmp(a, "--benchmark_repetitions", 23) == 0;
    });
    if (!given)
        args.push_back(fiveRepetitions);
    args.push_back(nullptr);
    return args;
}

// Runs the registered benchmarks with the ratio table.
inline int RunWithRatios(int argc, char** argv)
{
    std::vector<char*> args = WithRepetitions(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    TRATIOREPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace qz7bench
