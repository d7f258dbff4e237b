/*
 * Wraps net::Request for the social libraries: socialCall sends a call and hands one SocialReply
 * to its callback, read through object and transportFailure. The other helpers pick values out of
 * redirect addresses and check a token's lifetime.
 */
#include "sdk/SocialRequest.h"

#include "base/RunLoop.h"
#include "net/Url.h"

namespace sdk {

base::Value SocialReply::object() const {
    // A transport failure and a body that is not a JSON dictionary both give a null value.
    if (!ok()) return {};
    base::Value v = base::Value::parseJSON(body);
    return v.isDict() ? v : base::Value();
}

SocialError SocialReply::transportFailure() const {
    SocialError e;
    e.domain = kSocialTransportDomain;
    e.code = transportError;
    e.message = net::errorName(transportError);
    return e;
}

net::Request::Ptr socialCall(const std::string& method, const std::string& url, const net::FormFields& fields,
                             std::function<void(const SocialReply&)> done) {
    auto r = net::Request::create(url);
    r->setMethod(method);
    // Redirects are not followed, so a 3xx answer reaches the callback with its own status.
    r->setFollowRedirects(false);
    r->setTimeout(kSocialCallTimeout);
    if (method == "POST") {
        if (fields.empty()) r->setBody("", "application/x-www-form-urlencoded");
        for (const auto& [k, v] : fields) r->addPostValue(k, v);
    } else if (!fields.empty()) {
        // Other methods carry the fields in the query, joined with '&' when the address already
        // has one.
        r->setUrl(url + (url.find('?') == std::string::npos ? "?" : "&") + net::formEncode(fields));
    }
    // Both handlers share one callback; the first to run moves it out, so done runs at most once.
    auto shared = std::make_shared<std::function<void(const SocialReply&)>>(std::move(done));
    r->onFinished = [shared](const net::Request::Ptr& req) {
        SocialReply reply;
        reply.status = req->responseStatusCode();
        reply.body = req->responseString();
        auto fn = std::move(*shared);
        *shared = nullptr;
        if (fn) fn(reply);
    };
    r->onFailed = [shared](const net::Request::Ptr& req) {
        SocialReply reply;
        // A failure without an error code becomes net::ConnectionFailure, so transportError is
        // never 0 here.
        reply.transportError = req->errorCode() ? req->errorCode() : net::ConnectionFailure;
        auto fn = std::move(*shared);
        *shared = nullptr;
        if (fn) fn(reply);
    };
    r->startAsynchronous();
    return r;
}

std::optional<std::string> valueAfter(const std::string& url, const std::string& name) {
    const std::string key = name + "=";
    const auto at = url.find(key);
    if (at == std::string::npos) return std::nullopt;
    const auto from = at + key.size();
    // The first "name=" anywhere is used, ending at '&' or '#': "?code=a%20b&x=1" gives "a b".
    const auto end = url.find_first_of("&#", from);
    return net::percentDecode(url.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

net::FormFields fragmentFields(const std::string& url) {
    const auto hash = url.find('#');
    if (hash == std::string::npos) return {};
    return net::formDecode(url.substr(hash + 1));
}

std::string fieldValue(const net::FormFields& fields, const std::string& name, bool* present) {
    // A repeated name yields its first value; present tells an absent field from an empty one.
    for (const auto& [k, v] : fields) {
        if (k == name) {
            if (present) *present = true;
            return v;
        }
    }
    if (present) *present = false;
    return {};
}

namespace {
constexpr long long kLongestLifetime = 999'999'999'999;
}  // namespace

std::optional<long long> lifetimeSeconds(const std::string& text) {
    // At most 12 digits keeps the sum within kLongestLifetime: "7200" gives 7200; "0", "-5" and
    // "1e3" give none.
    if (text.empty() || text.size() > 12) return std::nullopt;
    long long seconds = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
    }
    if (seconds <= 0) return std::nullopt;
    return seconds;
}

std::optional<long long> lifetimeSeconds(const base::Value& value) {
    if (value.isString()) return lifetimeSeconds(value.stringRef());
    const auto seconds = value.wholeNumber();
    if (!seconds || *seconds <= 0 || *seconds > kLongestLifetime) return std::nullopt;
    return seconds;
}

double wallNow() { return base::RunLoop::main().wallNow(); }

}  // namespace sdk
