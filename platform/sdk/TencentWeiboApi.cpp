/*
 * Sends a Tencent Weibo picture-URL post and reports the answer to the API object's delegate.
 * create hands the object out under a shared pointer so that postWithPictureUrl can capture it.
 * The post puts the token fields ahead of the caller's fields, and the single reply from
 * socialCall is logged and turned into one delegate report. The delegate is read once when the
 * post starts, so one set afterwards does not get that post's report.
 */
#include "sdk/TencentWeiboApi.h"

#include "sdk/SocialLog.h"
#include "sdk/SocialRequest.h"

namespace sdk {

namespace {
void log(const std::string& line) { SocialLog::write("Tencent Weibo: " + line); }
}  // namespace

std::shared_ptr<TencentWeiboApi> TencentWeiboApi::create(const SocialAppConfig& app,
                                                         const TencentWeiboCredentials& credentials, int type) {
    // Built with new because the constructor is private and out of make_shared's reach.
    return std::shared_ptr<TencentWeiboApi>(new TencentWeiboApi(app, credentials, type));
}

TencentWeiboApi::TencentWeiboApi(SocialAppConfig app, TencentWeiboCredentials credentials, int type)
    : app_(std::move(app)), credentials_(std::move(credentials)), type_(type) {}

TencentWeiboApi::~TencentWeiboApi() = default;

void TencentWeiboApi::postWithPictureUrl(const net::FormFields& fields) {
    // The captured pointer keeps the object alive until the reply arrives, even after the caller
    // drops its own.
    auto self = shared_from_this();
    auto delegate = this->delegate();  // kept until the report
    // oauth_version is "2.a" only for type kOAuth2 (3); any other type sends "1.0".
    net::FormFields all = {{"oauth_consumer_key", app_.appKey},
                           {"access_token", credentials_.accessToken},
                           {"openid", credentials_.openId},
                           {"openkey", credentials_.openKey},
                           {"oauth_version", type_ == TencentWeiboAuth::kOAuth2 ? "2.a" : "1.0"},
                           {"scope", "all"}};
    // The caller's fields go after the token fields as extra entries, so a repeated name does not
    // replace a token field.
    all.insert(all.end(), fields.begin(), fields.end());
    socialCall("POST", app_.url(kAddPicUrlPath), all, [self, delegate](const SocialReply& reply) {
        log("post answered " + (reply.ok() ? "HTTP " + std::to_string(reply.status)
                                           : std::string("with a failed transfer")));
        // With no live delegate left, the reply is only logged.
        if (!delegate) return;
        // Only status 200 counts as success: a 201, or a failed transfer (status 0), gives
        // publishError.
        if (reply.ok() && reply.status == 200) delegate->publishSuccess();
        else delegate->publishError();
    });
}

}  // namespace sdk
