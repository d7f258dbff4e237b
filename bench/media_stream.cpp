// Streaming through the movie player against the download queue, for one
// 200 MB media file served by the stand-in on loopback. Each iteration
// streams the file through a movie controller until all of it is buffered,
// then downloads it once with the download queue. The counters give both
// rates, the main loop's CPU time per MB of each (the work the main thread
// does for the bytes: reports, the player's bookkeeping) and the ratio of
// the rates (stream / download: 1.0 means as fast as the download queue).
//
//   ./build/bench/bench_media_stream

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>

#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "media/MoviePlayerController.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "net/Request.h"
#include "service/Service.h"

namespace {

namespace fs = std::filesystem;
constexpr std::int64_t kFileSize = 200LL * 1024 * 1024;
constexpr double kMB = 1024.0 * 1024.0;
const char* kPath = "/mv/stream.mp4";

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU seconds of the calling (main) thread.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Timing {
    double wall = -1;  // -1: failed
    double mainCpu = 0;
};

struct Setup {
    service::Service svc;
    std::string dir;
    Setup() {
        svc.addMediaFile(kPath, kFileSize, 3600);
        std::string err;
        if (!svc.start(&err)) throw std::runtime_error(err);
        dir = base::Sandbox::useTemporaryHome();
        net::setLoopbackOnly(true);
        net::setConnectTo("", 80, "127.0.0.1", svc.port());
    }
    ~Setup() {
        svc.stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Timing stream() {
    auto player = std::make_shared<media::MoviePlayerController>("http://media.krm.test" + std::string(kPath));
    player->shouldAutoplay = false;
    Timing t;
    double t0 = seconds(), c0 = threadSeconds();
    player->prepareToPlay();
    // Until the fetch ends: the whole file in, or a failure.
    base::RunLoop::main().runUntil([&] { return !player->isFetching(); }, 120);
    t.mainCpu = threadSeconds() - c0;
    double wall = seconds() - t0;
    std::error_code ec;
    bool ok = (player->loadState() & media::MovieLoadState::PlaythroughOK) && player->bufferedBytes() == kFileSize &&
              static_cast<std::int64_t>(fs::file_size(player->bufferFilePath(), ec)) == kFileSize;
    if (ok) t.wall = wall;
    return t;
}

Timing download(Setup& s, net::DownloadQueue& queue) {
    std::string dest = s.dir + "/download.mp4", temp = s.dir + "/download.tmp";
    std::error_code ec;
    fs::remove(dest, ec);
    fs::remove(temp, ec);
    auto r = net::Request::create("http://media.krm.test" + std::string(kPath));
    r->setDownloadDestinationPath(dest);
    r->setTemporaryFileDownloadPath(temp);
    std::int64_t bytes = 0;
    r->onBytesReceived = [&](const net::Request::Ptr&, std::int64_t n) { bytes += n; };
    Timing t;
    double t0 = seconds(), c0 = threadSeconds();
    queue.add(r);
    base::RunLoop::main().runUntil([&] { return r->isFinished(); }, 120);
    t.mainCpu = threadSeconds() - c0;
    double wall = seconds() - t0;
    bool ok = r->state() == net::Request::State::Finished && bytes == kFileSize &&
              static_cast<std::int64_t>(fs::file_size(dest, ec)) == kFileSize;
    fs::remove(dest, ec);
    if (ok) t.wall = wall;
    return t;
}

void BM_StreamAgainstDownloadQueue(benchmark::State& state) {
    Setup setup;
    base::RunLoop::main().useRealClock();
    net::DownloadQueue queue;
    Timing streamTotal{0, 0}, downloadTotal{0, 0};
    for (auto _ : state) {
        Timing s = stream();
        Timing d = download(setup, queue);
        if (s.wall < 0 || d.wall < 0) {
            state.SkipWithError(s.wall < 0 ? "the stream failed" : "the download failed");
            break;
        }
        state.SetIterationTime(s.wall);
        streamTotal.wall += s.wall;
        streamTotal.mainCpu += s.mainCpu;
        downloadTotal.wall += d.wall;
        downloadTotal.mainCpu += d.mainCpu;
    }
    if (streamTotal.wall > 0 && downloadTotal.wall > 0) {
        double mb = static_cast<double>(kFileSize) / kMB * static_cast<double>(state.iterations());
        state.counters["stream_MB/s"] = mb / streamTotal.wall;
        state.counters["download_MB/s"] = mb / downloadTotal.wall;
        state.counters["stream_main_ms/MB"] = streamTotal.mainCpu * 1000 / mb;
        state.counters["download_main_ms/MB"] = downloadTotal.mainCpu * 1000 / mb;
        state.counters["stream/download"] = downloadTotal.wall / streamTotal.wall;
        state.SetBytesProcessed(static_cast<std::int64_t>(kFileSize) * state.iterations());
    }
}

BENCHMARK(BM_StreamAgainstDownloadQueue)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
