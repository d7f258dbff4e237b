// The share object's linking side: the login views on the share login page,
// their bar and the page's closing.

#include "sharing/ShareUtil.h"

#include "Logging/TraceLog.h"
#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "sdk/AuthStore.h"
#include "sdk/QQLogin.h"
#include "sdk/RenrenClient.h"
#include "sdk/SinaWeiboEngine.h"
#include "sdk/TencentWeiboAuth.h"
#include "sharing/ShareAuthStore.h"
#include "ui/CueAlertView.h"
#include "uikit/Screen.h"
#include "uikit/WebView.h"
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

namespace {
constexpr const char* kLinkedTip = "授权成功";
constexpr const char* kLinkFailedTip = "授权失败";

// The libraries' stores of a login under the product's names.
class ProductAuthStore : public sdk::AuthStore {
public:
    explicit ProductAuthStore(std::shared_ptr<ShareAuthStore> store) : store_(std::move(store)) {}
    std::optional<std::string> get(const std::string& name) const override { return store_->get(name); }
    void set(const std::string& name, const std::string& value) override { store_->set(name, value); }
    void remove(const std::string& name) override { store_->remove(name); }

private:
    std::shared_ptr<ShareAuthStore> store_;
};


std::shared_ptr<sdk::AuthStore> qzoneStore() { return std::make_shared<ProductAuthStore>(ShareAuthStore::qzone()); }
std::shared_ptr<sdk::AuthStore> tencentStore() { return std::make_shared<ProductAuthStore>(ShareAuthStore::tencent()); }

void postChange() { base::NotificationCenter::defaultCenter().post(ShareUtil::kChangeSwitchStatusNotification); }
}  // namespace

// The client objects of a link and the libraries' reports, handed to the share object.
struct ShareUtil::Linking : public sdk::SinaWeiboEngineDelegate,
                            public sdk::QQLoginDelegate,
                            public sdk::RenrenDelegate,
                            public uikit::WebViewDelegate {
    std::weak_ptr<ShareUtil> owner;
    std::shared_ptr<sdk::SinaWeiboEngine> engine;
    std::shared_ptr<sdk::QQLogin> qq;
    std::shared_ptr<sdk::RenrenClient> renren;
    std::shared_ptr<sdk::TencentWeiboAuth> tencentAuth;
    std::shared_ptr<uikit::WebView> webView;

    ~Linking() override {
        if (engine) engine->setDelegate(nullptr);
        if (qq) qq->setDelegate(nullptr);
        if (webView) {
            webView->setDelegate(nullptr);
            webView->stopLoading();
        }
    }

    // ---- Sina Weibo ----
    void engineDidLogIn(sdk::SinaWeiboEngine& e) override {
        if (auto s = owner.lock()) s->sinaLinked(e.userID());
    }
    void engineDidFailToLogIn(sdk::SinaWeiboEngine&, const sdk::SocialError&) override {
        if (auto s = owner.lock()) s->linkEnded(kLinkFailedTip, true);
    }
    // The follow's results: this engine sends nothing else. Whatever the
    // network answers, or when it does not, the page closes, but after a
    // repeated-request refusal, which leaves it to its close button.
    void engineRequestDidSucceed(sdk::SinaWeiboEngine&, const base::Value&) override {
        auto s = owner.lock();
        if (!s) return;
        s->hideLoadingView();
        s->showTips(0, "关注成功");
        s->closeLater();
    }
    void engineRequestDidFail(sdk::SinaWeiboEngine&, const sdk::SocialError& error) override {
        auto s = owner.lock();
        if (!s) return;
        s->hideLoadingView();
        const long long code = error.hasUserInfo() ? error.userInfo.longLongValue("error_code") : 0;
        TraceLog::log().logWithFormat("errorCode %lld", code);
        if (code == 20019) {
            s->showTips(1, "请不要重复分享");
            return;
        }
        if (s->isShip_) s->showTips(1, code == 20506 ? "您已经关注澜声坊" : "未成功关注澜声坊");
        s->closeLater();
    }
    void engineDidLogOut(sdk::SinaWeiboEngine&) override { ShareUtil::removeLinkMarkers(kSina); }

    // ---- QQ ----
    void qqDidLogin(sdk::QQLogin&) override {
        if (auto s = owner.lock()) s->linkCompleted(true);
    }
    void qqDidNotLogin(sdk::QQLogin&, bool cancelled) override {
        // The library's dialog closes the page itself.
        if (auto s = owner.lock()) s->linkEnded(cancelled ? nullptr : kLinkFailedTip, false);
    }
    void qqDidNotNetWork(sdk::QQLogin&) override {
        if (auto s = owner.lock()) s->linkEnded("您的网络不给力", true);
    }
    void qqDidLogout(sdk::QQLogin&) override { ShareUtil::removeLinkMarkers(kQzone); }

    // ---- Renren ----
    void renrenDidLogin(sdk::RenrenClient&) override {
        if (auto s = owner.lock()) s->linkCompleted(true);
    }
    void renrenLoginFailed(sdk::RenrenClient&, const sdk::SocialError&) override {
        if (auto s = owner.lock()) s->linkEnded(kLinkFailedTip, true);
    }
    void renrenDialogCancelled(sdk::RenrenClient&) override {
        if (auto s = owner.lock()) s->linkEnded(nullptr, false);
    }
    void renrenDidLogout(sdk::RenrenClient&) override { ShareUtil::removeLinkMarkers(kRenren); }

    // ---- Tencent Weibo's login page ----
    bool webViewShouldStartLoad(uikit::WebView& view, const uikit::WebRequest& request,
                                uikit::WebViewNavigationType) override {
        auto s = owner.lock();
        if (!s || !tencentAuth) return true;
        const TencentRedirect r = tencentRedirect(request.url, ShareConfig::tencentRedirectUri());
        if (r.kind == TencentRedirect::Kind::Load) return true;
        if (r.kind == TencentRedirect::Kind::Refusal) {
            tencentAuth->handleRefusal(request.url);
            return true;
        }
        // The login's end: the page stops reporting here either way.
        view.setDelegate(nullptr);
        // The library refuses values it cannot keep (a token past the bound, a line break, no lifetime in seconds).
        if (r.complete() && tencentAuth->recordSuccess(r.accessToken, std::nullopt, r.openId, r.openKey, r.expiresIn)) {
            s->linkCompleted(false);
        } else {
            if (!r.complete()) tencentAuth->recordFailure();
            s->linkEnded(kLinkFailedTip, true);
        }
        return false;
    }
    void webViewDidFailLoad(uikit::WebView&, const uikit::WebError& error) override {
        TraceLog::log().logWithFormat("no network:errcode is %d, domain is %s", error.code, error.domain.c_str());
        // An interrupted frame load is no failure of the login.
        if (error.domain == "WebKitErrorDomain" && error.code == 102) return;
        auto s = owner.lock();
        if (!s) return;
        if (tencentAuth) tencentAuth->recordNetworkFailure();
        s->closeLater();
    }
};

