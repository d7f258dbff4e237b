/*
 * Sends one API request at a time per client and turns its reply into a dictionary for the caller.
 * send parses the "url#METHOD#token" spec, moves the host to the gateway unless the spec is
 * exempt, builds the form (device info, caller parameters, token, offset, size) and starts a
 * net::Request, failing it locally when secrets would go in clear text to an unlisted host. Each
 * send makes a fresh alive flag, and cacelRequest clears it, so callbacks of a cancelled or
 * replaced request never reach completed or failed. completed normalises the body through
 * replyForBody, records traffic and network type and ends a login the server reports gone before
 * calling the success callback of a target still alive; failed hands the raw request to the error
 * callback.
 */
#include "core/DataRequest.h"

#include <cxxabi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/Crypto.h"
#include "base/Device.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/UserDefaults.h"
#include "base/NotificationCenter.h"
#include "core/NetworkFlowUtil.h"
#include "core/ShareConfig.h"
#include "core/UIDeviceHardware.h"
#include "core/UserAccountInfo.h"
#include "Logging/TraceLog.h"
#include "net/FormEncoding.h"
#include "net/Request.h"

namespace {

constexpr const char* kMaintenance = "远程服务器维护中";
constexpr const char* kEmptyReply = "Empty Reply!";
constexpr const char* kUnreadableReply = "Analysis Faile!";
// The error_code of both replies this file makes for itself (empty and unparsable); unreadable()
// tells them apart from the server's by this code together with the error text.
constexpr const char* kUnreadableCode = "1002";
constexpr const char* kServerRefusal = "Server Refused!";
// The error_code endedLogin compares against to decide that the carried token has ended.
constexpr int kLogoutCode = 20314;

// The text without the blanks around it (a view into text: no copy of a large body).
std::string_view trimBlanks(std::string_view text) {
    // Example: "  {} \t" gives "{}", and an all-blank text gives an empty view. The result borrows
    // from text, which must outlive it.
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}


// The MD5 of the device identifier, made again only when the identifier changes:
// every request carries it.
std::string identifierHash(const std::string& identifier) {
    // Function-local statics cache one identifier and its hash; the empty hash forces the first
    // computation.
    static std::string lastIdentifier, lastHash;
    if (lastHash.empty() || identifier != lastIdentifier) {
        lastHash = base::crypto::md5Hex(identifier);
        lastIdentifier = identifier;
    }
    return lastHash;
}

}  // namespace

// ---------------------------------------------------------------------------
// Request string

