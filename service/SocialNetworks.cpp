#include "service/SocialNetworks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/Files.h"
#include "base/Plist.h"
#include "net/FormEncoding.h"
#include "service/Accounts.h"
#include "service/Catalogue.h"
#include "service/Routes.h"
#include "service/Service.h"

namespace service {

namespace {

// Lifetime used when no outcome or caller sets one: 90 days, which is 7,776,000 seconds.
constexpr long long kDefaultLifetime = 90LL * 24 * 3600;
// Sina Weibo's refusal, which its client library looks for after "code=".
constexpr const char* kSinaRefusalCode = "21330";
// The token endpoint's own error codes.
constexpr int kInvalidRequest = 21400;
constexpr int kInvalidClient = 21401;
constexpr int kInvalidGrant = 21402;
constexpr int kRedirectMismatch = 21403;
constexpr int kUnsupportedGrantType = 21404;
constexpr int kScriptedTokenError = 21409;

// Key of each network's dictionary under "Settings" > "SNS"; it matches networkName only up to
// letter case.
const char* configKey(Network n) {
    switch (n) {
        case Network::Sina: return "Sina";
        case Network::QQ: return "QQ";
        case Network::Tencent: return "Tencent";
        case Network::Renren: return "Renren";
    }
    return "";
}

// Casts through unsigned char so that bytes above 0x7F do not reach std::tolower as negative
// values.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string hostOfUrl(const std::string& url) {
    auto p = url.find("://");
    if (p == std::string::npos) return {};
    std::string rest = url.substr(p + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string::npos) rest.erase(0, at + 1);
    return lower(rest.substr(0, rest.find(':')));
}

// Escapes the five HTML-special characters so that user names, parameters and messages can go into
// element text and attribute values.
std::string html(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Every HTML reply of these networks is built here, so each one shares the same content type.
Reply page(int status, const std::string& body) {
    Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = body;
    return r;
}

// A 400 page that names the OAuth error code and shows the message. authorizePage and grant both
// use it when the application's parameters are refused.
Reply errorPage(Network n, const std::string& error, const std::string& message) {
    return page(400, std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + networkTitle(n) +
                         " - 错误</title></head>\n<body><h1>授权出错</h1>\n<p>" + html(message) +
                         "</p>\n<p>错误: " + html(error) + "</p>\n</body></html>\n");
}

Reply serverError() {
    return page(500, "<!DOCTYPE html>\n<html><head><title>500</title></head><body><h1>服务器错误</h1>"
                     "<p>请稍后再试</p></body></html>\n");
}

// The "drop" outcome's reply: a 500 page that also has dropConnection set.
Reply dropped() {
    Reply r = serverError();
    r.dropConnection = true;
    return r;
}

// A 302 whose body is only filler; the client follows the Location header.
Reply redirectTo(const std::string& location) {
    Reply r = page(302, "<html><body>moved</body></html>\n");
    r.headers.set("Location", location);
    return r;
}

// The redirect address with the values in its query or its fragment.
std::string withValues(const std::string& address, const net::FormFields& values, bool inFragment) {
    std::string encoded = net::formEncode(values);
    if (inFragment) return address + (address.find('#') == std::string::npos ? "#" : "&") + encoded;
    const auto hash = address.find('#');
    std::string base = hash == std::string::npos ? address : address.substr(0, hash);
    std::string fragment = hash == std::string::npos ? std::string() : address.substr(hash);
    return base + (base.find('?') == std::string::npos ? "?" : "&") + encoded + fragment;
}

// The token endpoint's JSON error shape, always sent with status 400. The "request" field is fixed
// to the endpoint path.
Reply tokenError(int code, const std::string& error, const std::string& description) {
    Reply r = Reply::json(base::Value::dict({{"error", error},
                                             {"error_code", code},
                                             {"request", "/oauth/token"},
                                             {"error_description", description}}));
    r.status = 400;
    return r;
}

// Accepts an optional leading '-' followed by 1 to 15 digits. So "-42" passes, while "-", "" and a
// 16-digit string fail. The digit limit keeps the later long long conversions in range.
bool isInteger(const std::string& s) {
    if (s.empty()) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size() || s.size() - i > 15) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

}  // namespace

const char* networkName(Network n) {
    switch (n) {
        case Network::Sina: return "sina";
        case Network::QQ: return "qq";
        case Network::Tencent: return "tencent";
        case Network::Renren: return "renren";
    }
    return "";
}

// Matches the lowercase names from networkName, and also takes "qzone" as another name for QQ.
std::optional<Network> networkNamed(const std::string& name) {
    for (Network n : kAllNetworks)
        if (name == networkName(n)) return n;
    if (name == "qzone") return Network::QQ;
    return std::nullopt;
}

const char* networkTitle(Network n) {
    switch (n) {
        case Network::Sina: return "新浪微博";
        case Network::QQ: return "QQ";
        case Network::Tencent: return "腾讯微博";
        case Network::Renren: return "人人网";
    }
    return "";
}

// ---- Settings ----

SocialSettings SocialSettings::fromConfig(const base::Value& config) {
    // Missing sections give empty strings. A network whose SNS entry is not a dictionary still
    // gets an app, with empty settings and fields.
    SocialSettings s;
    base::Value settings = config.dictValue("Settings");
    s.webSiteHost = hostOfUrl(settings.stringValue("WebSite"));
    base::Value sns = settings.dictValue("SNS");
    for (Network n : kAllNetworks) {
        base::Value d = sns.dictValue(configKey(n));
        SocialApp app;
        app.settings = d.isDict() ? d : base::Value::dict();
        // Hosts are stored in lowercase because networkOfHost lowercases the request host before
        // comparing.
        app.host = lower(d.stringValue("Host"));
        app.redirectUri = d.stringValue("RedirectUri");
        // Each network names its client id and secret under different keys. For QQ, "AppKey" is
        // the secret, not the id.
        switch (n) {
            case Network::Sina:
            case Network::Tencent:
                app.clientId = d.stringValue("AppKey");
                app.clientSecret = d.stringValue("AppSecret");
                break;
            case Network::QQ:
                app.clientId = d.stringValue("AppId");
                app.clientSecret = d.stringValue("AppKey");
                break;
            case Network::Renren:
                app.clientId = d.stringValue("ApiKey");
                app.clientSecret = d.stringValue("Secret");
                break;
        }
        s.apps[n] = std::move(app);
    }
    return s;
}

SocialSettings SocialSettings::load(const std::string& path) {
    auto bytes = base::files::read(path);
    // An unreadable file leaves fromConfig with an empty Value, which gives every app empty
    // fields.
    return fromConfig(bytes ? base::plist::parse(*bytes) : base::Value());
}

// Collects each app host that is set, with the web site's host last; empty hosts are skipped.
std::vector<std::string> SocialSettings::hosts() const {
    std::vector<std::string> out;
    for (const auto& [n, app] : apps)
        if (!app.host.empty()) out.push_back(app.host);
    if (!webSiteHost.empty()) out.push_back(webSiteHost);
    return out;
}

const SocialApp& SocialSettings::app(Network network) const {
    // A static empty app, so that the returned reference stays valid when the network has no
    // entry.
    static const SocialApp kNone;
    auto it = apps.find(network);
    return it == apps.end() ? kNone : it->second;
}

// ---- Outcomes ----

const std::vector<OutcomeRule>& outcomeRules() {
    using N = Network;
    // The table that script() checks and validOutcomes() prints. In an argument spec, brackets
    // mean the argument may be left out, "..." means it may repeat, and an empty spec takes no
    // argument.
    static const std::vector<OutcomeRule> rules = {
        {"login", "grant", "[USER_ID]", {N::Sina, N::QQ, N::Tencent, N::Renren},
         "grants for the account that logs in; with USER_ID the network reports that user id (\"\" for an empty one)"},
        {"login", "refuse", "", {N::Sina, N::QQ, N::Tencent, N::Renren},
         "answers with the network's refusal, whichever button was tapped (also: cancel)"},
        {"login", "lifetime", "SECONDS", {N::Sina, N::QQ, N::Tencent, N::Renren},
         "grants with a token of this lifetime"},
        {"login", "server-error", "", {N::Sina, N::QQ, N::Tencent, N::Renren}, "answers 500"},
        {"login", "drop", "", {N::Sina, N::QQ, N::Tencent, N::Renren}, "drops the connection"},
        {"login", "empty-openkey", "", {N::Tencent}, "grants with an empty \"openkey=\""},
        {"login", "no-openid", "", {N::Tencent}, "grants without \"openid=\""},
        {"token", "error", "[CODE]", {N::Sina}, "refuses the code with this error_code"},
        {"token", "server-error", "", {N::Sina}, "answers 500"},
        {"token", "drop", "", {N::Sina}, "drops the connection"},
        {"openid", "malformed", "", {N::QQ}, "answers the object without its callback( ... ); wrapper"},
        {"openid", "server-error", "", {N::QQ}, "answers 500"},
        {"openid", "drop", "", {N::QQ}, "drops the connection"},
        {"post", "success", "[FIELD=VALUE...]", {N::Sina, N::Tencent}, "accepts the post; the reply carries the fields too"},
        {"post", "error", "CODE", {N::Sina, N::Tencent}, "refuses the post with this error code (Sina Weibo: 20019 a repeated post)"},
        {"post", "server-error", "", {N::Sina, N::Tencent}, "answers 500"},
        {"post", "drop", "", {N::Sina, N::Tencent}, "drops the connection"},
        {"post", "hold", "", {N::Sina, N::Tencent}, "accepts the post but answers only when held requests are released"},
        {"share", "success", "[FIELD=VALUE...]", {N::QQ, N::Renren}, "accepts the share; the reply carries the fields too"},
        {"share", "error", "CODE", {N::QQ, N::Renren}, "refuses the share with this code (QQ \"ret\", Renren \"error_code\": 9 a repeated share)"},
        {"share", "server-error", "", {N::QQ, N::Renren}, "answers 500"},
        {"share", "drop", "", {N::QQ, N::Renren}, "drops the connection"},
        {"share", "hold", "", {N::QQ, N::Renren}, "accepts the share but answers only when held requests are released"},
        {"follow", "success", "[FIELD=VALUE...]", {N::Sina}, "follows; the reply carries the fields too"},
        {"follow", "error", "CODE", {N::Sina}, "refuses with this error code (20506: already followed)"},
        {"follow", "server-error", "", {N::Sina}, "answers 500"},
        {"follow", "drop", "", {N::Sina}, "drops the connection"},
        {"follow", "hold", "", {N::Sina}, "follows but answers only when held requests are released"},
    };
    return rules;
}

// ---- The networks ----

SocialNetworks::SocialNetworks(const Catalogue& catalogue, Accounts& accounts, SocialSettings settings)
    : catalogue_(catalogue), accounts_(accounts), settings_(std::move(settings)) {}

// Returns a copy taken under the lock, so callers can read it without holding mu_.
SocialSettings SocialNetworks::settings() const {
    std::lock_guard<std::mutex> lock(mu_);
    return settings_;
}

void SocialNetworks::setApp(Network network, SocialApp app) {
    std::lock_guard<std::mutex> lock(mu_);
    // Lowercased for the same reason as in fromConfig: networkOfHost compares lowercase hosts.
    app.host = lower(app.host);
    settings_.apps[network] = std::move(app);
}

// Lowercases the host before taking the lock. An app with an empty host never matches.
std::optional<Network> SocialNetworks::networkOfHost(const std::string& host) const {
    const std::string h = lower(host);
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& [n, app] : settings_.apps)
        if (!app.host.empty() && app.host == h) return n;
    return std::nullopt;
}

