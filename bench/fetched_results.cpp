// 1,000 play-history entries inserted one change at a time and then deleted
// one at a time, each change saved to the store, with a list showing the
// history: through the editable list base, which applies each report of the
// fetched-results controller as one animated row, against reloading the whole
// table after each change. Each path has its own store in memory, table and
// controller; both run in every iteration. Reports both median times and
// their ratio (base / reload), and the cells each path asked of its list per
// change; the benchmark's own time is the base's.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Compare.h"
#include "base/RunLoop.h"
#include "core/RecentlyVideo.h"
#include "core/VideoDataStore.h"
#include "core/VideoInfo.h"
#include "ui/CoreDataTableViewController.h"
#include "uikit/UIKit.h"

namespace {

using namespace uikit;

constexpr int kChanges = 1000;

class Cells : public TableViewControlDelegate {
public:
    std::shared_ptr<TableViewCell> customTableView(TableView& table, const IndexPath&) override {
        auto cell = table.dequeueReusableCellWithIdentifier("History");
        return cell ? cell : std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "History");
    }
    void customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) override {
        cell->textLabel()->setText("MV " + std::to_string(ip.row));
    }
};

// The baseline: the controller's delegate reloads the table when a change is done.
class Reloading : public store::FetchedResultsControllerDelegate {
public:
    std::shared_ptr<TableView> table;
    void controllerDidChangeContent(store::FetchedResultsController&) override { table->reloadData(); }
};

// One list over its own store.
struct List {
    std::shared_ptr<store::Context> context;
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 64, 320, 367});
    std::shared_ptr<CoreDataTableViewController> engine = CoreDataTableViewController::initWithTableView(table, 0);
    std::shared_ptr<Cells> cells = std::make_shared<Cells>();
    std::shared_ptr<Reloading> reloading;
    std::shared_ptr<store::FetchedResultsController> controller;
    std::vector<std::shared_ptr<RecentlyVideo>> entries;

    List(Window& window, bool reload) {
        context = store::Context::open(VideoDataStore::model(), ":memory:");
        if (!context) std::abort();
        controller = store::FetchedResultsController::create(
            store::FetchRequest(RecentlyVideo::kEntityName).sortBy("recentlyDate", false), context);
        engine->setTableviewControlDelegate(cells);
        table->setDataSource(engine);
        table->setDelegate(engine);
        engine->setFetchedResultsController(controller);
        if (reload) {
            reloading = std::make_shared<Reloading>();
            reloading->table = table;
            controller->setDelegate(reloading);
        }
        if (!controller->performFetch()) std::abort();
        window.addSubview(table);
        table->reloadData();
        View::runLayoutPass();
    }
    // Each change saved on its own, and the screen laid out after it.
    void run() {
        for (int i = 0; i < kChanges; ++i) {
            auto video = context->insert<VideoInfo>(VideoInfo::kEntityName);
            video->setVideoId(i);
            video->setVideoRef(1);
            auto entry = context->insert<RecentlyVideo>(RecentlyVideo::kEntityName);
            entry->setRecentlyDate(1'700'000'000.0 + i);
            entry->setRecentlyVideo(video);
            if (!context->save()) std::abort();
            View::runLayoutPass();
            entries.push_back(entry);
        }
        for (auto& entry : entries) {
            context->deleteObject(entry->recentlyVideo());
            context->deleteObject(entry);
            if (!context->save()) std::abort();
            View::runLayoutPass();
        }
        entries.clear();
    }
};

void BM_HistoryChangesThroughTheListBase(benchmark::State& state) {
    base::RunLoop::main().reset();
    base::RunLoop::main().useManualClock();
    resetForTests();
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    List ours(*window, false), baseline(*window, true);
    ours.table->resetStats();
    baseline.table->resetStats();
    bench::Comparison cmp("rows", "reload");
    for (auto _ : state) {
        double o = 0, b = 0;
        // Alternate which goes first, so that neither always meets a warmer cache.
        if (state.iterations() % 2 == 0) {
            o = bench::timed([&] { ours.run(); });
            b = bench::timed([&] { baseline.run(); });
        } else {
            b = bench::timed([&] { baseline.run(); });
            o = bench::timed([&] { ours.run(); });
        }
        if (ours.table->numberOfRowsInSection(0) != 0 || baseline.table->numberOfRowsInSection(0) != 0)
            state.SkipWithError("a list is not empty after the deletes");
        cmp.add(state, o, b);
    }
    cmp.report(state);
    const double changes = static_cast<double>(state.iterations()) * 2 * kChanges;
    state.counters["rows_cells_asked"] = static_cast<double>(ours.table->stats().cellRequests) / changes;
    state.counters["reload_cells_asked"] = static_cast<double>(baseline.table->stats().cellRequests) / changes;
    state.SetItemsProcessed(state.iterations() * 2 * kChanges);
    resetForTests();
    base::RunLoop::main().reset();
}

}  // namespace

BENCHMARK(BM_HistoryChangesThroughTheListBase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
