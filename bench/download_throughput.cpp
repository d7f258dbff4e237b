// Download throughput of the download queue against the curl command line,
// for one 200 MB file served by the stand-in on loopback. Each iteration
// downloads the file once with each; the counters give both rates and their
// ratio (queue / curl: 1.0 means as fast as curl).
//
// The same file streamed through the movie player against the download
// queue: each iteration streams it through a movie controller until all of
// it is buffered, then downloads it with the queue. The counters give both
// rates, their ratio (stream / queue), and the main loop's CPU time per MB
// of each (the main thread's share of the work: reports, the player's
// bookkeeping).
//
//   ./build/bench/bench_download_throughput

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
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

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr std::int64_t kFileSize = 200LL * 1024 * 1024;
const char* kPath = "/mv/throughput.mp4";

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Setup {
    service::Service svc;
    std::string dir;
    Setup() {
        svc.addMediaFile(kPath, kFileSize);
        std::string err;
        if (!svc.start(&err)) throw std::runtime_error(err);
        std::string tmpl = (fs::temp_directory_path() / "krm-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        base::Sandbox::setHome(dir);  // the movie player buffers under its tmp/
        net::setLoopbackOnly(true);
        net::setConnectTo("", 80, "127.0.0.1", svc.port());
    }
    ~Setup() {
        svc.stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Seconds for one download through the download queue; -1 on failure.
double queueDownload(Setup& s, net::DownloadQueue& queue) {
    std::string dest = s.dir + "/queue.mp4", temp = s.dir + "/queue.tmp";
    std::error_code ec;
    fs::remove(dest, ec);
    fs::remove(temp, ec);
    auto r = net::Request::create("http://media.krm.test" + std::string(kPath));
    r->setDownloadDestinationPath(dest);
    r->setTemporaryFileDownloadPath(temp);
    r->setAllowResumeForFileDownloads(true);
    std::int64_t bytes = 0;
    r->onBytesReceived = [&](const net::Request::Ptr&, std::int64_t n) { bytes += n; };
    double t0 = seconds();
    queue.add(r);
    base::RunLoop::main().runUntil([&] { return r->isFinished(); }, 120);
    double t = seconds() - t0;
    bool ok = r->state() == net::Request::State::Finished && bytes == kFileSize &&
              static_cast<std::int64_t>(fs::file_size(dest, ec)) == kFileSize;
    return ok ? t : -1;
}

// Seconds for the same download with the curl program; -1 on failure.
double curlDownload(Setup& s) {
    std::string dest = s.dir + "/curl.mp4";
    std::error_code ec;
    fs::remove(dest, ec);
    std::string url = "http://127.0.0.1:" + std::to_string(s.svc.port()) + kPath;
    std::vector<std::string> args = {"curl", "-s", "-f", "-o", dest, url};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    double t0 = seconds();
    pid_t pid;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double t = seconds() - t0;
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
              static_cast<std::int64_t>(fs::file_size(dest, ec)) == kFileSize;
    return ok ? t : -1;
}

void BM_DownloadQueueAgainstCurl(benchmark::State& state) {
    Setup setup;
    base::RunLoop::main().useRealClock();
    net::DownloadQueue queue;
    double queueTotal = 0, curlTotal = 0;
    for (auto _ : state) {
        double q = queueDownload(setup, queue);
        double c = curlDownload(setup);
        if (q < 0 || c < 0) {
            state.SkipWithError(q < 0 ? "the download queue failed" : "curl failed");
            break;
        }
        state.SetIterationTime(q);
        queueTotal += q;
        curlTotal += c;
    }
    if (queueTotal > 0 && curlTotal > 0) {
        double mb = static_cast<double>(kFileSize) / (1024 * 1024) * static_cast<double>(state.iterations());
        state.counters["queue_MB/s"] = mb / queueTotal;
        state.counters["curl_MB/s"] = mb / curlTotal;
        state.counters["queue/curl"] = curlTotal / queueTotal;
        state.SetBytesProcessed(static_cast<std::int64_t>(kFileSize) * state.iterations());
    }
}

BENCHMARK(BM_DownloadQueueAgainstCurl)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// CPU seconds of the calling (main) thread.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Seconds for buffering the whole file through a movie controller; -1 on failure.
double streamThrough() {
    auto player = std::make_shared<media::MoviePlayerController>("http://media.krm.test" + std::string(kPath));
    player->shouldAutoplay = false;
    double t0 = seconds();
    player->prepareToPlay();
    // Until the fetch ends: the whole file in, or a failure.
    base::RunLoop::main().runUntil([&] { return !player->isFetching(); }, 120);
    double t = seconds() - t0;
    std::error_code ec;
    bool ok = (player->loadState() & media::MovieLoadState::PlaythroughOK) && player->bufferedBytes() == kFileSize &&
              static_cast<std::int64_t>(fs::file_size(player->bufferFilePath(), ec)) == kFileSize;
    return ok ? t : -1;
}

void BM_StreamAgainstDownloadQueue(benchmark::State& state) {
    Setup setup;
    base::RunLoop::main().useRealClock();
    net::DownloadQueue queue;
    double streamTotal = 0, queueTotal = 0, streamCpu = 0, queueCpu = 0;
    for (auto _ : state) {
        double c0 = threadSeconds();
        double s = streamThrough();
        double c1 = threadSeconds();
        double q = queueDownload(setup, queue);
        double c2 = threadSeconds();
        if (s < 0 || q < 0) {
            state.SkipWithError(s < 0 ? "the stream failed" : "the download queue failed");
            break;
        }
        state.SetIterationTime(s);
        streamTotal += s;
        queueTotal += q;
        streamCpu += c1 - c0;
        queueCpu += c2 - c1;
    }
    if (streamTotal > 0 && queueTotal > 0) {
        double mb = static_cast<double>(kFileSize) / (1024 * 1024) * static_cast<double>(state.iterations());
        state.counters["stream_MB/s"] = mb / streamTotal;
        state.counters["queue_MB/s"] = mb / queueTotal;
        state.counters["stream/queue"] = queueTotal / streamTotal;
        state.counters["stream_main_ms/MB"] = streamCpu * 1000 / mb;
        state.counters["queue_main_ms/MB"] = queueCpu * 1000 / mb;
        state.SetBytesProcessed(static_cast<std::int64_t>(kFileSize) * state.iterations());
    }
}

BENCHMARK(BM_StreamAgainstDownloadQueue)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
