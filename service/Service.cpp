/*
 * Runs the HTTP server, and optionally an HTTPS one, that answers API routes, generated PNGs, .mp4
 * media and the social-network hosts, with per-path injected faults and a log of requests for
 * tests to inspect. Every request goes through Impl::handle. It is logged, then a fault is taken
 * for its API path or else its URL path. It is then handed to MediaHost, SocialNetworks, makePng
 * or callRoute, which checks access before calling the handler. The log, faults, network type,
 * hold generation and stopping flag are guarded by one mutex. One condition variable wakes delays,
 * holds and streams on releaseHeld or stop. start must succeed before any request is answered, and
 * the destructor calls stop.
 */
#include "service/Service.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <zlib.h>

#include "base/Crypto.h"
#include "service/Media.h"
#include "krm_paths.h"

namespace service {

namespace {
// Compresses a whole body in one deflate call. Window bits 15 + 16 make zlib write a gzip header
// and trailer instead of the zlib wrapper. An empty result means failure, and handle then sends
// the body uncompressed.
std::string gzip(const std::string& in) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // The buffer must hold the whole stream, since deflate is called only once with Z_FINISH. If
    // the buffer is too small, rc is not Z_STREAM_END and the function returns empty.
    std::string out(deflateBound(&zs, in.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    // total_out is the number of bytes actually written, so this trims the unused tail of the
    // bound-sized buffer.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string();
}

// gzip of `size` zero bytes, made a megabyte at a time.
std::string gzipZeros(std::int64_t size) {
    // Memory level 9 and Z_BEST_COMPRESSION make the output as small as zlib can make it. The
    // result is a tiny body that inflates to `size` bytes.
    z_stream zs{};
    // The same zero buffer is fed repeatedly instead of allocating `size` bytes. For size 2.5 MiB
    // the chunks are 1 MiB, 1 MiB and 0.5 MiB, and only the last is fed with Z_FINISH.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buf[64 * 1024];
    std::int64_t left = size;
    int rc = Z_OK;
    do {
        // For size 0 the first and only pass feeds no input with Z_FINISH, which yields a valid
        // empty gzip stream.
        const auto n = static_cast<uInt>(std::min<std::int64_t>(left, static_cast<std::int64_t>(zeros.size())));
        left -= n;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = n;
        // Z_FINISH is used only with the last chunk. Earlier chunks use Z_NO_FLUSH, so zlib may
        // hold output back between calls.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full 64 KiB output buffer means deflate may have more pending output, so it is called
        // again until space is left over. With Z_FINISH this runs until the stream ends.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buf);
            zs.avail_out = sizeof buf;
            rc = deflate(&zs, flush);
            out.append(buf, sizeof buf - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (left > 0);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string();
}

// Lower-cases the header and looks for the substring, so any mention of gzip in Accept-Encoding
// counts.
bool acceptsGzip(const httplib::Request& req) {
    std::string ae = req.get_header_value("Accept-Encoding");
    for (auto& c : ae) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ae.find("gzip") != std::string::npos;
}
}  // namespace

// Both paths come from macros in krm_paths.h, so they are fixed when the program is built.
std::string defaultDataDir() { return KRM_SERVICE_DATA_DIR; }
std::string defaultConfigFile() { return std::string(KRM_RESOURCES_DIR) + "/Config.plist"; }

// ---- small types ----

Fault Fault::errorReply(int code, std::string error, std::string displayMessage) {
    // The code is kept as a string, and handle turns it back into a number with base::Value when
    // it builds the error body.
    Fault f;
    f.kind = Kind::ErrorReply;
    f.errorCode = std::to_string(code);
    f.error = std::move(error);
    f.displayMessage = std::move(displayMessage);
    return f;
}
// Every factory sets `kind` and only the fields that kind reads. The other fields keep the
// defaults declared for Fault.
Fault Fault::emptyBody() {
    Fault f;
    f.kind = Kind::EmptyBody;
    return f;
}
Fault Fault::html(int status) {
    Fault f;
    f.kind = Kind::Html;
    f.status = status;
    return f;
}
Fault Fault::withBody(std::string body, std::string contentType, int status) {
    Fault f;
    f.kind = Kind::Body;
    f.body = std::move(body);
    f.contentType = std::move(contentType);
    f.status = status;
    return f;
}
Fault Fault::delay(double seconds) {
    Fault f;
    f.kind = Kind::Delay;
    f.seconds = seconds;
    return f;
}
Fault Fault::late(double seconds) {
    Fault f;
    f.kind = Kind::Late;
    f.seconds = seconds;
    return f;
}
Fault Fault::hold() {
    Fault f;
    f.kind = Kind::Hold;
    return f;
}
// Drop and Stall share dropAfterBytes. handle uses a Drop count to cut any reply, and a Stall
// count only for media.
Fault Fault::drop(std::int64_t afterBytes) {
    Fault f;
    f.kind = Kind::Drop;
    f.dropAfterBytes = afterBytes;
    return f;
}
Fault Fault::stall(std::int64_t afterBytes) {
    Fault f;
    f.kind = Kind::Stall;
    f.dropAfterBytes = afterBytes;
    return f;
}
Fault Fault::withNetworkType(std::string type) {
    Fault f;
    f.kind = Kind::NetworkType;
    f.networkType = std::move(type);
    return f;
}
Fault Fault::ignoreRange() {
    Fault f;
    f.kind = Kind::IgnoreRange;
    return f;
}

// chunkBytes is raised to at least 1, so stream() always makes progress toward totalBytes.
Fault Fault::stream(std::int64_t totalBytes, std::int64_t chunkBytes, double seconds) {
    Fault f;
    f.kind = Kind::Stream;
    f.totalBytes = totalBytes;
    f.chunkBytes = std::max<std::int64_t>(1, chunkBytes);
    f.seconds = seconds;
    return f;
}
// A Body fault whose Content-Encoding header comes from fault.headers. handle copies those headers
// onto the response for every faulted request.
Fault Fault::gzipBomb(std::int64_t inflatedBytes) {
    Fault f = withBody(gzipZeros(inflatedBytes));
    f.headers.set("Content-Encoding", "gzip");
    return f;
}
Fault Fault::redirect(std::string location, int status) {
    Fault f;
    f.kind = Kind::Redirect;
    // The redirect target is carried in `body`, and handle sends it as the Location header.
    f.body = std::move(location);
    f.status = status;
    return f;
}

Fault Fault::endless() {
    Fault f;
    f.kind = Kind::Endless;
    return f;
}
Fault Fault::longer(std::int64_t extraBytes) {
    Fault f;
    f.kind = Kind::Longer;
    // A negative count becomes 0. handle passes this count to MediaHost only, so it affects .mp4
    // paths alone.
    f.totalBytes = std::max<std::int64_t>(0, extraBytes);
    return f;
}

// A linear scan of the decoded fields, in the order they arrived.
bool LoggedRequest::hasField(const std::string& key) const {
    return std::any_of(form.begin(), form.end(), [&](const auto& kv) { return kv.first == key; });
}

// With a repeated key the first value wins.
std::string LoggedRequest::field(const std::string& key) const {
    for (const auto& [k, v] : form) {
        if (k == key) return v;
    }
    // An absent field reads as empty, so only hasField tells an absent field from an empty one.
    return {};
}

// Strips the port from the Host header. For example, "[::1]:8080" gives "::1" and "example:80"
// gives "example".
std::string LoggedRequest::hostName() const {
    // A bracketed IPv6 host with no closing bracket is returned unchanged.
    if (!host.empty() && host.front() == '[') {
        auto end = host.find(']');
        return end == std::string::npos ? host : host.substr(1, end - 1);
    }
    auto colon = host.rfind(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

// Status 200 and the JSON content type come from the Reply defaults.
Reply Reply::json(const base::Value& payload) {
    Reply r;
    r.body = payload.toJSON();
    return r;
}

// Errors also go out as HTTP 200 with the error in the body. callRoute alone changes the status,
// to 401, for failed credentials.
Reply Reply::error(int code, const std::string& error, const std::string& displayMessage) {
    return json(base::Value::dict({{"error", error}, {"error_code", code}, {"display_message", displayMessage}}));
}

bool ApiCall::has(const std::string& key) const { return request.hasField(key); }
std::string ApiCall::param(const std::string& key) const { return request.field(key); }
// An absent field gives the fallback, while a present one is converted by base::Value, even when
// it is empty.
long long ApiCall::intParam(const std::string& key, long long fallback) const {
    if (!has(key)) return fallback;
    return base::Value(param(key)).longLongValue();
}
// A negative offset is clamped to 0. For example, offset=-5 pages from 0.
long long ApiCall::offset() const { return std::max(0LL, intParam("offset", 0)); }
// Beyond Routes.h, "size" is clamped to 0..500, so size=1000 gives 500 and size=-1 gives 0.
long long ApiCall::size() const { return std::clamp(intParam("size", 20), 0LL, 500LL); }

// ---- the service ----

struct Service::Impl {
    // Members are built in declaration order, so opt is set before catalogue reads opt.dataDir,
    // and catalogue exists before the stores that take it.
    explicit Impl(Options o)
        : opt(std::move(o)),
          catalogue(opt.dataDir),
          accounts(catalogue),
          userStore(catalogue),
          charts(catalogue),
          mediaHost(catalogue),
          social(catalogue, accounts, SocialSettings::load(opt.configFile)) {
        networkType = opt.networkType;
        // Pointers into the static table are stored. With equal paths the later entry replaces the
        // earlier one.
        for (const auto& r : apiRoutes()) routeIndex[r.path] = &r;
    }

    Options opt;
    Catalogue catalogue;
    Accounts accounts;
    UserStore userStore;
    Charts charts;
    MediaHost mediaHost;
    SocialNetworks social;
    // Set by the Service constructor once Impl exists, and passed to handlers as ApiCall::service.
    Service* self = nullptr;

    std::unique_ptr<httplib::Server> http;
    std::unique_ptr<httplib::SSLServer> https;
    std::thread httpThread, httpsThread;
    // -1 until a port is bound. tlsPort stays -1 when no HTTPS server runs.
    int port = -1, tlsPort = -1;
    bool running = false;

    mutable std::mutex mu;
    std::condition_variable cv;
    bool stopping = false;
    // Each hold waits for this number to change, so one releaseHeld frees every hold that began
    // before it.
    std::uint64_t releaseGeneration = 0;
    // Counts only holds on non-media requests. heldRequests reports it.
    size_t heldQueued = 0;
    // The newest requests, oldest first; entry i is request number logBase + i of this epoch.
    std::deque<LoggedRequest> log;
    // The absolute number of the first entry still in the log. It grows as trimLog drops old
    // entries.
    std::uint64_t logBase = 0;
    // Media byte-count callbacks record this value, so after a clear they no longer write into new
    // entries that reuse the same numbers.
    std::uint64_t logEpoch = 0;  // changes when the log is cleared
    size_t logLimit = kDefaultRequestLogLimit;
    std::map<std::string, Fault> faults;
    std::string networkType;
    long long suggestionCount = -1;
    // Filled by stream() under both the API path and the URL path of the request.
    std::map<std::string, std::int64_t> streamed;  // body bytes sent by Fault::stream, by path
    std::map<std::string, const Route*> routeIndex;
    // Atomic, not under mu, because the InFlight guard updates them on every request.
    std::atomic<int> inFlight{0}, maxInFlight{0};

    // For example, "/v1/video/list.json" becomes "v1/video/list.json", which is not found, and
    // then "video/list.json", which is. "/x" finds nothing and returns null once no slash is left.
    const Route* matchRoute(const std::string& urlPath) const {
        // Try the whole path, then drop leading segments: any prefix is accepted.
        std::string p = urlPath;
        while (!p.empty() && p.front() == '/') p.erase(0, 1);
        for (;;) {
            auto it = routeIndex.find(p);
            if (it != routeIndex.end()) return it->second;
            auto slash = p.find('/');
            if (slash == std::string::npos) return nullptr;
            p.erase(0, slash + 1);
        }
    }

    // Under mu: the oldest entries go once the log is full.
    void trimLog() {
        // Request numbers stay stable. With a limit of 2 and entries 0, 1 and 2, entry 0 goes,
        // logBase becomes 1, and entry 2 sits at position 1.
        while (log.size() > logLimit) {
            log.pop_front();
            ++logBase;
        }
    }

    bool takeFault(const std::string& key, Fault& out) {
        // An empty key is never matched, so a request with no API path checks only its URL path.
        if (key.empty()) return false;
        std::lock_guard<std::mutex> lock(mu);
        auto it = faults.find(key);
        if (it == faults.end()) return false;
        out = it->second;
        // A fault with times n > 0 is used n times and then removed. One with times at or below 0
        // stays until it is cleared.
        if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
        return true;
    }

    void setup(httplib::Server& s, const char* scheme) {
        // Each server gets its own pool of 24 worker threads, which bounds how many requests run
        // at once, holds included.
        s.new_task_queue = [] { return new httplib::ThreadPool(24); };
        // Plain HTTP: one request per connection, said with "Connection: close":
        // an idle kept-alive connection would hold a worker thread (and a stop)
        // for the keep-alive time. Over TLS a handshake costs more than that, so
        // a client may keep its connection for calls that follow within a second
        // (the client closes its idle ones before a stop; see net::closeIdleConnections).
        const bool tls = std::string_view(scheme) == "https";
        s.set_keep_alive_max_count(tls ? 100 : 1);
        s.set_keep_alive_timeout(1);
        // A reply's headers and body go out in separate writes: without this the
        // body waits for the client's delayed acknowledgement (some 40 ms).
        s.set_tcp_nodelay(true);
        // Five-second socket read and write timeouts.
        s.set_read_timeout(5);
        s.set_write_timeout(5);
        auto h = [this, scheme](const httplib::Request& req, httplib::Response& res) { handle(req, res, scheme); };
        // Every method and every path reaches handle, which does all routing itself.
        s.Get(".*", h);
        s.Post(".*", h);
        s.Put(".*", h);
        s.Delete(".*", h);
        s.Patch(".*", h);
        s.Options(".*", h);
    }

    // Counts a request while it runs and records the highest count seen.
    struct InFlight {
        Impl& impl;
        explicit InFlight(Impl& i) : impl(i) {
            int now = ++impl.inFlight;
            int seen = impl.maxInFlight.load();
            // On failure compare_exchange_weak reloads `seen`. The loop therefore ends once the
            // maximum is at least `now`, even if another thread raised it first.
            while (now > seen && !impl.maxInFlight.compare_exchange_weak(seen, now)) {
            }
        }
        ~InFlight() { --impl.inFlight; }
    };

    // False when the service stops meanwhile.
    bool waitFor(double seconds) {
        std::unique_lock<std::mutex> lock(mu);
        // wait_for returns the predicate's value, so the result is true after a full wait and
        // false when stop set `stopping`.
        return !cv.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }

    // Until releaseHeld. A request the client waits for in its request queue
    // (any but a media stream) is counted while it is held.
    void hold(bool queued) {
        std::unique_lock<std::mutex> lock(mu);
        // Taken before waiting, so a releaseHeld that comes after this point frees the request,
        // and one that came earlier does not.
        auto gen = releaseGeneration;
        if (queued) ++heldQueued;
        // stop also ends a hold, through the stopping flag.
        cv.wait(lock, [&] { return stopping || releaseGeneration != gen; });
        if (queued) --heldQueued;
    }

    std::string currentNetworkType() {
        std::lock_guard<std::mutex> lock(mu);
        return networkType;
    }

    // Logs the request, applies any fault, then dispatches. Every early return still leaves the
    // request in the log.
    void handle(const httplib::Request& req, httplib::Response& res, const char* scheme) {
        InFlight guard(*this);
        LoggedRequest lr;
        lr.method = req.method;
        lr.scheme = scheme;
        lr.host = req.get_header_value("Host");
        lr.path = req.path;
        auto q = req.target.find('?');
        if (q != std::string::npos) lr.query = req.target.substr(q + 1);
        // httplib adds the socket addresses as pseudo-headers, and they are kept out of the log.
        for (const auto& [k, v] : req.headers) {
            if (k != "REMOTE_ADDR" && k != "REMOTE_PORT" && k != "LOCAL_ADDR" && k != "LOCAL_PORT") lr.headers.add(k, v);
        }
        // httplib's params hold both the query fields and a URL-encoded form body, so
        // ApiCall::param sees both.
        for (const auto& [k, v] : req.params) lr.form.emplace_back(k, v);
        lr.body = req.body;
        // The networks' hosts and the web site are not the API, whatever their paths.
        const bool socialHost = social.networkOfHost(lr.hostName()) || social.isWebSiteHost(lr.hostName());
        // A request to a social host never matches an API route, even when its path looks like
        // one.
        const Route* route = socialHost ? nullptr : matchRoute(req.path);
        if (route) lr.apiPath = route->path;
        std::uint64_t logIndex;
        std::uint64_t epoch;
        {
            std::lock_guard<std::mutex> lock(mu);
            log.push_back(lr);
            // The entry just pushed is the newest, and trimLog keeps at least one entry, so this
            // number is valid when taken.
            logIndex = logBase + log.size() - 1;
            epoch = logEpoch;
            trimLog();
        }

        // Requests whose path ends in .mp4 go to MediaHost ahead of any route, unless they are for
        // a social host.
        const bool media = !socialHost && req.path.size() > 4 && req.path.ends_with(".mp4");
        Fault fault;
        // The API-path fault is checked first. Because of ||, the URL-path fault is left untouched
        // when the API-path one was taken.
        bool faulted = takeFault(lr.apiPath, fault) || takeFault(lr.path, fault);
        // A fault's own network type overrides the service's. A NetworkType fault does nothing
        // else.
        std::string type = faulted && !fault.networkType.empty() ? fault.networkType : currentNetworkType();
        // Applied before the switch, so the headers reach every faulted response, early returns
        // included.
        if (faulted)
            for (const auto& [k, v] : fault.headers.all()) res.set_header(k, v);
        bool drop = false, ignoreRange = false, endless = false;
        std::int64_t stallAfter = -1, extraBytes = 0;
        double late = 0;
        if (faulted) {
            switch (fault.kind) {
                // The request goes on normally after the delay, even when stop cut the delay
                // short.
                case Fault::Kind::Delay: waitFor(fault.seconds); break;
                // Applied only to API routes, after the handler has produced its reply.
                case Fault::Kind::Late: late = fault.seconds; break;
                // Media holds are not counted in heldQueued, since they do not sit in the client's
                // request queue.
                case Fault::Kind::Hold: hold(!media); break;
                case Fault::Kind::NetworkType: break;
                case Fault::Kind::Drop: drop = true; break;
                case Fault::Kind::Stall: stallAfter = fault.dropAfterBytes; break;
                case Fault::Kind::IgnoreRange: ignoreRange = true; break;
                case Fault::Kind::Endless: endless = true; break;
                case Fault::Kind::Longer: extraBytes = fault.totalBytes; break;
                // The remaining kinds answer here without running the handler, so access checks
                // are skipped too.
                case Fault::Kind::ErrorReply: {
                    auto code = base::Value(fault.errorCode);
                    base::Value body = base::Value::dict({{"error", fault.error},
                                                          {"error_code", code.longLongValue()},
                                                          {"display_message", fault.displayMessage}});
                    res.status = 200;
                    res.set_header("Network-Type", type);
                    res.set_content(body.toJSON(), "application/json; charset=utf-8");
                    return;
                }
                case Fault::Kind::EmptyBody:
                    res.status = 200;
                    res.set_header("Network-Type", type);
                    res.set_content("", "application/json; charset=utf-8");
                    return;
                // Unlike the other replies, the HTML error carries no Network-Type header.
                case Fault::Kind::Html:
                    res.status = fault.status;
                    res.set_content("<html><head><title>Error</title></head><body><h1>" +
                                        std::to_string(fault.status) + " Server Error</h1></body></html>",
                                    "text/html; charset=utf-8");
                    return;
                case Fault::Kind::Body:
                    res.status = fault.status;
                    res.set_header("Network-Type", type);
                    res.set_content(fault.body, fault.contentType.c_str());
                    return;
                case Fault::Kind::Redirect:
                    res.status = fault.status;
                    res.set_header("Location", fault.body);
                    res.set_content("moved", "text/plain");
                    return;
                // The status and content type come from the Fault, and the body is spaces produced
                // by stream().
                case Fault::Kind::Stream:
                    res.status = fault.status;
                    res.set_header("Network-Type", type);
                    stream(res, fault, {lr.apiPath, lr.path});
                    return;
            }
        }

        if (media) {
            // IgnoreRange, Stall, Longer and Endless reach only MediaHost. Drop's cut is passed on
            // too, and -1 means no cut.
            MediaHost::Faults mf{ignoreRange, drop ? fault.dropAfterBytes : -1, stallAfter, extraBytes, endless};
            // MediaHost gets an uncounted hold, the stoppable wait, and a callback that writes the
            // bytes sent into this request's log entry.
            MediaHost::Hooks hooks{[this] { hold(false); }, [this](double seconds) { return waitFor(seconds); },
                                   [this, logIndex, epoch](std::int64_t total) {
                                       std::lock_guard<std::mutex> lock(mu);
                                       // The entry is written only if the log was not cleared and
                                       // the entry was not trimmed. For example, with logBase 10
                                       // and logIndex 12, it is position 2.
                                       if (epoch == logEpoch && logIndex >= logBase && logIndex - logBase < log.size())
                                           log[logIndex - logBase].bytesSent = total;
                                   }};
            mediaHost.serve(req, res, mf, std::move(hooks));
            return;
        }
        Reply reply;
        if (socialHost) {
            // A host that serve leaves unanswered gets a default Reply: 200 with an empty
            // JSON-typed body.
            reply = social.serve(lr).value_or(Reply{});
            if (reply.hold) hold(true);
            // A cut at 0 bytes sends the headers and then ends the body.
            if (reply.dropConnection) {
                drop = true;
                fault.dropAfterBytes = 0;
            }
        } else if (req.path.rfind("/img/", 0) == 0) {
            // The default size is 120×68. A non-numeric w or h becomes 0 through atoi.
            int w = req.has_param("w") ? std::atoi(req.get_param_value("w").c_str()) : 120;
            int hgt = req.has_param("h") ? std::atoi(req.get_param_value("h").c_str()) : 68;
            reply.body = makePng(req.path, w, hgt);
            reply.contentType = "image/png";
        } else if (route) {
            reply = callRoute(*route, lr);
            // Only route replies get the Network-Type header here.
            reply.headers.set("Network-Type", type);
            if (late > 0) waitFor(late);
        } else {
            // Unknown paths, and social-host paths that serve did not answer, never reach here.
            // Only non-API, non-media, non-image paths do.
            reply.status = 404;
            reply.contentType = "text/plain; charset=utf-8";
            reply.body = "Not Found";
        }
        // Headers set by a fault stay unless the reply sets the same header.
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers.all()) res.set_header(k, v);
        // The full length is announced but only `cut` bytes are written. For example, with a
        // 100-byte body and a cut of 30, the first call writes 30 bytes and the next, at offset
        // 30, returns false, which ends the response.
        if (drop) {
            auto body = std::make_shared<std::string>(std::move(reply.body));
            std::int64_t cut = std::max<std::int64_t>(0, fault.dropAfterBytes);
            res.set_content_provider(body->size(), reply.contentType.c_str(),
                                     [body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                         if (static_cast<std::int64_t>(offset) >= cut) return false;
                                         size_t n = std::min<size_t>(length, static_cast<size_t>(cut) - offset);
                                         sink.write(body->data() + offset, n);
                                         return true;
                                     });
        } else if (route && !reply.body.empty() && acceptsGzip(req)) {
            // The service compresses its JSON when the client accepts it.
            std::string z = gzip(reply.body);
            // Only route replies with a body are compressed. If gzip fails, the plain body goes
            // out instead.
            if (!z.empty()) {
                res.set_header("Content-Encoding", "gzip");
                res.set_header("Vary", "Accept-Encoding");
                res.set_content(z, reply.contentType.c_str());
            } else {
                res.set_content(reply.body, reply.contentType.c_str());
            }
        } else {
            res.set_content(reply.body, reply.contentType.c_str());
        }
    }

    // Fault::stream: the body goes out as told, and what went out is counted under both paths.
    void stream(httplib::Response& res, const Fault& fault, std::array<std::string, 2> paths) {
        // Chunked, so no length is announced. The callback runs again until it calls done or
        // returns false.
        res.set_chunked_content_provider(
            fault.contentType, [this, fault, paths, sent = std::int64_t{0}](size_t, httplib::DataSink& sink) mutable {
                // For example, a total of 10 with chunks of 4 sends 4, 4 and 2 and then finishes.
                // A total of 0 finishes at once.
                if (sent >= fault.totalBytes) {
                    sink.done();
                    return true;
                }
                // The pause comes between chunks, never before the first.
                if (sent > 0 && fault.seconds > 0) waitFor(fault.seconds);
                {
                    // Returning false once stop has begun lets the worker finish so the server can
                    // stop.
                    std::lock_guard<std::mutex> lock(mu);
                    if (stopping) return false;
                }
                const std::string chunk(static_cast<size_t>(std::min(fault.chunkBytes, fault.totalBytes - sent)), ' ');
                // A failed write, such as when the client has gone, ends the body. Only bytes
                // actually written are counted.
                if (!sink.write(chunk.data(), chunk.size())) return false;
                sent += static_cast<std::int64_t>(chunk.size());
                std::lock_guard<std::mutex> lock(mu);
                for (const auto& p : paths)
                    if (!p.empty()) streamed[p] += static_cast<std::int64_t>(chunk.size());
                return true;
            });
    }

    // Checks access as the route's level requires, then calls its handler with the user of the
    // token, if any.
    Reply callRoute(const Route& route, const LoggedRequest& lr) {
        ApiCall call{*self, lr, route.path, {}};
        // Open routes skip every check. ApiCall::user stays null there even when a token is sent.
        if (route.access != Access::Open) {
            std::string auth = lr.header("Authorization");
            bool ok = false;
            // Only a "Basic " header is tried. Anything else, or base64 that does not decode,
            // fails with 401.
            if (auth.rfind("Basic ", 0) == 0) {
                auto decoded = base::crypto::base64Decode(auth.substr(6));
                if (decoded) {
                    auto colon = decoded->find(':');
                    // With no colon the whole decoded value is the user and the password is empty.
                    std::string user = colon == std::string::npos ? *decoded : decoded->substr(0, colon);
                    std::string pass = colon == std::string::npos ? std::string() : decoded->substr(colon + 1);
                    // With no appKey configured, any decodable Basic header passes.
                    ok = opt.appKey.empty() || (user == opt.appKey && pass == opt.appSecret);
                }
            }
            // A 401 status with the error body and a WWW-Authenticate challenge.
            if (!ok) {
                Reply r = Reply::error(401, "authentication required", "认证失败");
                r.status = 401;
                r.headers.set("WWW-Authenticate", "Basic realm=\"krm\"");
                return r;
            }
            // A sent token must be valid on App routes too. A missing token fails only on User
            // routes.
            std::string token = lr.field("access_token");
            if (!token.empty()) {
                call.user = accounts.userForToken(token);
                if (call.user.isNull()) return Reply::error(20314, "access_token is invalid", "登录已失效,请重新登录");
            } else if (route.access == Access::User) {
                return Reply::error(20300, "access_token is missing", "请先登录");
            }
        }
        return route.handler(call);
    }
};

// self is set after Impl is built, and no request can arrive before start.
Service::Service(Options options) : impl_(std::make_unique<Impl>(std::move(options))) { impl_->self = this; }

// Stopping here joins the listener threads before Impl and its servers are destroyed.
Service::~Service() { stop(); }

// Returns true at once if already running. On failure it resets the servers, fills *error if
// given, and leaves the service stopped.
bool Service::start(std::string* error) {
    auto& d = *impl_;
    if (d.running) return true;
    {
        // Cleared so that waits and holds work again after an earlier stop.
        std::lock_guard<std::mutex> lock(d.mu);
        d.stopping = false;
    }
    d.http = std::make_unique<httplib::Server>();
    d.setup(*d.http, "http");
    // A port of 0 asks for any free port, and bind_to_any_port returns the chosen one. An explicit
    // port gives that port, or -1 when it cannot be bound.
    d.port = d.opt.port > 0 ? (d.http->bind_to_port(d.opt.bindAddress.c_str(), d.opt.port) ? d.opt.port : -1)
                            : d.http->bind_to_any_port(d.opt.bindAddress.c_str());
    if (d.port <= 0) {
        if (error) *error = "cannot listen on " + d.opt.bindAddress + ":" + std::to_string(d.opt.port);
        d.http.reset();
        return false;
    }
    // A negative tlsPort means no HTTPS server. A port of 0 picks any free port, as for HTTP.
    if (d.opt.tlsPort >= 0) {
        d.https = std::make_unique<httplib::SSLServer>(d.opt.certFile.c_str(), d.opt.keyFile.c_str());
        if (!d.https->is_valid()) {
            if (error) *error = "cannot load the certificate " + d.opt.certFile + " / " + d.opt.keyFile;
            d.https.reset();
            d.http.reset();
            return false;
        }
        d.setup(*d.https, "https");
        d.tlsPort = d.opt.tlsPort > 0
                        ? (d.https->bind_to_port(d.opt.bindAddress.c_str(), d.opt.tlsPort) ? d.opt.tlsPort : -1)
                        : d.https->bind_to_any_port(d.opt.bindAddress.c_str());
        if (d.tlsPort <= 0) {
            if (error) *error = "cannot listen on " + d.opt.bindAddress + ":" + std::to_string(d.opt.tlsPort);
            d.https.reset();
            d.http.reset();
            return false;
        }
        // The threads capture Impl by reference. stop joins them, so they never outlive it.
        d.httpsThread = std::thread([&d] { d.https->listen_after_bind(); });
    }
    d.httpThread = std::thread([&d] { d.http->listen_after_bind(); });
    // A stop() that comes before the listener runs would be lost (and the
    // listener would then wait for ever): be sure they run before answering.
    for (int i = 0; i < 5000; ++i) {
        // Polls every millisecond, for up to about five seconds.
        if (d.http->is_running() && (!d.https || d.https->is_running())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    d.running = true;
    return true;
}

void Service::stop() {
    auto& d = *impl_;
    // A stop before start, or a second stop, does nothing.
    if (!d.running) return;
    {
        std::lock_guard<std::mutex> lock(d.mu);
        // Set before the notify, so every waitFor, hold and stream callback sees it when it wakes.
        d.stopping = true;
    }
    d.cv.notify_all();
    // Server stop ends the listeners. The joins below then wait for the listener threads.
    if (d.http) d.http->stop();
    if (d.https) d.https->stop();
    if (d.httpThread.joinable()) d.httpThread.join();
    if (d.httpsThread.joinable()) d.httpsThread.join();
    d.http.reset();
    d.https.reset();
    d.running = false;
    // The HTTP port is kept, so port() and baseUrl() still show it after a stop.
    d.tlsPort = -1;
}

bool Service::isRunning() const { return impl_->running; }
int Service::port() const { return impl_->port; }
int Service::tlsPort() const { return impl_->tlsPort; }
// Always plain HTTP on the bind address.
std::string Service::baseUrl() const { return "http://" + impl_->opt.bindAddress + ":" + std::to_string(impl_->port); }
const Options& Service::options() const { return impl_->opt; }
Catalogue& Service::catalogue() { return impl_->catalogue; }
Accounts& Service::accounts() { return impl_->accounts; }
UserStore& Service::userStore() { return impl_->userStore; }
Charts& Service::charts() { return impl_->charts; }
SocialNetworks& Service::social() { return impl_->social; }

void Service::setSuggestionCount(long long n) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->suggestionCount = n;
}

long long Service::suggestionCount() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->suggestionCount;
}

void Service::setNetworkType(const std::string& type) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->networkType = type;
}

std::string Service::networkType() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->networkType;
}

// Changes the options in place, under mu.
void Service::setFreeTraffic(bool net, bool wap) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->opt.netFreeTraffic = net;
    impl_->opt.wapFreeTraffic = wap;
}

// Replaces any fault under the same key. The key is matched against a request's API path or its
// URL path.
void Service::setFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->faults[path] = std::move(fault);
}

void Service::clearFault(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(impl_->mu);
        impl_->faults.erase(path);
    }
    // Also drops any media rate set for that path.
    impl_->mediaHost.clearRate(path);
}

