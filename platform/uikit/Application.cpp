/*
 * Keeps one process-wide application object that records what the program asks of the system, such
 * as opened URLs, accepted schemes, push registration and status-bar settings, and runs the life
 * cycle when tests or the shell drive it. Each life-cycle step calls the delegate, if one is still
 * alive, and then posts the matching notification through the default center. The state field
 * guards every transition, so repeating a step such as becomeActive while active does nothing.
 * Leaving the screen and terminating also flush the standard user defaults.
 */
#include "uikit/Application.h"

#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "uikit/Window.h"

namespace uikit {

const char* const kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

// A function-local static is built on first use; reset reassigns it in place, so references held
// elsewhere stay valid.
Application& Application::sharedApplication() {
    static Application app;
    return app;
}

void Application::post(const char* name) { base::NotificationCenter::defaultCenter().post(name, this); }

static std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string s = url.substr(0, colon);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lookups use the lowercased scheme, so a scheme given to setCanOpenScheme matches only if written
// in lower case; an empty scheme never matches.
bool Application::canOpenURL(const std::string& url) const {
    std::string s = schemeOf(url);
    if (s.empty()) return false;
    static const std::set<std::string> builtIn = {"http", "https", "tel", "mailto", "itms", "itms-apps", "sms"};
    return builtIn.count(s) || extraSchemes_.count(s);
}

// Only URLs with a handler are recorded, in call order with duplicates kept.
bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    openedURLs_.push_back(url);
    return true;
}

void Application::setCanOpenScheme(const std::string& scheme, bool can) {
    if (can)
        extraSchemes_.insert(scheme);
    else
        extraSchemes_.erase(scheme);
}

// Each call overwrites the types and counts one more registration, even with the same types; the
// service hears of it only through an installed didRegister.
void Application::registerForRemoteNotificationTypes(unsigned types) {
    remoteTypes_ = types;
    ++remoteRegistrations_;
    if (remoteService_.didRegister) remoteService_.didRegister(types);
}

void Application::setStatusBarStyle(StatusBarStyle s, bool) { statusBarStyle_ = s; }
void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }
void Application::setStatusBarHidden(bool hidden, StatusBarAnimation) { statusBarHidden_ = hidden; }
void Application::setStatusBarOrientation(DeviceOrientation o, bool) { statusBarOrientation_ = o; }

// A visible bar is always the fixed 320 by 20 strip at the origin, whatever the orientation.
Rect Application::statusBarFrame() const { return statusBarHidden_ ? Rect{} : Rect{0, 0, 320, 20}; }

std::shared_ptr<Window> Application::keyWindow() const { return Window::keyWindow(); }
std::vector<std::shared_ptr<Window>> Application::windows() const { return Window::visibleWindows(); }

bool Application::launch(const base::Value& options) {
    running_ = true;
    state_ = ApplicationState::Inactive;
    base::Value launchOptions = options;
    // The waiting notification is taken on every launch; when the options already carry the key,
    // the taken one is not added.
    base::Value waiting = remoteService_.takeLaunchNotification ? remoteService_.takeLaunchNotification() : base::Value();
    // Example: default empty options plus a waiting dictionary give a new dictionary holding only
    // that notification under the launch key.
    if (waiting.isDict() && !options.has(kApplicationLaunchOptionsRemoteNotificationKey)) {
        // The caller's dictionary is not changed behind its back.
        launchOptions = options.isDict() ? options.deepCopy() : base::Value::dict();
        launchOptions.set(kApplicationLaunchOptionsRemoteNotificationKey, waiting);
    }
    bool ok = true;
    // A false answer is only passed back: the launch notification is still posted and the
    // application still becomes active.
    if (auto d = delegate()) ok = d->didFinishLaunchingWithOptions(*this, launchOptions);
    post(kApplicationDidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

// The state changes after the callbacks, so they still see Active.
void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    if (auto d = delegate()) d->applicationWillResignActive(*this);
    post(kApplicationWillResignActiveNotification);
    state_ = ApplicationState::Inactive;
}

// The state is set before the callbacks, so a becomeActive made from inside them returns at once.
void Application::becomeActive() {
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (auto d = delegate()) d->applicationDidBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    // From Inactive this does nothing, so no resign notification is sent.
    resignActive();
    state_ = ApplicationState::Background;
    if (auto d = delegate()) d->applicationDidEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
    // As on the phone, what the application set in its defaults is saved when
    // it leaves the screen: it may be ended there without another word.
    base::UserDefaults::standard().synchronize();
}

void Application::enterForeground(const std::function<void()>& whileInactive) {
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate()) d->applicationWillEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
    // Runs while the state is Inactive, so a deliverRemoteNotification made here finds the
    // application not yet active.
    if (whileInactive) whileInactive();
    becomeActive();
}

// No state check: a second call repeats the callbacks; the state keeps its value and only the
// running flag drops.
void Application::terminate() {
    if (auto d = delegate()) d->applicationWillTerminate(*this);
    post(kApplicationWillTerminateNotification);
    running_ = false;
    base::UserDefaults::standard().synchronize();
}

void Application::receiveMemoryWarning() {
    if (auto d = delegate()) d->applicationDidReceiveMemoryWarning(*this);
    post(kApplicationDidReceiveMemoryWarningNotification);
}

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                                 const base::Value& annotation) {
    if (auto d = delegate()) return d->openURL(*this, url, sourceApplication, annotation);
    return false;
}

void Application::deliverRemoteNotification(const base::Value& userInfo) {
    if (auto d = delegate()) d->didReceiveRemoteNotification(*this, userInfo);
}

void Application::deliverDeviceToken(const std::string& tokenBytes) {
    if (auto d = delegate()) d->didRegisterForRemoteNotificationsWithDeviceToken(*this, tokenBytes);
}

void Application::deliverRegistrationError(const std::string& error) {
    if (auto d = delegate()) d->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

// Delegate, push service, recorded URLs and schemes, counters and status-bar settings all return
// to their defaults.
void Application::reset() { *this = Application(); }

}  // namespace uikit
