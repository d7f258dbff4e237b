// The application delegate's routes in from the outside: the device token and
// its binding, remote notifications and the navigation the push handler asks
// for, URLs of the product's scheme, and WeChat's requests for content.

#include "app/AppDelegate.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Logging/TraceLog.h"
#include "account/BadgeUtil.h"
#include "app/MyMusicViewController.h"
#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/UserDefaults.h"
#include "catalogue/DetailMVViewController.h"
#include "catalogue/DetailMusicListViewController.h"
#include "catalogue/FirstViewController.h"
#include "catalogue/MusicListViewController.h"
#include "catalogue/QViewController.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "net/NetError.h"
#include "net/Request.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "ui/CueAlertView.h"
#include "ui/RimCustomTabBar.h"
#include "uikit/NavigationController.h"
#include "uikit/Window.h"

namespace {
// playerOnScreen compares the tag of the window's first subview with this value.
constexpr int kPlayerViewTag = 5000;
// requestError retries a failed bind while retryCount is below this, so one binding makes at most
// four attempts in all.
constexpr unsigned kMaxBindRetries = 3;
// Notification posted when the user confirms the close-the-player alert, before the delayed
// follow-up runs.
constexpr const char* kCloseThisView = "closeThisView";
constexpr const char* kSourceTypeKey = "sourceType";
// An id has at most this many digits (a 64-bit integer).
constexpr size_t kMaxIdDigits = 18;

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
}  // namespace

// ---------------------------------------------------------------------------
// The device token

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(uikit::Application&, const std::string& tokenBytes) {
    // Text form of the raw token bytes. The loop below keeps every character except '<', '>' and
    // space, and the result becomes the token.
    const std::string description = base::Value::data(tokenBytes).description();
    // Tokens stay out of the log, as every other token does: only whether one came.
    TraceLog::log().logWithFormat("My token is %s", tokenBytes.empty() ? "(null)" : "***");
    // The key is written only after a successful bind. So an empty token or an already saved one
    // binds nothing, and a failed bind is tried again at the next registration.
    if (tokenBytes.empty() || defaults().exists(kDeviceTokenKey)) return;
    std::string text;
    for (char c : description)
        if (c != '<' && c != '>' && c != ' ') text += c;
    // Kept in the field because bindApnsToken, its retries and requestSuccess all read it.
    token = text;
    bindApnsToken();
}

