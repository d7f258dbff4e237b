#include "Harness.h"

#include <plist/plist.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "base/Analytics.h"
#include "base/Device.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/Sandbox.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"
#include "media/MoviePlayerController.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "sdk/Reset.h"
#include "uikit/View.h"
#include "krm_paths.h"

namespace krmtest {

namespace fs = std::filesystem;

namespace {

// Process-wide state back to a first launch: transfers still queued, what the
// product's singletons hold, the view layer, then the platform's own.
void resetProcessState() {
    net::Queue::cancelEverything();
    base::resetSharedState();
    uikit::resetForTests();
    base::RunLoop::main().reset();
    base::NotificationCenter::defaultCenter().reset();
    base::UserDefaults::reset();
    base::Device::reset();
    base::Reachability::reset();
    base::Analytics::reset();
    sdk::resetForTests();
    media::MoviePlayerController::resetForTests();
    // The last two calls undo a previous test's limits and its keepServiceReachableOffline().
    net::setDefaultLimits({});
    net::setFollowDeviceNetwork(true);
}

std::string makeTempDir(const char* prefix) {
    // mkdtemp replaces the trailing XXXXXX in place, so tmpl ends up holding the path of the
    // folder it created.
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    return tmpl;
}

// Host names of every http(s) URL among the string values of a plist.
void collectHosts(plist_t node, std::vector<std::string>& out) {
    if (!node) return;
    plist_type t = plist_get_node_type(node);
    if (t == PLIST_STRING) {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        if (s) {
            std::string v = s;
            free(s);
            auto pos = v.find("://");
            if (pos != std::string::npos && (v.rfind("http", 0) == 0)) {
                std::string host = v.substr(pos + 3);
                host = host.substr(0, host.find_first_of("/:?#"));
                if (!host.empty()) out.push_back(host);
            }
        }
    } else if (t == PLIST_DICT) {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        char* key = nullptr;
        plist_t val = nullptr;
        for (;;) {
            // The loop ends when the iterator hands back a null value. Only values are searched,
            // so each key is freed as soon as it comes back.
            plist_dict_next_item(node, it, &key, &val);
            if (!val) break;
            free(key);
            key = nullptr;
            collectHosts(val, out);
        }
        free(it);
    } else if (t == PLIST_ARRAY) {
        // Arrays recurse into each item; numbers, data and other node types add nothing.
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i) collectHosts(plist_array_get_item(node, i), out);
    }
}

std::vector<std::string> configHosts() {
    std::vector<std::string> hosts;
    std::ifstream in(std::string(KRM_RESOURCES_DIR) + "/Config.plist", std::ios::binary);
    // A missing Config.plist adds no hosts rather than failing.
    if (!in) return hosts;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string data = ss.str();
    plist_t root = nullptr;
    // If parsing fails, root stays null, which collectHosts ignores.
    plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
    collectHosts(root, hosts);
    if (root) plist_free(root);
    return hosts;
}

// Held in a function-level static, so its destructor removes the certificate folder when the
// process exits.
struct CertificateHolder {
    service::TestCertificates certs;
    ~CertificateHolder() {
        std::error_code ec;
        if (!certs.dir.empty()) fs::remove_all(certs.dir, ec);
    }
};

}  // namespace

const service::TestCertificates& Harness::certificates() {
    static CertificateHolder holder;
    static std::once_flag once;
    // The certificates are made only once per process and shared by every Harness. A failure is
    // reported only to the test that asked first; later tests get whatever make left in certs.
    std::call_once(once, [] {
        std::vector<std::string> names = {kApiHost, kContentHost, kImageHost, kMediaHost, "localhost"};
        for (auto& h : configHosts()) names.push_back(h);
        for (auto& h : service::SocialSettings::load(service::defaultConfigFile()).hosts()) names.push_back(h);
        std::string err;
        if (!service::TestCertificates::make(makeTempDir("krm-test-tls-"), names, holder.certs, &err)) {
            ADD_FAILURE() << "test certificates: " << err;
        }
    });
    return holder.certs;
}

Harness::Harness(HarnessOptions options) {
    home_ = makeTempDir("krm-test-home-");
    resetProcessState();
    base::Sandbox::setHome(home_);
    if (options.manualClock) base::RunLoop::main().useManualClock();
    net::setLoopbackOnly(true);
    net::clearConnectTo();
    if (!options.startService) return;

    const auto& certs = certificates();
    auto opt = options.service;
    if (opt.tlsPort < 0 && !certs.certFile.empty()) opt.tlsPort = 0;
    opt.certFile = certs.certFile;
    opt.keyFile = certs.keyFile;
    service_ = std::make_unique<service::Service>(opt);
    // Times the stand-in hands out (a reset mail's "nextActionTime") are on the client's clock.
    service_->accounts().setWallClock(base::RunLoop::main().wallNow());
    std::string err;
    if (!service_->start(&err)) {
        ADD_FAILURE() << "the stand-in service did not start: " << err;
        // After a failed start no routing or CA is installed, but service_ stays set, so the port
        // getters still ask it.
        return;
    }
    net::setCertificateAuthorityFile(certs.caFile);
    net::setConnectTo("", 80, "127.0.0.1", service_->port());
    if (service_->tlsPort() > 0) net::setConnectTo("", 443, "127.0.0.1", service_->tlsPort());
}