bool SocialNetworks::isWebSiteHost(const std::string& host) const {
    std::lock_guard<std::mutex> lock(mu_);
    return !settings_.webSiteHost.empty() && lower(host) == settings_.webSiteHost;
}

// Builds the address a client would open to start login. It uses the same parameters that
// refusal() checks, so with unchanged settings it passes. Sina asks for a code and the others for
// a token.
std::string SocialNetworks::authorizeUrl(Network network) const {
    const SocialApp app = settings().app(network);
    return "https://" + app.host + "/oauth/authorize?" +
           net::formEncode({{"client_id", app.clientId},
                            {"redirect_uri", app.redirectUri},
                            {"response_type", network == Network::Sina ? "code" : "token"}});
}

bool SocialNetworks::script(Network network, const std::string& step, const std::string& outcomeName,
                            const std::vector<std::string>& arguments, std::string* why) {
    // "cancel" is accepted as another name for "refuse" and stored under that name.
    const std::string name = outcomeName == "cancel" ? "refuse" : outcomeName;
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    // stepKnown tells "this network has no such step" apart from "the step has no such outcome",
    // so each failure gets its own message.
    bool stepKnown = false;
    const OutcomeRule* rule = nullptr;
    for (const auto& r : outcomeRules()) {
        if (step != r.step || std::find(r.networks.begin(), r.networks.end(), network) == r.networks.end()) continue;
        stepKnown = true;
        if (name == r.name) rule = &r;
    }
    if (!stepKnown) return fail(std::string(networkName(network)) + " has no step '" + step + "'");
    if (!rule) return fail("no outcome '" + outcomeName + "' for " + networkName(network) + " " + step);
    // The rule's argument spec: its name, whether it may be left out, whether it repeats.
    std::string spec = rule->arguments;
    // Reads the spec's flags, then strips the markers. For example, "[FIELD=VALUE...]" gives
    // optional, repeats and spec "FIELD=VALUE", while "CODE" gives a required single argument.
    const bool optional = !spec.empty() && spec.front() == '[';
    const bool repeats = spec.find("...") != std::string::npos;
    for (const char* strip : {"[", "]", "..."})
        for (auto p = spec.find(strip); p != std::string::npos; p = spec.find(strip)) spec.erase(p, std::strlen(strip));
    // The rule's own name is used in messages, so "cancel" is reported as "refuse".
    const std::string name_ = rule->name;
    if (spec.empty() && !arguments.empty()) return fail(name_ + " takes no argument");
    if (!spec.empty() && !repeats && arguments.size() > 1) return fail(name_ + " takes one argument: " + spec);
    if (!spec.empty() && !optional && arguments.empty()) return fail(name_ + " wants " + spec);
    for (const auto& a : arguments) {
        // SECONDS and CODE arguments must pass isInteger. FIELD=VALUE arguments need an '=' that
        // is not the first character, so "a=" is accepted but "=a" is not.
        if ((spec == "SECONDS" || spec == "CODE") && !isInteger(a))
            return fail(name_ + (spec == "SECONDS" ? " wants a whole number of seconds" : " wants a numeric error code"));
        if (spec == "FIELD=VALUE" && (a.find('=') == std::string::npos || a.front() == '='))
            return fail(name_ + " wants FIELD=VALUE pairs");
    }
    Outcome o;
    o.name = name;
    o.arguments = arguments;
    std::lock_guard<std::mutex> lock(mu_);
    // Outcomes queue in order per (network, step). Each handler uses up at most one of them per
    // request.
    outcomes_[{network, step}].push_back(std::move(o));
    return true;
}