RequestSpec RequestSpec::parse(const std::string& spec) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t hash = spec.find('#', start);
        if (hash == std::string::npos) {
            parts.push_back(spec.substr(start));
            break;
        }
        parts.push_back(spec.substr(start, hash - start));
        start = hash + 1;
    }
    RequestSpec r;
    if (parts.size() == 3) {
        r.url = parts[0];
        r.method = parts[1];
        r.tokenWanted = !parts[2].empty();
    } else {
        r.url = spec;
        r.method = "POST";
        r.tokenWanted = true;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Class operations

std::string DataRequest::md5(const std::string& text) { return base::crypto::md5Hex(text, true); }

std::string DataRequest::NetworkType() {
    // Wi-Fi is checked first, so a device with both routes reports WIFI; any other internet route
    // reports GPRS.
    if (base::Reachability::localWiFiStatus() != base::NetworkStatus::NotReachable) return "WIFI";
    if (base::Reachability::internetStatus() != base::NetworkStatus::NotReachable) return "GPRS";
    return "NO_NET";
}

bool DataRequest::isReachable() { return base::Reachability::internetStatus() != base::NetworkStatus::NotReachable; }

bool DataRequest::isLogin() { return UserAccountInfo::getInstance()->isLogin(); }

std::string DataRequest::gatewayAddress() {
    // The stored address came over plain HTTP: only a gateway address may become
    // the host of every request. Otherwise the board's last valid one, else the default.
    auto& board = ShareConfig::getInstance();
    const std::string stored = base::UserDefaults::standard().stringForKey("freeFlowIp");
    if (ShareConfig::isGatewayAddress(stored)) return stored;
    if (!board.freeFlowIp().empty()) return board.freeFlowIp();
    return ShareConfig::defaultGateway();
}

// Matches the plain API base and path followed by "#POST#", so only the three-part POST spec of
// these two paths skips the gateway; any other form of them is rewritten.
bool DataRequest::isGatewayExempt(const std::string& spec) {
    const std::string base = ShareConfig::apiBasePlain();
    for (const char* path : {"common/resources.json", "operators/network.json"})
        if (spec.find(base + path + "#POST#") != std::string::npos) return true;
    return false;
}

std::optional<std::string> DataRequest::rewriteHost(const std::string& url, const std::string& gateway) {
    size_t slashes = url.find("//");
    if (slashes == std::string::npos) return std::nullopt;
    size_t hostStart = slashes + 2;
    size_t pathStart = url.find('/', hostStart);
    if (pathStart == std::string::npos || pathStart == hostStart) return std::nullopt;
    return url.substr(0, hostStart) + gateway + url.substr(pathStart);
}

std::string DataRequest::hostOf(const std::string& url) {
    size_t slashes = url.find("//");
    if (slashes == std::string::npos) return {};
    size_t hostStart = slashes + 2;
    size_t end = url.find_first_of("/?#", hostStart);
    std::string host = url.substr(hostStart, end == std::string::npos ? std::string::npos : end - hostStart);
    size_t at = host.rfind('@');
    if (at != std::string::npos) host = host.substr(at + 1);
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        return close == std::string::npos ? host : host.substr(0, close + 1);
    }
    size_t colon = host.find(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

std::string DataRequest::deviceInfo() {
    auto& device = base::Device::current();
    const std::string model = UIDeviceHardware::platformString();
    // The simulator reports a fixed carrier text instead of the device's carrier.
    const std::string carrier = model == "iPhone Simulator" ? std::string("开发测试") : device.carrierName;
    const std::string rn = std::to_string(device.screenPixelWidth()) + "*" + std::to_string(device.screenPixelHeight());
    std::string clid = ShareConfig::KoramiChannelId();
    if (clid.empty()) clid = "0";  // keeps the text valid JSON when the setting is missing or refused
    using base::Value;
    // Text values go through quoteJSON; rn is written in plain quotes since it is built from two
    // numbers and '*', uid since it is hex, and clid is inserted without quotes.
    std::string text = "{\"aid\":" + Value::quoteJSON(ShareConfig::App_Id()) + ", ";
    text += "\"as\":" + Value::quoteJSON(NetworkType() == "WIFI" ? "WIFI" : "非WIFI") + ", ";
    text += "\"cr\":" + Value::quoteJSON(carrier) + ", ";
    text += "\"dn\":" + Value::quoteJSON(model) + ", ";
    text += "\"os\":" + Value::quoteJSON(device.systemName) + ", ";
    text += "\"ov\":" + Value::quoteJSON(device.systemVersion) + ", ";
    text += "\"rn\":\"" + rn + "\", ";
    text += "\"uid\":\"" + identifierHash(device.identifier()) + "\",";
    text += "\"clid\":" + clid + "}";
    return text;
}

std::string DataRequest::userAgent() {
    auto& d = base::Device::current();
    std::string version = d.appVersion;
    // Example: version "2.1" with build "215" gives "2.1 rv:215"; a build equal to the version
    // adds nothing.
    if (d.appBuild != d.appVersion) version += " rv:" + d.appBuild;
    return d.appName + " " + version + " (" + UIDeviceHardware::platformString() + "; " + d.systemName + " " +
           d.systemVersion + "; " + d.localeIdentifier + ")";
}

base::Value DataRequest::buildParams(const base::Value& callerParams, bool tokenWanted,
                                     const std::optional<std::string>& accessToken) {
    // Order decides who wins: deviceinfo is set first, so a caller's own entry replaces it, while
    // the token is set after the caller's entries and overrides any "access_token" they carry.
    // offset is always sent, clamped to 0 when negative (-3 becomes 0), and size defaults to 20
    // only when the caller gave none.
    base::Value params = base::Value::dict();
    params.set("deviceinfo", deviceInfo());
    for (const auto& [key, value] : callerParams.entries()) params.set(key, value);
    if (tokenWanted && accessToken) params.set("access_token", *accessToken);
    long long offset = callerParams.has("offset") ? callerParams.longLongValue("offset") : 0;
    params.set("offset", offset < 0 ? 0LL : offset);
    if (!callerParams.has("size")) params.set("size", 20);
    return params;
}

std::string DataRequest::formBody(const base::Value& params) {
    std::string body;
    for (const auto& [key, value] : params.entries()) {
        if (!body.empty()) body += '&';
        // Keys and values are percent-encoded and joined by '&' in the order entries() yields
        // them.
        body += net::percentEncode(key) + "=" + net::percentEncode(value.stringValue());
    }
    return body;
}

std::string DataRequest::loggableForm(const base::Value& params) {
    std::string body;
    for (const auto& [key, value] : params.entries()) {
        if (!body.empty()) body += '&';
        body += key;
        body += '=';
        // Keys go in unencoded and each value passes through TraceLog::loggableValue for its key;
        // the text is only used for the log line.
        body += TraceLog::loggableValue(key, value.stringValue());
    }
    return body;
}

bool DataRequest::carriesSecrets(bool tokenWanted, const base::Value& params) {
    if (tokenWanted) return true;  // the Basic credentials, and the token when logged in
    for (const auto& [key, value] : params.entries())
        if (TraceLog::isSecretKey(key)) return true;
    return false;
}

bool DataRequest::mayGoInClear(const std::string& host) {
    // A URL whose host could not be read is never allowed in clear text.
    if (host.empty()) return false;
    if (host == ShareConfig::apiHost() || host == hostOf(ShareConfig::contentBase()) ||
        host == ShareConfig::defaultGateway())
        return true;
    // A gateway learned on Wi-Fi may be anyone's: only the operator's network hands out a trusted one.
    return host == base::UserDefaults::standard().stringForKey("freeFlowIp") && ShareConfig::gatewayLearnedOnCellular();
}

// Examples: "" gives the empty-reply error and "oops" the unreadable one; "[1,2]" or {"data":1} or
// {"error_code":0} are wrapped under "success"; {"error_code":5} gets "error" added; {"error":"x"}
// is returned as it is. *success becomes true only on the wrapping path.
base::Value DataRequest::replyForBody(const std::string& body, bool* success) {
    if (success) *success = false;
    const std::string_view text = trimBlanks(body);
    if (text.empty()) {
        return base::Value::dict(
            {{"error", kEmptyReply}, {"error_code", kUnreadableCode}, {"display_message", kMaintenance}});
    }
    base::Value parsed = base::Value::parseJSON(text);
    if (parsed.isNull()) {
        return base::Value::dict(
            {{"error", kUnreadableReply}, {"error_code", kUnreadableCode}, {"display_message", kMaintenance}});
    }
    if (!parsed.isDict() || (!parsed.has("error") && parsed.intValue("error_code") < 1)) {
        if (success) *success = true;
        return base::Value::dict({{"success", parsed}});
    }
    // The server's own error dictionary (freshly parsed, so ours to hand on).
    // Every caller tells an error by its "error": a refusal that carries only
    // a code gets one, so that no caller can read it as a success.
    if (!parsed.has("error")) parsed.set("error", kServerRefusal);
    return parsed;
}

std::string DataRequest::typeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails the raw name from type.name() is returned; free() accepts the null
    // name of that case.
    std::string out = (status == 0 && name) ? name : type.name();
    std::free(name);
    return out;
}

// ---------------------------------------------------------------------------
// Sending

DataRequest::DataRequest() = default;

// Cancelling here clears the alive flag, so no callback of the running request can reach this
// object once it is destroyed.
DataRequest::~DataRequest() { cacelRequest(); }

void DataRequest::cacelRequest() {
    // The flag is set false before this client drops its share, so the callbacks, which hold it
    // weakly, find it either false or expired.
    if (alive_) *alive_ = false;
    alive_.reset();
    if (req_) req_->cancel();
}

void DataRequest::send(std::weak_ptr<const void> target, std::string targetName, const std::string& specText,
                       base::Value params, Success success, Error error) {
    RequestSpec spec = RequestSpec::parse(specText);
    // Kept before any rewrite: it names the host the certificate is checked against.
    const std::string originalHost = hostOf(spec.url);
    std::string url = spec.url;
    bool badUrl = false;
    if (!isGatewayExempt(specText)) {
        auto rewritten = rewriteHost(spec.url, gatewayAddress());
        if (rewritten)
            url = *rewritten;
        else
            badUrl = true;
    }

    // The previous request is cancelled before the callbacks are replaced, so a late reply of that
    // request cannot reach the new success_.
    cacelRequest();
    endedItsLogin_ = false;
    target_ = std::move(target);
    targetName_ = std::move(targetName);
    success_ = std::move(success);
    error_ = std::move(error);
    alive_ = std::make_shared<bool>(true);

    std::optional<std::string> token;
    // Logged out, the token is an empty optional and buildParams adds no access_token.
    if (spec.tokenWanted) token = UserAccountInfo::getInstance()->access_token;
    // Kept as a member so the log line and endedLogin see exactly the form that was sent.
    reqParam_ = buildParams(params, spec.tokenWanted, token);

    // A URL the rewrite cannot read goes out unusable, so that it fails as a
    // bad-URL transfer through the error operation like any other failure.
    auto request = net::Request::create(badUrl ? "invalid-url:" + url : url);
    req_ = request;
    request->setMethod(spec.method);
    request->setTimeout(timeout_);
    // A redirect could carry the form, token included, elsewhere.
    request->setFollowRedirectsToOtherHosts(false);
    request->setAcceptCompressed(true);
    request->setUserAgent(userAgent());
    // Over HTTPS the certificate is checked against the API host named by the
    // caller, since the connection itself goes to the gateway's numeric address.
    if (url.rfind("https://", 0) == 0 && !originalHost.empty()) request->setExpectedCertificateHost(originalHost);
    if (spec.tokenWanted) request->setBasicAuth(ShareConfig::App_Key(), ShareConfig::App_Secret());
    for (const auto& [key, value] : reqParam_.entries()) request->addPostValue(key, value.stringValue());

    std::weak_ptr<bool> alive = alive_;
    // These callbacks capture this; the alive check is what keeps them from running after
    // cacelRequest, including the call in the destructor.
    request->onResponseHeaders = [this, alive](const net::Request::Ptr& r) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (!TraceLog::log().isEnabled()) return;  // nothing is formatted for a log that is off
        TraceLog::log().logWithFormat("模块名称%s:请求地址:%s?%s", targetName_.c_str(), r->url().c_str(), loggableForm(reqParam_).c_str());
    };
    request->onFinished = [this, alive](const net::Request::Ptr& r) {
        if (auto a = alive.lock(); a && *a) completed(r);
    };
    request->onFailed = [this, alive](const net::Request::Ptr& r) {
        if (auto a = alive.lock(); a && *a) failed(r);
    };
    // A readable plain-http URL carrying secrets to a host not allowed in clear text fails with
    // SecurityFailure and is never started.
    if (!badUrl && url.rfind("http://", 0) == 0 && carriesSecrets(spec.tokenWanted, reqParam_) &&
        !mayGoInClear(hostOf(url))) {
        request->failWithoutSending({net::SecurityFailure, "Credentials are not sent in the clear to " + hostOf(url)});
        return;
    }
    request->startAsynchronous();
}

