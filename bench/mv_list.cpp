// A "video/list.json" page of 20 and of 500 MVs, from the socket to filled MV
// cells (server client, list engine, cell controller, table layout), against
// the raw HTTP fetch of the same request and reply. The two run in turn in
// every iteration; between iterations, untimed, the manual clock moves on so
// that fades, wheels and timers end. The median ratio is printed per size.
//
//   ./build/bench/bench_mv_list

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "Compare.h"
#include "base/Heap.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/ImageManager.h"
#include "core/ImageObjectManager.h"
#include "core/ShareConfig.h"
#include "net/NetSettings.h"
#include "net/Request.h"
#include "service/Service.h"
#include "ui/ExpandVideoTableViewCell.h"
#include "ui/TableViewControl.h"
#include "ui/VideoCellControl.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"
#include "krm_paths.h"

namespace fs = std::filesystem;
using namespace uikit;

namespace {

constexpr const char* kArea = "BENCH";

// The stand-in with an extra area of 500 MVs, in a copy of the fixtures.
struct World {
    std::string dataDir, home;
    std::unique_ptr<service::Service> service;
    std::shared_ptr<Window> window;

    World() {
        auto tmp = fs::temp_directory_path() / ("krm-bench-mvlist-" + std::to_string(::getpid()));
        fs::remove_all(tmp);
        dataDir = (tmp / "data").string();
        home = (tmp / "home").string();
        fs::create_directories(home);
        fs::copy(KRM_SERVICE_DATA_DIR, dataDir, fs::copy_options::recursive);
        std::ifstream in(dataDir + "/mvs.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        base::Value mvs = base::Value::parseJSON(text);
        base::Value first = mvs.at(0);
        for (int i = 0; i < 500; ++i) {
            base::Value mv = first.deepCopy();
            mv.set("id", 900000 + i);
            mv.set("area", kArea);
            mv.set("title", "压测MV " + std::to_string(i));
            mvs.append(mv);
        }
        std::ofstream(dataDir + "/mvs.json") << mvs.toJSON();

        base::heap::keepFreedMemory();  // as the client program does at start
        base::Sandbox::setHome(home);
        base::RunLoop::main().useManualClock();
        service::Options o;
        o.dataDir = dataDir;
        service = std::make_unique<service::Service>(o);
        service->start();
        net::setLoopbackOnly(true);
        net::setConnectTo("", 80, "127.0.0.1", service->port());
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    ~World() {
        service->stop();
        fs::remove_all(fs::path(dataDir).parent_path());
    }
    static World& get() {
        static World w;
        return w;
    }
};

// The least list screen: the engine fills rows, the cell controller fills MV cells.
class ListScreen : public ViewController, public TableViewControlDelegate {
public:
    std::shared_ptr<TableView> table;
    std::shared_ptr<TableViewControl> engine;
    std::shared_ptr<VideoCellControl> cells;
    DataRequest request;
    bool done = false;

    void loadView() override {
        ViewController::loadView();
        table = std::make_shared<TableView>(Rect{0, 0, 320, 460});
        view()->addSubview(table);
        engine = TableViewControl::initWithTableView(table);
        auto self = std::static_pointer_cast<ListScreen>(shared_from_this());
        engine->setTableviewControlDelegate(self);
        cells = VideoCellControl::initWithTableView(table, view(), self);
    }
    void load(int size) {
        done = false;
        engine->refreshState = 0;
        std::weak_ptr<ListScreen> weak = std::static_pointer_cast<ListScreen>(shared_from_this());
        request.sendWithError(
            weak.lock(), ShareConfig::contentBase() + "video/list.json#GET#",
            base::Value::dict({{"offset", 0}, {"size", size}, {"area", kArea}}),
            [weak](base::Value reply) {
                if (auto s = weak.lock()) {
                    s->engine->tableViewSucessRequest(reply.dictValue("success"));
                    s->cells->dataAry = s->engine->dataAry;
                    s->table->layoutIfNeeded();
                    s->done = true;
                }
            },
            [weak](const std::shared_ptr<net::Request>&) {
                if (auto s = weak.lock()) s->done = true;
            });
    }
    std::shared_ptr<TableViewCell> customTableView(TableView& t, const IndexPath&) override {
        if (auto reused = std::dynamic_pointer_cast<VideoTableViewCell>(t.dequeueReusableCellWithIdentifier("mv")))
            return reused;
        return ExpandVideoTableViewCell::initWithStyle(TableViewCellStyle::Default, "mv");
    }
    void customCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) override {
        cells->managerTheCell(std::dynamic_pointer_cast<VideoTableViewCell>(cell), ip);
    }
    bool customCellDataAry(base::Value& rows, const base::Value& success) override {
        for (const auto& mv : success.arrayValue("videos").items()) rows.append(mv);
        return true;
    }
};

// The request the screen's client sends for this page, sent by hand: the same
// address, method, form, user agent and compression, without the client.
struct RawRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> form;

