#pragma once
// What a caller tells a social network library about its application: the
// network's host (always reached over HTTPS, certificate verified), the
// application's key, secret or identifier and the redirect address. The
// libraries keep none of it anywhere, and log none of the secrets.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/TokenCheck.h"
#include "base/Value.h"

namespace sdk {

struct SocialAppConfig {
    std::string host;         // the network's host name (its login pages and its API)
    std::string appKey;       // Sina Weibo and Tencent Weibo application key, QQ application identifier, Renren API key
    std::string appSecret;    // Sina Weibo and Tencent Weibo secret, QQ application key, Renren secret
    std::string appId;        // Renren application identifier
    std::string redirectUri;  // where the login page sends its answer
    std::string clientIp;     // Tencent Weibo: the client IPv4 address sent with posts
    // The longest token, code or open id taken from the network; any with a
    // byte outside printable ASCII is refused too (base::isSaneToken).
    std::size_t maxTokenBytes = base::kDefaultMaxTokenBytes;

    // From a network's settings dictionary ("Host", "RedirectUri" and, by network:
    // Sina and Tencent "AppKey", "AppSecret", Tencent "ClientIp"; QQ "AppId",
    // "AppKey"; Renren "ApiKey", "Secret", "AppId").
    static SocialAppConfig sina(const base::Value& settings);
    static SocialAppConfig qq(const base::Value& settings);
    static SocialAppConfig tencent(const base::Value& settings);
    static SocialAppConfig renren(const base::Value& settings);

    // "https://HOST" + path.
    std::string url(const std::string& path) const;
    // Whether a token, code or open id the network handed over may be kept and sent back.
    bool takes(std::string_view token) const { return base::isSaneToken(token, maxTokenBytes); }
};

}  // namespace sdk
