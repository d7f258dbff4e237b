#include "sharing/ShareUtil.h"

#include <cstdlib>

#include "Logging/TraceLog.h"
#include "base/Bounded.h"
#include "base/Device.h"
#include "base/RunLoop.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/ValidateUtil.h"
#include "sdk/MessageComposer.h"
#include "sdk/WeChatClient.h"
#include "sharing/ShareAuthStore.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueTextViewAlertViewLandscape.h"
#include "ui/KRMUIAlertView.h"
#include "ui/KRMUITipView.h"
#include "uikit/Application.h"
#include "uikit/Font.h"
#include "uikit/Screen.h"

namespace {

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
constexpr int kNetworks = 4;
// Composer limits: the text and the link share the network's length.
constexpr int kSinaLength = 121;
constexpr int kOtherLength = 122;

const Markers* markersOf(int type) { return type >= 0 && type < kNetworks ? &kMarkers[type] : nullptr; }

std::vector<ShareUtil::Post>& postLog() {
    static std::vector<ShareUtil::Post> log;
    return log;
}

void record(ShareUtil::Post post) {
    postLog().push_back(std::move(post));
    base::keepNewest(postLog(), 100);
}

std::string directImage(const std::string& url) { return ValidateUtil::validateImageUrl(url).value_or(url); }

// White space and line ends off both ends.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int linkLength(const std::string& link) { return static_cast<int>(uikit::utf16Length(link)); }

sdk::WeChatMessage weixinMessage(const std::string& title, const std::string& description,
                                 const uikit::ImagePtr& thumbImage, const std::string& url) {
    sdk::WeChatMessage message;
    message.title = title;
    message.description = description;
    if (thumbImage && !thumbImage->data().empty()) message.thumbnail = thumbImage->data();
    message.videoUrl = url + ShareUtil::kWeixinLinkSuffix;
    return message;
}

}  // namespace

const std::vector<ShareUtil::Post>& ShareUtil::posts() { return postLog(); }
void ShareUtil::resetForTests() { postLog().clear(); }

std::string ShareUtil::networkName(int type) {
    const Markers* m = markersOf(type);
    return m ? m->name : "";
}

int ShareUtil::typeOfNetwork(const std::string& name) {
    for (int t = 0; t < kNetworks; ++t)
        if (name == kMarkers[t].name) return t;
    return -1;
}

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
    if (delegate) share->loadingView_ = KRMLoadingHUD::addedTo(delegate->view(), true);
    return share;
}

ShareUtil::~ShareUtil() {
    if (loadingView_) loadingView_->removeFromSuperview();
    for (auto& v : loginBar_) v->removeFromSuperview();
}

std::shared_ptr<ShareDelegate> ShareUtil::shareDelegate() const {
    return std::dynamic_pointer_cast<ShareDelegate>(delegate_.lock());
}

bool ShareUtil::isAuthorize() const {
    if (type_ == kMessage)
        return !base::Device::current().carrierName.empty() || sdk::MessageComposer::canSendText();
    const Markers* m = markersOf(type_);
    if (!m) {  // WeChat needs no link; other types have none
        TraceLog::log().logWithFormat("isAuthorize ERROR!!!");
        return false;
    }
    const auto& defaults = base::UserDefaults::standard();
    for (const char* key : m->credentialKeys)
        if (!defaults.exists(key)) return false;
    if (type_ == kQzone) return !isQzoneAuthorizeExpired();
    return true;
}

bool ShareUtil::isQzoneAuthorizeExpired() const {
    const std::optional<std::string> stored = ShareAuthStore::qzone()->get("DATE");
    if (!stored) return false;
    char* end = nullptr;
    const double date = std::strtod(stored->c_str(), &end);
    if (end == stored->c_str()) return false;  // unreadable: as if there were none
    return date < base::RunLoop::main().wallNow();
}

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
        if (part == "video" || part == "playlist") {
            prefix = ShareConfig::playerBase() + part + "/player/";
            break;
        }
    }
    return prefix + parts.back() + "/v_0.swf";
}

