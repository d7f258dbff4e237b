// The two library lists rebuilt from the store, as they are on every
// notification of the download engine and every appearance of the history:
// the downloads screen's refreshData over 500 downloads (half of them
// finished, each finished one with its file on disk) and the history's
// refreshNewestData over a full history of 100 entries, each against the
// store's bare fetch of the same rows with their MV records read. Both run in
// every iteration, in turn; each benchmark reports both median times and
// their ratio (screen / fetch); the benchmark's own time is the screen's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Compare.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/RecentlyVideo.h"
#include "core/VideoInfo.h"
#include "playback/DownLoadViewController.h"
#include "playback/PlayHistoryListViewController.h"
#include "playback/ShareDownFileObj.h"
#include "uikit/UIKit.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDownloads = 500;
constexpr int kHistory = 100;

struct World {
    std::string home;
    World() {
        home = (fs::temp_directory_path() / ("krm-bench-library-" + std::to_string(::getpid()))).string();
        fs::remove_all(home);
        fs::create_directories(home);
        base::Sandbox::setHome(home);
        base::RunLoop::main().useManualClock();
        CoreDataObject& store = *CoreDataObject::getInstance();
        auto& context = *store.context;
        fs::create_directories(ShareDownFileObj::downloadDirectory());
        for (int i = 0; i < kDownloads; ++i) {
            auto video = context.insert<VideoInfo>(VideoInfo::kEntityName);
            video->setDataForDict(base::Value::dict({{"id", 300000 + i},
                                                     {"title", "MV " + std::to_string(i)},
                                                     {"thumbnailPic", "http://img.example/" + std::to_string(i) + ".png"},
                                                     {"url", "http://media.example/" + std::to_string(i) + ".mp4"}}));
            video->setVideoRef(1);
            auto row = context.insert<DownVideo>(DownVideo::kEntityName);
            row->setDownVideo(video);
            row->setDownDate(1'700'000'000.0 + i);
            if (i % 2 == 0) {
                row->setDownState(DownVideo::Finished);
                row->setFinishDate(1'700'100'000.0 - i);
                std::ofstream(ShareDownFileObj::downFilePath(300000 + i), std::ios::binary) << "mv";
            } else {
                row->setDownState(DownVideo::Paused);
            }
        }
        for (int i = 0; i < kHistory; ++i) {
            auto video = context.insert<VideoInfo>(VideoInfo::kEntityName);
            video->setDataForDict(base::Value::dict({{"id", 400000 + i}, {"title", "MV " + std::to_string(i)}}));
            video->setVideoRef(1);
            auto entry = context.insert<RecentlyVideo>(RecentlyVideo::kEntityName);
            entry->setRecentlyDate(1'700'000'000.0 + i);
            entry->setRecentlyVideo(video);
        }
        store.saveData();
    }
    ~World() { fs::remove_all(home); }
    static World& get() {
        static World w;
        return w;
    }
};

// The rows and their MV records as the store hands them out, a few fields of each read.
size_t bareFetch(const char* entity, const char* sortKey, const char* relationship, std::int64_t limit) {
    store::FetchRequest request(entity);
    request.sortBy(sortKey, false).prefetching(relationship);
    if (limit > 0) request.withLimit(limit);
    size_t chars = 0;
    for (const auto& row : CoreDataObject::getInstance()->context->fetch(request)) {
        auto video = std::dynamic_pointer_cast<VideoInfo>(row->object(relationship));
        if (video) chars += video->videoTitle().size() + static_cast<size_t>(video->videoId() & 1);
        chars += static_cast<size_t>(row->intValue(relationship == std::string("downVideo") ? "downState" : "recentlyDate") & 1);
    }
    return chars;
}

template <class Screen, class Ours>
void compare(benchmark::State& state, const std::shared_ptr<Screen>& screen, Ours ours,
             const std::function<size_t()>& baseline, size_t rows) {
    bench::Comparison cmp("screen", "fetch");
    for (auto _ : state) {
        double o = 0, b = 0;
        size_t fetched = 0;
        if (state.iterations() % 2 == 0) {
            o = bench::timed(ours);
            b = bench::timed([&] { fetched = baseline(); });
        } else {
            b = bench::timed([&] { fetched = baseline(); });
            o = bench::timed(ours);
        }
        benchmark::DoNotOptimize(fetched);
        if (screen->tableViewControl->records().size() != rows) state.SkipWithError("the list lost rows");
        cmp.add(state, o, b);
    }
    cmp.report(state);
}

void BM_DownloadsRefreshData(benchmark::State& state) {
    World::get();
    auto window = std::make_shared<uikit::Window>();
    window->makeKeyAndVisible();
    auto screen = std::make_shared<DownLoadViewController>();
    window->addSubview(screen->view());  // loads the screen: its first refreshData
    compare(state, screen, [&] { screen->refreshData(); },
            [] { return bareFetch(DownVideo::kEntityName, "downDate", "downVideo", 0); }, kDownloads);
}

void BM_HistoryRefreshNewestData(benchmark::State& state) {
    World::get();
    auto window = std::make_shared<uikit::Window>();
    window->makeKeyAndVisible();
    auto screen = std::make_shared<PlayHistoryListViewController>();
    window->addSubview(screen->view());
    compare(state, screen, [&] { screen->refreshNewestData(); },
            [] { return bareFetch(RecentlyVideo::kEntityName, "recentlyDate", "recentlyVideo", kHistory); }, kHistory);
}

}  // namespace

BENCHMARK(BM_DownloadsRefreshData)->UseManualTime()->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRefreshNewestData)->UseManualTime()->Repetitions(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
