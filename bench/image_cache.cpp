// The image cache's hit path for a list of 500 thumbnails: how long handing a
// cached image view to the shared object manager takes when the picture is
// already in memory, and when it must be read and checked from the file cache
// (memory emptied first), as after a restart. No network is involved.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "core/CachedImageView.h"
#include "core/ImageManager.h"
#include "service/Media.h"

namespace {

constexpr int kThumbnails = 500;

std::string thumbnailUrl(int i) { return "http://img.krm.test/img/mv/" + std::to_string(100000 + i) + ".png"; }

// A sandbox whose file cache holds the 500 thumbnails.
struct Fixture {
    std::string home;
    std::shared_ptr<ImageObjectManager> manager;
    std::vector<std::shared_ptr<CachedImageView>> views;

    Fixture() {
        home = base::Sandbox::useTemporaryHome();
        base::RunLoop::main().reset();
        ImageManager::resetForTests();
        manager = ImageManager::getInstance().managerObj();
        auto cache = manager->fileCache();
        base::RunLoop::main().runUntil([&] { return !cache->isTrimming(); });
        for (int i = 0; i < kThumbnails; ++i) {
            const std::string url = thumbnailUrl(i);
            if (!cache->writeLoading(url, service::makePng(url, 120, 68)) || !cache->finishLoading(url)) std::abort();
            auto view = std::make_shared<CachedImageView>(uikit::Rect{5, 8, 121, 66});
            views.push_back(view);
        }
    }
    ~Fixture() {
        views.clear();
        manager.reset();
        ImageManager::resetForTests();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
};

// A table of 500 rows scrolled through: each row's view shows one of the
// pictures the memory cache holds (its 30 most recent).
void BM_MemoryHit(benchmark::State& state) {
    Fixture f;
    const int inMemory = static_cast<int>(ImageManager::kMemCacheSize);
    for (int i = 0; i < inMemory; ++i) {
        f.views[i]->setUrl(thumbnailUrl(i));
        f.manager->manage(f.views[i]);
    }
    for (auto _ : state) {
        for (int i = 0; i < kThumbnails; ++i) {
            auto& view = f.views[i];
            view->clear();
            view->setUrl(thumbnailUrl(i % inMemory));
            if (!f.manager->manage(view)) state.SkipWithError("not served from memory");
        }
    }
    state.SetItemsProcessed(state.iterations() * kThumbnails);
}
BENCHMARK(BM_MemoryHit)->Unit(benchmark::kMicrosecond);

// 500 distinct thumbnails read from disk, checked and shown.
void BM_DiskHit(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.manager->memoryCache().clear();
        state.ResumeTiming();
        for (int i = 0; i < kThumbnails; ++i) {
            auto& view = f.views[i];
            view->clear();
            view->setUrl(thumbnailUrl(i));
            if (!f.manager->manage(view)) state.SkipWithError("not served from disk");
        }
    }
    state.SetItemsProcessed(state.iterations() * kThumbnails);
}
BENCHMARK(BM_DiskHit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