// Groups the outcome names by step, in the order each step first appears in the table. For Tencent
// this starts with "login: grant [USER_ID], refuse, lifetime SECONDS, ...", one line per step.
std::string SocialNetworks::validOutcomes(Network network) const {
    std::vector<std::pair<std::string, std::string>> steps;  // step -> "a, b [ARG], ..."
    for (const auto& r : outcomeRules()) {
        if (std::find(r.networks.begin(), r.networks.end(), network) == r.networks.end()) continue;
        auto it = std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.first == r.step; });
        if (it == steps.end()) {
            steps.emplace_back(r.step, "");
            it = steps.end() - 1;
        }
        std::string entry = r.name;
        // The rule's arguments field is tested for emptiness through its first character.
        if (*r.arguments) entry += std::string(" ") + r.arguments;
        it->second += (it->second.empty() ? "" : ", ") + entry;
    }
    std::string out;
    for (const auto& [step, list] : steps) out += step + ": " + list + "\n";
    return out;
}

// Flattens every queue of the network into (step, outcome) pairs, front of each queue first.
std::vector<std::pair<std::string, Outcome>> SocialNetworks::queued(Network network) const {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::pair<std::string, Outcome>> out;
    for (const auto& [key, list] : outcomes_)
        if (key.first == network)
            for (const auto& o : list) out.emplace_back(key.second, o);
    return out;
}