Harness::~Harness() {
    net::Queue::cancelEverything();  // before the stand-in stops: nothing waits on it
    net::closeIdleConnections();
    if (service_) service_->stop();
    net::clearConnectTo();
    net::setCertificateAuthorityFile("");
    // The reset runs again after teardown, so the next test starts from the same state even if
    // this one changed singletons.
    resetProcessState();
    std::error_code ec;
    fs::remove_all(home_, ec);
}

void Harness::keepServiceReachableOffline() { net::setFollowDeviceNetwork(false); }

std::string Harness::homePath(const std::string& relative) const {
    fs::path p = fs::path(home_) / relative;
    std::error_code ec;
    // Errors from folder creation are ignored; the path is returned either way.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    return p.string();
}

bool Harness::runUntil(const std::function<bool()>& pred, double realSeconds) {
    return loop().runUntil(pred, realSeconds);
}

bool Harness::advanceInRealTime(double seconds, const std::function<bool()>& stop) {
    const auto start = std::chrono::steady_clock::now();
    double moved = 0;
    for (;;) {
        // Each pass runs the loop for up to 0.05 s of real time, then moves the manual clock by
        // the real time elapsed, capped at `seconds`. For seconds = 0.12 and passes ending near
        // 0.05, 0.10 and 0.15 s, the steps are 0.05, 0.05 and 0.02, and the call then answers
        // false.
        loop().runUntil([] { return false; }, 0.05);
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double step = std::min(real, seconds) - moved;
        advance(step);
        moved += step;
        // `stop` is checked after each step of the clock, so a timer that fires during that step
        // can already satisfy it.
        if (stop && stop()) return true;
        if (moved >= seconds) return false;
    }
}

bool Harness::waitFor(const net::Request::Ptr& request, double realSeconds) {
    return runUntil([&] { return request->isFinished(); }, realSeconds);
}

bool Harness::waitForAll(const std::vector<net::Request::Ptr>& requests, double realSeconds) {
    return runUntil(
        [&] {
            for (const auto& r : requests) {
                if (!r->isFinished()) return false;
            }
            return true;
        },
        realSeconds);
}

bool Harness::waitForServiceRequests(const std::string& path, size_t count, double realSeconds) {
    return runUntil([&] { return service_ && service_->requestCount(path) >= count; }, realSeconds);
}

bool Harness::waitForHeld(size_t count, double realSeconds) {
    return runUntil([&] { return service_ && service_->heldRequests() >= count; }, realSeconds);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::path p(path);
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // The temporary stream truncates the file; write errors are not reported.
    std::ofstream(path, std::ios::binary) << bytes;
}

int Harness::httpPort() const { return service_ ? service_->port() : -1; }
int Harness::httpsPort() const { return service_ ? service_->tlsPort() : -1; }

std::string Harness::url(const std::string& host, const std::string& path, bool https) {
    std::string p = path.empty() || path.front() == '/' ? path : "/" + path;
    return (https ? "https://" : "http://") + host + p;
}

namespace {
service::Network networkOrFail(const std::string& name) {
    auto n = service::networkNamed(name);
    if (!n) ADD_FAILURE() << "no social network named " << name;
    // An unknown name fails the test but still yields Sina, so the caller can carry on.
    return n.value_or(service::Network::Sina);
}
}  // namespace

void Harness::nextSocialOutcome(const std::string& network, const std::string& step, const std::string& outcome,
                                const std::vector<std::string>& arguments) {
    std::string why;
    if (!service().social().script(networkOrFail(network), step, outcome, arguments, &why))
        ADD_FAILURE() << "cannot script " << network << " " << step << " " << outcome << ": " << why;
}

std::string Harness::socialLoginPage(const std::string& network) {
    return service().social().authorizeUrl(networkOrFail(network));
}

base::Value Harness::socialAccount(const std::string& network, size_t index) {
    base::Value all = service().social().accounts(networkOrFail(network));
    // The failure is recorded first, and at(index) is still called afterwards.
    if (index >= all.size()) ADD_FAILURE() << network << " has no fixture account " << index;
    return all.at(index);
}

}  // namespace krmtest
