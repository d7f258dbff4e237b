#pragma once
// The console report of Google Benchmark that also keeps each benchmark's
// adjusted real time by name, so that a program can print ratios after it.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct TimesReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
};
