// The network thread: one libcurl multi handle drives every transfer. Results
// go to the main run loop; the Request decides there whether it still wants them.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/Files.h"
#include "base/RunLoop.h"
#include "net/Request.h"
#include "net/Transfer.h"

namespace net {

// The only path by which engine results reach a Request. Each of these calls is made from a
// closure that post() queues on the main run loop, so a Request receives its headers, byte counts
// and end on that loop and never on the network thread.
struct RequestAccess {
    static void headers(Request& r, int status, std::string msg, Headers h, std::int64_t cl, std::int64_t partial) {
        r.deliverHeaders(status, std::move(msg), std::move(h), cl, partial);
    }
    static void bytes(Request& r, std::int64_t n) { r.deliverBytes(n); }
    static void end(Request& r, TransferResult res) { r.deliverEnd(std::move(res)); }
};

// Seconds on the steady clock. Only differences between two readings mean anything, so the
// inactivity checks, deadlines, speed windows and report spacing are unaffected by changes to the
// wall clock.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// How much of a download's body is kept in memory when it is not written to its file (a 416 or
// another non-2xx answer). onWrite appends a chunk only while the body is still under the cap, so
// it can end up one chunk over. For example, at 60 KB a 16 KB chunk is kept (76 KB) and the next
// is dropped.
constexpr std::int64_t kErrorBodyCap = 64 * 1024;
// Byte counts are gathered and posted at most about once per 0.25 s for each transfer. The loop
// sends leftovers after a quiet spell, and finish sends them before the end.
constexpr double kReportInterval = 0.25;

// The host part as curl parses it, with the brackets of an IPv6 literal removed so it can go to
// inet_pton and the OpenSSL IP check: "[::1]" becomes "::1". An unparsable URL gives "".
// onSslContext compares these hosts, and shareFor puts one into its key.
std::string hostOfUrl(const std::string& url) {
    std::string host;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* h = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) {
            host = h;
            curl_free(h);
        }
    }
    curl_url_cleanup(u);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

// True for an IPv4 or IPv6 literal. onSslContext uses it to choose an IP-address match over a
// DNS-name match.
bool isNumericHost(const std::string& host) {
    in_addr a4;
    in6_addr a6;
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

// The certificate authorities every TLS connection is verified against,
// loaded once and shared by all TLS contexts (parsing the system bundle costs
// more than a handshake). A change of the configured files, or of their
// contents, loads them again. Network thread only.
class TrustStore {
public:
    ~TrustStore() {
        if (store_) X509_STORE_free(store_);
    }

    // Identifies what get() would load: each file with its size and time of change.
    static std::string identity(const TransferConfig& c) {
        // One line per file. When no CA file is set the first part is "system", and the second is
        // empty without an extra file. get() uses the result as its cache key, and shareFor uses
        // it in its key, so new CA files also give new connection caches.
        return fileIdentity(c.caFile, "system") + "\n" + fileIdentity(c.extraCaFile, "");
    }

    // The store for the transfer's files, null when one cannot be read.
    X509_STORE* get(const TransferConfig& c, CURL* easy) {
        // A load that fails is cached as null like any other result, so every later TLS context
        // gets the same failure at once until the identity of the files changes. The old store can
        // be freed here because SSL_CTX_set1_cert_store gives each context its own reference to
        // the store.
        std::string id = identity(c);
        if (loaded_ && id == id_) return store_;
        if (store_) X509_STORE_free(store_);
        store_ = load(c, easy);
        id_ = id;
        loaded_ = true;
        return store_;
    }

private:
    // Size, change time to the nanosecond and inode together mean that both an edit in place and a
    // replacement by rename give a new identity. A missing file gets a "missing:" identity, so its
    // later appearance counts as a change.
    static std::string fileIdentity(const std::string& path, const char* none) {
        if (path.empty()) return none;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return "missing:" + path;
        return path + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
    }

    // A configured CA file replaces the system trust entirely. Without one, the built-in bundle
    // and directory curl reports are used, and OpenSSL's default paths only when neither loaded.
    // An extra file is added on top, and if it fails to load the whole store is refused.
    static X509_STORE* load(const TransferConfig& c, CURL* easy) {
        X509_STORE* store = X509_STORE_new();
        if (!store) return nullptr;
        bool ok = false;
        if (!c.caFile.empty()) {
            ok = X509_STORE_load_file(store, c.caFile.c_str()) == 1;
        } else {
            // The bundle and folder libcurl would load itself.
            char* file = nullptr;
            char* dir = nullptr;
            curl_easy_getinfo(easy, CURLINFO_CAINFO, &file);
            curl_easy_getinfo(easy, CURLINFO_CAPATH, &dir);
            if (file && *file) ok = X509_STORE_load_file(store, file) == 1;
            // A readable directory makes the load succeed even when the bundle file failed, and
            // the reverse.
            if (dir && *dir) ok = X509_STORE_load_path(store, dir) == 1 || ok;
            if (!ok) ok = X509_STORE_set_default_paths(store) == 1;
        }
        if (ok && !c.extraCaFile.empty()) ok = X509_STORE_load_file(store, c.extraCaFile.c_str()) == 1;
        if (!ok) {
            X509_STORE_free(store);
            return nullptr;
        }
        // As libcurl sets up its own stores: an intermediate in the store may anchor a chain.
        X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
        return store;
    }

    X509_STORE* store_ = nullptr;
    std::string id_;
    bool loaded_ = false;
};

// A process-wide singleton that owns one libcurl multi handle and the thread that drives it. Other
// threads only put transfers on the add or cancel queues under mu_ and wake the thread. All curl
// calls and the maps below are touched on the network thread alone.
class Engine {
public:
    static Engine& instance() {
        static Engine e;
        return e;
    }

    // begin() runs later on the network thread. The wake makes curl_multi_poll return at once
    // instead of after its time-out.
    void start(const std::shared_ptr<Transfer>& t) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            adds_.push_back(t);
        }
        wake();
    }

    // The cancelled flag is set under the transfer's own lock first. The callbacks check it under
    // that lock and stop writing or abort straight away, before the network thread gets to remove
    // the handle.
    void cancel(const std::shared_ptr<Transfer>& t) {
        {
            std::lock_guard<std::mutex> lock(t->mu);
            t->cancelled = true;
        }
        {
            std::lock_guard<std::mutex> lock(mu_);
            removes_.push_back(t);
        }
        wake();
    }

    // The destructor runs at process exit, since the instance is a function-local static. Callers
    // waiting in closeIdle are released, because the wait predicate also accepts stop_. The thread
    // is joined before the multi handle and the shares it used are cleaned up.
    ~Engine() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        wake();
        closedIdle_.notify_all();
        if (thread_.joinable()) thread_.join();
        curl_multi_cleanup(multi_);
        for (auto& [key, share] : shares_) curl_share_cleanup(share);
    }