void Service::clearFaults() {
    {
        std::lock_guard<std::mutex> lock(impl_->mu);
        impl_->faults.clear();
    }
    impl_->mediaHost.clearRates();
}

// Only non-media requests that are being held.
size_t Service::heldRequests() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->heldQueued;
}

void Service::releaseHeld() {
    {
        std::lock_guard<std::mutex> lock(impl_->mu);
        // Holds compare against this number, so every hold now waiting returns, and later holds
        // wait for the next release.
        ++impl_->releaseGeneration;
    }
    impl_->cv.notify_all();
}

void Service::addMediaFile(const std::string& path, std::int64_t size, double duration) {
    impl_->mediaHost.addFile(path, size, duration);
}

void Service::setMediaRate(const std::string& path, std::int64_t bytesPerSecond) {
    impl_->mediaHost.setRate(path, bytesPerSecond);
}

// A copy, oldest first, so callers can read it without the lock.
std::vector<LoggedRequest> Service::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return {impl_->log.begin(), impl_->log.end()};
}

void Service::setRequestLogLimit(size_t entries) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // At least one entry is kept, and a lower limit trims at once.
    impl_->logLimit = std::max<size_t>(1, entries);
    impl_->trimLog();
}

std::vector<LoggedRequest> Service::requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    std::vector<LoggedRequest> out;
    for (const auto& r : impl_->log) {
        // An empty path selects all entries. Otherwise an entry matches by its API path or its URL
        // path.
        if (path.empty() || r.apiPath == path || r.path == path) out.push_back(r);
    }
    return out;
}