    explicit RawRequest(int size) {
        const std::string spec = ShareConfig::contentBase() + "video/list.json";
        url = DataRequest::rewriteHost(spec, DataRequest::gatewayAddress()).value_or(spec);
        base::Value params = DataRequest::buildParams(
            base::Value::dict({{"offset", 0}, {"size", size}, {"area", kArea}}), false, std::nullopt);
        for (const auto& [key, value] : params.entries()) form.emplace_back(key, value.stringValue());
    }
    size_t fetch() const {
        auto r = net::Request::create(url);
        r->setMethod("GET");
        r->setTimeout(10);
        r->setAcceptCompressed(true);
        r->setUserAgent(DataRequest::userAgent());
        for (const auto& [key, value] : form) r->addPostValue(key, value);
        r->startAsynchronous();
        base::RunLoop::main().runUntil([&] { return r->isFinished(); }, 10);
        return r->responseData().size();
    }
};

// Lets the last page's fades, wheels, timers and image loads run out, outside
// the timed part, so that no iteration inherits the work of the one before.
// The stand-in's request log and the animation log are emptied too, so that
// memory stays flat however long the benchmark runs.
void settle() {
    auto images = ImageManager::getInstance().managerObj();
    base::RunLoop::main().runUntil([&] { return !images || images->loadingCount() == 0; }, 10);
    base::RunLoop::main().advance(5);
    View::clearAnimationLog();
    World::get().service->clearRequests();
}

// Raw fetch and socket to cells, both in every iteration.
void BM_ListPage(benchmark::State& state) {
    auto& world = World::get();
    const int size = static_cast<int>(state.range(0));
    auto screen = std::make_shared<ListScreen>();
    world.window->setRootViewController(screen);
    screen->view();
    RawRequest raw(size);
    bench::Comparison cmp("cells", "raw");
    size_t rows = 0, bytes = 0;
    auto full = [&] {
        screen->load(size);
        base::RunLoop::main().runUntil([&] { return screen->done; }, 10);
    };
    for (auto _ : state) {
        // Alternate which goes first, so that neither always meets a warmer server.
        double base = 0, ours = 0;
        if (state.iterations() % 2 == 0) {
            base = bench::timed([&] { bytes = raw.fetch(); });
            ours = bench::timed(full);
        } else {
            ours = bench::timed(full);
            base = bench::timed([&] { bytes = raw.fetch(); });
        }
        rows = screen->engine->dataAry.size();
        if (rows != static_cast<size_t>(size)) state.SkipWithError("the page came back short");
        cmp.add(state, ours, base);
        settle();
    }
    cmp.report(state);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["reply_bytes"] = static_cast<double>(bytes);
    world.window->setRootViewController(nullptr);
    settle();
}

BENCHMARK(BM_ListPage)->Arg(20)->Arg(500)->UseManualTime()->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
