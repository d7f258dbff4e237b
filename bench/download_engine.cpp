// The download engine against the bare download queue: two 200 MB MVs
// downloaded at once off Wi-Fi, through the engine (progress accounting on
// each report, the store saved at each change of state, the traffic counter
// written on each report) and through the queue alone on the same files.
// Both run in every iteration; the ratio (engine / queue) is what the
// engine's bookkeeping costs.
//
//   ./build/bench/bench_download_engine

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "Compare.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/VideoInfo.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "net/Request.h"
#include "playback/ShareDownFileObj.h"
#include "service/Service.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kFileSize = 200LL * 1024 * 1024;
const char* kPaths[] = {"/mv/engine-1.mp4", "/mv/engine-2.mp4"};
std::string address(const char* path) { return "http://media.krm.test" + std::string(path); }

struct Setup {
    service::Service svc;
    std::string dir;
    Setup() {
        for (const char* p : kPaths) svc.addMediaFile(p, kFileSize);
        std::string err;
        if (!svc.start(&err)) throw std::runtime_error(err);
        std::string tmpl = (fs::temp_directory_path() / "krm-bench-engine-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        base::Sandbox::setHome(dir);
        net::setLoopbackOnly(true);
        net::setConnectTo("", 80, "127.0.0.1", svc.port());
        // Off Wi-Fi, so that every report is counted as traffic.
        base::Reachability::setStatuses(base::NetworkStatus::NotReachable, base::NetworkStatus::ReachableViaWWAN);
        base::RunLoop::main().useRealClock();
    }
    ~Setup() {
        ShareDownFileObj::resetForTests();
        CoreDataObject::resetForTesting();
        svc.stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Seconds for both MVs through the engine, from queued to finished; -1 on failure.
double throughEngine(long long firstId) {
    CoreDataObject& store = *CoreDataObject::getInstance();
    std::vector<std::shared_ptr<DownVideo>> rows;
    for (int i = 0; i < 2; ++i) {
        auto video = store.initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        video->setDataForDict(base::Value::dict({{"id", firstId + i}, {"url", address(kPaths[i])}}));
        auto row = store.initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
        row->setDownVideo(video);
        row->setDownState(DownVideo::Waiting);
        row->setDownDate(static_cast<double>(firstId + i));
        rows.push_back(row);
    }
    store.saveData();
    auto& engine = ShareDownFileObj::shareDownFileObj();
    const double seconds = bench::timed([&] {
        for (const auto& row : rows) engine.downfileWithVideoInfo(row);
        base::RunLoop::main().runUntil([&] { return engine.downQueue().operationCount() == 0; }, 300);
    });
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        ok = ok && rows[i]->downState() == DownVideo::Finished && engine.downFileVolume(firstId + i) == kFileSize;
        std::error_code ec;
        fs::remove(ShareDownFileObj::downFilePath(firstId + i), ec);
    }
    return ok ? seconds : -1;
}

// Seconds for the same two files through the bare queue; -1 on failure.
double throughQueue(const Setup& s, net::DownloadQueue& queue) {
    std::vector<net::Request::Ptr> requests;
    std::int64_t bytes = 0;
    for (int i = 0; i < 2; ++i) {
        const std::string dest = s.dir + "/queue-" + std::to_string(i) + ".mp4";
        std::error_code ec;
        fs::remove(dest, ec);
        auto r = net::Request::create(address(kPaths[i]));
        r->setDownloadDestinationPath(dest);
        r->setTemporaryFileDownloadPath(dest + ".tmp");
        r->setAllowResumeForFileDownloads(true);
        r->onBytesReceived = [&bytes](const net::Request::Ptr&, std::int64_t n) { bytes += n; };
        requests.push_back(r);
    }
    const double seconds = bench::timed([&] {
        for (const auto& r : requests) queue.add(r);
        base::RunLoop::main().runUntil([&] { return queue.operationCount() == 0; }, 300);
    });
    bool ok = bytes == 2 * kFileSize;
    for (const auto& r : requests) ok = ok && r->state() == net::Request::State::Finished;
    return ok ? seconds : -1;
}

void BM_TwoDownloadsThroughTheEngine(benchmark::State& state) {
    Setup setup;
    net::DownloadQueue queue;
    bench::Comparison cmp("engine", "queue");
    long long id = 1;
    for (auto _ : state) {
        const double engine = throughEngine(id);
        const double bare = throughQueue(setup, queue);
        id += 2;
        if (engine < 0 || bare < 0) {
            state.SkipWithError(engine < 0 ? "the engine's downloads failed" : "the queue's downloads failed");
            break;
        }
        cmp.add(state, engine, bare);
    }
    cmp.report(state);
    state.SetBytesProcessed(2 * kFileSize * state.iterations());
}

BENCHMARK(BM_TwoDownloadsThroughTheEngine)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
