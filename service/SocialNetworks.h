#pragma once
// The four social networks on the stand-in (Sina Weibo, QQ, Tencent Weibo,
// Renren), each on a host of its own over HTTPS, and the service's web site:
// the networks' login side and what it leaves behind.
//
// Every network speaks OAuth 2 in its own way, on its own host:
//   GET  /oauth/authorize  the login page: a form with the user name, the
//                          password, the hidden parameters and the buttons
//                          "授权" and "取消". A client_id other than the
//                          application's, a redirect_uri other than the
//                          configured one or another response_type gets an
//                          error page instead (status 400).
//   POST /oauth/grant      the form. "授权" with a fixture account's name and
//                          password answers 302 to the redirect address with
//                            Sina Weibo     ?code=CODE
//                            QQ, Renren     #access_token=T&expires_in=N
//                            Tencent Weibo  #access_token=T&expires_in=N&openid=O&openkey=K
//                          a wrong name or password shows the form again with
//                          a message. "取消" answers 302 with the refusal:
//                            Sina Weibo     ?error=access_denied&error_code=21330
//                            QQ             #error=access_denied&error_description=user+cancelled
//                            Tencent Weibo  ?error=access_denied&error_code=100 (a code and no token)
//                            Renren         #error=access_denied&error_description=login+refused
//   POST /oauth/token      Sina Weibo: the code for a token. Checks client_id,
//                          client_secret, code (once) and redirect_uri, then
//                          answers {"access_token", "expires_in", "remind_in",
//                          "uid"}; else status 400 with {"error", "error_code",
//                          "request", "error_description"}.
//   GET  /oauth/me         QQ: the open id of an access_token, as
//                          callback( {"client_id": ..., "openid": ...} );
//
// What a user does through a network's API, each with the access_token the
// network issued (an unknown one, or one of another network, is refused as
// the network would: Sina Weibo 400 with "error_code" 21332, QQ "ret"
// 100014, Tencent Weibo 403, Renren "error_code" 2002):
//   POST /2/statuses/update.json   Sina Weibo "post": "status" (upload.json
//                                  also takes "pic", base64)
//   POST /2/friendships/create.json Sina Weibo "follow": "uid", "screen_name";
//                                  answers the user followed with its "screen_name"
//   POST /share/add_share          QQ "share": answers {"ret": 0, ...}
//   POST /api/t/add_pic_url        Tencent Weibo "post": answers HTTP 200
//   POST /restserver.do            Renren "share" (method "share.share")
// Refusals carry the network's own fields: Sina Weibo "error", "error_code"
// and "request" (the path); QQ "ret" and "msg"; Tencent Weibo "ret",
// "errcode" and "msg" with status 400; Renren "error_code" and "error_msg".
// Each request that arrives is added to the social log with its fields.
// Any other path of a network's host is a 404 page; plain HTTP to a network's
// host is refused (403). The web site answers its home page at "/" over
// either scheme, and a 404 page elsewhere.
//
// What happens can be scripted per network and step (see OutcomeRule);
// success is the default. Tokens are kept per network with the account they
// were issued for, and the social log keeps what the networks saw done.
// Thread-safe.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.h"
#include "service/Routes.h"

namespace service {

class Accounts;
class Catalogue;
struct LoggedRequest;

enum class Network { Sina, QQ, Tencent, Renren };
inline constexpr Network kAllNetworks[] = {Network::Sina, Network::QQ, Network::Tencent, Network::Renren};
// "sina", "qq", "tencent", "renren".
const char* networkName(Network network);
// By name; "qzone" is the QQ network too.
std::optional<Network> networkNamed(const std::string& name);
// The network's own name, shown on its pages ("新浪微博" ...).
const char* networkTitle(Network network);

// One network's application, as the settings give it: resources/Config.plist,
// "Settings" > "SNS" > "Sina" | "QQ" | "Tencent" | "Renren".
struct SocialApp {
    std::string host;         // "Host": the network's host name
    std::string clientId;     // the authorise page's client_id: Sina and Tencent "AppKey", QQ "AppId", Renren "ApiKey"
    std::string clientSecret; // Sina and Tencent "AppSecret", QQ "AppKey", Renren "Secret"
    std::string redirectUri;  // "RedirectUri"
    base::Value settings;     // the network's whole dictionary (ClientIp, OfficialUserId, AppId...)
};

struct SocialSettings {
    std::map<Network, SocialApp> apps;
    std::string webSiteHost;  // the host of "Settings" > "WebSite"

