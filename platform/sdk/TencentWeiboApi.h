#pragma once
// The Tencent Weibo client library's API object. A post goes out
// asynchronously; exactly one of publishSuccess (HTTP 200) and publishError
// (any other status, a transport failure, or no answer within the time-out on
// the run loop's clock) follows each post, on the main run loop. An answer
// after the time-out reports nothing more. A post in flight keeps the object
// and its delegate alive until its report; otherwise the delegate is weak.

#include <memory>
#include <string>

#include "net/FormEncoding.h"
#include "sdk/SocialAppConfig.h"
#include "sdk/TencentWeiboAuth.h"

namespace sdk {

class TencentWeiboPublishDelegate {
public:
    virtual ~TencentWeiboPublishDelegate() = default;
    virtual void publishSuccess() {}
    virtual void publishError() {}
    virtual void shipMeSuccess() {}
    virtual void shipMeError() {}
};

class TencentWeiboApi : public std::enable_shared_from_this<TencentWeiboApi> {
public:
    static constexpr const char* kAddPicUrlPath = "/api/t/add_pic_url";
    static constexpr double kDefaultTimeout = 30.0;

    static std::shared_ptr<TencentWeiboApi> create(const SocialAppConfig& app,
                                                   const TencentWeiboCredentials& credentials,
                                                   int authorizeType = TencentWeiboAuth::kOAuth2);
    ~TencentWeiboApi();

    void setDelegate(const std::shared_ptr<TencentWeiboPublishDelegate>& d) { delegate_ = d; }
    std::shared_ptr<TencentWeiboPublishDelegate> delegate() const { return delegate_.lock(); }
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }

    // "t/add_pic_url" with the caller's fields ("content", "pic_url", "jing",
    // "wei", "format", "clientip", "syncflag") and the token fields.
    void postWithPictureUrl(const net::FormFields& fields);

private:
    TencentWeiboApi(SocialAppConfig app, TencentWeiboCredentials credentials, int type);

    SocialAppConfig app_;
    TencentWeiboCredentials credentials_;
    int type_;
    std::weak_ptr<TencentWeiboPublishDelegate> delegate_;
    double timeout_ = kDefaultTimeout;
};

}  // namespace sdk
