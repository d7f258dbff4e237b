#pragma once
// One HTTP transfer: a request with its reply. Created and used on the main
// run loop only; the transfer itself runs on the network thread and every
// callback arrives on the main run loop, in this order:
//   onStarted, onResponseHeaders, onBytesReceived..., then onFinished or onFailed.
//
// A request that got any HTTP reply "finishes", whatever its status, except a
// demand for credentials (401/407) that fails with AuthenticationNeeded, and a
// download (destination path set) whose status is not 2xx, which fails with
// HttpStatusError and stores nothing.
//
// cancel() detaches: once it returns, no callback of this request runs any
// more, not even one already waiting on the main loop, and a download writes
// nothing more to its files.
//
// Downloads: with a destination path and a temporary path, the body goes into
// the temporary file; with resuming allowed and a temporary file present, the
// request asks for "Range: bytes=<size of the temporary file>-" and appends.
// A 200 answer to a ranged request restarts the file from zero; a 206 whose
// range does not start at that size fails with BadReply and leaves the file as
// it was. On success the temporary file is moved to the destination path.
// The first onBytesReceived of a download counts the bytes already in the
// temporary file as well, so that reports add up to the file's size; later
// reports carry the bytes added since the previous one, about every 0.25 s.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "net/FormEncoding.h"
#include "net/Headers.h"
#include "net/NetError.h"

namespace net {

class Queue;
struct Transfer;

// What came back of a transfer (see the accessors of Request).
struct TransferResult {
    Error error;
    int status = 0;
    std::string statusMessage;
    Headers headers;
    std::string body;
    std::int64_t contentLength = -1;
    std::int64_t wireBytes = 0;
    std::int64_t partialSize = 0;
    std::string finalUrl;
    // Some of the request may have reached the peer (see mayHaveReachedServer).
    bool sent = false;
};

class Request : public std::enable_shared_from_this<Request> {
public:
    using Ptr = std::shared_ptr<Request>;
    using Callback = std::function<void(const Ptr&)>;
    using BytesCallback = std::function<void(const Ptr&, std::int64_t bytes)>;

    enum class State { Ready, Queued, Running, Finished, Failed, Cancelled };

    static Ptr create(std::string url);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // ---- What to send (set before starting) ----
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    // "" picks POST when there is a form or a body, GET otherwise. A form or
    // body always travels in a POST: a "GET" with a form goes out as POST.
    const std::string& method() const { return method_; }
    void setMethod(std::string method) { method_ = std::move(method); }

    // Form fields, sent url-encoded as UTF-8 (application/x-www-form-urlencoded; charset=utf-8).
    void addPostValue(const std::string& key, const std::string& value);
    void setPostValue(const std::string& key, const std::string& value);  // replaces every earlier value of key
    const FormFields& postValues() const { return form_; }
    // A raw body in place of a form.
    void setBody(std::string bytes, std::string contentType);

    void addHeader(const std::string& name, const std::string& value) { requestHeaders_.set(name, value); }
    const Headers& requestHeaders() const { return requestHeaders_; }

    // Basic authentication. Never sent to another host after a redirect.
    void setBasicAuth(std::string user, std::string password);
    bool hasBasicAuth() const { return hasAuth_; }

