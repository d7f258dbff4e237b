#pragma once
// The Tencent Weibo client library's API object. A post goes out
// asynchronously; exactly one of publishSuccess (HTTP 200) and publishError
// (any other status, or a transport failure, its time-out among them) follows
// each post, on the main run loop, with what the network answered: the
// library sets no time-out of its own and never cancels a post the network
// may have taken. A post in flight keeps the object and its delegate alive
// until its report; otherwise the delegate is weak.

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

    static std::shared_ptr<TencentWeiboApi> create(const SocialAppConfig& app,
                                                   const TencentWeiboCredentials& credentials,
                                                   int authorizeType = TencentWeiboAuth::kOAuth2);
    ~TencentWeiboApi();

    void setDelegate(const std::shared_ptr<TencentWeiboPublishDelegate>& d) { delegate_ = d; }
    std::shared_ptr<TencentWeiboPublishDelegate> delegate() const { return delegate_.lock(); }

    // "t/add_pic_url" with the caller's fields ("content", "pic_url", "jing",
    // "wei", "format", "clientip", "syncflag") and the token fields.
    void postWithPictureUrl(const net::FormFields& fields);

private:
    TencentWeiboApi(SocialAppConfig app, TencentWeiboCredentials credentials, int type);

    SocialAppConfig app_;
    TencentWeiboCredentials credentials_;
    int type_;
    std::weak_ptr<TencentWeiboPublishDelegate> delegate_;
};

}  // namespace sdk
