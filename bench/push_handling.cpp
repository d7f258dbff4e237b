// 1,000 remote notifications through the push handler (home page, chart, an
// MV region and a 澜单 reload in turn, over a tab screen that shows the
// badges): each one archives its data and its badge text into the user
// defaults and writes the file after every store, as the handler does. The
// baseline stores the same values and writes the file once at the end; the
// ratio (printed last) is the price of writing the file on every store.
//
//   ./build/bench/bench_push_handling

#include <benchmark/benchmark.h>

#include <filesystem>

#include "Compare.h"
#include "account/BadgeUtil.h"
#include "account/PushControl.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "base/Value.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNotifications = 1000;
// What else a user's defaults hold by then (area lists, chart periods, settings).
constexpr size_t kOtherDefaultsBytes = 16 * 1024;

class Delegate : public PushDelegate {
public:
    std::shared_ptr<uikit::TabBarController> tabs;
    int calls = 0;
    bool respondsToPushOperation(Operation) const override { return true; }
    void pushQchart() override { ++calls; }
    void pushHomePage() override { ++calls; }
    void pushVideo(const base::Value&, const std::string&, bool) override { ++calls; }
    void pushMVList(const base::Value&, const std::string&, bool) override { ++calls; }
    std::shared_ptr<uikit::TabBarController> rootTabBarController() const override { return tabs; }
};

base::Value notification(int i) {
    static const char* types[] = {"frontpage", "qchart", "video", "playlist"};
    const char* type = types[i % 4];
    base::Value data = i % 4 == 1 ? base::Value::dict({{"area", "ML"}, {"datecode", "201243"}})
                                  : base::Value::dict({{"id", i % 4 == 0 ? i : 0}, {"area", "HT"}});
    return base::Value::dict({{"dataType", type},
                              {"aps", base::Value::dict({{"badge", 1}, {"alert", "新内容"}})},
                              {"data", data}});
}

struct World {
    std::string home;
    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<PushControl> push;
    std::vector<base::Value> notes;

    World() {
        home = (fs::temp_directory_path() / ("krm-bench-push-" + std::to_string(::getpid()))).string();
        fs::remove_all(home);
        fs::create_directories(home);
        base::Sandbox::setHome(home);
        base::RunLoop::main().useManualClock();
        base::Device::current().setLocalTime(12);
        window = std::make_shared<uikit::Window>();
        window->makeKeyAndVisible();
        auto nav = std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>());
        nav->pushViewController(std::make_shared<uikit::ViewController>(), false);
        delegate->tabs = std::make_shared<uikit::TabBarController>();
        delegate->tabs->setViewControllers({nav});
        window->setRootViewController(delegate->tabs);
        base::RunLoop::main().advance(1);
        BadgeUtil::showBarBadge();
        push = PushControl::initWithDelegate(delegate);
        push->setIsActive(true);
        for (int i = 0; i < kNotifications; ++i) notes.push_back(notification(i));
        auto& defaults = base::UserDefaults::standard();
        defaults.setObject("OTHER_SETTINGS", base::Value::data(std::string(kOtherDefaultsBytes, 'x')));
        defaults.synchronize();
    }
    ~World() { fs::remove_all(home); }
    static World& get() {
        static World w;
        return w;
    }
};

void BM_PushHandling(benchmark::State& state) {
    auto& world = World::get();
    auto& defaults = base::UserDefaults::standard();
    auto handled = [&] {
        for (const auto& n : world.notes) world.push->pushWithDictionary(n);
        if (!defaults.exists("PUSH_DATA_MVLIST")) state.SkipWithError("the notifications were not handled");
    };
    // The same stores, the file written once.
    auto storeOnce = [&] {
        int count = 0;
        for (const auto& n : world.notes) {
            const std::string type = n.stringValue("dataType");
            const base::Value data = n.dictValue("data");
            const char* key = type == "frontpage" ? "B_HOMEPAGE" : type == "qchart" ? "B_QCHART"
                              : type == "video"   ? "B_VIDEO"
                                                  : "B_MVLIST";
            const base::Value value = type == "video" ? data["area"] : type == "playlist" ? base::Value(key) : data;
            defaults.setObject(key, base::Value::data(base::KeyedArchive::archive(value)));
            defaults.setString(type == "frontpage" ? "B_BADGE_HOMEPAGE" : "B_BADGE", std::to_string(++count));
        }
        defaults.synchronize();
    };
    bench::Comparison cmp("sync_every_store", "sync_once");
    for (auto _ : state) {
        double ours = 0, base = 0;
        if (state.iterations() % 2 == 0) {
            base = bench::timed(storeOnce);
            ours = bench::timed(handled);
        } else {
            ours = bench::timed(handled);
            base = bench::timed(storeOnce);
        }
        cmp.add(state, ours, base);
        uikit::View::clearAnimationLog();
    }
    cmp.report(state);  // milliseconds for 1,000 notifications: microseconds for one
}

BENCHMARK(BM_PushHandling)->UseManualTime()->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
