/*
 * Links, checks and publishes shares for one share type per object, covering four social networks
 * and text messages, plus WeChat calls that do not depend on the type. initWithDelegate makes each
 * object with a host view controller, held weakly, and a type. A publish call first passes
 * mayPublish, then opens a composer whose confirm step calls the matching publishTextWithImage
 * overload. That overload shows the loading view, starts a timeout timer and hands the post to a
 * client object with this object as its delegate. The result callbacks hide the loading view,
 * which also stops the timer, and show a tip over the host.
 */
#include "sharing/ShareUtil.h"

#include <cstdlib>

#include "Logging/TraceLog.h"
#include "base/Bounded.h"
#include "base/Device.h"
#include "base/RunLoop.h"
#include "base/SharedState.h"
#include "base/TextTrim.h"
#include "base/UserDefaults.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/ValidateUtil.h"
#include "sdk/MessageComposer.h"
#include "sharing/RenrenShareParam.h"
#include "sharing/ShareAuthStore.h"
#include "sdk/WeChatClient.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueTextViewAlertViewLandscape.h"
#include "ui/KRMUIAlertView.h"
#include "ui/KRMUITipView.h"
#include "uikit/Application.h"
#include "uikit/Font.h"
#include "uikit/Screen.h"

namespace {

// User defaults keys for each type: the switch key that the settings list reads, two credential
// keys that must both exist for isAuthorize, and authorisation keys that are removed only when
// setLinkMarkers clears a link.
struct Markers {
    const char* name;       // the shell's name of the network
    const char* switchKey;
    const char* credentialKeys[2];
    std::vector<const char*> authorisationKeys;
};

// By ShareType 0 to 3.
const Markers kMarkers[] = {
    {"sina", "SNS_SET_SINA", {"SNS_SET_SINA_APPKEY", "SNS_SET_SINA_SECRET"}, {}},
    {"qzone", "SNS_SET_QZONE", {"SNS_SET_QZONE_APPID", "SNS_SET_QZONE_APPKEY"},
     {"SNS_SET_QZONE_TOKEN", "SNS_SET_QZONE_DATE", "SNS_SET_QZONE_OPENID"}},
    {"tencent", "SNS_SET_QWEIBO", {"SNS_SET_TENCENT_APPKEY", "SNS_SET_TENCENT_SECRET"},
     {"SNS_SET_QWEIBO_TOKEN", "SNS_SET_QWEIBO_SECRET", "SNS_SET_QWEIBO_OPENID", "SNS_SET_QWEIBO_OPENKEY",
      "SNS_SET_QWEIBO_EXPIREIN"}},
    {"renren", "SNS_SET_RENREN", {"SNS_SET_RENREN_APIKEY", "SNS_SET_RENREN_SECRET"}, {}},
};
// Types 0 to 3 have markers; markersOf returns nullptr for any other type value.
constexpr int kNetworks = 4;
// Composer limits: the text and the link share the network's length.
constexpr int kSinaLength = 121;
// The link is appended to the text, so its length comes off the limit: a link of 21 units leaves
// 121 - 21 = 100 for Sina text and 122 - 21 = 101 for the others.
constexpr int kOtherLength = 122;

const Markers* markersOf(int type) { return type >= 0 && type < kNetworks ? &kMarkers[type] : nullptr; }

// Uses the address that ValidateUtil gives back, and otherwise the address as passed.
std::string directImage(const std::string& url) { return ValidateUtil::validateImageUrl(url).value_or(url); }

// Length in UTF-16 code units, so a character outside the basic plane counts as two.
int linkLength(const std::string& link) { return static_cast<int>(uikit::utf16Length(link)); }

sdk::WeChatMessage weixinMessage(const std::string& title, const std::string& description,
                                 const uikit::ImagePtr& thumbImage, const std::string& url) {
    sdk::WeChatMessage message;
    message.title = title;
    message.description = description;
    // An image with no data leaves the thumbnail unset rather than empty.
    if (thumbImage && !thumbImage->data().empty()) message.thumbnail = thumbImage->data();
    // kWeixinLinkSuffix is appended to every WeChat link.
    message.videoUrl = url + ShareUtil::kWeixinLinkSuffix;
    return message;
}

}  // namespace

std::string ShareUtil::networkName(int type) {
    const Markers* m = markersOf(type);
    return m ? m->name : "";
}