    static SocialSettings fromConfig(const base::Value& config);  // a whole Config.plist
    static SocialSettings load(const std::string& configPlistPath);
    // The networks' hosts and the web site's, for the names a certificate must carry.
    std::vector<std::string> hosts() const;
    const SocialApp& app(Network network) const;
};

// A scripted outcome: which step of which networks it belongs to, its name
// and the arguments it takes, written as in a usage line: "" none, "SECONDS"
// one, "[USER_ID]" one or none, "[FIELD=VALUE...]" any number. An argument
// named SECONDS or CODE is a whole number, one named FIELD=VALUE a pair;
// others are any text ("" allowed).
struct OutcomeRule {
    const char* step;      // "login", "token", "openid"
    const char* name;      // "grant", "refuse", ...
    const char* arguments;
    std::vector<Network> networks;
    const char* help;
};
const std::vector<OutcomeRule>& outcomeRules();

struct Outcome {
    std::string name;
    std::vector<std::string> arguments;

    bool hasArgument() const { return !arguments.empty(); }
    std::string argument() const { return arguments.empty() ? std::string() : arguments.front(); }
};

// What a network saw done: a grant at its login page ("login"), a token
// handed out for a code ("token"), a "post", "share" or "follow" received.
struct SocialEvent {
    Network network;
    std::string step;
    std::string account;  // the fixture account's login name
    std::string userId;   // the user id the network reported
    std::vector<std::pair<std::string, std::string>> fields;
    // Posts, shares and follows: "ok", "refused" (an unknown token or
    // application), "error CODE", "server-error", "dropped" or "held".
    std::string result;
};

// A token a network issued.
struct IssuedToken {
    Network network;
    std::string token;
    std::string account;
    std::string userId;
    std::string openKey;        // Tencent Weibo
    long long lifetime = 0;     // seconds, as told to the client
};

class SocialNetworks {
public:
    // Tokens and codes are made by the service's accounts, as its own tokens are.
    SocialNetworks(const Catalogue& catalogue, Accounts& accounts, SocialSettings settings);

    // The application settings the networks check against (tests may change them).
    SocialSettings settings() const;
    void setApp(Network network, SocialApp app);
    // The network whose host this is (the Host header without its port), or none.
    std::optional<Network> networkOfHost(const std::string& host) const;
    bool isWebSiteHost(const std::string& host) const;

    // Answers a request to a network's host or to the web site; nullopt for any other host.
    std::optional<Reply> serve(const LoggedRequest& request);

    // The login page of a network for the configured application.
    std::string authorizeUrl(Network network) const;

    // ---- Scripting ----
    // Queues what the network's next request of the step meets. False, with
    // why, when the step, the outcome or its argument is not one of the
    // network's (nothing is queued then).
    bool script(Network network, const std::string& step, const std::string& outcome,
                const std::vector<std::string>& arguments, std::string* why = nullptr);
    // The valid steps and outcomes of a network, one line each ("login: grant [USER_ID], refuse, ...").
    std::string validOutcomes(Network network) const;
    // What is still queued, per step.
    std::vector<std::pair<std::string, Outcome>> queued(Network network) const;

    // ---- What the networks saw ----
    std::vector<SocialEvent> log() const;
    // The token if the network issued it (and it was not revoked), else none.
    std::optional<IssuedToken> token(Network network, const std::string& token) const;
    std::vector<IssuedToken> tokens(Network network) const;
    // The fixture accounts of a network (social_accounts.json): "user", "password", "uid", "name".
    base::Value accounts(Network network) const;
    // A token for a fixture account, as a completed login would issue it (none
    // for an account the network does not have).
    std::optional<IssuedToken> issueToken(Network network, const std::string& user, long long lifetime = 0);

    // Back to the fixtures: no tokens, codes, outcomes or log of this run.
    void reset();

private:
    struct Code {
        std::string account, userId, clientId, redirectUri;
        long long lifetime = 0;
    };
    std::optional<Outcome> peek(Network network, const std::string& step) const;
    void take(Network network, const std::string& step);
    base::Value findAccount(Network network, const std::string& user) const;

    Reply authorizePage(Network network, const LoggedRequest& request);
    Reply grant(Network network, const LoggedRequest& request);
    Reply exchangeCode(const LoggedRequest& request);
    Reply openId(const LoggedRequest& request);
    Reply webSite(const LoggedRequest& request) const;
    // A post, share or follow: the token checked, the scripted outcome met, the request logged.
    Reply action(Network network, const std::string& step, const LoggedRequest& request);

    const Catalogue& catalogue_;
    Accounts& accounts_;
    mutable std::mutex mu_;
    SocialSettings settings_;
    std::map<std::pair<Network, std::string>, std::deque<Outcome>> outcomes_;
    std::vector<SocialEvent> log_;
    std::map<std::string, IssuedToken> tokens_;  // by token (tokens are unique across networks)
    std::map<std::string, Code> codes_;          // Sina Weibo's unused codes
};

}  // namespace service
