#pragma once
// Our path against a baseline in one benchmark. Both run in every iteration,
// one right after the other, so that a busy machine weighs on both alike; the
// ratio is taken of the medians of their per-iteration times, so that one
// slow outlier does not move it. The benchmark's own time is ours (manual time).
//
// runComparisons() replaces BENCHMARK_MAIN and ends the usual report with one
// line per comparison: the median ratio over the repetitions that ran.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds that f takes.
template <class F>
double timed(F&& f) {
    auto t = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t).count();
}

class Comparison {
public:
    Comparison(std::string ours, std::string baseline) : oursName_(std::move(ours)), baseName_(std::move(baseline)) {}

    // One iteration's times, in seconds; ours becomes the iteration's time.
    void add(benchmark::State& state, double ours, double baseline) {
        ours_.push_back(ours);
        base_.push_back(baseline);
        state.SetIterationTime(ours);
    }
    // A further path timed beside the two, reported but not in the ratio.
    void addOther(const std::string& name, double seconds) { others_[name].push_back(seconds); }

    // Counters: the medians in milliseconds and their ratio (ours / baseline).
    void report(benchmark::State& state) const {
        double o = median(ours_), b = median(base_);
        state.counters[oursName_ + "_ms"] = o * 1e3;
        state.counters[baseName_ + "_ms"] = b * 1e3;
        for (const auto& [name, times] : others_) state.counters[name + "_ms"] = median(times) * 1e3;
        state.counters["ratio"] = b > 0 ? o / b : 0;
    }

private:
    std::string oursName_, baseName_;
    std::vector<double> ours_, base_;
    std::map<std::string, std::vector<double>> others_;
};

// Runs the benchmarks, then prints "<name>: ratio <median over repetitions>"
// for each benchmark that reported a ratio.
inline int runComparisons(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    struct Collect : benchmark::ConsoleReporter {
        std::map<std::string, std::vector<double>> ratios;
        std::vector<std::string> order;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& r : runs) {
                if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
                auto it = r.counters.find("ratio");
                if (it == r.counters.end()) continue;
                std::string name = r.run_name.str();
                if (!ratios.count(name)) order.push_back(name);
                ratios[name].push_back(it->second.value);
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& name : reporter.order) {
        const auto& r = reporter.ratios[name];
        std::printf("%s: ratio %.2f (median of %zu)\n", name.c_str(), median(r), r.size());
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