// The reverse of networkName: the first type whose name matches exactly, or -1 if none does.
int ShareUtil::typeOfNetwork(const std::string& name) {
    for (int t = 0; t < kNetworks; ++t)
        if (name == kMarkers[t].name) return t;
    return -1;
}

// Linking sets the switch key and fills both credential keys with a marker string. Unlinking
// removes those keys and the authorisation keys as well. Either way the defaults are synchronised
// once at the end.
void ShareUtil::setLinkMarkers(int type, bool linked) {
    const Markers* m = markersOf(type);
    if (!m) return;
    auto& defaults = base::UserDefaults::standard();
    if (linked) {
        defaults.setBool(m->switchKey, true);
        for (const char* key : m->credentialKeys) defaults.setString(key, "linked");
    } else {
        defaults.removeObjectForKey(m->switchKey);
        for (const char* key : m->credentialKeys) defaults.removeObjectForKey(key);
        for (const char* key : m->authorisationKeys) defaults.removeObjectForKey(key);
    }
    defaults.synchronize();
}

// Unlike setLinkMarkers(type, false), this leaves the authorisation keys in place.
void ShareUtil::removeLinkMarkers(int type) {
    const Markers* m = markersOf(type);
    if (!m) return;
    auto& defaults = base::UserDefaults::standard();
    defaults.removeObjectForKey(m->switchKey);
    for (const char* key : m->credentialKeys) defaults.removeObjectForKey(key);
    defaults.synchronize();
}

std::shared_ptr<ShareUtil> ShareUtil::initWithDelegate(const std::shared_ptr<uikit::ViewController>& delegate,
                                                       int type) {
    auto share = std::make_shared<ShareUtil>();
    share->delegate_ = delegate;
    share->type_ = type;
    // The loading HUD is added to the host's view straight away. With a null delegate there is no
    // HUD, and the loading calls skip it.
    if (delegate) share->loadingView_ = KRMLoadingHUD::addedTo(delegate->view(), true);
    return share;
}

ShareUtil::~ShareUtil() {
    // The client objects may outlive this object (the Renren client always does).
    if (engine_) engine_->setDelegate(nullptr);
    if (qqLogin_) qqLogin_->setDelegate(nullptr);
    if (tencentApi_) tencentApi_->setDelegate(nullptr);
    renren_.reset();
    // The loading view and any login bar views are taken off screen when the object goes.
    if (loadingView_) loadingView_->removeFromSuperview();
    for (auto& v : loginBar_) v->removeFromSuperview();
}

std::shared_ptr<ShareDelegate> ShareUtil::shareDelegate() const {
    // Null when the host is gone or does not implement ShareDelegate.
    return std::dynamic_pointer_cast<ShareDelegate>(delegate_.lock());
}

// Each app config is built again from ShareConfig on every call, so every new client picks up the
// current settings.
sdk::SocialAppConfig ShareUtil::sinaApp() {
    sdk::SocialAppConfig app;
    app.host = ShareConfig::sinaHost();
    app.appKey = ShareConfig::sinaAppKey();
    app.appSecret = ShareConfig::sinaAppSecret();
    app.redirectUri = ShareConfig::sinaRedirectUri();
    app.maxTokenBytes = ShareConfig::maxTokenBytes();
    return app;
}

sdk::SocialAppConfig ShareUtil::qqApp() {
    sdk::SocialAppConfig app;
    app.host = ShareConfig::qqHost();
    app.appKey = ShareConfig::qqAppId();
    // The QQ config puts the app id in appKey and the app key in appSecret.
    app.appSecret = ShareConfig::qqAppKey();
    app.redirectUri = ShareConfig::qqRedirectUri();
    app.maxTokenBytes = ShareConfig::maxTokenBytes();
    return app;
}

sdk::SocialAppConfig ShareUtil::tencentApp() {
    sdk::SocialAppConfig app;
    app.host = ShareConfig::tencentHost();
    app.appKey = ShareConfig::tencentAppKey();
    app.appSecret = ShareConfig::tencentAppSecret();
    app.redirectUri = ShareConfig::tencentRedirectUri();
    // Only the Tencent config carries a client IP, which is also sent with every Tencent post.
    app.clientIp = ShareConfig::tencentClientIp();
    app.maxTokenBytes = ShareConfig::maxTokenBytes();
    return app;
}