// peek and take are kept apart so that a handler can look at the next outcome and leave it queued
// when the request does not get far enough to use it.
std::optional<Outcome> SocialNetworks::peek(Network network, const std::string& step) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = outcomes_.find({network, step});
    if (it == outcomes_.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
}

void SocialNetworks::take(Network network, const std::string& step) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = outcomes_.find({network, step});
    if (it != outcomes_.end() && !it->second.empty()) it->second.pop_front();
}

std::vector<SocialEvent> SocialNetworks::log() const {
    std::lock_guard<std::mutex> lock(mu_);
    return log_;
}

std::optional<IssuedToken> SocialNetworks::token(Network network, const std::string& token) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = tokens_.find(token);
    // An empty token never matches. A token issued by one network is not accepted by another.
    if (token.empty() || it == tokens_.end() || it->second.network != network) return std::nullopt;
    return it->second;
}

std::vector<IssuedToken> SocialNetworks::tokens(Network network) const {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<IssuedToken> out;
    for (const auto& [t, info] : tokens_)
        if (info.network == network) out.push_back(info);
    return out;
}

// Filters the fixture "social_accounts.json" on each entry's "network" field.
base::Value SocialNetworks::accounts(Network network) const {
    base::Value out = base::Value::array();
    const base::Value all = catalogue_.file("social_accounts.json");
    for (const auto& a : all.items())
        if (a.stringValue("network") == networkName(network)) out.append(a);
    return out;
}

base::Value SocialNetworks::findAccount(Network network, const std::string& user) const {
    // An empty user name gives a null Value straight away, so such a login never finds an account.
    if (user.empty()) return {};
    const base::Value all = accounts(network);
    for (const auto& a : all.items())
        if (a.stringValue("user") == user) return a;
    return {};
}

// Empties scripted outcomes, the log, tokens and pending codes, but keeps the settings.
void SocialNetworks::reset() {
    std::lock_guard<std::mutex> lock(mu_);
    outcomes_.clear();
    log_.clear();
    tokens_.clear();
    codes_.clear();
}

// ---- Serving ----