// True only for the error dictionaries replyForBody makes for empty or unparsable bodies.
bool DataRequest::unreadable(const base::Value& reply) {
    const std::string error = reply.stringValue("error");
    return reply.stringValue("error_code") == kUnreadableCode && (error == kEmptyReply || error == kUnreadableReply);
}

bool DataRequest::endedLogin(const base::Value& reply) const {
    // Only a request that carried the token can learn that it is gone, and
    // only of that token: a login that came since is not the one that ended.
    const auto& current = UserAccountInfo::getInstance()->access_token;
    return reply.intValue("error_code") == kLogoutCode && reqParam_.has("access_token") && current &&
           *current == reqParam_.stringValue("access_token");
}

void DataRequest::completed(const std::shared_ptr<net::Request>& request) {
    const std::string& body = request->responseString();
    // Traffic is counted as the byte size of the response data, on success and failure alike.
    NetworkFlowUtil::getInstance().setNetworkFlow(static_cast<double>(request->responseData().size()));

    bool success = false;
    base::Value reply = replyForBody(body, &success);
    // An empty body is logged once more here, with the URL that gave it.
    if (trimBlanks(body).empty()) TraceLog::log().logWithFormat("Empty Reply! url:%s", request->url().c_str());
    if (success) {
        // "WAP" is taken only on the cellular network, where the operator's route exists.
        if (request->responseHeaders().has("Network-Type")) {
            std::string type = request->responseHeader("Network-Type");
            if (type != "WAP" || ShareConfig::onCellular()) ShareConfig::getInstance().networkType = std::move(type);
        }
    } else {
        TraceLog::log().logWithFormat("error %s", reply.stringValue("error").c_str());
        // Reset by each send and set only here, so it speaks for the last reply of this client.
        endedItsLogin_ = endedLogin(reply);
        if (endedItsLogin_) {
            // The stored account is dropped and listeners are told to refresh.
            UserAccountInfo::getInstance()->delStoreData();
            base::NotificationCenter::defaultCenter().post(UserAccountInfo::kRefreshMoreViewNotification);
        }
    }

    // The target may have gone while the reply travelled; nothing is then called.
    auto target = target_.lock();
    if (!target) return;
    Success callback = success_;  // the callback may send again on this client
    try {
        // A missing callback becomes an exception, so it is logged the same way as one the
        // callback throws; neither reaches the request.
        if (!callback) throw std::runtime_error("target does not answer the success operation");
        callback(reply);
    } catch (const std::exception& e) {
        TraceLog::log().logWithFormat("SendWithError RequestSuccess Exception %s", e.what());
    } catch (...) {
        TraceLog::log().logWithFormat("SendWithError RequestSuccess Exception %s", "unknown");
    }
}

void DataRequest::failed(const std::shared_ptr<net::Request>& request) {
    // Unlike completed, the error callback gets the raw request, not a reply dictionary; without a
    // live target or a callback the failure is only logged.
    NetworkFlowUtil::getInstance().setNetworkFlow(static_cast<double>(request->responseData().size()));
    TraceLog::log().logWithFormat("error:%s errorCode:%d", net::errorName(request->errorCode()), request->responseStatusCode());
    auto target = target_.lock();
    Error callback = error_;
    if (!target || !callback) {
        TraceLog::log().logWithFormat("error:%s errorCode:%d", net::errorName(request->errorCode()), request->responseStatusCode());
        return;
    }
    callback(request);
}