sdk::SocialAppConfig ShareUtil::renrenApp() {
    sdk::SocialAppConfig app;
    app.host = ShareConfig::renrenHost();
    app.appKey = ShareConfig::renrenApiKey();
    app.appSecret = ShareConfig::renrenSecret();
    // Only the Renren config carries an app id.
    app.appId = ShareConfig::renrenAppId();
    app.redirectUri = ShareConfig::renrenRedirectUri();
    app.maxTokenBytes = ShareConfig::maxTokenBytes();
    return app;
}

bool ShareUtil::isAuthorize() {
    // Runs for every type, so every check also replaces renren_ and logs the Renren state.
    const bool renrenExpired = isRenRenAuthorizeExpired();
    TraceLog::log().logWithFormat("人人网是否过期:%d", renrenExpired ? 1 : 0);
    if (type_ == kMessage)
        return !base::Device::current().carrierName.empty() || sdk::MessageComposer::canSendText();
    const Markers* m = markersOf(type_);
    if (!m) {  // WeChat needs no link; other types have none
        TraceLog::log().logWithFormat("isAuthorize ERROR!!!");
        return false;
    }
    const auto& defaults = base::UserDefaults::standard();
    // Both credential keys must exist; their values are never read.
    for (const char* key : m->credentialKeys)
        if (!defaults.exists(key)) return false;
    switch (type_) {
        case kSina: return !isSinaAuthorizeExpired();
        case kQzone: return !isQzoneAuthorizeExpired();
        case kTencent: return !isTencentAuthorizeExpired();
        // Any other type with markers uses the Renren result worked out at the start.
        default: return !renrenExpired;
    }
}

bool ShareUtil::isSinaAuthorizeExpired() {
    // A fresh engine finds the stored login; it stays as this object's engine.
    // (An engine it replaces still reports a post in flight here.)
    engine_ = sdk::SinaWeiboEngine::create(sinaApp());
    return engine_->isAuthorizeExpired();
}

bool ShareUtil::isQzoneAuthorizeExpired() {
    const std::optional<std::string> stored = ShareAuthStore::qzone()->get(sdk::QQLogin::kDateName);
    // A missing date counts as not expired, and so does text with no leading number.
    if (!stored) return false;
    char* end = nullptr;
    const double date = std::strtod(stored->c_str(), &end);
    if (end == stored->c_str()) return false;  // unreadable: as if there were none
    // The stored number is compared against wallNow: a stored 1000 with wallNow at 1200 is
    // expired.
    return date < base::RunLoop::main().wallNow();
}

bool ShareUtil::isTencentAuthorizeExpired() {
    // A temporary auth object reads the stored login; nothing is kept afterwards.
    return sdk::TencentWeiboAuth(tencentApp(), sdk::TencentWeiboAuth::kOAuth2, ShareAuthStore::tencent())
        .isAuthorizeExpired();
}

bool ShareUtil::isRenRenAuthorizeExpired() {
    // The shared Renren client is kept in renren_.
    renren_ = sdk::RenrenClient::sharedClient(renrenApp());
    return renren_->isAuthorizeExpired();
}

// Checked in order: the network, whether this overload fits the object's type, then the stored
// link. Only the last failure is passed to the delegate, and only if it responds to
// ShareNoAuthorize.
bool ShareUtil::mayPublish(bool typeMatches) {
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return false;
    }
    if (!typeMatches) {
        TraceLog::log().logWithFormat("publishWeiBoTextWithImage ERROR!!!");
        return false;
    }
    if (!isAuthorize()) {
        auto d = shareDelegate();
        if (d && d->respondsToShareOperation(ShareDelegate::Operation::ShareNoAuthorize)) d->shareNoAuthorize(type_);
        return false;
    }
    return true;
}

// post runs only when the user confirms and the text view still exists; cancel does nothing, and
// the minimum length is 1.
void ShareUtil::compose(const std::string& text, int maxLength, std::function<void(const std::string& text)> post) {
    std::shared_ptr<UIPlaceHolderTextView> textView;
    const bool landscape =
        uikit::Application::sharedApplication().statusBarOrientation() == uikit::DeviceOrientation::LandscapeRight;
    std::shared_ptr<CueTextViewAlertView> composer =
        landscape ? CueTextViewAlertViewLandscape::promptWithTitle(std::string(), std::string(), text, "", &textView,
                                                                   nullptr)
                  : CueTextViewAlertView::promptWithTitle(std::string(), std::string(), text, "", &textView, nullptr);
    composer->setDelegate(weak_from_this());
    composer->setMaxLength(maxLength);
    composer->setMinLength(1);
    composer->setCancelButtonWithBlock({});
    // promptWithTitle fills textView, and the confirm step reads the text back through this weak
    // reference.
    std::weak_ptr<UIPlaceHolderTextView> weakText = textView;
    composer->setSureButtonWithColor("green", [weakText, post] {
        if (auto view = weakText.lock()) post(view->text());
    });
    composer->show();
}

