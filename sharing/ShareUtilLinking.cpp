// The share object's linking side: the login views on the share login page,
// their bar and the page's closing.

#include "sharing/ShareUtil.h"

#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "net/Url.h"
#include "uikit/Button.h"
#include "uikit/Font.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

namespace {
// The login bar's title by ShareType 0 to 3.
const char* const kBarTitles[] = {"新浪微博", "QQ账号安全登录", "腾讯微博", "人人网"};

// The value after "name=" in the address's query or fragment, up to the next
// "&", percent escapes decoded; empty when the name is not there.
std::string valueIn(const std::string& url, const std::string& name) {
    for (const auto& fields : {net::queryFields(url), net::fragmentFields(url)})
        for (const auto& [key, value] : fields)
            if (key == name) return value;
    return {};
}

bool sameAddress(const net::UrlParts& a, const net::UrlParts& b) {
    auto path = [](const std::string& p) { return p.empty() ? std::string("/") : p; };
    return a.scheme == b.scheme && net::urlHost(a.toString()) == net::urlHost(b.toString()) &&
           path(a.path) == path(b.path);
}
}  // namespace

ShareUtil::TencentRedirect ShareUtil::tencentRedirect(const std::string& url, const std::string& redirectUri) {
    TencentRedirect r;
    const bool hasToken = url.find("access_token=") != std::string::npos;
    if (!hasToken) {
        if (url.find("code=") != std::string::npos) r.kind = TencentRedirect::Kind::Refusal;
        return r;
    }
    const net::UrlParts parts = net::parseUrl(url);
    // A token offered anywhere but at our own redirect address is an ordinary page.
    if (!sameAddress(parts, net::parseUrl(redirectUri))) return r;
    r.kind = TencentRedirect::Kind::Login;
    r.accessToken = valueIn(url, "access_token");
    r.openId = valueIn(url, "openid");
    r.openKey = valueIn(url, "openkey");
    r.expiresIn = valueIn(url, "expires_in");
    return r;
}

void ShareUtil::showAuthorizeView() { addBackViewAtTop(); }

void ShareUtil::addBackViewAtTop() {
    auto host = delegate();
    if (!host) return;
    auto title = std::make_shared<uikit::ImageView>(uikit::Image::named("title_btn.png"));
    title->setFrame(uikit::Rect{0, 0, 320, 30});
    auto close = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    close->setFrame(uikit::Rect{290, 2, 25, 25});
    close->setBackgroundImage(uikit::Image::named("closeimg.png"));
    close->setImage(uikit::Image::named("close_btn_src_normal.png"));
    close->setShowsTouchWhenHighlighted(true);
    // On a resized page the button keeps its distance from the right edge.
    close->setAutoresizingMask(uikit::Autoresizing::FlexibleLeftMargin);
    std::weak_ptr<ShareUtil> weak = weak_from_this();
    close->addTarget(weak_from_this(), [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->cancel();
    }, uikit::ControlEvent::TouchUpInside);
    auto label = std::make_shared<uikit::Label>(uikit::Rect{16, 2, 320, 26});
    label->setFont(uikit::Font::systemFont(14));
    label->setTextColor(uikit::Color::whiteColor());
    label->setBackgroundColor(uikit::Color::clearColor());
    // It keeps its left position and its width.
    label->setAutoresizingMask(uikit::Autoresizing::FlexibleRightMargin);
    if (type_ >= kSina && type_ <= kRenren) label->setText(kBarTitles[type_]);
    loginBar_ = {title, close, label};
    for (auto& v : loginBar_) host->view()->addSubview(v);
}

void ShareUtil::cancel() {
    base::NotificationCenter::defaultCenter().post(kChangeSwitchStatusNotification);
    toBackViewController();
}

void ShareUtil::toBackViewController() {
    auto page = delegate();
    // The page may have gone already (a library's dialog closes it itself).
    if (page && page->presentingViewController()) page->dismissModalViewControllerAnimated(true);
}

void ShareUtil::logout() {
    if (type_ < kSina || type_ > kRenren) return;
    removeLinkMarkers(type_);
    base::NotificationCenter::defaultCenter().post(kChangeSwitchStatusNotification);
}

void ShareUtil::saveInfoByDictionary(const base::Value& dictionary) {
    auto& defaults = base::UserDefaults::standard();
    for (const auto& key : dictionary.keys()) defaults.setObject(key, dictionary[key]);
    defaults.synchronize();
}
