/*
 * Plays the WeChat client library inside the process, as one shared object. It keeps the
 * registration, the request URLs through which WeChat asks the application, and a log of
 * everything sent. makeRequestURL remembers a URL in issued_ until handleOpenURL sees it, which
 * turns it into the pending request. sendMessageResponse or sendShowMessageResponse then answers
 * and clears that request. sendMessageRequest neither needs nor clears a pending request.
 */
#include "sdk/WeChatClient.h"

#include "base/Bounded.h"
#include "base/Crypto.h"
#include "base/Random.h"
#include "uikit/Application.h"

namespace sdk {

const char* sceneName(WeChatScene scene) {
    switch (scene) {
    case WeChatScene::Default: return "default";
    case WeChatScene::Session: return "session";
    case WeChatScene::Timeline: return "timeline";
    }
    // Reached only for a value outside the enum's three cases.
    return "";
}

const char* WeChatClient::kindName(Sent::Kind kind) {
    switch (kind) {
    case Sent::Kind::MessageRequest: return "message request";
    case Sent::Kind::MessageResponse: return "message response";
    case Sent::Kind::ShowMessageResponse: return "show-message response";
    }
    return "";
}

WeChatClient& WeChatClient::shared() {
    static WeChatClient client;
    return client;
}

// Assigns a freshly built object, so the flags return to their defaults (installed and supported
// true) and every list empties.
void WeChatClient::reset() { *this = WeChatClient(); }

bool WeChatClient::registerApp(const std::string& appId) {
    if (appId.empty()) return false;
    appId_ = appId;
    // Every registration is logged, repeats included; only the latest one is used for sending and
    // URLs.
    registrations_.push_back(appId);
    return true;
}

std::string WeChatClient::makeRequestURL(WeChatRequest::Kind kind) {
    if (appId_.empty()) return {};
    // The ticket is what makes the URL ours: an address that merely carries
    // the identifier cannot pass for a request.
    const std::string ticket = base::crypto::hex(base::Random::secureBytes(16));
    std::string url = appId_ + "://request?kind=" +
                      (kind == WeChatRequest::Kind::GetMessage ? "getmessage" : "showmessage") + "&ticket=" + ticket;
    issued_[url] = kind;
    return url;
}

bool WeChatClient::requestContent() {
    // When WeChat is not installed, no URL is made or remembered.
    if (!installed_) return false;
    std::string url = makeRequestURL(WeChatRequest::Kind::GetMessage);
    if (url.empty()) return false;
    return uikit::Application::sharedApplication().deliverOpenURL(url);
}

bool WeChatClient::handleOpenURL(const std::string& url, const std::weak_ptr<WeChatDelegate>& delegate) {
    auto it = issued_.find(url);
    if (it == issued_.end()) return false;
    WeChatRequest request{it->second};
    // Erased before the delegate runs, so the same URL handed in again, even from inside onReq,
    // answers false.
    issued_.erase(it);  // a URL answers once
    // A newer request replaces one still waiting; only one answer is owed.
    pending_ = request;
    if (auto d = delegate.lock()) d->onReq(request);
    return true;
}

bool WeChatClient::sendMessageRequest(const WeChatMessage& message, bool textOnly, WeChatScene scene) {
    Sent entry;
    entry.kind = Sent::Kind::MessageRequest;
    entry.message = message;
    entry.textOnly = textOnly;
    entry.scene = scene;
    // Notes whether a request was waiting but leaves it pending, since only responses answer it.
    entry.requestPending = pending_.has_value();
    entry.accepted = canSend();
    sent_.push_back(std::move(entry));
    // The flag is read before the log is trimmed to kSentKept, because trimming can move the
    // entries.
    const bool accepted = sent_.back().accepted;
    base::keepNewest(sent_, kSentKept);
    return accepted;
}

bool WeChatClient::respond(Sent entry) {
    entry.requestPending = pending_.has_value();
    // A response with no request waiting is logged but not accepted; e.g. two responses in a row:
    // the second answers false.
    entry.accepted = entry.requestPending && canSend();
    // Cleared whether or not WeChat took the answer.
    pending_.reset();
    sent_.push_back(std::move(entry));
    const bool accepted = sent_.back().accepted;
    base::keepNewest(sent_, kSentKept);
    return accepted;
}

bool WeChatClient::sendMessageResponse(const WeChatMessage& message, bool textOnly) {
    Sent entry;
    entry.kind = Sent::Kind::MessageResponse;
    entry.message = message;
    entry.textOnly = textOnly;
    return respond(std::move(entry));
}

bool WeChatClient::sendShowMessageResponse() {
    Sent entry;
    entry.kind = Sent::Kind::ShowMessageResponse;
    return respond(std::move(entry));
}

}  // namespace sdk