ShareUtil::Linking& ShareUtil::linking() {
    if (!linking_) {
        linking_ = std::make_shared<Linking>();
        linking_->owner = weak_from_this();
    }
    return *linking_;
}

void ShareUtil::linkCompleted(bool tipFirst) {
    if (tipFirst) showTips(0, kLinkedTip);
    setLinkMarkers(type_, true);
    postChange();
    if (!tipFirst) showTips(0, kLinkedTip);
    closeLater();
}

void ShareUtil::linkEnded(const char* failureTip, bool close) {
    postChange();
    if (failureTip) showTips(1, failureTip);
    if (close) closeLater();
}

void ShareUtil::sinaLinked(const std::string& userId) {
    setLinkMarkers(kSina, true);
    postChange();
    if (isShip_) {
        shipMe();
        return;
    }
    auto& defaults = base::UserDefaults::standard();
    base::Value asked = defaults.objectForKey(kShipMeSinaUserIdsKey);
    base::Value ids = base::Value::array();
    if (asked.isArray())
        for (size_t i = 0; i < asked.size(); ++i) ids.append(asked[i]);
    bool known = false;
    for (size_t i = 0; i < ids.size(); ++i) known = known || ids[i].stringValue() == userId;
    if (userId.empty() || known) {
        defaults.setObject(kShipMeSinaUserIdsKey, ids);
        defaults.synchronize();
        showTips(0, kLinkedTip);
        closeLater();
        return;
    }
    ids.append(base::Value(userId));
    defaults.setObject(kShipMeSinaUserIdsKey, ids);
    defaults.synchronize();
    auto alert = CueAlertView::alertWithTitle(std::string("提示"), std::string("授权成功，即刻关注澜声坊官方微博?"));
    auto self = shared_from_this();  // the question keeps the link's object until it is answered
    alert->setCancelButtonWithBlock([self] { self->closeLater(); });
    alert->setSureButtonWithColor("green", [self] { self->shipMe(); });
    alert->show();
}