std::optional<Reply> SocialNetworks::serve(const LoggedRequest& request) {
    // The web site is checked first and does not need HTTPS. A host that is neither the web site
    // nor a network host returns nullopt, which leaves the request to the rest of the service.
    const std::string host = request.hostName();
    if (isWebSiteHost(host)) return webSite(request);
    auto network = networkOfHost(host);
    if (!network) return std::nullopt;
    if (request.scheme != "https")
        return page(403, "<!DOCTYPE html>\n<html><head><title>403</title></head><body><p>请使用 HTTPS 访问</p>"
                         "</body></html>\n");
    const std::string& path = request.path;
    if (path == "/oauth/authorize" && request.method == "GET") return authorizePage(*network, request);
    if (path == "/oauth/grant" && request.method == "POST") return grant(*network, request);
    // Any method reaches exchangeCode, which answers a scripted outcome before it checks for POST.
    if (path == "/oauth/token" && *network == Network::Sina) return exchangeCode(request);
    if (path == "/oauth/me" && *network == Network::QQ) return openId(request);
    // Each network's API paths map to its step name: "post", "follow" or "share".
    if (request.method == "POST") {
        switch (*network) {
            case Network::Sina:
                if (path == "/2/statuses/update.json" || path == "/2/statuses/upload.json")
                    return action(*network, "post", request);
                if (path == "/2/friendships/create.json") return action(*network, "follow", request);
                break;
            case Network::QQ:
                if (path == "/share/add_share") return action(*network, "share", request);
                break;
            case Network::Tencent:
                if (path == "/api/t/add_pic_url") return action(*network, "post", request);
                break;
            case Network::Renren:
                if (path == "/restserver.do") return action(*network, "share", request);
                break;
        }
    }
    return page(404, "<!DOCTYPE html>\n<html><head><title>404</title></head><body><p>页面不存在</p></body></html>\n");
}

namespace {

// The OAuth parameters read from the authorize query or the grant form. A missing field gives "".
struct AuthParams {
    std::string clientId, redirectUri, responseType, state, scope;

    static AuthParams of(const LoggedRequest& r) {
        return {r.field("client_id"), r.field("redirect_uri"), r.field("response_type"), r.field("state"),
                r.field("scope")};
    }
};

// Why the application's parameters are refused ("" when they are not).
std::string refusal(Network n, const SocialApp& app, const AuthParams& p, std::string* message) {
    // Checks run in order: client, then redirect address, then response type. A network with no
    // configured client id refuses every request. Sina must ask for "code" and the others for
    // "token".
    if (p.clientId.empty() || app.clientId.empty() || p.clientId != app.clientId) {
        *message = "应用不存在或已被禁用";
        return "invalid_client";
    }
    if (p.redirectUri.empty() || p.redirectUri != app.redirectUri) {
        *message = "回调地址与应用登记的不一致";
        return "redirect_uri_mismatch";
    }
    if (p.responseType != (n == Network::Sina ? "code" : "token")) {
        *message = "不支持的授权方式";
        return "unsupported_response_type";
    }
    return {};
}

// The hidden fields carry the OAuth parameters into the POST to /oauth/grant, where refusal()
// checks them again. state and scope are sent only when they are non-empty. After a failed login
// the user name is filled in again.
std::string loginForm(Network n, const AuthParams& p, const std::string& user, const std::string& message) {
    std::string s = std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>") + networkTitle(n) +
                    " - 应用授权</title>\n"
                    "<style>body{font-family:sans-serif;margin:0 12px}</style>\n"
                    "<script>document.title = '';</script>\n"
                    "</head>\n<body>\n<h1>" +
                    networkTitle(n) +
                    "</h1>\n<p>授权后，这个应用可以用你的帐号分享内容。</p>\n";
    if (!message.empty()) s += "<p>" + html(message) + "</p>\n";
    s += "<form action=\"/oauth/grant\" method=\"post\">\n";
    auto hidden = [&](const char* name, const std::string& value) {
        s += std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + html(value) + "\">\n";
    };
    hidden("client_id", p.clientId);
    hidden("redirect_uri", p.redirectUri);
    hidden("response_type", p.responseType);
    if (!p.state.empty()) hidden("state", p.state);
    if (!p.scope.empty()) hidden("scope", p.scope);
    s += "<input type=\"text\" name=\"username\" placeholder=\"用户名\" value=\"" + html(user) + "\">\n";
    s += "<input type=\"password\" name=\"password\" placeholder=\"密码\">\n";
    s += "<button type=\"submit\" name=\"action\" value=\"grant\">授权</button>\n";
    s += "<button type=\"submit\" name=\"action\" value=\"deny\">取消</button>\n";
    s += "</form>\n</body></html>\n";
    return s;
}

}  // namespace

// Refuses bad application parameters with an error page before any login is shown.
Reply SocialNetworks::authorizePage(Network network, const LoggedRequest& request) {
    const AuthParams p = AuthParams::of(request);
    std::string message;
    const std::string error = refusal(network, settings().app(network), p, &message);
    if (!error.empty()) return errorPage(network, error, message);
    return page(200, loginForm(network, p, "", ""));
}

