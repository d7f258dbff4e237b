/*
 * Request collects what to send while Ready, then beginTransfer copies it and the process-wide
 * settings into a Transfer handed to the network engine, so later setters do not reach a running
 * transfer except through the file cap. Reports come back on the main run loop through
 * deliverHeaders, deliverBytes and deliverEnd, each ignored unless the state is Running. cancel
 * and deliverEnd both leave Running first, which drops late reports and posted tasks, then call
 * endInQueue to free the queue slot.
 */
#include "net/Request.h"

#include <unicode/ucnv.h>

#include <algorithm>

#include "base/RunLoop.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "net/Transfer.h"

namespace net {

// Built with new because the constructor is private; shared ownership is needed for
// shared_from_this when starting and delivering.
Request::Ptr Request::create(std::string url) { return Ptr(new Request(std::move(url))); }

Request::Request(std::string url) : url_(std::move(url)) {}

Request::~Request() {
    if (transfer_) engineCancel(transfer_);
}

void Request::addPostValue(const std::string& key, const std::string& value) { form_.emplace_back(key, value); }

void Request::setPostValue(const std::string& key, const std::string& value) {
    // Drops every earlier value of key and appends the new one at the end, so the field moves
    // after the others.
    std::erase_if(form_, [&](const auto& kv) { return kv.first == key; });
    form_.emplace_back(key, value);
}

void Request::setBody(std::string bytes, std::string contentType) {
    rawBody_ = std::move(bytes);
    rawContentType_ = std::move(contentType);
    hasRawBody_ = true;
}

void Request::setBasicAuth(std::string user, std::string password) {
    user_ = std::move(user);
    password_ = std::move(password);
    hasAuth_ = true;
}

bool Request::acceptCompressed() const {
    // -1 means never set: compression is then accepted except for downloads and streams, so a
    // plain GET accepts it and a download does not.
    return acceptCompressed_ < 0 ? !isDownload() && !isStream() : acceptCompressed_ == 1;
}

void Request::startAsynchronous() { Queue::shared().add(shared_from_this()); }

void Request::setStreamFile(std::string path, std::int64_t from, bool append) {
    streamPath_ = std::move(path);
    streamFrom_ = std::max<std::int64_t>(0, from);
    streamAppend_ = append;
}

void Request::startStreaming() {
    if (state_ != State::Ready || !isStream()) return;
    Queue::streams().add(shared_from_this());
}

void Request::failWithoutSending(Error error) {
    // Only a Ready request is refused; with no transfer yet, failSoon records the result as not
    // sent.
    if (state_ != State::Ready) return;
    failSoon(std::move(error));
}

bool Request::mayHaveReachedServer() const { return state_ == State::Finished || reply_.sent; }

void Request::failSoon(Error error) {
    if (isFinished()) return;
    // A transfer already handed to the network may have written the request.
    const bool sent = transfer_ != nullptr;
    if (transfer_) engineCancel(transfer_);
    transfer_.reset();
    // Running lets the posted task and deliverEnd accept the result; a cancel before the task runs
    // sets Cancelled and the task drops it.
    state_ = State::Running;
    // A weak pointer, so the pending task does not keep the request alive.
    std::weak_ptr<Request> weak = weak_from_this();
    base::RunLoop::main().postFromAnyThread([weak, sent, error = std::move(error)]() mutable {
        auto self = weak.lock();
        if (!self || self->state_ != State::Running) return;
        TransferResult result;
        result.error = std::move(error);
        result.finalUrl = self->url_;
        result.sent = sent;
        self->deliverEnd(std::move(result));
    });
}

void Request::cancel() {
    if (isFinished()) return;
    // Stays true once a transfer existed, even though no reply is delivered after a cancel.
    reply_.sent = reply_.sent || transfer_ != nullptr;
    if (transfer_) engineCancel(transfer_);
    transfer_.reset();
    state_ = State::Cancelled;
    reply_.error = {Cancelled, "The request was cancelled"};
    endInQueue();
}

void Request::setMaxReplyBytes(std::int64_t bytes) {
    maxReplyBytes_ = bytes;
    const bool toFile = !destinationPath_.empty() || isStream();
    // Only a running transfer that writes to a file sees the change, through the atomic cap; a
    // negative value becomes 0, no bound. A reply kept in memory keeps the cap copied at start.
    if (transfer_ && toFile && state_ == State::Running) transfer_->fileCap.store(std::max<std::int64_t>(0, bytes));
}

void Request::clearDelegatesAndCancel() {
    onStarted = nullptr;
    onResponseHeaders = nullptr;
    onBytesReceived = nullptr;
    onFinished = nullptr;
    onFailed = nullptr;
    cancel();
}

void Request::beginTransfer() {
    if (deviceOffline()) {
        // As the phone's HTTP layer answers without a network: nothing is sent.
        failSoon({ConnectionFailure, "The Internet connection appears to be offline"});
        return;
    }
    state_ = State::Running;
    auto t = std::make_shared<Transfer>();
    auto& c = t->cfg;
    c.url = url_;
    bool hasForm = !form_.empty();
    c.hasBody = hasForm || hasRawBody_;
    if (hasRawBody_) {
        c.body = rawBody_;
        c.contentType = rawContentType_;
    } else if (hasForm) {
        c.body = formEncode(form_);
        c.contentType = "application/x-www-form-urlencoded; charset=utf-8";
    }
    c.method = method_.empty() ? (c.hasBody ? "POST" : "GET") : method_;
    // An explicit GET or HEAD with a body becomes POST; other methods such as PUT keep their name.
    if (c.hasBody && (c.method == "GET" || c.method == "HEAD")) c.method = "POST";
    for (const auto& [name, value] : requestHeaders_.all()) c.headers.push_back(name + ": " + value);
    c.hasAuth = hasAuth_;
    c.user = user_;
    c.password = password_;
    c.acceptCompressed = acceptCompressed();
    c.userAgent = userAgent_.empty() ? defaultUserAgent() : userAgent_;
    c.timeout = timeout_ > 0 ? timeout_ : 10.0;
    const Limits limits = defaultLimits();
    // Bodies written to a file (downloads, media streams) are as long as the file: no size cap or deadline.
    const bool toFile = !destinationPath_.empty() || isStream();
    // Example: a download with nothing set gets maxReplyBytes 0 and deadline 0, but still the
    // process-wide minimum speed, 64 bytes per second by default.
    c.maxReplyBytes = maxReplyBytes_ >= 0 ? maxReplyBytes_ : (toFile ? 0 : limits.maxReplyBytes);
    if (toFile) t->fileCap.store(c.maxReplyBytes);
    c.deadline = deadline_ >= 0 ? deadline_ : (toFile ? 0 : limits.deadline);
    c.minimumSpeed = minimumSpeed_ >= 0 ? minimumSpeed_ : limits.minimumSpeed;
    c.followRedirects = followRedirects_;
    c.followOtherHosts = followOtherHosts_;
    c.expectedCertHost = expectedCertHost_;
    c.destinationPath = destinationPath_;
    // A download with no temporary path writes beside its destination: "/d/a.mp4" uses
    // "/d/a.mp4.download".
    c.temporaryPath = temporaryPath_.empty() && !destinationPath_.empty() ? destinationPath_ + ".download" : temporaryPath_;
    c.allowResume = allowResume_;
    if (isStream()) {
        c.stream = true;
        c.temporaryPath = streamPath_;
        c.streamFrom = streamFrom_;
        c.streamAppend = streamAppend_;
    }
    c.connectTo = connectToTable();
    c.caFile = certificateAuthorityFile();
    c.extraCaFile = extraCertificateAuthorityFile();
    c.loopbackOnly = loopbackOnly();
    t->owner = weak_from_this();
    transfer_ = t;
    std::weak_ptr<Request> weak = weak_from_this();
    // Through the same cross-thread queue as the network thread's reports, so
    // "started" always comes first.
    base::RunLoop::main().postFromAnyThread([weak] {
        auto self = weak.lock();
        if (!self || self->state_ != State::Running) return;
        if (auto cb = self->onStarted) cb(self);
    });
    engineStart(t);
}

void Request::deliverHeaders(int status, std::string statusMessage, Headers headers, std::int64_t contentLength,
                             std::int64_t partialSize) {
    if (state_ != State::Running) return;
    reply_.status = status;
    reply_.statusMessage = std::move(statusMessage);
    reply_.headers = std::move(headers);
    reply_.contentLength = contentLength;
    reply_.partialSize = partialSize;
    auto self = shared_from_this();
    if (auto cb = onResponseHeaders) cb(self);
}

void Request::deliverBytes(std::int64_t n) {
    if (state_ != State::Running) return;
    auto self = shared_from_this();
    if (auto cb = onBytesReceived) cb(self, n);
}

void Request::deliverEnd(TransferResult r) {
    if (state_ != State::Running) return;
    reply_ = std::move(r);
    // The cached conversion belonged to the previous body.
    converted_.reset();
    state_ = reply_.error ? State::Failed : State::Finished;
    transfer_.reset();
    auto self = shared_from_this();
    // Freed before the callbacks, so the next queued request may start before onFinished or
    // onFailed runs; self keeps this request alive through them.
    endInQueue();
    if (state_ == State::Failed) {
        if (auto cb = onFailed) cb(self);
    } else {
        if (auto cb = onFinished) cb(self);
    }
}

const std::string& Request::responseString() const {
    const std::string& body = reply_.body;
    if (converted_) return *converted_;
    std::string cs = responseEncoding();
    if (cs.empty() || cs == "utf-8" || cs == "utf8" || cs == "us-ascii") return body;
    UErrorCode status = U_ZERO_ERROR;
    // The buffer allows four bytes per input byte plus 16, then is cut to the length ICU reports.
    std::string out(reply_.body.size() * 4 + 16, '\0');
    int32_t n = ucnv_convert("UTF-8", cs.c_str(), out.data(), static_cast<int32_t>(out.size()), body.data(),
                             static_cast<int32_t>(body.size()), &status);
    // On a failed conversion, such as a charset ICU does not know, the raw body is answered and
    // nothing is cached, so the next call tries again.
    if (U_FAILURE(status)) return body;
    out.resize(static_cast<size_t>(n));
    converted_ = std::move(out);
    return *converted_;
}

}  // namespace net