void ShareUtil::showTips(int look, const std::string& text) {
    auto host = delegate();
    if (!host) return;
    uikit::Point centre;
    if (uikit::Application::sharedApplication().statusBarOrientation() == uikit::DeviceOrientation::LandscapeRight) {
        // The player's frame: the application frame turned on its side.
        const uikit::Rect frame = uikit::Screen::mainScreen().applicationFrame();
        centre = {frame.size.height / 2, frame.size.width / 2};
    } else {
        const uikit::Size size = host->view()->bounds().size;
        centre = {size.width / 2, size.height / 2};
    }
    auto tip = std::make_shared<KRMUITipView>(centre);
    tip->setType(look == 0 ? 0 : 1);
    tip->setTitle(text);
    host->view()->addSubview(tip);
    tip->show();
}

void ShareUtil::showLoadingView() {
    if (!timeoutTimer_) {
        auto self = shared_from_this();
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
    AlertErrorObj::alertErrorInfo(std::string(kTimeoutText));
    hideLoadingView();
}

void ShareUtil::closeLater() {
    auto self = shared_from_this();
    base::RunLoop::main().after(0.5, [self] { self->toBackViewController(); });
}

void ShareUtil::dismissWithClickedButtonIndex(int index) {
    auto d = shareDelegate();
    if (d && d->respondsToShareOperation(ShareDelegate::Operation::DismissWithClickedButtonIndex))
        d->dismissWithClickedButtonIndex(index);
}

void ShareUtil::publishWeiBoTextWithImage(const std::string& text, const uikit::ImagePtr&,
                                          const std::string& videoUrl) {
    if (!mayPublish(type_ == kSina)) return;
    compose(text, kSinaLength - linkLength(videoUrl), [videoUrl](const std::string& composed) {
        record(Post{kSina, composed, {}, {}, {}, videoUrl});
    });
}

void ShareUtil::publishWeiBoTextWithImage(const std::string& text, const std::string& mvTitle,
                                          const std::string& mvDescription, const std::string& imageUrl,
                                          const std::string& videoUrl) {
    const std::string image = directImage(imageUrl);
    if (!mayPublish(type_ == kQzone)) return;
    compose(text, kOtherLength - linkLength(videoUrl), [=](const std::string& composed) {
        record(Post{kQzone, composed, mvTitle, mvDescription, image, videoUrl});
    });
}

void ShareUtil::publishWeiBoTextWithImage(const std::string& text, const std::string& url,
                                          const std::string& videoUrl) {
    const std::string address = directImage(url);
    if (!mayPublish(type_ == kTencent || type_ == kRenren)) return;
    if (type_ == kRenren) {
        // A link share of the page: no composer, no text.
        record(Post{kRenren, {}, {}, {}, {}, address});
        return;
    }
    compose(text, kOtherLength - linkLength(videoUrl), [address, videoUrl](const std::string& composed) {
        const std::string content = trimmed(composed);
        if (content.empty()) {
            auto toast = std::make_shared<KRMUIAlertView>();
            toast->setType(1);
            toast->setTitle("分享内容不能为空.");
            toast->show();
            return;
        }
        record(Post{kTencent, content, {}, {}, address, videoUrl});
    });
}

bool ShareUtil::isWXAppInstalled() { return sdk::WeChatClient::shared().isInstalled(); }
bool ShareUtil::isWXAppSupportApi() { return sdk::WeChatClient::shared().isApiSupported(); }

int ShareUtil::weixinPublishStatus() {
    if (!isWXAppSupportApi()) return 1;
    return isWXAppInstalled() ? 2 : 0;
}

std::string ShareUtil::getWXAppInstallUrl() { return sdk::WeChatClient::shared().installUrl(); }

void ShareUtil::publishWeixinTextWithVideo(const std::string& title, const std::string& description,
                                           const uikit::ImagePtr& thumbImage, const std::string& url) {
    const sdk::WeChatMessage message = weixinMessage(title, description, thumbImage, url);
    TraceLog::log().logWithFormat("videoUrl %s", message.videoUrl.c_str());
    sdk::WeChatClient::shared().sendMessageRequest(message, false);
}

void ShareUtil::publishTextWithVideoFromWeixin(const std::string& title, const std::string& description,
                                               const uikit::ImagePtr& thumbImage, const std::string& url) {
    const sdk::WeChatMessage message = weixinMessage(title, description, thumbImage, url);
    TraceLog::log().logWithFormat("From WEIXIN videoUrl %s", message.videoUrl.c_str());
    sdk::WeChatClient::shared().sendMessageResponse(message, false);
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&ShareUtil::resetForTests);
}  // namespace
