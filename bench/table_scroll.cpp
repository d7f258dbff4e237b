// A table of 1,000 rows scrolled from top to bottom in 20-point steps, each
// step followed by the layout pass, as a flick through a long list does.
// Counters: cells asked of the data source, cells reused from the pool and
// cells laid out per scroll, so that list screens have a budget to stay within.

#include <benchmark/benchmark.h>

#include "base/RunLoop.h"
#include "uikit/UIKit.h"

namespace {

using namespace uikit;

// Serves as both data source and delegate, so one object answers for the row count, the cells and
// their fixed height.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> titles;
    Rows() {
        // The 1,000 titles are built once here, so the timed scroll only sets text and pays for no
        // string building per row.
        for (int i = 0; i < 1000; ++i) titles.push_back("MV " + std::to_string(i) + " 的标题");
    }
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(titles.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier("MVCell");
        // A new cell is made only when the pool holds none under "MVCell"; the table's stats count
        // these misses against reuse hits.
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "MVCell");
            cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        }
        // Every field is set on each call, new cell or reused, so a reused cell keeps no text or
        // image from its last row.
        cell->textLabel()->setText(titles[static_cast<size_t>(ip.row)]);
        // row % 37 gives 37 artist names that repeat, so row 40 reads "Artist 3".
        cell->detailTextLabel()->setText("Artist " + std::to_string(ip.row % 37));
        cell->imageView()->setImage(Image::named("MyMusic_WX_Cache"));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 82.0; }
};

void BM_TableScrollTopToBottom(benchmark::State& state) {
    base::RunLoop::main().reset();
    base::RunLoop::main().useManualClock();
    resetForTests();
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto table = std::make_shared<TableView>(Rect{0, 64, 320, 367});
    auto rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    // The first layout pass sizes the content, so maxContentOffset gives the real bottom.
    View::runLayoutPass();
    double bottom = table->maxContentOffset().y;
    TableStats total;
    int64_t scrolls = 0;
    for (auto _ : state) {
        table->setContentOffset({0, 0});
        View::runLayoutPass();
        // Stats are reset only after the return to the top and its layout pass, so the counters
        // hold the downward scroll alone.
        table->resetStats();
        // Offsets run 0, 20, 40 and on while they stay within bottom, so a bottom of 100 gives six
        // steps and a bottom that is not a multiple of 20 is stopped short of.
        for (double y = 0; y <= bottom; y += 20) {
            table->setContentOffset({0, y});
            View::runLayoutPass();
        }
        benchmark::DoNotOptimize(table->visibleCells().size());
        total.cellRequests += table->stats().cellRequests;
        total.reuseHits += table->stats().reuseHits;
        total.cellsLaidOut += table->stats().cellsLaidOut;
        ++scrolls;
    }
    // Each total divided by the number of scrolls gives the average for one top-to-bottom scroll.
    state.counters["cells_asked"] = benchmark::Counter(static_cast<double>(total.cellRequests) / scrolls);
    state.counters["cells_reused"] = benchmark::Counter(static_cast<double>(total.reuseHits) / scrolls);
    state.counters["cells_laid_out"] = benchmark::Counter(static_cast<double>(total.cellsLaidOut) / scrolls);
    state.counters["rows"] = 1000;
    resetForTests();
    base::RunLoop::main().reset();
}
BENCHMARK(BM_TableScrollTopToBottom)->Unit(benchmark::kMillisecond);

// The same through the finger: flicks with deceleration on the run-loop clock.
void BM_TableFlickToBottom(benchmark::State& state) {
    base::RunLoop::main().reset();
    base::RunLoop::main().useManualClock();
    resetForTests();
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto table = std::make_shared<TableView>(Rect{0, 64, 320, 367});
    auto rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    View::runLayoutPass();
    int64_t flicks = 0;
    for (auto _ : state) {
        table->setContentOffset({0, 0});
        int n = 0;
        // Flicks repeat until the offset reaches the bottom, capped at 1,000 so a list that never
        // gets there still ends the iteration.
        while (table->contentOffset().y < table->maxContentOffset().y && n < 1000) {
            Finger::drag({160, 400}, {160, 120}, 0.1, 5);
            // Advancing the manual clock lets the deceleration after each drag run before the
            // offset is read again.
            base::RunLoop::main().advance(3);
            ++n;
        }
        flicks += n;
    }
    state.counters["flicks"] = benchmark::Counter(static_cast<double>(flicks) / static_cast<double>(state.iterations()));
    resetForTests();
    base::RunLoop::main().reset();
}
BENCHMARK(BM_TableFlickToBottom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
