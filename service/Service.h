#pragma once
// The local stand-in of the music-video service: real HTTP (and HTTPS) on
// 127.0.0.1, speaking the service's wire format (form POSTs in, JSON out,
// "Network-Type" on replies, gzip when asked), plus the image host (small PNG
// thumbnails under /img/) and the media host (*.mp4: minimal ISO media files
// of chosen sizes and durations, with Range/206 and a rate limit per path;
// see Media.h). Every request is logged (the newest kept); faults can be
// scripted per path. Host names do not matter to the API: the client's
// connect-to table routes every host here and the log keeps the Host header the
// client sent. The social networks' hosts and the service's web site are told
// apart by that header (see SocialNetworks.h).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.h"
#include "net/Headers.h"
#include "service/Accounts.h"
#include "service/Catalogue.h"
#include "service/Charts.h"
#include "service/Fault.h"
#include "service/Routes.h"
#include "service/SocialNetworks.h"
#include "service/UserStore.h"

namespace service {

struct LoggedRequest {
    std::string method;
    std::string scheme;   // "http" or "https"
    std::string host;     // the Host header as sent (host[:port])
    std::string path;     // URL path as sent
    std::string apiPath;  // the matched API path, "" for other paths
    std::string query;
    net::Headers headers;
    std::vector<std::pair<std::string, std::string>> form;  // decoded form and query fields
    std::string body;                                        // raw body
    std::int64_t bytesSent = 0;                              // media replies: body bytes sent so far

    bool hasField(const std::string& key) const;
    std::string field(const std::string& key) const;  // first value, "" when absent
    std::string header(const std::string& name) const { return headers.get(name); }
    // Host without the port.
    std::string hostName() const;
};

// The fixture folder of this checkout.
std::string defaultDataDir();
// The bundle's Config.plist of this checkout (the client reads the same file).
std::string defaultConfigFile();

struct Options {
    std::string bindAddress = "127.0.0.1";
    int port = 0;       // 0 = a free port
    int tlsPort = -1;   // -1 = no HTTPS listener, 0 = a free port
    std::string certFile, keyFile;  // PEM, needed for HTTPS
    std::string dataDir = defaultDataDir();
    // The settings the social networks check against ("Settings" > "SNS", "WebSite").
    std::string configFile = defaultConfigFile();
    std::string networkType = "WIFI";
    // The application's Basic credentials; empty accepts any Basic credentials.
    std::string appKey, appSecret;
    // What "common/resources.json" hands out.
    std::string gatewayAddress = "10.200.0.2";
    std::string imageUrlPattern = "http://img\\.krm\\.test/img/[^?]*";
    bool netFreeTraffic = true;
    bool wapFreeTraffic = true;
};

class Service {
public:
    explicit Service(Options options = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds and starts serving in the background. False (with a reason) when a port cannot be had.
    bool start(std::string* error = nullptr);
    void stop();
    bool isRunning() const;
    int port() const;
    int tlsPort() const;  // -1 without HTTPS
    std::string baseUrl() const;

    const Options& options() const;
    Catalogue& catalogue();
    Accounts& accounts();
    // The weekly charts; tests publish new periods here.
    Charts& charts();
    // Per-user state of this run (subscriptions, bound device tokens).
    UserStore& userStore();
    // The social networks' login side: settings, scripted outcomes, tokens and the social log.
    SocialNetworks& social();

    // How many of the fixture's suggested artists "suggestions/sug_artist.json"
    // offers: the first n (the whole fixture list until set; below 0 likewise).
    void setSuggestionCount(long long n);
    long long suggestionCount() const;

    // "Network-Type" of every API reply.
    void setNetworkType(const std::string& type);
    std::string networkType() const;
    void setFreeTraffic(bool net, bool wap);

    // Faults by API path ("video/list.json") or URL path ("/mv/100001.mp4").
    // Clearing also takes away a media path's rate limit.
    void setFault(const std::string& path, Fault fault);
    void clearFault(const std::string& path);
    void clearFaults();
    // Lets requests held by Fault::hold() go on.
    void releaseHeld();
    // Requests held now (a scripted social answer or Fault::hold()), media streams not counted.
    size_t heldRequests() const;

    // Media files beyond the catalogue's: URL path -> size in bytes, and the
    // duration the file's header carries.
    void addMediaFile(const std::string& path, std::int64_t size, double durationSeconds = 60);
    // Serves a media path at most this fast (bytes per second of real time,
    // for watching buffering); 0 takes the limit away, as clearFault does.
    void setMediaRate(const std::string& path, std::int64_t bytesPerSecond);

    // The request log: the newest requests, at most the limit (2,000 by
    // default), so that a long session runs in flat memory.
    static constexpr size_t kDefaultRequestLogLimit = 2000;
    void setRequestLogLimit(size_t entries);
    std::vector<LoggedRequest> requests() const;
    std::vector<LoggedRequest> requests(const std::string& path) const;  // by API path or URL path
    size_t requestCount(const std::string& path = {}) const;
    LoggedRequest lastRequest(const std::string& path = {}) const;  // empty when none
    void clearRequests();

    // Body bytes that Fault::stream replies of a path (API path or URL path) have sent so far.
    std::int64_t streamedBytes(const std::string& path) const;

    // Requests being answered now, and the most at once since the last reset.
    int inFlight() const;
    int maxInFlight() const;
    void resetMaxInFlight();

    // The bytes of a media file a live stand-in serves, header included (for comparing downloads).
    static std::string mediaBytes(const std::string& path, std::int64_t offset, std::int64_t length);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace service