Reply SocialNetworks::grant(Network network, const LoggedRequest& request) {
    const AuthParams p = AuthParams::of(request);
    std::string message;
    const std::string error = refusal(network, settings().app(network), p, &message);
    if (!error.empty()) return errorPage(network, error, message);
    const std::string action = request.field("action");
    // The form's button value must be "grant" or "deny"; anything else is an invalid request.
    if (action != "grant" && action != "deny") return errorPage(network, "invalid_request", "请求缺少参数");

    net::FormFields state;
    if (!p.state.empty()) state.emplace_back("state", p.state);
    // Builds each network's refusal redirect, with state added. QQ and Renren put the values in
    // the fragment, and Sina and Tencent put them in the query.
    auto refuse = [&]() {
        net::FormFields v;
        switch (network) {
            case Network::Sina:
                v = {{"error", "access_denied"}, {"error_code", kSinaRefusalCode}};
                break;
            case Network::QQ: v = {{"error", "access_denied"}, {"error_description", "user cancelled"}}; break;
            case Network::Tencent: v = {{"error", "access_denied"}, {"error_code", "100"}}; break;
            case Network::Renren: v = {{"error", "access_denied"}, {"error_description", "login refused"}}; break;
        }
        v.insert(v.end(), state.begin(), state.end());
        const bool fragment = network == Network::QQ || network == Network::Renren;
        return redirectTo(withValues(p.redirectUri, v, fragment));
    };

    // Refusal-like outcomes apply whichever button was tapped and before any credentials are
    // checked, so they are taken here.
    std::optional<Outcome> outcome = peek(network, "login");
    if (outcome && (outcome->name == "refuse" || outcome->name == "server-error" || outcome->name == "drop")) {
        take(network, "login");
        if (outcome->name == "server-error") return serverError();
        if (outcome->name == "drop") return dropped();
        return refuse();
    }
    // A plain deny with another outcome queued leaves that outcome for the next attempt.
    if (action == "deny") return refuse();

    const std::string user = request.field("username");
    base::Value account = findAccount(network, user);
    // Wrong credentials show the form again without taking the outcome, so a scripted grant waits
    // for a login that succeeds.
    if (account.isNull() || account.stringValue("password") != request.field("password"))
        return page(200, loginForm(network, p, user, "用户名或密码错误"));

    // From here the queued outcome is used up, whatever kind it is. Grant with an argument
    // overrides the user id reported, which may be set to "". Lifetime overrides the token's
    // lifetime.
    if (outcome) take(network, "login");
    std::string userId = account.stringValue("uid");
    long long lifetime = kDefaultLifetime;
    if (outcome && outcome->name == "grant" && outcome->hasArgument()) userId = outcome->argument();
    if (outcome && outcome->name == "lifetime") lifetime = base::Value(outcome->argument()).longLongValue();

    // The same random value becomes the Sina one-time code or, for the other networks, the access
    // token itself.
    const std::string secret = accounts_.randomToken();
    {
        std::lock_guard<std::mutex> lock(mu_);
        log_.push_back({network, "login", user, userId, {}, {}});
    }
    // Sina gets a code in the query, which exchangeCode later swaps for a token. The code
    // remembers the client and redirect address so the exchange can check them.
    if (network == Network::Sina) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            codes_[secret] = Code{user, userId, p.clientId, p.redirectUri, lifetime};
        }
        net::FormFields v = {{"code", secret}};
        v.insert(v.end(), state.begin(), state.end());
        return redirectTo(withValues(p.redirectUri, v, false));
    }
    IssuedToken t{network, secret, user, userId, {}, lifetime};
    net::FormFields v = {{"access_token", secret}, {"expires_in", std::to_string(lifetime)}};
    // Only Tencent has an openkey, and its two outcomes can make it empty or drop the openid
    // field. Renren echoes the requested scope back.
    if (network == Network::Tencent) {
        t.openKey = outcome && outcome->name == "empty-openkey" ? std::string() : accounts_.randomToken();
        if (!(outcome && outcome->name == "no-openid")) v.emplace_back("openid", userId);
        v.emplace_back("openkey", t.openKey);
    }
    if (network == Network::Renren) v.emplace_back("scope", p.scope);
    v.insert(v.end(), state.begin(), state.end());
    {
        std::lock_guard<std::mutex> lock(mu_);
        tokens_[secret] = t;
    }
    return redirectTo(withValues(p.redirectUri, v, true));
}

