// 50 API calls over HTTPS to the gateway address through the server client
// (the certificate checked against the API host), against the same 50 requests
// made with bare libcurl: one easy handle, one kept connection, the trust
// store loaded once. The two run in turn in every iteration; the median ratio
// is printed.
//
//   ./build/bench/bench_https_calls

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Compare.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Value.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "net/NetSettings.h"
#include "service/Service.h"
#include "service/TestCertificates.h"

namespace fs = std::filesystem;

namespace {

// Each side makes this many calls per timed run, so one iteration is 50 client calls and 50
// libcurl calls.
constexpr int kCalls = 50;
const char* const kPath = "test/echo.json";

struct World {
    std::string dir;
    service::TestCertificates certs;
    std::unique_ptr<service::Service> service;

    World() {
        // The directory is named by process id and removed first, so files left by an earlier run
        // with the same id are not reused.
        dir = (fs::temp_directory_path() / ("krm-bench-https-" + std::to_string(::getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir + "/home");
        std::string err;
        // The certificate names the API host, so the client's host check passes. Without
        // certificates no timing would mean anything, so the program exits with 1.
        if (!service::TestCertificates::make(dir + "/tls", {ShareConfig::apiHost()}, certs, &err)) {
            std::fprintf(stderr, "certificates: %s\n", err.c_str());
            std::exit(1);
        }
        base::Sandbox::setHome(dir + "/home");
        base::RunLoop::main().useManualClock();
        service::Options o;
        o.tlsPort = 0;
        o.certFile = certs.certFile;
        o.keyFile = certs.keyFile;
        service = std::make_unique<service::Service>(o);
        if (!service->start(&err)) {
            std::fprintf(stderr, "stand-in: %s\n", err.c_str());
            std::exit(1);
        }
        net::setLoopbackOnly(true);
        net::setCertificateAuthorityFile(certs.caFile);
        net::setConnectTo("", 80, "127.0.0.1", service->port());
        net::setConnectTo("", 443, "127.0.0.1", service->tlsPort());
    }
    ~World() {
        // Idle kept connections are closed before the service stops.
        net::closeIdleConnections();
        service->stop();
        fs::remove_all(dir);
    }
    static World& get() {
        static World w;
        return w;
    }
};

// The same form the client sends, by hand over one kept libcurl connection.
class BareCurl {
public:
    // The form is built once from the params that DataRequest::buildParams makes for {"k":"v"}.
    // Each key and value is URL-escaped and the pairs are joined with '&'; for example, key "a b"
    // with value "x&y" gives "a%20b=x%26y".
    explicit BareCurl(const World& w) {
        easy_ = curl_easy_init();
        const std::string host = ShareConfig::apiHost();
        url_ = "https://" + host + "/" + kPath;
        route_ = curl_slist_append(nullptr, (host + ":443:127.0.0.1:" + std::to_string(w.service->tlsPort())).c_str());
        base::Value params = DataRequest::buildParams(base::Value::dict({{"k", "v"}}), false, std::nullopt);
        for (const auto& [key, value] : params.entries()) {
            if (!form_.empty()) form_ += '&';
            char* k = curl_easy_escape(easy_, key.c_str(), static_cast<int>(key.size()));
            std::string v = value.stringValue();
            char* e = curl_easy_escape(easy_, v.c_str(), static_cast<int>(v.size()));
            form_ += std::string(k) + "=" + e;
            curl_free(k);
            curl_free(e);
        }
        headers_ = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
        // An empty "Expect:" stops libcurl from adding its Expect: 100-continue header to POST
        // bodies.
        headers_ = curl_slist_append(headers_, "Expect:");
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_CONNECT_TO, route_);
        curl_easy_setopt(easy_, CURLOPT_CAINFO, w.certs.caFile.c_str());
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, DataRequest::userAgent().c_str());
        curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        // libcurl does not copy POSTFIELDS, so form_ must live as long as the handle; being a
        // member, it does.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, form_.c_str());
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &BareCurl::onWrite);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
    }
    ~BareCurl() {
        curl_easy_cleanup(easy_);
        curl_slist_free_all(route_);
        curl_slist_free_all(headers_);
    }
    // A connection the stand-in closed after a second idle (while the other
    // side ran) may fail to send: the call is made again, as a client would.
    bool call() { return once() || once(); }

private:
    bool once() {
        // The body is cleared so each reply starts empty. A call succeeds only on CURLE_OK with
        // status 200.
        body_.clear();
        long status = 0;
        return curl_easy_perform(easy_) == CURLE_OK &&
               curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    }
    static size_t onWrite(char* p, size_t size, size_t n, void* ud) {
        // Returning size * n tells libcurl that every byte was taken; any other count would abort
        // the transfer.
        static_cast<std::string*>(ud)->append(p, size * n);
        return size * n;
    }
    CURL* easy_;
    std::string url_, form_, body_;
    curl_slist* route_ = nullptr;
    curl_slist* headers_ = nullptr;
};

// One call through the server client, to its end on the run loop.
bool clientCall(DataRequest& request, const std::shared_ptr<int>& owner) {
    // The error callback sets only done, so a failed call returns false. If runUntil stops at its
    // limit first, done and ok both stay false.
    bool done = false, ok = false;
    request.sendWithError(
        owner, ShareConfig::apiBaseSecure() + kPath + "#POST#", base::Value::dict({{"k", "v"}}),
        [&](base::Value reply) {
            ok = reply.has("success");
            done = true;
        },
        [&](const std::shared_ptr<net::Request>&) { done = true; });
    base::RunLoop::main().runUntil([&] { return done; }, 10);
    return ok;
}

void BM_HttpsCalls(benchmark::State& state) {
    auto& world = World::get();
    BareCurl bare(world);
    auto owner = std::make_shared<int>(0);
    DataRequest request;
    bench::Comparison cmp("client", "curl");
    bool oursOk = true, baseOk = true;
    auto ours = [&] {
        // The call comes before "&& oursOk", so every call still runs after one has failed. The
        // flag stays false from then on.
        for (int i = 0; i < kCalls; ++i) oursOk = clientCall(request, owner) && oursOk;
    };
    auto base = [&] {
        for (int i = 0; i < kCalls; ++i) baseOk = bare.call() && baseOk;
    };
    for (auto _ : state) {
        double o = 0, b = 0;
        // Even iterations run libcurl first and odd ones the client first, so neither side always
        // goes second.
        if (state.iterations() % 2 == 0) {
            b = bench::timed(base);
            o = bench::timed(ours);
        } else {
            o = bench::timed(ours);
            b = bench::timed(base);
        }
        if (!oursOk) state.SkipWithError("a call through the client failed");
        if (!baseOk) state.SkipWithError("a bare libcurl call failed");
        cmp.add(state, o, b);
        world.service->clearRequests();
    }
    cmp.report(state);
}

// Each of the 3 repetitions is 10 iterations, which is 500 calls per side; the times come from the
// comparison.
BENCHMARK(BM_HttpsCalls)->UseManualTime()->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