void ShareUtil::shipMe() {
    type_ = kSina;
    if (!isAuthorize()) {
        auto d = shareDelegate();
        if (d && d->respondsToShareOperation(ShareDelegate::Operation::ShareNoAuthorize)) d->shareNoAuthorize(kSina);
        return;
    }
    auto& l = linking();
    if (!l.engine) {
        l.engine = sdk::SinaWeiboEngine::create(sinaApp());
        l.engine->setRootViewController(delegate());
        l.engine->setIsUserExclusive(false);
    }
    l.engine->setDelegate(linking_);
    // No share indicator: a follow is no share, and the page's close button stays free.
    l.engine->followUser(ShareConfig::sinaOfficialUserId(), kOfficialScreenName);
}

void ShareUtil::initSina() {
    auto& l = linking();
    l.engine = sdk::SinaWeiboEngine::create(sinaApp());
    l.engine->setRootViewController(delegate());
    l.engine->setDelegate(linking_);
    l.engine->setIsUserExclusive(false);
    // A refusal at the login page ends the link; the library closes the page.
    l.engine->setRefusalHandler(postChange);
    l.engine->logIn();
}

void ShareUtil::initQzone() {
    auto& l = linking();
    l.qq = sdk::QQLogin::create(qqApp(), linking_, qzoneStore());
    l.qq->setRootViewController(delegate());
    l.qq->authorize({"get_user_info", "add_share"}, false);
}

void ShareUtil::initRenren() {
    auto& l = linking();
    l.renren = sdk::RenrenClient::sharedClient(renrenApp());
    l.renren->setRootViewController(delegate());
    l.renren->authorize({"publish_share"}, linking_);
}

void ShareUtil::initTencent() {
    auto host = delegate();
    if (!host) return;
    auto& l = linking();
    l.tencentAuth = std::make_shared<sdk::TencentWeiboAuth>(tencentApp(), sdk::TencentWeiboAuth::kOAuth2, tencentStore());
    if (l.webView) l.webView->removeFromSuperview();
    const double height = uikit::Screen::mainScreen().applicationFrame().height() + 20;
    l.webView = std::make_shared<uikit::WebView>(uikit::Rect{0, 30, 320, height});
    l.webView->setScalesPageToFit(true);
    l.webView->setUserInteractionEnabled(true);
    l.webView->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    l.webView->setDelegate(linking_);
    host->view()->addSubview(l.webView);
    l.tencentAuth->loadAuthorizePage(*l.webView);
}

void ShareUtil::showAuthorizeView() {
    switch (type_) {
        case kSina: initSina(); break;
        case kQzone: initQzone(); break;
        case kTencent: initTencent(); break;
        case kRenren: initRenren(); break;
        default: break;
    }
    addBackViewAtTop();
}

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
    if (type_ == kSina) {
        // The engine's login view may have gone already (a follow after the
        // login, a refusal that left the page open): the page closes anyway.
        if (linking_ && linking_->engine && linking_->engine->loginWebView()) linking_->engine->hide();
        else toBackViewController();
        return;  // nothing is posted
    }
    if (type_ == kQzone && linking_ && linking_->qq) {
        linking_->qq->cancelDialog();  // reported as a cancelled login
        return;
    }
    if (type_ == kRenren && linking_ && linking_->renren) {
        linking_->renren->cancelDialog();  // reported as a cancelled dialog
        return;
    }
    postChange();
    toBackViewController();
}

void ShareUtil::toBackViewController() {
    auto page = delegate();
    // The page may have gone already (a library's dialog closes it itself).
    if (page && page->presentingViewController()) page->dismissModalViewControllerAnimated(true);
}

void ShareUtil::logout() {
    auto& l = linking();
    switch (type_) {
        case kSina:
            l.engine = sdk::SinaWeiboEngine::create(sinaApp());
            l.engine->setRootViewController(delegate());
            l.engine->setDelegate(linking_);
            l.engine->logOut();  // the markers go in its report
            break;
        case kQzone:
            // The stored QQ login stays: without the markers the network is not linked.
            l.qq = sdk::QQLogin::create(qqApp(), linking_, qzoneStore());
            l.qq->setRootViewController(delegate());
            l.qq->logout(linking_);
            break;
        case kTencent:
            sdk::TencentWeiboAuth(tencentApp(), sdk::TencentWeiboAuth::kOAuth2, tencentStore()).logout();
            removeLinkMarkers(kTencent);
            break;
        case kRenren:
            l.renren = sdk::RenrenClient::sharedClient(renrenApp());
            l.renren->setRootViewController(delegate());
            l.renren->logout(linking_);
            break;
        default:
            return;
    }
    postChange();
}

void ShareUtil::saveInfoByDictionary(const base::Value& dictionary) {
    auto& defaults = base::UserDefaults::standard();
    for (const auto& key : dictionary.keys()) defaults.setObject(key, dictionary[key]);
    defaults.synchronize();
}