    // Accept gzip/deflate and inflate the reply. On by default, off by default for downloads.
    void setAcceptCompressed(bool on) { acceptCompressed_ = on ? 1 : 0; }
    bool acceptCompressed() const;
    void setUserAgent(std::string ua) { userAgent_ = std::move(ua); }
    const std::string& userAgent() const { return userAgent_; }
    // Fails with TimedOut when connecting, or any wait for the next byte, takes longer.
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }
    // Limits against a hostile peer (see net::Limits); a negative value, the
    // default, takes the process-wide setting when the transfer starts.
    // Past the deadline, or slower than the minimum speed over a span of the
    // time-out, the transfer fails with TimedOut; past the reply size, with ReplyTooLarge.
    // A download or a stream takes no reply size from the process-wide
    // setting; one set here bounds the bytes this transfer writes to its file
    // (nothing past it is written: a longer declared body fails before any),
    // and may be changed while the transfer runs. 0 sets no bound.
    void setMaxReplyBytes(std::int64_t bytes);
    void setDeadline(double seconds) { deadline_ = seconds; }
    void setMinimumSpeed(double bytesPerSecond) { minimumSpeed_ = bytesPerSecond; }
    // Redirects are followed for http and https only (at most 10), never from
    // https to http: such a redirect fails with TooManyRedirects.
    void setFollowRedirects(bool on) { followRedirects_ = on; }
    bool followRedirects() const { return followRedirects_; }
    // Off: a redirect to another host fails with TooManyRedirects instead of being followed.
    void setFollowRedirectsToOtherHosts(bool on) { followOtherHosts_ = on; }
    bool followRedirectsToOtherHosts() const { return followOtherHosts_; }
    // The name the server's certificate must carry, for a URL that addresses a
    // numeric address (the gateway). The chain is verified as always.
    void setExpectedCertificateHost(std::string host) { expectedCertHost_ = std::move(host); }
    const std::string& expectedCertificateHost() const { return expectedCertHost_; }

    // Caller's data, carried along (a download's {"videoId": id}).
    base::Value userInfo;
    // Free tag for the caller.
    int tag = 0;

    // ---- Downloads ----
    void setDownloadDestinationPath(std::string path) { destinationPath_ = std::move(path); }
    const std::string& downloadDestinationPath() const { return destinationPath_; }
    void setTemporaryFileDownloadPath(std::string path) { temporaryPath_ = std::move(path); }
    const std::string& temporaryFileDownloadPath() const { return temporaryPath_; }
    void setAllowResumeForFileDownloads(bool on) { allowResume_ = on; }
    bool allowResumeForFileDownloads() const { return allowResume_; }
    // Carry on while the application is in the background, as long as the
    // system allows. Recorded only: nothing here suspends a transfer.
    void setShouldContinueWhenAppEntersBackground(bool on) { continueInBackground_ = on; }
    bool shouldContinueWhenAppEntersBackground() const { return continueInBackground_; }
    bool isDownload() const { return !destinationPath_.empty(); }

    // ---- Streams ----
    // A stream writes the body into a file as it arrives, for a reader that
    // follows the file while it grows (the movie player). It runs at once,
    // outside the shared queues (startStreaming). From a byte above 0 it asks
    // "Range: bytes=<from>-"; a 206 must start at that byte (else BadReply), a
    // 200 brings the whole resource from byte 0. The file is started over, or,
    // when asked, appended to by a 206. streamOffset() then tells which byte of
    // the resource the first byte written by this transfer is. A status other
    // than 2xx fails with HttpStatusError and writes nothing; nothing is moved
    // at the end. onBytesReceived reports the bytes written since the previous
    // report, and they are in the file when it runs. Not with a download destination.
    void setStreamFile(std::string path, std::int64_t from = 0, bool append = false);
    bool isStream() const { return !streamPath_.empty(); }
    void startStreaming();
    std::int64_t streamOffset() const { return reply_.partialSize; }

    // ---- Callbacks (main run loop) ----
    Callback onStarted;
    Callback onResponseHeaders;
    BytesCallback onBytesReceived;
    Callback onFinished;
    Callback onFailed;

    // ---- Running ----
    // Adds the request to the shared request queue (at most 4 at once).
    void startAsynchronous();
    // Ends the request without sending anything, as a transfer that failed
    // with that error: onFailed follows on the main run loop, unless it is
    // cancelled first. For callers that refuse to send what they were asked.
    void failWithoutSending(Error error);
    // Detaches: no callback after this returns. Safe in any state, and from a callback.
    void cancel();
    // Cancels and clears every callback (for owners that go away).
    void clearDelegatesAndCancel();