std::string ShareUtil::getQzoneSWF(const std::string& videoUrl) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t slash = videoUrl.find('/', start);
        parts.push_back(videoUrl.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string prefix;
    for (const auto& part : parts) {
        // The first "video" or "playlist" piece chooses the player path; with neither, the prefix
        // stays empty.
        if (part == "video" || part == "playlist") {
            prefix = ShareConfig::playerBase() + part + "/player/";
            break;
        }
    }
    // The last piece is the clip, so the example gives playerBase() + "video/player/abc/v_0.swf".
    // A trailing slash leaves that piece empty.
    return prefix + parts.back() + "/v_0.swf";
}

void ShareUtil::showTips(int look, const std::string& text) {
    auto host = delegate();
    if (!host) return;
    // A page already on its way out (a login dialog that ended closes it)
    // uncovers the screen below: the user reads the tip there.
    if (host->isBeingDismissed())
        if (auto below = host->presentingViewController()) host = below;
    uikit::Point centre;
    if (uikit::Application::sharedApplication().statusBarOrientation() == uikit::DeviceOrientation::LandscapeRight) {
        // The player's frame: the application frame turned on its side.
        const uikit::Rect frame = uikit::Screen::mainScreen().applicationFrame();
        // Width and height are swapped: a frame 320 wide and 460 high gives the centre (230, 160).
        centre = {frame.size.height / 2, frame.size.width / 2};
    } else {
        const uikit::Size size = host->view()->bounds().size;
        centre = {size.width / 2, size.height / 2};
    }
    auto tip = std::make_shared<KRMUITipView>(centre);
    // Look 0 gives tip type 0, and any other value gives type 1.
    tip->setType(look == 0 ? 0 : 1);
    tip->setTitle(text);
    host->view()->addSubview(tip);
    tip->show();
}

void ShareUtil::showLoadingView() {
    // Only one timer exists at a time; a second call while loading only shows the view again.
    if (!timeoutTimer_) {
        auto self = shared_from_this();
        // The callback holds a strong reference, so this object lives at least until
        // hideLoadingView lets go of the timer.
        timeoutTimer_ = base::Timer::scheduled(kTimeoutSeconds, true,
                                               [self](base::Timer& timer) { self->shareTimeoutInterval(timer); });
    }
    if (loadingView_) {
        loadingView_->setLabelText(kSharingText);
        loadingView_->show(true);
    }
}

void ShareUtil::hideLoadingView() {
    if (loadingView_) loadingView_->hide(true);
    if (timeoutTimer_) {
        // Forgotten before it lets go of this object.
        auto timer = std::move(timeoutTimer_);
        timer->invalidate();
    }
}

void ShareUtil::shareTimeoutInterval(base::Timer&) {
    // The timer's hold on this object ends in hideLoadingView.
    auto self = shared_from_this();
    // The client request keeps running; a late result still calls hideLoadingView, which then
    // finds no timer.
    AlertErrorObj::alertErrorInfo(std::string(kTimeoutText));
    hideLoadingView();
}

void ShareUtil::closeLater() {
    auto self = shared_from_this();
    // self keeps the object alive for the half second until toBackViewController runs.
    base::RunLoop::main().after(0.5, [self] { self->toBackViewController(); });
}

void ShareUtil::dismissWithClickedButtonIndex(int index) {
    auto d = shareDelegate();
    if (d && d->respondsToShareOperation(ShareDelegate::Operation::DismissWithClickedButtonIndex))
        d->dismissWithClickedButtonIndex(index);
}

void ShareUtil::publishWeiBoTextWithImage(const std::string& text, const uikit::ImagePtr& image,
                                          const std::string& videoUrl) {
    // The type check lets only a kSina object through this overload.
    if (!mayPublish(type_ == kSina)) return;
    // The composer does not keep the share object: its creator does.
    std::weak_ptr<ShareUtil> weak = weak_from_this();
    compose(text, kSinaLength - linkLength(videoUrl), [weak, image, videoUrl](const std::string& composed) {
        if (auto self = weak.lock()) self->publishTextWithImage(composed, image, videoUrl);
    });
}