private:
    Engine() {
        base::RunLoop::main();  // constructed first, so it outlives this thread
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { loop(); });
    }

    // curl_multi_wakeup may be called from any thread and interrupts a curl_multi_poll in
    // progress.
    void wake() { curl_multi_wakeup(multi_); }

public:
    // Each call takes a ticket and blocks until the network thread has handled a request at least
    // that new. With two callers holding tickets 3 and 4, one pass that reads 4 satisfies both.
    // The call also returns when the engine is stopping.
    void closeIdle() {
        std::unique_lock<std::mutex> lock(mu_);
        const auto asked = ++closeIdleAsked_;
        lock.unlock();
        wake();
        lock.lock();
        closedIdle_.wait(lock, [&] { return closeIdleDone_ >= asked || stop_; });
    }

private:
    // Network thread: a share no transfer uses is cleaned up, closing its connections.
    void closeIdleShares() {
        // shareUsers_ counts the transfers using each share. A share with no users is cleaned up,
        // which closes its cached connections and drops its TLS sessions. A later transfer with
        // the same key gets a new share.
        for (auto it = shares_.begin(); it != shares_.end();) {
            if (shareUsers_[it->second] > 0) {
                ++it;
                continue;
            }
            shareUsers_.erase(it->second);
            curl_share_cleanup(it->second);
            it = shares_.erase(it);
        }
    }

    // Each pass begins the queued transfers that were not cancelled, drops the cancelled ones and
    // handles a close-idle request. It then lets curl work, finishes completed transfers, applies
    // the time limits and polls. Because new transfers are begun before closeIdleShares runs,
    // their shares count as in use.
    void loop() {
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> adds, removes;
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (stop_) break;
                adds.swap(adds_);
                removes.swap(removes_);
            }
            std::uint64_t closeAsked;
            {
                std::lock_guard<std::mutex> lock(mu_);
                closeAsked = closeIdleAsked_;
            }
            for (auto& t : adds) {
                bool cancelled;
                {
                    std::lock_guard<std::mutex> lock(t->mu);
                    cancelled = t->cancelled;
                }
                // A transfer cancelled before its turn is never begun. Its entry in removes_ then
                // finds no handle in drop() and does nothing.
                if (!cancelled) begin(t);
            }
            for (auto& t : removes) drop(t);
            if (closeAsked != closeIdleHandled_) {
                closeIdleShares();
                closeIdleHandled_ = closeAsked;
                {
                    std::lock_guard<std::mutex> lock(mu_);
                    closeIdleDone_ = closeAsked;
                }
                closedIdle_.notify_all();
            }

            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            // Only completed transfers still in byEasy_ are finished. A message for a handle
            // already released is skipped.
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = byEasy_.find(msg->easy_handle);
                if (it == byEasy_.end()) continue;
                auto t = it->second;
                finish(t, msg->data.result, {});
            }
            // Transfers that run out of time are collected first and finished afterwards, because
            // finish() releases them and erases them from byEasy_, which would break this
            // iteration.
            double now = steadySeconds();
            std::vector<std::shared_ptr<Transfer>> expired;
            std::vector<std::pair<std::shared_ptr<Transfer>, Error>> tooSlow;
            for (auto& [easy, t] : byEasy_) {
                // lastActivity is moved by header lines, body bytes and upload progress. Timeout
                // is therefore the longest silence allowed, not a limit on the whole transfer.
                if (now - t->lastActivity > t->cfg.timeout) expired.push_back(t);
                else if (Error e = outOfTime(t.get(), now)) tooSlow.emplace_back(t, std::move(e));
                // Bytes that came just before a pause are reported all the same.
                if (t->pendingBytes > 0 && now - t->lastReport >= kReportInterval) report(t.get(), now);
            }
            // The forced error wins over anything curl or a callback recorded, so these transfers
            // end as TimedOut.
            for (auto& t : expired) finish(t, CURLE_OK, Error{TimedOut, "The request timed out"});
            for (auto& [t, e] : tooSlow) finish(t, CURLE_OK, e);
            // With transfers running, the loop wakes at least every 50 ms, so the time checks and
            // held-back byte reports run that often. When idle it waits up to 1 s or until woken.
            curl_multi_poll(multi_, nullptr, 0, byEasy_.empty() ? 1000 : 50, nullptr);
        }
        // On stop the map is copied, because release() erases from it. Nothing is posted for these
        // transfers.
        for (auto& [easy, t] : std::unordered_map<CURL*, std::shared_ptr<Transfer>>(byEasy_)) release(t);
    }

    // A peer that keeps a transfer alive with a trickle of bytes: past the
    // deadline, or slower than the minimum speed over a span of the time-out.
    static Error outOfTime(Transfer* t, double now) {
        // The deadline counts from begin(). For the speed check, once a window as long as the
        // time-out has passed, the bytes moved in it (down plus up) must reach minimumSpeed ×
        // span. For example, with a time-out of 30 and a minimum of 1000, the window needs 30000
        // bytes; 20000 fails it, while 40000 starts a new window.
        const auto& c = t->cfg;
        if (c.deadline > 0 && now - t->startTime > c.deadline)
            return {TimedOut, "The request took longer than its deadline"};
        const double span = now - t->speedWindowStart;
        if (c.minimumSpeed <= 0 || span < c.timeout) return {};
        curl_off_t down = 0, up = 0;
        curl_easy_getinfo(static_cast<CURL*>(t->easy), CURLINFO_SIZE_DOWNLOAD_T, &down);
        curl_easy_getinfo(static_cast<CURL*>(t->easy), CURLINFO_SIZE_UPLOAD_T, &up);
        const std::int64_t moved = static_cast<std::int64_t>(down + up);
        if (static_cast<double>(moved - t->speedWindowBytes) < c.minimumSpeed * span)
            return {TimedOut, "The reply came too slowly"};
        t->speedWindowStart = now;
        t->speedWindowBytes = moved;
        return {};
    }

    // Why a redirect to location may not be followed ("" when it may).
    static std::string refusedRedirect(Transfer* t, const std::string& location) {
        // Called from onHeader on a redirect reply, before curl follows it. The current URL and
        // the Location are resolved with the same curl URL handle, so a relative location keeps
        // the current scheme and host. Scheme and host are compared in lower case.
        char* eff = nullptr;
        curl_easy_getinfo(static_cast<CURL*>(t->easy), CURLINFO_EFFECTIVE_URL, &eff);
        std::string from = eff ? eff : t->cfg.url;
        std::string fromScheme, fromHost, toScheme, toHost;
        CURLU* u = curl_url();
        auto part = [u](CURLUPart which) {
            std::string out;
            char* p = nullptr;
            if (curl_url_get(u, which, &p, 0) == CURLUE_OK && p) {
                out = p;
                curl_free(p);
            }
            for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return out;
        };
        bool ok = curl_url_set(u, CURLUPART_URL, from.c_str(), 0) == CURLUE_OK;
        fromScheme = part(CURLUPART_SCHEME);
        fromHost = part(CURLUPART_HOST);
        // Set on top of the current URL, a relative location resolves against it.
        ok = ok && curl_url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK;
        toScheme = part(CURLUPART_SCHEME);
        toHost = part(CURLUPART_HOST);
        curl_url_cleanup(u);
        // When either URL does not parse, the redirect is left to curl, which then fails the
        // transfer itself.
        if (!ok) return {};  // curl refuses it on its own
        if (fromScheme == "https" && toScheme == "http") return "A redirect from https to http was refused";
        if (!t->cfg.followOtherHosts && toHost != fromHost) return "A redirect to another host was refused";
        return {};
    }

    // ---- curl callbacks (network thread) ----

    static size_t onHeader(char* data, size_t size, size_t n, void* ud) {
        // Called once per header line of every reply, including interim and redirect replies. A
        // status line resets the per-reply state, so only the final reply's headers and status
        // remain. "HTTP/1.1 206 Partial Content" gives 206 and "Partial Content"; "HTTP/2 200"
        // gives an empty message. Returning 0 makes curl abort with a write error, and the
        // pendingError set here then becomes the result.
        auto* t = static_cast<Transfer*>(ud);
        size_t len = size * n;
        t->lastActivity = steadySeconds();
        std::string line(data, len);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            t->headers.clear();
            t->headersDone = false;
            t->headerStatus = 0;
            t->headerStatusMessage.clear();
            auto sp = line.find(' ');
            if (sp != std::string::npos) {
                t->headerStatus = std::atoi(line.c_str() + sp + 1);
                auto sp2 = line.find(' ', sp + 1);
                if (sp2 != std::string::npos) t->headerStatusMessage = line.substr(sp2 + 1);
            }
            return len;
        }
        // A blank line ends one reply's headers. Interim 1xx replies are skipped. A redirect that
        // will be followed posts no headers, since the final reply's headers are still to come.
        if (line.empty()) {
            int code = t->headerStatus;
            if (code / 100 == 1) return len;
            bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
            if (t->cfg.followRedirects && redirect && t->headers.has("Location")) {
                std::string refusal = refusedRedirect(t, t->headers.get("Location"));
                if (refusal.empty()) return len;
                t->pendingError = {TooManyRedirects, refusal};
                return 0;
            }
            // headersComplete runs once per transfer. When it refuses the body, returning 0 ends
            // the transfer before any body is read.
            if (!t->headersDone && !headersComplete(t)) return 0;
            return len;
        }
        // Leading spaces and tabs of the value are trimmed. A line with no colon is ignored.
        auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            size_t v = colon + 1;
            while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
            t->headers.add(name, line.substr(v));
        }
        return len;
    }

    // Parses "bytes a-b/total" or "bytes */total". Missing parts are -1.
    static void parseContentRange(const std::string& v, std::int64_t& first, std::int64_t& total) {
        first = -1;
        total = -1;
        auto sp = v.find(' ');
        std::string rest = sp == std::string::npos ? v : v.substr(sp + 1);
        auto slash = rest.find('/');
        if (slash == std::string::npos) return;
        std::string range = rest.substr(0, slash), tot = rest.substr(slash + 1);
        if (!tot.empty() && tot != "*") total = std::atoll(tot.c_str());
        if (range != "*" && !range.empty()) first = std::atoll(range.c_str());
    }

    // The final reply's headers are in: decide what happens to the body.
    static bool headersComplete(Transfer* t) {
        t->headersDone = true;
        int code = t->headerStatus;
        std::string cl = t->headers.get("Content-Length");
        std::int64_t length = cl.empty() ? -1 : std::atoll(cl.c_str());
        std::int64_t partial = 0;
        t->contentLength = length;
        // For an in-memory reply, a declared length over maxReplyBytes is refused before any body
        // arrives. HEAD is exempt because its length describes a body that never comes.
        if (!t->isDownload && t->cfg.maxReplyBytes > 0 && length > t->cfg.maxReplyBytes && t->cfg.method != "HEAD") {
            t->pendingError = tooLarge(t);
            return false;
        }
        if (t->isDownload) {
            // The transfer's lock keeps a cancel from slipping in while the file is being opened
            // or truncated.
            std::lock_guard<std::mutex> lock(t->mu);
            if (t->cancelled) return false;
            std::int64_t first = -1, total = -1;
            // Only the body length of a 2xx reply is held against the file's cap here. onWrite
            // clips whatever arrives beyond it.
            if (const std::int64_t cap = t->fileCap.load(); cap > 0 && code / 100 == 2 && length > cap) {
                t->pendingError = fileTooLarge(cap);
                return false;
            }
            // The range must start exactly where the request did. contentLength becomes the size
            // of the whole resource. Resuming at 1000 with "bytes 1000-1999/5000" gives 5000; with
            // no total but a Content-Length of 1000 it gives 2000. A stream's file is truncated
            // unless it is told to append.
            if (code == 206) {
                parseContentRange(t->headers.get("Content-Range"), first, total);
                if (first != t->resumeFrom) {
                    t->pendingError = {BadReply, "The server answered a range that was not asked for"};
                    return false;
                }
                t->contentLength = total >= 0 ? total : (length >= 0 ? t->resumeFrom + length : -1);
                partial = t->resumeFrom;
                if (!openFile(t, t->isStream && !t->cfg.streamAppend ? "wb" : "ab")) return false;
            } else if (code / 100 == 2) {
                // A whole-file answer (also to a ranged request): start the file over.
                if (!openFile(t, "wb")) return false;
            } else if (code == 416 && t->resumeFrom > 0) {
                parseContentRange(t->headers.get("Content-Range"), first, total);
                if (total == t->resumeFrom) {
                    t->rangeComplete = true;
                    t->contentLength = total;
                    partial = t->resumeFrom;
                }
                t->bodyCap = kErrorBodyCap;
            } else {
                t->bodyCap = kErrorBodyCap;
            }
            // onDisk starts at the bytes already in the file. A resumed download reports those
            // bytes as its first byte count; a stream reports only what it writes itself.
            t->onDisk = partial;
            // A stream reports only what it writes itself.
            t->pendingBytes = t->isStream ? 0 : partial;
        }
        // The status, headers and length are copied into the closure, because the network thread
        // keeps changing these fields on the transfer.
        post(t, [status = code, msg = t->headerStatusMessage, h = t->headers, len = t->contentLength,
                 partial](Request& r) mutable { RequestAccess::headers(r, status, std::move(msg), std::move(h), len, partial); });
        return true;
    }

    static Error tooLarge(const Transfer* t) {
        return {ReplyTooLarge, "The reply is larger than " + std::to_string(t->cfg.maxReplyBytes) + " bytes"};
    }
    static Error fileTooLarge(std::int64_t cap) {
        return {ReplyTooLarge, "The body is larger than the " + std::to_string(cap) + " bytes allowed for its file"};
    }

    // The file is created with mode 0600, and append or truncate is chosen at open to match the
    // fdopen mode. On failure the error text comes from errno of the failed open or fdopen.
    static bool openFile(Transfer* t, const char* mode) {
        std::filesystem::path p(t->cfg.temporaryPath);
        if (p.has_parent_path()) base::files::createDirectories(p.parent_path().string());
        // Only this user may read what is downloaded.
        const bool append = mode[0] == 'a';
        int fd = ::open(t->cfg.temporaryPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600);
        t->file = fd >= 0 ? ::fdopen(fd, mode) : nullptr;
        if (fd >= 0 && !t->file) ::close(fd);
        if (!t->file) {
            t->pendingError = {FileError, "Cannot open " + t->cfg.temporaryPath + ": " + std::strerror(errno)};
            return false;
        }
        // Unbuffered: what a write callback accepted is on disk when it returns,
        // so nothing lands in the file after a cancel.
        std::setvbuf(t->file, nullptr, _IONBF, 0);
        t->writeToFile = true;
        return true;
    }

    // An in-memory reply accumulates in body. If it would exceed maxReplyBytes, the body is
    // released and 0 is returned, which aborts the transfer. A download's bytes go through under
    // the transfer's lock, so a cancel stops them at a chunk boundary.
    static size_t onWrite(char* data, size_t size, size_t n, void* ud) {
        auto* t = static_cast<Transfer*>(ud);
        size_t len = size * n;
        double now = steadySeconds();
        t->lastActivity = now;
        if (!t->isDownload) {
            if (t->cfg.maxReplyBytes > 0 && static_cast<std::int64_t>(t->body.size() + len) > t->cfg.maxReplyBytes) {
                t->pendingError = tooLarge(t);
                std::string().swap(t->body);
                return 0;
            }
            t->body.append(data, len);
            return len;
        }
        {
            std::lock_guard<std::mutex> lock(t->mu);
            if (t->cancelled) return 0;
            // A body not bound for the file (an error status) is kept only up to bodyCap, yet
            // still accepted, so the reply can finish and report its status.
            if (!t->writeToFile) {
                if (t->bodyCap < 0 || static_cast<std::int64_t>(t->body.size()) < t->bodyCap) t->body.append(data, len);
                return len;
            }
            // The file takes what fits under its bound, then the transfer ends.
            size_t fits = len;
            const std::int64_t cap = t->fileCap.load();
            // An example: with a cap of 1000, 900 already written and a 256-byte chunk, 100 bytes
            // are written and 100 is returned. curl treats the short count as a write error, and
            // finish reports the recorded fileTooLarge instead.
            if (cap > 0 && t->written + static_cast<std::int64_t>(len) > cap) {
                fits = static_cast<size_t>(std::max<std::int64_t>(0, cap - t->written));
                t->pendingError = fileTooLarge(cap);
            }
            if (fits > 0 && std::fwrite(data, 1, fits, t->file) != fits) {
                t->pendingError = {FileError, "Cannot write " + t->cfg.temporaryPath};
                return 0;
            }
            t->onDisk += static_cast<std::int64_t>(fits);
            t->written += static_cast<std::int64_t>(fits);
            if (fits < len) {
                t->pendingBytes += static_cast<std::int64_t>(fits);
                return fits;
            }
        }
        // Reports are throttled to kReportInterval. Bytes held back here are sent by the loop's
        // flush or by finish.
        t->pendingBytes += static_cast<std::int64_t>(len);
        if (now - t->lastReport >= kReportInterval) report(t, now);
        return len;
    }

    // Download bytes already count as activity in onWrite, so only a change in upload progress
    // counts here. Returning 1 aborts a cancelled transfer even when no data flows, such as while
    // it connects.
    static int onProgress(void* ud, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
        auto* t = static_cast<Transfer*>(ud);
        if (ulnow != t->lastUpload) {
            t->lastUpload = ulnow;
            t->lastActivity = steadySeconds();
        }
        std::lock_guard<std::mutex> lock(t->mu);
        return t->cancelled ? 1 : 0;
    }

    // Posts the count gathered since the last report and starts the count again. Nothing is posted
    // while it is zero.
    static void report(Transfer* t, double now) {
        if (t->pendingBytes <= 0 && !t->firstReport) return;
        if (t->pendingBytes <= 0) return;
        std::int64_t n = t->pendingBytes;
        t->pendingBytes = 0;
        t->firstReport = false;
        t->lastReport = now;
        post(t, [n](Request& r) { RequestAccess::bytes(r, n); });
    }

    static curl_socket_t onOpenSocket(void* ud, curlsocktype, curl_sockaddr* addr) {
        auto* t = static_cast<Transfer*>(ud);
        if (t->cfg.loopbackOnly) {
            bool loop = false;
            if (addr->family == AF_INET) {
                auto* sin = reinterpret_cast<sockaddr_in*>(&addr->addr);
                loop = (ntohl(sin->sin_addr.s_addr) >> 24) == 127;
            } else if (addr->family == AF_INET6) {
                auto* sin6 = reinterpret_cast<sockaddr_in6*>(&addr->addr);
                loop = IN6_IS_ADDR_LOOPBACK(&sin6->sin6_addr);
                // In an IPv4-mapped address (::ffff:a.b.c.d), byte 12 is the first octet of the
                // IPv4 address.
                if (IN6_IS_ADDR_V4MAPPED(&sin6->sin6_addr)) loop = sin6->sin6_addr.s6_addr[12] == 127;
            }
            if (!loop) return CURL_SOCKET_BAD;
        }
        return socket(addr->family, addr->socktype, addr->protocol);
    }

    // Every TLS context verifies against the shared trust store. With an
    // expected name, the certificate must carry that name while we talk to the
    // original (numeric) address; after a redirect to another host, that
    // host's own name is checked.
    static CURLcode onSslContext(CURL* easy, void* sslctx, void* ud) {
        // A store that cannot be loaded fails the handshake, which mapError turns into a
        // SecurityFailure. The expected name applies only while the effective URL's host is the
        // original one. After a redirect to a different host, that host's own name is checked.
        // Curl's own host check is turned off for these transfers in begin().
        auto* t = static_cast<Transfer*>(ud);
        X509_STORE* store = instance().trust_.get(t->cfg, easy);
        if (!store) return CURLE_SSL_CACERT_BADFILE;
        SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslctx), store);
        if (t->cfg.expectedCertHost.empty()) return CURLE_OK;
        char* eff = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &eff);
        std::string effHost = eff ? hostOfUrl(eff) : std::string();
        std::string origHost = hostOfUrl(t->cfg.url);
        std::string name = (effHost.empty() || effHost == origHost) ? t->cfg.expectedCertHost : effHost;
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(static_cast<SSL_CTX*>(sslctx));
        // A wildcard must stand for a whole leftmost label and cannot be part of one.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        int ok = isNumericHost(name) ? X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str())
                                     : X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size());
        return ok == 1 ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
    }

    // ---- transfer life ----

    void begin(const std::shared_ptr<Transfer>& t) {
        // All the time windows start at the same moment. Both a destination path and stream mode
        // make the transfer a download, which writes its body to temporaryPath.
        const auto& c = t->cfg;
        CURL* e = curl_easy_init();
        t->easy = e;
        t->lastActivity = steadySeconds();
        t->startTime = t->lastActivity;
        t->speedWindowStart = t->lastActivity;
        t->speedWindowBytes = 0;
        t->lastReport = 0;
        t->isStream = c.stream;
        t->isDownload = !c.destinationPath.empty() || c.stream;
        curl_easy_setopt(e, CURLOPT_URL, c.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // The handle is driven from a worker thread, where signals must not be used.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Both the first request and every redirect are limited to HTTP and HTTPS.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, c.followRedirects ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
        // Credentials are not sent on to a host other than the first after a redirect.
        curl_easy_setopt(e, CURLOPT_UNRESTRICTED_AUTH, 0L);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Engine::onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Engine::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Engine::onOpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, t.get());
        // Only connecting has a curl time-out. The rest of the time limits are enforced by the
        // loop through outOfTime and lastActivity.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(c.timeout * 1000));
        curl_easy_setopt(e, CURLOPT_USERAGENT, c.userAgent.c_str());
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // curl loads no bundle of its own: the context callback hands every
        // TLS context the shared store.
        curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        // Nor does it put a store of its own cache in place of ours.
        curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Engine::onSslContext);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t.get());
        if (!c.expectedCertHost.empty()) {
            // Our own name check replaces curl's (which would compare with the
            // numeric address); the chain is still verified.
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
        }
        // Connections (and TLS sessions) are reused only among transfers that
        // would verify and route them alike; see shareFor.
        CURLSH* share = shareFor(c);
        curl_easy_setopt(e, CURLOPT_SHARE, share);
        shareOf_[e] = share;
        // Counts this transfer as a user of its share, so closeIdleShares keeps that share until
        // release() gives it up.
        ++shareUsers_[share];
        if (c.acceptCompressed) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        if (c.hasAuth) {
            curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(e, CURLOPT_USERNAME, c.user.c_str());
            curl_easy_setopt(e, CURLOPT_PASSWORD, c.password.c_str());
        }
        curl_slist* hl = nullptr;
        for (const auto& h : c.headers) hl = curl_slist_append(hl, h.c_str());
        // CURLOPT_POSTFIELDS does not copy the data, so the body stays in the transfer's own
        // config for the transfer's life. The empty "Expect:" header stops curl from waiting for a
        // 100-continue.
        if (c.hasBody) {
            hl = curl_slist_append(hl, ("Content-Type: " + c.contentType).c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(c.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, c.body.data());
            hl = curl_slist_append(hl, "Expect:");
        }
        // HEAD asks for no body. Any method other than GET and POST is sent as a custom request. A
        // POST without a body sends an empty one.
        if (c.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (c.method != "GET" && c.method != "POST") {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, c.method.c_str());
        } else if (c.method == "POST" && !c.hasBody) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
        }
        // curl keeps pointers to these lists instead of copies. They stay on the transfer until
        // release() frees them after the handle is cleaned up.
        t->headerList = hl;
        if (hl) curl_easy_setopt(e, CURLOPT_HTTPHEADER, hl);
        curl_slist* cl = nullptr;
        for (const auto& r : c.connectTo) {
            // This is curl's "host:port:connect-host:connect-port" form. A port of 0 leaves its
            // field empty.
            std::string entry = r.host + ":" + (r.port ? std::to_string(r.port) : std::string()) + ":" + r.toHost +
                                ":" + (r.toPort ? std::to_string(r.toPort) : std::string());
            cl = curl_slist_append(cl, entry.c_str());
        }
        t->connectList = cl;
        if (cl) curl_easy_setopt(e, CURLOPT_CONNECT_TO, cl);

        // A stream starts at streamFrom. Any other download can resume from the size of its
        // temporary file when allowResume is set, and a missing file counts as 0. For example,
        // 4096 bytes already present give a Range of "4096-", and curl copies that string.
        if (t->isDownload) {
            curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
            std::error_code ec;
            auto size = c.allowResume && !c.stream ? std::filesystem::file_size(c.temporaryPath, ec) : 0;
            t->resumeFrom = c.stream ? c.streamFrom : (!ec && c.allowResume) ? static_cast<std::int64_t>(size) : 0;
            if (t->resumeFrom > 0) {
                std::string range = std::to_string(t->resumeFrom) + "-";
                curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
            }
        }
        // The transfer stays alive through this map for as long as its handle is in the multi
        // handle.
        byEasy_[e] = t;
        curl_multi_add_handle(multi_, e);
    }

    // curl matches a cached connection by scheme, host, port, connect-to
    // target and its own TLS options, but knows nothing of our name check, our
    // trust store or the loopback rule. Each combination of those gets a
    // connection and session cache of its own, so that a connection verified
    // for one expected name never carries a request that expects another.
    CURLSH* shareFor(const TransferConfig& c) {
        // The key is the expected name, plus the original host when a name is set. It also holds
        // the identity of the trust files and the loopback rule. Transfers with equal keys share
        // connections and TLS sessions. The share is used only on the network thread, and no lock
        // callbacks are set.
        std::string key = c.expectedCertHost;
        key += '\n';
        // The expected name holds for the original address only.
        if (!c.expectedCertHost.empty()) key += hostOfUrl(c.url);
        key += '\n';
        key += TrustStore::identity(c);
        key += c.loopbackOnly ? "\nloopback" : "\nany";
        auto it = shares_.find(key);
        if (it != shares_.end()) return it->second;
        CURLSH* sh = curl_share_init();
        curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        shares_.emplace(key, sh);
        return sh;
    }

    // Cancelled: forget it without a word.
    void drop(const std::shared_ptr<Transfer>& t) {
        // A transfer that was never begun or has already been finished has nothing left to
        // release.
        if (!t->easy || byEasy_.find(static_cast<CURL*>(t->easy)) == byEasy_.end()) return;
        release(t);
    }

    // The handle is removed from the multi handle before it is cleaned up. Its share loses a user,
    // and the header lists are freed only after curl is done with them. An open file is closed
    // without any result. Erasing the byEasy_ entry last may drop the engine's reference, so
    // callers hold their own.
    void release(const std::shared_ptr<Transfer>& t) {
        CURL* e = static_cast<CURL*>(t->easy);
        if (!e) return;
        curl_multi_remove_handle(multi_, e);
        curl_easy_cleanup(e);
        if (auto it = shareOf_.find(e); it != shareOf_.end()) {
            --shareUsers_[it->second];
            shareOf_.erase(it);
        }
        curl_slist_free_all(static_cast<curl_slist*>(t->headerList));
        curl_slist_free_all(static_cast<curl_slist*>(t->connectList));
        t->easy = nullptr;
        t->headerList = nullptr;
        t->connectList = nullptr;
        std::lock_guard<std::mutex> lock(t->mu);
        if (t->file) {
            std::fclose(t->file);
            t->file = nullptr;
        }
        byEasy_.erase(e);
    }

    // Maps a curl code to the engine's error kinds, with curl's text. An unsupported protocol
    // reached through a redirect counts as a refused redirect, not as a bad URL.
    static Error mapError(CURLcode code, long redirects, const char* errbuf) {
        std::string msg = errbuf && *errbuf ? errbuf : curl_easy_strerror(code);
        switch (code) {
            case CURLE_OK: return {};
            case CURLE_OPERATION_TIMEDOUT: return {TimedOut, msg};
            case CURLE_URL_MALFORMAT: return {BadURL, msg};
            case CURLE_UNSUPPORTED_PROTOCOL: return {redirects > 0 ? TooManyRedirects : BadURL, msg};
            case CURLE_TOO_MANY_REDIRECTS: return {TooManyRedirects, msg};
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            case CURLE_SSL_INVALIDCERTSTATUS: return {SecurityFailure, msg};
            case CURLE_BAD_CONTENT_ENCODING: return {CompressionError, msg};
            case CURLE_WEIRD_SERVER_REPLY:
            case CURLE_HTTP2:
            case CURLE_HTTP2_STREAM:
            case CURLE_RANGE_ERROR: return {BadReply, msg};
            case CURLE_LOGIN_DENIED: return {AuthenticationNeeded, msg};
            case CURLE_WRITE_ERROR: return {FileError, msg};
            case CURLE_OUT_OF_MEMORY:
            case CURLE_FAILED_INIT: return {InternalError, msg};
            default: return {ConnectionFailure, msg};
        }
    }

    // Builds the result from curl's information and the transfer's own header parsing before
    // release() frees the handle.
    void finish(const std::shared_ptr<Transfer>& t, CURLcode code, Error forced) {
        CURL* e = static_cast<CURL*>(t->easy);
        {
            std::lock_guard<std::mutex> lock(t->mu);
            if (t->cancelled) {
                // fall through to release without reporting
            }
        }
        TransferResult res;
        long status = 0, redirects = 0;
        curl_off_t wire = 0;
        char* eff = nullptr;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(e, CURLINFO_REDIRECT_COUNT, &redirects);
        curl_easy_getinfo(e, CURLINFO_SIZE_DOWNLOAD_T, &wire);
        curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &eff);
        // Bytes of the request written to a connection: none when it was refused or never made.
        long requestBytes = 0;
        curl_off_t bodyBytes = 0;
        curl_easy_getinfo(e, CURLINFO_REQUEST_SIZE, &requestBytes);
        curl_easy_getinfo(e, CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
        // Anything written, any final headers, or any received byte means the request may have
        // reached the server.
        res.sent = requestBytes > 0 || bodyBytes > 0 || t->headersDone || wire > 0;
        res.finalUrl = eff ? eff : t->cfg.url;
        res.wireBytes = wire;
        // The status comes from the final reply parsed in onHeader when that reply arrived.
        // Otherwise it is whatever curl recorded.
        res.status = t->headersDone ? t->headerStatus : static_cast<int>(status);
        res.statusMessage = t->headerStatusMessage;
        res.headers = t->headers;
        res.contentLength = t->contentLength;
        res.partialSize = t->isDownload && t->headersDone && (t->headerStatus == 206 || t->rangeComplete) ? t->resumeFrom : 0;
        // A forced time-out comes first. Next comes the callbacks' own reason, such as the file
        // cap behind a curl write error. Curl's code is used last.
        Error err = forced ? forced : (t->pendingError ? t->pendingError : mapError(code, redirects, nullptr));
        bool cancelled;
        {
            std::lock_guard<std::mutex> lock(t->mu);
            cancelled = t->cancelled;
            if (t->file) {
                // An error in the final flush counts as a file error only when no other failure
                // came first.
                if (std::fclose(t->file) != 0 && !err) err = {FileError, "Cannot write " + t->cfg.temporaryPath};
                t->file = nullptr;
            }
            if (!cancelled && !err && t->isDownload) {
                // A download succeeds only with a 2xx body written to the file, or with a 416 that
                // shows the file was already complete. Anything else, such as a 404, ends as "The
                // server answered 404".
                bool complete = (t->writeToFile && t->headerStatus / 100 == 2) || t->rangeComplete;
                if (!complete) {
                    err = {HttpStatusError, "The server answered " + std::to_string(res.status)};
                } else if (!t->isStream) {
                    std::error_code ec;
                    std::filesystem::path dest(t->cfg.destinationPath);
                    if (dest.has_parent_path()) base::files::createDirectories(dest.parent_path().string());
                    std::filesystem::rename(t->cfg.temporaryPath, dest, ec);
                    if (ec) {
                        std::filesystem::copy_file(t->cfg.temporaryPath, dest,
                                                   std::filesystem::copy_options::overwrite_existing, ec);
                        if (!ec) std::filesystem::remove(t->cfg.temporaryPath, ec);
                        if (ec) err = {FileError, "Cannot move the download into place: " + ec.message()};
                    }
                }
            }
        }
        // For in-memory replies, 401 and 407 are reported as errors. A download already fails on
        // any non-2xx answer above.
        if (!cancelled && !err && !t->isDownload && (res.status == 401 || res.status == 407)) {
            err = {AuthenticationNeeded, "The server asks for credentials"};
        }
        res.error = err;
        res.body = std::move(t->body);
        release(t);
        // A cancelled transfer ends in silence. Otherwise the last bytes are posted before the
        // end.
        if (cancelled) return;
        report(t.get(), steadySeconds());
        post(t.get(), [res = std::move(res)](Request& r) mutable { RequestAccess::end(r, std::move(res)); });
    }

    // The closure runs on the main run loop only if the Request still exists by then. Otherwise it
    // is dropped.
    template <class F>
    static void post(Transfer* t, F&& fn) {
        std::weak_ptr<Request> owner = t->owner;
        base::RunLoop::main().postFromAnyThread([owner, fn = std::forward<F>(fn)]() mutable {
            if (auto r = owner.lock()) fn(*r);
        });
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mu_;
    bool stop_ = false;
    std::vector<std::shared_ptr<Transfer>> adds_, removes_;
    // Maps each easy handle to its transfer and keeps that transfer alive while curl drives it.
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> byEasy_;
    TrustStore trust_;
    // Shares by key. shareOf_ records each handle's share, and shareUsers_ counts how many handles
    // use it.
    std::map<std::string, CURLSH*> shares_;
    std::unordered_map<CURL*, CURLSH*> shareOf_;
    std::unordered_map<CURLSH*, int> shareUsers_;
    std::condition_variable closedIdle_;
    std::uint64_t closeIdleAsked_ = 0, closeIdleDone_ = 0;  // under mu_
    std::uint64_t closeIdleHandled_ = 0;                     // network thread
};

}  // namespace

// These are the entry points for the rest of the network code. The first call creates the engine
// and starts its thread. closeIdleConnections blocks until the network thread has closed the
// unused shares.
void engineStart(const std::shared_ptr<Transfer>& t) { Engine::instance().start(t); }
void engineCancel(const std::shared_ptr<Transfer>& t) { Engine::instance().cancel(t); }
void closeIdleConnections() { Engine::instance().closeIdle(); }

}  // namespace net