Reply SocialNetworks::exchangeCode(const LoggedRequest& request) {
    // A scripted token outcome takes precedence over every check, even method and client. Anything
    // other than server-error or drop is answered as an error, with its argument as error_code or
    // 21409 when there is none.
    if (std::optional<Outcome> o = peek(Network::Sina, "token")) {
        take(Network::Sina, "token");
        if (o->name == "server-error") return serverError();
        if (o->name == "drop") return dropped();
        const int code =
            o->hasArgument() ? static_cast<int>(base::Value(o->argument()).longLongValue()) : kScriptedTokenError;
        return tokenError(code, "scripted_error", "scripted refusal");
    }
    if (request.method != "POST") return tokenError(kInvalidRequest, "invalid_request", "POST the form");
    const SocialApp app = settings().app(Network::Sina);
    // Both the client id and the secret must match the Sina app. An empty configured id refuses
    // every request.
    if (app.clientId.empty() || request.field("client_id") != app.clientId ||
        request.field("client_secret") != app.clientSecret)
        return tokenError(kInvalidClient, "invalid_client", "unknown client or wrong secret");
    if (request.field("grant_type") != "authorization_code")
        return tokenError(kUnsupportedGrantType, "unsupported_grant_type", "grant_type must be authorization_code");
    const std::string codeText = request.field("code");
    Code code;
    {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = codes_.find(codeText);
        // A code is accepted once, only for the client it was issued to, and only with the
        // redirect address of its login. A redirect mismatch leaves the code usable; a success
        // erases it.
        if (codeText.empty() || it == codes_.end() || it->second.clientId != app.clientId)
            return tokenError(kInvalidGrant, "invalid_grant", "the code is unknown or used");
        if (request.field("redirect_uri") != it->second.redirectUri)
            return tokenError(kRedirectMismatch, "redirect_uri_mismatch", "redirect_uri differs from the login's");
        code = it->second;
        codes_.erase(it);
    }
    const std::string token = accounts_.randomToken();
    {
        std::lock_guard<std::mutex> lock(mu_);
        tokens_[token] = IssuedToken{Network::Sina, token, code.account, code.userId, {}, code.lifetime};
        log_.push_back({Network::Sina, "token", code.account, code.userId, {}, {}});
    }
    // expires_in is a number and remind_in the same value as a string. The uid is the user id
    // fixed at login, including any scripted override.
    return Reply::json(base::Value::dict({{"access_token", token},
                                          {"expires_in", code.lifetime},
                                          {"remind_in", std::to_string(code.lifetime)},
                                          {"uid", code.userId}}));
}

// A server-error or drop outcome answers here. Other outcomes are still taken, and only
// "malformed" changes the reply, by leaving out the callback( ... ); wrapper.
Reply SocialNetworks::openId(const LoggedRequest& request) {
    std::optional<Outcome> o = peek(Network::QQ, "openid");
    if (o) {
        take(Network::QQ, "openid");
        if (o->name == "server-error") return serverError();
        if (o->name == "drop") return dropped();
    }
    const SocialApp app = settings().app(Network::QQ);
    auto t = token(Network::QQ, request.field("access_token"));
    // An unknown token still gets a reply with the same wrapping, carrying an error object instead
    // of the openid.
    base::Value answer = t ? base::Value::dict({{"client_id", app.clientId}, {"openid", t->userId}})
                           : base::Value::dict({{"error", 401}, {"error_description", "invalid access_token"}});
    Reply r;
    r.contentType = "application/javascript; charset=utf-8";
    r.body = o && o->name == "malformed" ? answer.toJSON() : "callback( " + answer.toJSON() + " );\n";
    return r;
}

// Issues a token without going through the login pages. Unknown accounts give nullopt, and a
// lifetime of zero or below gives the 90-day default.
std::optional<IssuedToken> SocialNetworks::issueToken(Network network, const std::string& user, long long lifetime) {
    const base::Value account = findAccount(network, user);
    if (account.isNull()) return std::nullopt;
    IssuedToken t{network, accounts_.randomToken(), user, account.stringValue("uid"), {},
                  lifetime > 0 ? lifetime : kDefaultLifetime};
    if (network == Network::Tencent) t.openKey = accounts_.randomToken();
    std::lock_guard<std::mutex> lock(mu_);
    tokens_[t.token] = t;
    return t;
}

namespace {

Reply jsonReply(int status, const base::Value& body) {
    Reply r = Reply::json(body);
    r.status = status;
    return r;
}

// The network's refusal of a request, in its own words.
Reply networkRefusal(Network n, long long code, const std::string& error, const std::string& path) {
    // Sina answers with status 400 and its error shape, Tencent with 400 and ret 4, and QQ and
    // Renren with 200 and the code in the body.
    switch (n) {
        case Network::Sina:
            return jsonReply(400, base::Value::dict({{"error", error}, {"error_code", code}, {"request", path}}));
        case Network::QQ: return jsonReply(200, base::Value::dict({{"ret", code}, {"msg", error}}));
        case Network::Tencent:
            return jsonReply(400, base::Value::dict({{"ret", 4}, {"errcode", code}, {"msg", error}}));
        case Network::Renren: return jsonReply(200, base::Value::dict({{"error_code", code}, {"error_msg", error}}));
    }
    return jsonReply(400, base::Value::dict());
}

// The client_id-like field each network's API checks.
const char* appField(Network n) {
    // Sina checks no such field; an empty name makes action skip the app check.
    switch (n) {
        case Network::Sina: return "";
        case Network::QQ:
        case Network::Tencent: return "oauth_consumer_key";
        case Network::Renren: return "api_key";
    }
    return "";
}

}  // namespace

