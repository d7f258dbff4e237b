#pragma once
// What a caller tells a social network library about its application: the
// network's host (always reached over HTTPS, certificate verified), the
// application's key, secret or identifier and the redirect address. The
// libraries keep none of it anywhere, and log none of the secrets.

#include <string>

#include "base/Value.h"

namespace sdk {

struct SocialAppConfig {
    std::string host;         // the network's host name (its login pages and its API)
    std::string appKey;       // Sina Weibo and Tencent Weibo application key, QQ application identifier, Renren API key
    std::string appSecret;    // Sina Weibo and Tencent Weibo secret, QQ application key, Renren secret
    std::string appId;        // Renren application identifier
    std::string redirectUri;  // where the login page sends its answer
    std::string clientIp;     // Tencent Weibo: the client IPv4 address sent with posts

    // From a network's settings dictionary ("Host", "RedirectUri" and, by network:
    // Sina and Tencent "AppKey", "AppSecret", Tencent "ClientIp"; QQ "AppId",
    // "AppKey"; Renren "ApiKey", "Secret", "AppId").
    static SocialAppConfig sina(const base::Value& settings);
    static SocialAppConfig qq(const base::Value& settings);
    static SocialAppConfig tencent(const base::Value& settings);
    static SocialAppConfig renren(const base::Value& settings);

    // "https://HOST" + path.
    std::string url(const std::string& path) const;
};

}  // namespace sdk