void ShareUtil::publishWeiBoTextWithImage(const std::string& text, const std::string& mvTitle,
                                          const std::string& mvDescription, const std::string& imageUrl,
                                          const std::string& videoUrl) {
    const std::string image = directImage(imageUrl);
    if (!mayPublish(type_ == kQzone)) return;
    // The composed text stands for the description too.
    (void)mvDescription;
    std::weak_ptr<ShareUtil> weak = weak_from_this();
    compose(text, kOtherLength - linkLength(videoUrl), [weak, mvTitle, image, videoUrl](const std::string& composed) {
        if (auto self = weak.lock()) self->publishTextWithImage(composed, mvTitle, composed, image, videoUrl);
    });
}

void ShareUtil::publishWeiBoTextWithImage(const std::string& text, const std::string& url,
                                          const std::string& videoUrl) {
    const std::string address = directImage(url);
    // Both kTencent and kRenren objects go through this overload.
    if (!mayPublish(type_ == kTencent || type_ == kRenren)) return;
    if (type_ == kRenren) {
        // A link share of the page: no composer, no text.
        publishTextWithImage(text, address, videoUrl);
        return;
    }
    std::weak_ptr<ShareUtil> weak = weak_from_this();
    compose(text, kOtherLength - linkLength(videoUrl), [weak, address, videoUrl](const std::string& composed) {
        // Tencent text is trimmed first. Text made only of whitespace shows a toast and posts
        // nothing, and the toast appears even if this object is gone.
        const std::string content = base::trimmingWhitespaceAndNewlines(composed);
        if (content.empty()) {
            auto toast = std::make_shared<KRMUIAlertView>();
            toast->setType(1);
            toast->setTitle("分享内容不能为空.");
            toast->show();
            return;
        }
        if (auto self = weak.lock()) self->publishTextWithImage(content, address, videoUrl);
    });
}

void ShareUtil::publishTextWithImage(const std::string& text, const uikit::ImagePtr& image,
                                     const std::string& videoUrl) {
    showLoadingView();
    // Each post gets a fresh engine, which replaces any engine left by isSinaAuthorizeExpired.
    engine_ = sdk::SinaWeiboEngine::create(sinaApp());
    engine_->setDelegate(shared_from_this());
    std::optional<std::string> picture;
    // The image data is sent as the picture only when it is not empty, and the link follows the
    // text after one space.
    if (image && !image->data().empty()) picture = image->data();
    engine_->sendWeiBoWithText(text + " " + videoUrl, picture);
}

void ShareUtil::publishTextWithImage(const std::string& text, const std::string& mvTitle,
                                     const std::string& mvDescription, const std::string& imageUrl,
                                     const std::string& videoUrl) {
    (void)mvDescription;  // the composed text fills the summary
    showLoadingView();
    // The QQ login object posts the share and reports back through qqAddShareResponse.
    qqLogin_ = sdk::QQLogin::create(qqApp(), shared_from_this(), ShareAuthStore::qzone());
    qqLogin_->addShare({{"title", mvTitle},
                        {"url", videoUrl},
                        {"comment", text},
                        {"summary", text},
                        {"images", imageUrl},
                        {"source", "10"},
                        {"type", "5"},
                        {"playurl", getQzoneSWF(videoUrl)}});
}

void ShareUtil::publishTextWithImage(const std::string& text, const std::string& url, const std::string& videoUrl) {
    showLoadingView();
    if (type_ == kRenren) {
        // Renren shares only the page address; the text and the video link are not sent.
        renren_ = sdk::RenrenClient::sharedClient(renrenApp());
        auto param = std::make_shared<RenrenShareParam>();
        param->setType("10");
        param->setUrl(url);
        renren_->requestWithParam(param, shared_from_this());
        return;
    }
    // Earlier objects are let go; one with a post in flight still reports it here.
    tencentAuth_ = std::make_shared<sdk::TencentWeiboAuth>(tencentApp(), sdk::TencentWeiboAuth::kOAuth2,
                                                           ShareAuthStore::tencent());
    tencentApi_ = sdk::TencentWeiboApi::create(tencentApp(), tencentAuth_->credentials(),
                                               sdk::TencentWeiboAuth::kOAuth2);
    tencentApi_->setDelegate(shared_from_this());
    // The video link follows the text after one space, and the picture is sent by its address.
    tencentApi_->postWithPictureUrl({{"content", text + " " + videoUrl},
                                     {"pic_url", url},
                                     {"jing", ""},
                                     {"wei", ""},
                                     {"format", "json"},
                                     {"clientip", ShareConfig::tencentClientIp()},
                                     {"syncflag", "0"}});
}

