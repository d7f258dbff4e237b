// The chart tab's period store: a period reply for an area holding ten years
// of weekly periods (merge the new period in front, archive every area's
// entry as one keyed archive, store it and write the user defaults) with nine
// other areas stored, against archiving and storing that area's entry alone.
// The ratio (printed at the end) is what keeping all areas in one archive costs.
//
//   ./build/bench/bench_chart_periods

#include <benchmark/benchmark.h>

#include <filesystem>

#include "Compare.h"
#include "base/KeyedArchive.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "base/Value.h"
#include "catalogue/QViewController.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAreas = 10;
constexpr int kYears = 10;
constexpr int kWeeks = 52;
const std::string kArea = "A0";

base::Value period(int year, int no) {
    return base::Value::dict({{"year", year},
                              {"no", no},
                              {"dateCode", static_cast<long long>(year) * 100 + no},
                              {"beginDateText", "01.01"},
                              {"endDateText", "01.07"}});
}

// Ten years of weeks, newest first, as a full reply lists them.
base::Value entry() {
    base::Value years = base::Value::array();
    base::Value periods = base::Value::array();
    for (int y = 2012 + kYears - 1; y >= 2012; --y) {
        years.append(y);
        for (int no = kWeeks; no >= 1; --no) periods.append(period(y, no));
    }
    return base::Value::dict({{"years", years}, {"periods", periods}, {"dateCode", periods[0]["dateCode"]}});
}

struct World {
    std::string home;
    std::string baseline;  // QLIST_PERIOD with ten areas of ten years each
    base::Value oneEntry;

    World() {
        home = (fs::temp_directory_path() / ("krm-bench-periods-" + std::to_string(::getpid()))).string();
        fs::remove_all(home);
        fs::create_directories(home);
        base::Sandbox::setHome(home);
        base::RunLoop::main().useManualClock();
        oneEntry = entry();
        base::Value all = base::Value::dict();
        for (int a = 0; a < kAreas; ++a) all.set("QLIST_PERIODS_A" + std::to_string(a), oneEntry.deepCopy());
        baseline = base::KeyedArchive::archive(all);
    }
    ~World() { fs::remove_all(home); }
    static World& get() {
        static World w;
        return w;
    }
};

// Both paths in every iteration, in turn: the reply handled by the screen (on
// the stored ten areas, put back before each run) and the one entry stored alone.
void BM_PeriodReply(benchmark::State& state) {
    auto& world = World::get();
    auto screen = std::make_shared<QViewController>();
    // One week newer than the held ten years: merged in front.
    const base::Value years = base::Value::array({2012 + kYears});
    const base::Value periods = base::Value::array({period(2012 + kYears, 1)});
    auto& defaults = base::UserDefaults::standard();
    auto reply = [&] {
        screen->insertCacheItem(years, periods, kArea);
        if (screen->tempPeriodsArray.size() != kYears * kWeeks + 1) state.SkipWithError("the new period was not merged");
    };
    auto alone = [&] {
        base::Value entry = base::Value::dict({{"QLIST_PERIODS_" + kArea, world.oneEntry}});
        defaults.setObject("QLIST_PERIOD_ALONE", base::Value::data(base::KeyedArchive::archive(entry)));
        defaults.synchronize();
    };
    bench::Comparison cmp("all_areas", "entry_alone");
    for (auto _ : state) {
        defaults.setObject(QViewController::kPeriodsKey, base::Value::data(world.baseline));
        defaults.removeObjectForKey("QLIST_PERIOD_ALONE");
        double ours = 0, base = 0;
        if (state.iterations() % 2 == 0) {
            base = bench::timed(alone);
            ours = bench::timed(reply);
        } else {
            ours = bench::timed(reply);
            base = bench::timed(alone);
        }
        cmp.add(state, ours, base);
    }
    cmp.report(state);
    defaults.removeObjectForKey("QLIST_PERIOD_ALONE");
}

BENCHMARK(BM_PeriodReply)->UseManualTime()->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