Reply SocialNetworks::action(Network network, const std::string& step, const LoggedRequest& request) {
    // The event records the request's form fields. Account and user id are filled in only once the
    // token checks out.
    SocialEvent event{network, step, {}, {}, request.form, {}};
    auto record = [&](const std::string& result) {
        event.result = result;
        std::lock_guard<std::mutex> lock(mu_);
        log_.push_back(event);
    };
    const SocialApp app = settings().app(network);
    const std::optional<IssuedToken> t = token(network, request.field("access_token"));
    const char* clientField = appField(network);
    const bool wrongApp = *clientField && request.field(clientField) != app.clientId;
    // A bad token or app is refused before any outcome is peeked, so a scripted outcome stays
    // queued for the next valid request. QQ uses a different code for a wrong app than for a bad
    // token.
    if (!t || wrongApp) {
        record("refused");
        switch (network) {
            case Network::Sina: return networkRefusal(network, 21332, "invalid_access_token", request.path);
            case Network::QQ: return networkRefusal(network, wrongApp ? 100007 : 100014, "token is invalid", request.path);
            case Network::Tencent: {
                Reply r = networkRefusal(network, 36, "invalid access token", request.path);
                r.status = 403;
                return r;
            }
            case Network::Renren: return networkRefusal(network, 2002, "invalid access_token", request.path);
        }
    }
    event.account = t->account;
    event.userId = t->userId;
    // Renren serves every call at one path, so the method field must be share.share.
    if (network == Network::Renren && request.field("method") != "share.share") {
        record("refused");
        return networkRefusal(network, 3, "method not supported", request.path);
    }

    // The outcome is taken before it is acted on, so a "success" or "hold" is used up by this one
    // request.
    const std::optional<Outcome> o = peek(network, step);
    if (o) take(network, step);
    if (o && o->name == "error") {
        record("error " + o->argument());
        return networkRefusal(network, base::Value(o->argument()).longLongValue(), "scripted error", request.path);
    }
    if (o && o->name == "server-error") {
        record("server-error");
        return serverError();
    }
    if (o && o->name == "drop") {
        record("dropped");
        return dropped();
    }

    const base::Value account = findAccount(network, t->account);
    // A random 12-digit id: the hash modulo 900,000,000,000 lies in 0 to 899,999,999,999, and
    // adding 100,000,000,000 lifts it into 100,000,000,000 to 999,999,999,999.
    const long long id = static_cast<long long>(std::hash<std::string>{}(accounts_.randomToken()) % 900000000000LL) + 100000000000LL;
    base::Value body;
    switch (network) {
        case Network::Sina:
            if (step == "follow") {
                // The screen name comes from the fixture account with that uid when there is one,
                // otherwise from the request's screen_name field.
                const std::string uid = request.field("uid");
                std::string name = request.field("screen_name");
                const base::Value all = accounts(network);
                for (const auto& a : all.items())
                    if (!uid.empty() && a.stringValue("uid") == uid) name = a.stringValue("name");
                body = base::Value::dict({{"id", base::Value(uid).longLongValue()},
                                          {"idstr", uid},
                                          {"screen_name", name},
                                          {"following", true}});
            } else {
                body = base::Value::dict({{"id", id},
                                          {"idstr", std::to_string(id)},
                                          {"text", request.field("status")},
                                          {"user", base::Value::dict({{"id", base::Value(t->userId).longLongValue()},
                                                                      {"idstr", t->userId},
                                                                      {"screen_name", account.stringValue("name")}})}});
            }
            break;
        case Network::QQ: body = base::Value::dict({{"ret", 0}, {"msg", ""}, {"share_id", std::to_string(id)}}); break;
        case Network::Tencent:
            body = base::Value::dict({{"ret", 0},
                                      {"errcode", 0},
                                      {"msg", "ok"},
                                      {"data", base::Value::dict({{"id", std::to_string(id)}})}});
            break;
        case Network::Renren:
            body = base::Value::dict(
                {{"id", id}, {"type", base::Value(request.field("type")).longLongValue()}, {"url", request.field("url")}});
            break;
    }
    // Success arguments overwrite or add top-level fields. Values that pass isInteger become
    // numbers: "id=5" sets 5, while "text=hi" sets the string "hi".
    if (o && o->name == "success") {
        for (const auto& a : o->arguments) {
            const auto eq = a.find('=');
            const std::string k = a.substr(0, eq), v = a.substr(eq + 1);
            body.set(k, isInteger(v) ? base::Value(base::Value(v).longLongValue()) : base::Value(v));
        }
    }
    Reply r = Reply::json(body);
    // A held reply still carries its body; it goes out only when releaseHeld() is called, and the
    // log records "held".
    r.hold = o && o->name == "hold";
    record(r.hold ? "held" : "ok");
    return r;
}

// Only the root path, or an empty path, has a page; every other path on the web site is 404.
Reply SocialNetworks::webSite(const LoggedRequest& request) const {
    if (request.path == "/" || request.path.empty())
        return page(200, "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>首页</title></head>\n"
                         "<body><h1>欢迎</h1><p>在这里看 MV、听澜单。</p></body></html>\n");
    return page(404, "<!DOCTYPE html>\n<html><head><title>404</title></head><body><p>页面不存在</p></body></html>\n");
}

}  // namespace service
