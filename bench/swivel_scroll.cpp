// A horizontal strip (SwivelTableView) of 1,000 cells scrolled from end to end
// in 20-point steps, each step followed by the layout pass, against a plain
// table of the same cells (the same content views, 120 points each) scrolled
// the same way in the same iteration. The ratio after the usual report is the
// cost of the turned table and its turned cells.
//
//   ./build/bench/bench_swivel_scroll

#include <benchmark/benchmark.h>

#include "Compare.h"
#include "base/RunLoop.h"
#include "ui/SwivelTableView.h"
#include "uikit/UIKit.h"

namespace {

using namespace uikit;

constexpr int kCells = 1000;
constexpr double kExtent = 120;
constexpr double kAcross = 98;
constexpr double kLength = 320;

// The player's kind of cell: a thumbnail and a title.
ViewPtr makeCellContent(const Rect& rect) {
    auto view = std::make_shared<View>(rect);
    auto thumb = std::make_shared<ImageView>(Image::named("MyMusic_WX_Cache"));
    thumb->setFrame({10, 4, rect.width() - 20, rect.height() - 30});
    thumb->setTag(1);
    view->addSubview(thumb);
    auto title = std::make_shared<Label>(Rect{5, rect.height() - 22, rect.width() - 10, 18});
    title->setTag(2);
    view->addSubview(title);
    return view;
}

void fillCellContent(const ViewPtr& view, int row) {
    if (auto title = std::dynamic_pointer_cast<Label>(view->viewWithTag(2)))
        title->setText("MV " + std::to_string(row) + " 的标题");
}

class StripCells : public SwivelTableViewDelegate {
public:
    ViewPtr swivelTableViewViewForRect(SwivelTableView&, const Rect& rect) override { return makeCellContent(rect); }
    void swivelTableViewSetDataForView(SwivelTableView&, const ViewPtr& view, const IndexPath& ip) override {
        fillCellContent(view, ip.row);
    }
    std::optional<int> numberOfCellsForSwivelTableView(SwivelTableView&, int) override { return kCells; }
};

class PlainCells : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return kCells; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier("PlainCell");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "PlainCell");
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
            auto content = makeCellContent({0, 0, kAcross, kExtent});
            content->setTag(802);
            content->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
            cell->contentView()->addSubview(content);
        }
        fillCellContent(cell->contentView()->viewWithTag(802), ip.row);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return kExtent; }
};

struct World {
    std::shared_ptr<Window> window;
    World() {
        base::RunLoop::main().reset();
        base::RunLoop::main().useManualClock();
        resetForTests();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
    }
    ~World() {
        resetForTests();
        base::RunLoop::main().reset();
    }
};

// One pass from the start to the end of the list along its length.
template <class SetOffset>
void scrollEndToEnd(double end, SetOffset setOffset) {
    setOffset(0);
    View::runLayoutPass();
    for (double along = 0; along <= end; along += 20) {
        setOffset(along);
        View::runLayoutPass();
    }
}

// Both paths in every iteration, so that a busy machine weighs on both alike.
void BM_SwivelStripAgainstPlainTable(benchmark::State& state) {
    World world;
    auto strip = SwivelTableView::initWithFrameNumberOfColumns(Rect{0, 100, kLength, kAcross}, 0, kExtent);
    auto stripCells = std::make_shared<StripCells>();
    strip->setDelegate(stripCells);
    world.window->addSubview(strip);
    auto table = std::make_shared<TableView>(Rect{0, 100, kAcross, kLength});
    auto plainCells = std::make_shared<PlainCells>();
    table->setDataSource(plainCells);
    table->setDelegate(plainCells);
    world.window->addSubview(table);
    View::runLayoutPass();
    const double stripEnd = strip->tableView()->maxContentOffset().y;
    const double tableEnd = table->maxContentOffset().y;
    bench::Comparison cmp("swivel_strip", "plain_table");
    for (auto _ : state) {
        double ours = bench::timed([&] {
            scrollEndToEnd(stripEnd, [&](double along) { strip->setContentOffset({along, 0}); });
            benchmark::DoNotOptimize(strip->visibleViews().size());
        });
        double base = bench::timed([&] {
            scrollEndToEnd(tableEnd, [&](double along) { table->setContentOffset({0, along}); });
            benchmark::DoNotOptimize(table->visibleCells().size());
        });
        cmp.add(state, ours, base);
    }
    cmp.report(state);
    state.counters["cells"] = kCells;
}

BENCHMARK(BM_SwivelStripAgainstPlainTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
