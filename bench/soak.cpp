// A long session in the device shell, as a person walks it again and again:
// the MV tab, a detail page and back, the chart, the playlists, a playlist's
// page and back, the home page and a swipe. The shell runs in this process
// with its embedded stand-in on the manual clock. The peak memory (the
// process's maximum resident size) after the last round must stay within
// 10 % of the peak after the first tenth of the rounds: a long session runs
// in flat memory. Prints both, and exits 1 when the bound is not held.
//
//   ./build/bench/bench_soak                 # 1,500 rounds, peak checked against round 150
//   ./build/bench/bench_soak --rounds 300    # shorter (the check round is a tenth)

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Heap.h"
#include "shell/Shell.h"

namespace fs = std::filesystem;

namespace {

// Kilobytes: the peak resident size so far, and the resident size now.
long peakKB() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long residentKB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

const std::vector<std::string> kCircuit = {
    "tab MV",    "wait 1", "row 1", "wait 1", "back",       "wait 1", "tab Q榜", "wait 1", "tab 澜单",
    "wait 1",    "row 1",  "wait 1", "back", "wait 1",     "tab 首页", "wait 1", "swipe left", "wait 1",
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 1500;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: bench_soak [--rounds N]   (N at least 10; default 1500)\n";
            return 2;
        }
    }
    if (rounds < 10) {
        std::cerr << "bench_soak: --rounds wants 10 or more\n";
        return 2;
    }
    const int checkAt = rounds / 10;

    base::heap::keepFreedMemory();  // as the client program does
    const fs::path home = fs::temp_directory_path() / ("krm-bench-soak-" + std::to_string(::getpid()));
    fs::remove_all(home);
    shell::Options options;
    options.home = home.string();
    options.fresh = true;
    options.manualClock = true;
    std::ostringstream out;
    long peakAtCheck = 0;
    int status = 0;
    {
        shell::Shell sh(options, out);
        if (!sh.start()) {
            std::cerr << out.str();
            return 1;
        }
        auto run = [&](const std::string& line) {
            out.str("");
            if (sh.execute(line)) return true;
            std::cerr << "bench_soak: \"" << line << "\" failed:\n" << out.str();
            return false;
        };
        // The first-launch guide: to its last page and its "go" button.
        for (const char* line : {"swipe left", "swipe left", "tap Guide_Go_btn", "wait 1.5"})
            if (!run(line)) return 1;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 1; round <= rounds; ++round) {
            for (const auto& line : kCircuit)
                if (!run(line)) return 1;
            if (round == checkAt) peakAtCheck = peakKB();
            if (round == checkAt || round % 250 == 0 || round == rounds) {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::printf("round %5d  peak %7ld KB  resident %7ld KB  %6.1f s\n", round, peakKB(), residentKB(),
                            seconds);
                std::fflush(stdout);
            }
        }
        const long peakAtEnd = peakKB();
        const double growth = 100.0 * static_cast<double>(peakAtEnd - peakAtCheck) / static_cast<double>(peakAtCheck);
        std::printf("peak after %d rounds: %ld KB; after %d rounds: %ld KB (%+.1f %%, the bound is +10 %%)\n", checkAt,
                    peakAtCheck, rounds, peakAtEnd, growth);
        status = growth <= 10.0 ? 0 : 1;
    }
    fs::remove_all(home);
    return status;
}
