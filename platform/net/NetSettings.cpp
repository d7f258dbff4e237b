/*
 * Holds the HTTP client's process-wide settings in one lazily built state object whose single
 * mutex guards every field, so each setter and getter is a short locked copy in or out. The
 * connect-to table is re-sorted by specificity on each change, which lets resolveConnectTo take
 * the first match. Following the device network is a separate atomic read without the mutex.
 */
#include "net/NetSettings.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/Reachability.h"

namespace net {

namespace {
struct SettingsState {
    std::mutex mu;
    std::vector<ConnectTo> table;
    std::string caFile;
    std::string extraCaFile;
    bool loopbackOnly = false;
    std::string userAgent = "krm";
    Limits limits;
};
// A function-local static is built on first use, so settings made before any transfer do not
// depend on static initialisation order.
SettingsState& state() {
    static SettingsState s;
    return s;
}
std::atomic<bool> followDeviceNetwork{true};
// Hosts match without regard to ASCII case, so "Example.com" and "example.com" share one entry.
bool sameHost(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

void setConnectTo(const std::string& host, int port, const std::string& toHost, int toPort) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // The same host and port pair is updated in place, never added a second time.
    auto it = std::find_if(s.table.begin(), s.table.end(),
                           [&](const ConnectTo& c) { return sameHost(c.host, host) && c.port == port; });
    if (it != s.table.end()) {
        it->toHost = toHost;
        it->toPort = toPort;
    } else {
        s.table.push_back({host, port, toHost, toPort});
    }
    // Named hosts first, then named ports: the most specific entry wins.
    std::stable_sort(s.table.begin(), s.table.end(), [](const ConnectTo& a, const ConnectTo& b) {
        // Rank 0 is a named host and port, 1 a named host on any port, 2 any host on a named port,
        // 3 the full wildcard; stable_sort keeps insertion order within a rank.
        int ra = (a.host.empty() ? 2 : 0) + (a.port == 0 ? 1 : 0);
        int rb = (b.host.empty() ? 2 : 0) + (b.port == 0 ? 1 : 0);
        return ra < rb;
    });
}

void removeConnectTo(const std::string& host, int port) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Only the exact pair goes: removing ("", 0) drops the wildcard entry and leaves named ones.
    s.table.erase(std::remove_if(s.table.begin(), s.table.end(),
                                 [&](const ConnectTo& c) { return sameHost(c.host, host) && c.port == port; }),
                  s.table.end());
}

void clearConnectTo() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.table.clear();
}

std::vector<ConnectTo> connectToTable() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.table;
}

ConnectTo resolveConnectTo(const std::string& host, int port) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    for (const auto& c : s.table) {
        if ((c.host.empty() || sameHost(c.host, host)) && (c.port == 0 || c.port == port)) {
            return {host, port, c.toHost.empty() ? host : c.toHost, c.toPort == 0 ? port : c.toPort};
        }
    }
    return {host, port, host, port};
}

void setCertificateAuthorityFile(const std::string& pemPath) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.caFile = pemPath;
}

std::string certificateAuthorityFile() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.caFile;
}

void setExtraCertificateAuthorityFile(const std::string& pemPath) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.extraCaFile = pemPath;
}

std::string extraCertificateAuthorityFile() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.extraCaFile;
}

void setLoopbackOnly(bool on) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.loopbackOnly = on;
}

bool loopbackOnly() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.loopbackOnly;
}

void setFollowDeviceNetwork(bool on) { followDeviceNetwork = on; }
bool followsDeviceNetwork() { return followDeviceNetwork; }

bool deviceOffline() {
    // Short-circuits: with following off, Reachability is not asked and the device counts as
    // online.
    return followDeviceNetwork && base::Reachability::internetStatus() == base::NetworkStatus::NotReachable;
}

void setDefaultLimits(const Limits& limits) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.limits = limits;
}

Limits defaultLimits() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.limits;
}

void setDefaultUserAgent(const std::string& userAgent) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.userAgent = userAgent;
}

std::string defaultUserAgent() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.userAgent;
}

}  // namespace net
