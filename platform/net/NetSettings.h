#pragma once
// Process-wide settings of the HTTP client. Each transfer takes a snapshot of
// them when it starts. Thread-safe.

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// The connect-to table: a transfer to HOST:PORT connects to TO_HOST:TO_PORT
// instead, while the URL, the Host header and the TLS name stay those of the
// original host. An empty host matches every host, port 0 every port; entries
// for a named host win over wildcard ones. The product keeps its real URLs
// while tests and the shell route them all to the stand-in on loopback.
struct ConnectTo {
    std::string host;  // "" = any host
    int port = 0;      // 0 = any port
    std::string toHost;
    int toPort = 0;
};

void setConnectTo(const std::string& host, int port, const std::string& toHost, int toPort);
void removeConnectTo(const std::string& host, int port);
void clearConnectTo();
std::vector<ConnectTo> connectToTable();

// Where the address HOST:PORT really goes after the table (itself when no entry matches).
ConnectTo resolveConnectTo(const std::string& host, int port);

// Extra trusted certificate authorities (PEM file) in place of the system's
// store; "" = the system store. Verification itself is never switched off.
void setCertificateAuthorityFile(const std::string& pemPath);
std::string certificateAuthorityFile();

// Authorities (PEM file) trusted besides those above; "" = none.
void setExtraCertificateAuthorityFile(const std::string& pemPath);
std::string extraCertificateAuthorityFile();

// Closes the connections kept for later requests that no transfer is using
// (a server about to stop need not wait for them). Returns once they are closed.
void closeIdleConnections();

// When set, every connection must go to a loopback address (127.0.0.0/8, ::1);
// any other address fails as a connection failure. Tests set it so that a
// host the table forgot can never be reached.
void setLoopbackOnly(bool on);
bool loopbackOnly();

// Transfers follow the device's network (base::Reachability) as the phone's
// HTTP layer does: while the internet is not reachable, a transfer of any
// kind (request, download, stream) that starts fails at once with
// ConnectionFailure, and losing the network fails those under way the same
// way. Off, every host stays reachable whatever the device reports: for tests
// that need the stand-in while the device reports no network. On by default.
void setFollowDeviceNetwork(bool on);
bool followsDeviceNetwork();
// Whether a transfer starting now fails for want of a network. Main run loop only.
bool deviceOffline();

// What a broken or hostile peer may cost one transfer. A request takes these
// unless it sets its own (see Request).
struct Limits {
    // Body bytes of a reply kept in memory, counted after inflating, while
    // they arrive: past it the transfer fails with ReplyTooLarge and what came
    // is dropped. 0 = none. A download's body goes to its file and is not bound.
    std::int64_t maxReplyBytes = 4 * 1024 * 1024;
    // Seconds from start to end, however steadily bytes come. 0 = none.
    // Downloads have none unless they set one.
    double deadline = 60;
    // Bytes per second, sent and received together, that a transfer must
    // average over each span of its time-out; a slower one fails with TimedOut.
    // 0 = none.
    double minimumSpeed = 64;
};
void setDefaultLimits(const Limits& limits);
Limits defaultLimits();

// The user agent of requests that set none.
void setDefaultUserAgent(const std::string& userAgent);
std::string defaultUserAgent();

}  // namespace net