// Builds the filtered copy just to count it.
size_t Service::requestCount(const std::string& path) const { return requests(path).size(); }

LoggedRequest Service::lastRequest(const std::string& path) const {
    auto all = requests(path);
    // The newest match, or a default LoggedRequest when there is none.
    return all.empty() ? LoggedRequest{} : all.back();
}

void Service::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->log.clear();
    impl_->logBase = 0;
    // Bumping the epoch stops byte counts from media still being sent from landing in entries
    // logged after the clear.
    ++impl_->logEpoch;
}

std::int64_t Service::streamedBytes(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    auto it = impl_->streamed.find(path);
    // clearRequests does not reset these counts. An unknown path reads 0.
    return it == impl_->streamed.end() ? 0 : it->second;
}

int Service::inFlight() const { return impl_->inFlight.load(); }
int Service::maxInFlight() const { return impl_->maxInFlight.load(); }
// Resets the peak to the current count instead of 0, so requests already running are still
// reflected.
void Service::resetMaxInFlight() { impl_->maxInFlight = impl_->inFlight.load(); }

// Gives the bytes at offset..offset+length of a media path as the media host would send them.
std::string Service::mediaBytes(const std::string& path, std::int64_t offset, std::int64_t length) {
    std::string out(static_cast<size_t>(length), '\0');
    // A path no live service knows has no header: only the generated filler.
    if (auto file = MediaHost::findAnywhere(path)) fillMedia(path, *file, offset, out.data(), length);
    else fillMediaData(path, offset, out.data(), length);
    return out;
}

}  // namespace service
