// The application's launch to the main view, online against the stand-in
// service over its gateway and TLS, against the same launch with the network
// off: the CPU time (user and system) of the client program `krm` started as a
// child, on the manual clock, in a home that has passed the first-launch
// guide, from start to its quit once the main view has shown and no network
// work is left. The stand-in runs in this process, so its work is not counted.
// The two run in turn in every iteration; the median ratio is printed.
//
//   ./build/bench/bench_launch

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Compare.h"
#include "base/Bundle.h"
#include "krm_paths.h"
#include "service/Service.h"
#include "service/TestCertificates.h"
#include "shell/FirstLaunchGuide.h"
#include "shell/Shell.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct World {
    std::string dir, home, caFile, api;
    service::TestCertificates certs;
    std::unique_ptr<service::Service> service;

    World() {
        dir = (fs::temp_directory_path() / ("krm-bench-launch-" + std::to_string(::getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        home = dir + "/home";
        std::string err;
        if (!service::TestCertificates::make(dir + "/tls", shell::serviceHostNames(), certs, &err)) fail(err);
        service::Options o;
        o.configFile = base::Bundle::resourcesDir() + "/Config.plist";
        o.tlsPort = 0;
        o.certFile = certs.certFile;
        o.keyFile = certs.keyFile;
        service = std::make_unique<service::Service>(o);
        if (!service->start(&err)) fail(err);
        caFile = certs.caFile;
        api = "127.0.0.1:" + std::to_string(service->port()) + "," + std::to_string(service->tlsPort());
        // A first launch passes the guide; a second fills the image cache, as a user's home has it.
        if (!mainViewShown(run(true, true, KRM_PASS_GUIDE "wait 1.5\nidle\nquit\n").output)) fail("the first launch");
        run(true, false, "wait 1.5\nidle\nquit\n");
        service->clearRequests();
    }
    ~World() {
        service->stop();
        fs::remove_all(dir);
    }
    static World& get() {
        static World w;
        return w;
    }
    [[noreturn]] static void fail(const std::string& what) {
        std::fprintf(stderr, "bench_launch: %s failed\n", what.c_str());
        std::exit(1);
    }

    static bool mainViewShown(const std::string& output) {
        return output.find("FirstViewController") != std::string::npos && output.find("tabs:") != std::string::npos;
    }

    struct Run {
        double cpuSeconds = 0;
        std::string output;
    };
    // One launch of krm, to the main view and out.
    Run run(bool online, bool fresh, const std::string& script) const {
        const std::string scriptFile = dir + "/script", outFile = dir + "/out";
        std::ofstream(scriptFile) << script;
        std::vector<std::string> args = {KRM_BINARY, "--home", home, "--manual-clock", "--api", api,
                                         "--ca-file", caFile, "--network", online ? "wifi" : "none",
                                         "--script", scriptFile};
        if (fresh) args.push_back("--fresh");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, KRM_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) fail("starting krm");
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail("krm's run");
        Run r;
        r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        std::ifstream in(outFile);
        std::stringstream text;
        text << in.rdbuf();
        r.output = text.str();
        return r;
    }
};

void BM_Launch(benchmark::State& state) {
    auto& world = World::get();
    const std::string script = "wait 1.5\nidle\nscreen\nquit\n";
    bench::Comparison cmp("online", "offline");
    std::vector<double> calls;
    for (auto _ : state) {
        // Alternate which goes first, so that neither always meets a warmer cache.
        World::Run online, offline;
        if (state.iterations() % 2 == 0) {
            online = world.run(true, false, script);
            offline = world.run(false, false, script);
        } else {
            offline = world.run(false, false, script);
            online = world.run(true, false, script);
        }
        if (!World::mainViewShown(online.output) || !World::mainViewShown(offline.output)) {
            state.SkipWithError("the main view did not show");
            break;
        }
        // The online launch did its calls, some over TLS; the offline one none.
        size_t tls = 0;
        const auto requests = world.service->requests();
        for (const auto& r : requests) tls += r.scheme == "https";
        world.service->clearRequests();
        if (tls == 0 || requests.size() < 3) {
            state.SkipWithError("the online launch made too few calls");
            break;
        }
        calls.push_back(static_cast<double>(requests.size()));
        cmp.add(state, online.cpuSeconds, offline.cpuSeconds);
    }
    cmp.report(state);
    state.counters["calls"] = bench::median(calls);
}
BENCHMARK(BM_Launch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