// ---- Results ----


void ShareUtil::engineRequestDidSucceed(sdk::SinaWeiboEngine&, const base::Value& result) {
    // Every result handler hides the loading view first, which also stops the timeout timer.
    hideLoadingView();
    // A result that is not a dictionary shows no tip at all.
    if (!result.isDict()) return;
    // A result naming kOfficialScreenName is a follow rather than a post: it shows its own tip and
    // closes the page after half a second.
    if (result.stringValue("screen_name") == kOfficialScreenName) {
        showTips(0, "关注成功");
        closeLater();
        return;
    }
    showTips(0, "分享成功");
}

void ShareUtil::engineRequestDidFail(sdk::SinaWeiboEngine&, const sdk::SocialError& error) {
    hideLoadingView();
    TraceLog::log().logWithFormat("errorCode %d", error.code);
    // A post that never got the network's word (no answer, a broken reply) failed too.
    const int code = error.hasUserInfo() ? error.userInfo.intValue("error_code") : 0;
    if (code == 20019) {
        showTips(1, "请不要重复分享");
    } else if (error.userInfo.stringValue("request") == kFollowPath) {
        if (isShip_) showTips(1, code == 20506 ? "您已经关注澜声坊" : "未成功关注澜声坊");
        closeLater();
    } else {
        showTips(1, "分享失败");
    }
}

void ShareUtil::qqAddShareResponse(sdk::QQLogin&, const sdk::QQApiResponse& response) {
    hideLoadingView();
    // Any non-zero retCode counts as a failure.
    if (response.retCode == 0)
        showTips(0, "分享成功");
    else
        showTips(1, "分享失败");
}

void ShareUtil::publishSuccess() {
    hideLoadingView();
    showTips(0, "分享成功");
}

void ShareUtil::publishError() {
    hideLoadingView();
    showTips(1, "分享失败");
}

void ShareUtil::renrenRequestDidReturnResponse(sdk::RenrenClient&, const base::Value&) {
    hideLoadingView();
    showTips(0, "分享成功");
}

void ShareUtil::renrenRequestFailWithError(sdk::RenrenClient&, const sdk::SocialError& error) {
    hideLoadingView();
    // Error code 9 gets the repeated-share tip, and any other code gets the failure tip.
    if (error.userInfo.intValue("error_code") == 9)
        showTips(1, "请不要重复分享");
    else
        showTips(1, "分享失败");
}

bool ShareUtil::isWXAppInstalled() { return sdk::WeChatClient::shared().isInstalled(); }
bool ShareUtil::isWXAppSupportApi() { return sdk::WeChatClient::shared().isApiSupported(); }

// Returns 1 whenever the API is unsupported, whether or not the app is installed; otherwise 2 if
// it is installed and 0 if not.
int ShareUtil::weixinPublishStatus() {
    if (!isWXAppSupportApi()) return 1;
    return isWXAppInstalled() ? 2 : 0;
}

std::string ShareUtil::getWXAppInstallUrl() { return sdk::WeChatClient::shared().installUrl(); }

void ShareUtil::publishWeixinTextWithVideo(const std::string& title, const std::string& description,
                                           const uikit::ImagePtr& thumbImage, const std::string& url) {
    const sdk::WeChatMessage message = weixinMessage(title, description, thumbImage, url);
    TraceLog::log().logWithFormat("videoUrl %s", message.videoUrl.c_str());
    // Sent as a request; publishTextWithVideoFromWeixin sends the same message as a response
    // instead.
    sdk::WeChatClient::shared().sendMessageRequest(message, false);
}

void ShareUtil::publishTextWithVideoFromWeixin(const std::string& title, const std::string& description,
                                               const uikit::ImagePtr& thumbImage, const std::string& url) {
    const sdk::WeChatMessage message = weixinMessage(title, description, thumbImage, url);
    TraceLog::log().logWithFormat("From WEIXIN videoUrl %s", message.videoUrl.c_str());
    sdk::WeChatClient::shared().sendMessageResponse(message, false);
}