    State state() const { return state_; }
    bool isFinished() const { return state_ == State::Finished || state_ == State::Failed || state_ == State::Cancelled; }
    bool isExecuting() const { return state_ == State::Running; }
    bool isCancelled() const { return state_ == State::Cancelled; }

    // ---- The reply ----
    int responseStatusCode() const { return reply_.status; }
    const std::string& responseStatusMessage() const { return reply_.statusMessage; }
    const Headers& responseHeaders() const { return reply_.headers; }
    std::string responseHeader(std::string_view name) const { return reply_.headers.get(name); }
    // The body after inflating (empty for a download: it is in the file).
    const std::string& responseData() const { return reply_.body; }
    // The body as UTF-8, converted from the charset the reply declares (UTF-8
    // when none). A UTF-8 body is answered as it is, without a copy; a
    // converted one is converted once.
    const std::string& responseString() const;
    // The declared charset, lower case, "" when none.
    std::string responseEncoding() const { return charsetOf(reply_.headers.get("Content-Type")); }
    // Size of the whole resource: Content-Length, or for a 206 the total of
    // Content-Range; -1 when unknown.
    std::int64_t contentLength() const { return reply_.contentLength; }
    // Body bytes that came over the wire (before inflating), for traffic counting.
    std::int64_t bytesReceived() const { return reply_.wireBytes; }
    // A download's bytes already in the temporary file when this transfer began.
    std::int64_t partialDownloadSize() const { return reply_.partialSize; }
    // The URL after redirects.
    const std::string& finalUrl() const { return reply_.finalUrl; }

    const Error& error() const { return reply_.error; }
    int errorCode() const { return reply_.error.code; }
    // Whether the server may have seen the request, so that what it asks
    // may have been done. False only when none of it can have reached the
    // server: refused before sending (failWithoutSending), the device offline
    // when it was to start, or no byte of it written to a connection (the
    // connection refused, the host not found). A transfer under way when the
    // network went counts as seen. True for any request that got an answer.
    bool mayHaveReachedServer() const;

private:
    friend class Queue;
    friend struct RequestAccess;
    explicit Request(std::string url);

    // Main-loop side of the network thread's reports.
    void deliverHeaders(int status, std::string statusMessage, Headers headers, std::int64_t contentLength,
                        std::int64_t partialSize);
    void deliverBytes(std::int64_t n);
    void deliverEnd(TransferResult result);
    void beginTransfer();  // called by the queue when a slot is free
    // Ends a queued or running request as a failed transfer with that error:
    // a running transfer is stopped first, so nothing more reaches its files;
    // onFailed follows on the main run loop unless it is cancelled first.
    void failSoon(Error error);
    void endInQueue();
    bool detached() const { return state_ == State::Cancelled; }

    std::string url_;
    std::string method_;
    FormFields form_;
    std::string rawBody_, rawContentType_;
    bool hasRawBody_ = false;
    Headers requestHeaders_;
    bool hasAuth_ = false;
    std::string user_, password_;
    int acceptCompressed_ = -1;
    std::string userAgent_;
    double timeout_ = 10.0;
    std::int64_t maxReplyBytes_ = -1;
    double deadline_ = -1;
    double minimumSpeed_ = -1;
    bool followRedirects_ = true;
    bool followOtherHosts_ = true;
    std::string expectedCertHost_;
    std::string destinationPath_, temporaryPath_;
    bool allowResume_ = false;
    bool continueInBackground_ = false;
    std::string streamPath_;
    std::int64_t streamFrom_ = 0;
    bool streamAppend_ = false;

    State state_ = State::Ready;
    std::weak_ptr<void> queue_;
    std::shared_ptr<Transfer> transfer_;

    TransferResult reply_;
    mutable std::optional<std::string> converted_;  // responseString() of a body in another charset
};

}  // namespace net