void AppDelegate::bindApnsToken() {
    // This method never creates bindRequest, so without one, or without a token, nothing is sent.
    if (token.empty() || !bindRequest) return;
    // The callbacks hold only a weak reference, so a reply that arrives after the delegate is gone
    // does nothing.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The spec joins the URL, the method and a last part with '#'. A logged-in user's last part is
    // "TOKEN" and a guest's is empty.
    const std::string spec = ShareConfig::apiBase() + "apns/bind.json#POST#" + (DataRequest::isLogin() ? "TOKEN" : "");
    // shared_from_this needs the delegate to be owned by a shared_ptr when a bind is sent.
    bindRequest->sendWithError(
        shared_from_this(), spec, base::Value::dict({{"device_token", token}}),
        [weak](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSuccess(reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestError(failed);
        });
}

void AppDelegate::requestSuccess(const base::Value& reply) {
    // Any reply resets the retry count, even one that carries an error.
    retryCount = 0;
    // A reply with an "error" key leaves the token unsaved, so a later registration binds again.
    if (reply.has("error")) return;
    defaults().setObject(kDeviceTokenKey, token);
    defaults().synchronize();
}

void AppDelegate::requestError(const std::shared_ptr<net::Request>& failed) {
    // A null failed request is logged and treated as code 0, which counts as retryable.
    const int code = failed ? failed->errorCode() : 0;
    TraceLog::log().logWithFormat("Failed %s with code %d and with userInfo %s", net::errorName(code), code,
                                  failed ? failed->error().message.c_str() : "");
    // Cancelled requests are never retried. Trace: a failure at count 0 resends and makes the
    // count 1. Failures at 1 and 2 resend too. A failure at 3 goes to the else branch.
    if (retryCount < static_cast<int>(kMaxBindRetries) && code != net::Cancelled) {
        bindApnsToken();
        ++retryCount;
    } else {
        // Reset so that a later bind starts with its full set of retries.
        retryCount = 0;
    }
}

// ---------------------------------------------------------------------------
// Notifications

void AppDelegate::didReceiveRemoteNotification(uikit::Application& app, const base::Value& userInfo) {
    TraceLog::log().logWithFormat("收到推送消息,消息数据:%s", userInfo.toJSON().c_str());
    // The push handler is told "active" only when the application state is Active, and inactive or
    // background arrivals count as not active.
    pushMessageInfo(userInfo, app.applicationState() == uikit::ApplicationState::Active);
}

void AppDelegate::pushMessageInfo(const base::Value& notification, bool activeStatus) {
    // Created on the first notification with a weak reference back to this delegate, then reused
    // for every later one.
    if (!pushControl) pushControl = PushControl::initWithDelegate(weak_from_this());
    pushControl->setIsActive(activeStatus);
    pushControl->pushWithDictionary(notification);
}

// Every tab switch in this file goes through the custom tab bar's selectTabOf with the root tab
// bar controller.
void AppDelegate::selectTab(int index) { RimCustomTabBar::selectTabOf(tabBarController, index); }

namespace {
// The screen on top of a tab's stack when it is a T.
template <class T>
std::shared_ptr<T> screenOfTab(const std::shared_ptr<uikit::TabBarController>& tabs, size_t index) {
    // A null tab bar, or an index past its controllers, gives null.
    if (!tabs || index >= tabs->viewControllers().size()) return nullptr;
    // Also null when the tab is not a navigation controller or its top screen is not a T.
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(tabs->viewControllers()[index]);
    return nav ? std::dynamic_pointer_cast<T>(nav->topViewController()) : nullptr;
}

bool isSelected(const std::shared_ptr<uikit::TabBarController>& tabs, size_t index) {
    // A null tab bar counts as no tab selected.
    return tabs && tabs->selectedIndex() == index;
}
}  // namespace

// Selecting the tab that is selected already brings no appearance: its screen
// shows the pushed item at once, as a later appearance would.
void AppDelegate::pushHomePage() {
    // Read before selecting, because once selectTab runs, index 0 would always look selected.
    const bool shown = isSelected(tabBarController, 0);
    selectTab(0);
    if (!shown) return;
    if (auto home = screenOfTab<FirstViewController>(tabBarController, 0)) home->showPushedItem();
}

void AppDelegate::pushQchart() {
    const bool shown = isSelected(tabBarController, 2);
    selectTab(2);
    if (!shown) return;
    if (auto chart = screenOfTab<QViewController>(tabBarController, 2)) chart->showPushedChart();
}

namespace {
// A detail page in a navigation controller of its own, presented by the selected tab.
void presentDetail(uikit::TabBarController* tabs, const std::shared_ptr<uikit::ViewController>& page) {
    // Nothing is presented when there is no tab bar or no selected controller.
    auto selected = tabs ? tabs->selectedViewController() : nullptr;
    if (!selected) return;
    selected->presentModalViewController(std::make_shared<uikit::NavigationController>(page), true);
}
}  // namespace

void AppDelegate::pushVideo(const base::Value& data, const std::string&, bool isActive) {
    // A video push that arrives while the app is active causes no navigation here.
    if (isActive) return;
    // An id below 1 opens tab 1 instead of a detail page.
    if (data.longLongValue("id") < 1) {
        selectTab(1);
        return;
    }
    auto page = std::make_shared<DetailMVViewController>("DetailMVViewController");
    // The page gets its own deep copy of the push data, so later changes to it do not reach the
    // notification.
    page->setDetailViewDict(data.deepCopy());
    page->backType = 2;
    presentDetail(tabBarController.get(), page);
    hideAllTabBarBadge();
}

void AppDelegate::pushMVList(const base::Value& data, const std::string&, bool isActive) {
    // A detail page is shown only for an id of at least 1 while the app is not active. Every other
    // case falls through to the flag below.
    if (data.longLongValue("id") >= 1 && !isActive) {
        auto page = std::make_shared<DetailMusicListViewController>("DetailMusicListViewController");
        page->setDetailViewDict(data.deepCopy());
        page->backType = 2;
        presentDetail(tabBarController.get(), page);
        hideAllTabBarBadge();
        return;
    }
    const char* marker = MusicListViewController::kPushDataKey;
    // Leaves a flag under MusicListViewController's kPushDataKey whose value is that same key,
    // archived. synchronize writes it at once.
    defaults().setObject(marker, base::Value::data(base::KeyedArchive::archive(base::Value(marker))));
    defaults().synchronize();
    // While active only the flag is left, and the tab is not switched.
    if (!isActive) selectTab(3);
}

void AppDelegate::hideAllTabBarBadge() { BadgeUtil::hideAllTabBarBadge(); }

// ---------------------------------------------------------------------------
// URLs

bool AppDelegate::playerOnScreen() const {
    // No window, or a window without subviews, means no player.
    if (!window || window->subviews().empty()) return false;
    // Only the first subview is checked, so a player view in any other position is not detected.
    return window->subviews().front()->tag() == kPlayerViewTag;
}

void AppDelegate::askToClosePlayerThen(const char* message, double delay, std::function<void()> then) {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto alert = CueAlertView::alertWithTitle(std::string("提示"), std::string(message));
    // Confirming posts the close notification at once, then waits the given delay before running
    // the follow-up. The follow-up runs only if the delegate still exists at that moment.
    alert->setSureButtonWithColor("green", [weak, delay, then] {
        base::NotificationCenter::defaultCenter().post(kCloseThisView);
        auto self = weak.lock();
        if (!self) return;
        // Scheduled under this delegate as owner with the name "afterClosingPlayer".
        base::RunLoop::main().after(delay, [weak, then] {
            if (weak.lock()) then();
        }, self.get(), "afterClosingPlayer");
    });
    alert->show();
}

namespace {
// Whether the URL's scheme (the text before its first ":") is this one; a
// scheme's case does not matter.
bool hasScheme(const std::string& url, const std::string& scheme) {
    const size_t colon = url.find(':');
    // The first ':' must sit exactly at the scheme's length. For scheme "abc", "ABC:x" passes and
    // "abcd:x" fails. An empty scheme, or a URL without ':', never matches.
    if (scheme.empty() || colon != scheme.size()) return false;
    // Comparing scheme-length characters stays inside the URL, since the colon lies past them.
    return std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}
}  // namespace

bool AppDelegate::handleOpenURL(uikit::Application&, const std::string& url) {
    // Only URLs of the WeChat application identifier's scheme go to the WeChat client.
    if (!hasScheme(url, ShareConfig::weixinAppId())) return false;
    return sdk::WeChatClient::shared().handleOpenURL(url, weak_from_this());
}

bool AppDelegate::openURL(uikit::Application&, const std::string& url, const std::string&, const base::Value&) {
    TraceLog::log().logWithFormat("theStr:%s", url.c_str());
    // The phone hands over only the schemes the application registered; any
    // other road may hand over anything, so each scheme reaches its own route only.
    if (hasScheme(url, ShareConfig::weixinAppId())) {
        // isWeixin is set only when the WeChat client accepts the URL.
        const bool accepted = sdk::WeChatClient::shared().handleOpenURL(url, weak_from_this());
        if (accepted) isWeixin = true;
        return accepted;
    }
    if (!hasScheme(url, ShareConfig::urlScheme())) {
        TraceLog::log().logWithFormat("refused a URL of another scheme");
        return false;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto serve = [weak, url] {
        if (auto self = weak.lock()) self->showDetailViewController(url);
    };
    if (isShowMainView) {
        // A visible player must be closed through the alert first, and the URL is served 0.8 s
        // after confirmation.
        if (playerOnScreen())
            askToClosePlayerThen(kUrlPlayerAlert, 0.8, serve);
        else {
            // The latest URL wins: one still waiting is replaced.
            base::RunLoop::main().cancel(this, "showDetailViewController");
            // Cancelling by owner and name first means only the newest URL is served, 0.1 s after
            // the latest call.
            base::RunLoop::main().after(0.1, serve, this, "showDetailViewController");
        }
    } else {
        // Served once the welcome image has faded; a later URL replaces it.
        isShowDetailView = true;
        detailUrl = url;
    }
    // Any URL of the product's scheme is reported as handled, even one that later opens nothing.
    return true;
}

// Trace for ".../sourceType=wx/video:42": source is "wx", the last '/' precedes "video:42", type
// is "video" and idx is 42. Digits end at the first non-digit, so ":42abc" also gives 42.
base::Value AppDelegate::urlDataWithUrl(const std::string& url) {
    std::string source;
    const size_t found = url.find(kSourceTypeKey);
    if (found != std::string::npos) {
        // The source starts one character after the key, whatever that character is.
        const size_t start = found + std::char_traits<char>::length(kSourceTypeKey) + 1;
        // The key can sit at the very end, leaving start past the text. The check keeps find from
        // using it.
        const size_t end = start <= url.size() ? url.find('/', start) : std::string::npos;
        // A sourceType with no '/' after it makes the whole URL unusable.
        if (end == std::string::npos) return {};
        source = url.substr(start, end - start);
    }
    const size_t slash = url.rfind('/');
    const size_t colon = url.rfind(':');
    // The type must lie between the last '/' and a later last ':'. For "a:b/c", the colon precedes
    // the slash and gives null.
    if (slash == std::string::npos || colon == std::string::npos || colon < slash) return {};
    const std::string type = url.substr(slash + 1, colon - slash - 1);
    if (type.empty()) return {};
    const std::string rest = url.substr(colon + 1);
    size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (digits == 0 || digits > kMaxIdDigits) return {};
    long long id = 0;
    // At most 18 digits always fit in a long long, so from_chars cannot overflow here.
    std::from_chars(rest.data(), rest.data() + digits, id);
    base::Value out = base::Value::dict({{"videoType", type}, {"idx", id}});
    if (!source.empty()) out.set("sourceType", source);
    return out;
}

void AppDelegate::showDetailViewController(const std::string& url) {
    // URLs containing "installWap" are ignored entirely, and badges are left as they are.
    if (url.find("installWap") != std::string::npos) return;
    const base::Value parsed = urlDataWithUrl(url);
    std::shared_ptr<KRMMoviePlayerViewController> player;
    if (!parsed.isNull()) {
        const std::string source = parsed.stringValue("sourceType");
        // A missing source or "weixin" marks the launch as coming from WeChat, and any other
        // source leaves the flag untouched.
        if (source.empty() || source == "weixin") ShareConfig::getInstance().isWeixinLaunch = true;
        const base::Value data = base::Value::dict({{"id", parsed["idx"]}});
        const std::string type = parsed.stringValue("videoType");
        // "playlist" opens the player in mode 1 from its first item, and "video" opens mode 0.
        // Other types build no player, but badges are still hidden.
        if (type == "playlist") {
            player = KRMMoviePlayerViewController::initWithDataDict(data, 1);
            player->setBackType(4);
            player->setCurrentPlay(0);
        } else if (type == "video") {
            player = KRMMoviePlayerViewController::initWithDataDict(data, 0);
            player->setBackType(4);
        }
    }
    if (player && tabBarController)
        if (auto selected = tabBarController->selectedViewController()) selected->presentModalViewController(player, true);
    hideAllTabBarBadge();
}

// ---------------------------------------------------------------------------
// WeChat

void AppDelegate::onReq(const sdk::WeChatRequest& request) {
    // Only GetMessage requests are handled, and every other kind is ignored.
    if (request.kind == sdk::WeChatRequest::Kind::GetMessage) onRequestAppMessage();
}

void AppDelegate::onRequestAppMessage() {
    if (!isShowMainView) {
        // Only the flag is kept, so several requests before the fade still lead to one screen.
        isShowMyMusicView = true;  // served once the welcome image has faded
        return;
    }
    if (playerOnScreen()) {
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        // The same close-player alert as for URLs, with a shorter 0.5 s wait.
        askToClosePlayerThen(kWeixinPlayerAlert, 0.5, [weak] {
            if (auto self = weak.lock()) self->showMyMusicView();
        });
        return;
    }
    showMyMusicView();
}

void AppDelegate::showMyMusicView() {
    if (!window) return;
    auto library = std::make_shared<MyMusicViewController>();
    library->setIsFromWeixin(true);
    // Replaces the window's root controller, so the tab bar controller stops being the root.
    window->setRootViewController(std::make_shared<uikit::NavigationController>(library));
}
