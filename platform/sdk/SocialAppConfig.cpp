/*
 * Builds a SocialAppConfig from one network's settings dictionary: common fills the shared host
 * and redirect address, then each network's factory reads its own key names into the same fields.
 */
#include "sdk/SocialAppConfig.h"

namespace sdk {

namespace {
SocialAppConfig common(const base::Value& s) {
    SocialAppConfig c;
    c.host = s.stringValue("Host");
    c.redirectUri = s.stringValue("RedirectUri");
    return c;
}
}  // namespace

SocialAppConfig SocialAppConfig::sina(const base::Value& s) {
    SocialAppConfig c = common(s);
    c.appKey = s.stringValue("AppKey");
    c.appSecret = s.stringValue("AppSecret");
    return c;
}

SocialAppConfig SocialAppConfig::qq(const base::Value& s) {
    SocialAppConfig c = common(s);
    c.appKey = s.stringValue("AppId");
    // QQ's "AppKey" fills appSecret, while its "AppId" is what the libraries send as the key.
    c.appSecret = s.stringValue("AppKey");
    return c;
}

SocialAppConfig SocialAppConfig::tencent(const base::Value& s) {
    SocialAppConfig c = common(s);
    c.appKey = s.stringValue("AppKey");
    c.appSecret = s.stringValue("AppSecret");
    c.clientIp = s.stringValue("ClientIp");
    return c;
}

SocialAppConfig SocialAppConfig::renren(const base::Value& s) {
    SocialAppConfig c = common(s);
    c.appKey = s.stringValue("ApiKey");
    c.appSecret = s.stringValue("Secret");
    c.appId = s.stringValue("AppId");
    return c;
}

// The path is joined with no separator, so it carries its own leading '/'.
std::string SocialAppConfig::url(const std::string& path) const { return "https://" + host + path; }

}  // namespace sdk
