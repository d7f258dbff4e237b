#pragma once
// The application object: its delegate, its state and life cycle, the icon
// badge, URLs it opened, remote-notification registration and the status bar.
// Tests and the shell drive the life cycle (launch, background, foreground,
// incoming URL, push) through the operations under "Driving"; each calls the
// delegate and posts the platform's notification with the application as object.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Value.h"
#include "uikit/Geometry.h"

namespace uikit {

class Application;
class Window;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };
enum class StatusBarAnimation { None, Fade, Slide };
enum class DeviceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

namespace RemoteNotificationType {
enum : unsigned { None = 0, Badge = 1 << 0, Sound = 1 << 1, Alert = 1 << 2 };
}

// Notification names posted by the application.
extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillTerminateNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;

// Launch-options key of the remote notification whose tap launched the application.
extern const char* const kApplicationLaunchOptionsRemoteNotificationKey;

// The system's push service as the application object reaches it. Installed by
// the service itself; without one a registration is only recorded.
struct RemoteNotificationService {
    // A registration for remote notifications of these kinds was asked.
    std::function<void(unsigned types)> didRegister;
    // The notification waiting for the next launch (null when none); taking it
    // hands it over.
    std::function<base::Value()> takeLaunchNotification;
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application& app, const base::Value& options) {
        (void)app, (void)options;
        return true;
    }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    virtual bool handleOpenURL(Application&, const std::string& url) {
        (void)url;
        return false;
    }
    // The default forwards to handleOpenURL.
    virtual bool openURL(Application& app, const std::string& url, const std::string& sourceApplication,
                         const base::Value& annotation) {
        (void)sourceApplication, (void)annotation;
        return handleOpenURL(app, url);
    }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const std::string& tokenBytes) {
        (void)tokenBytes;
    }
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string& error) {
        (void)error;
    }
    virtual void didReceiveRemoteNotification(Application&, const base::Value& userInfo) { (void)userInfo; }
};

class Application {
public:
    static Application& sharedApplication();

    void setDelegate(const std::shared_ptr<ApplicationDelegate>& d) { delegate_ = d; }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }

    ApplicationState applicationState() const { return state_; }
    // Launched and not terminated.
    bool isRunning() const { return running_; }

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int n) { badge_ = n < 0 ? 0 : n; }

    // Opening URLs with the system: recorded; answers whether a handler exists
    // (http, https, tel, mailto, itms and itms-apps always; other schemes when
    // registered with setCanOpenScheme).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setCanOpenScheme(const std::string& scheme, bool can);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // Remote notifications: the registration is recorded and handed to the
    // installed push service; the answer comes through deliverDeviceToken /
    // deliverRegistrationError.
    void registerForRemoteNotificationTypes(unsigned types);
    void setRemoteNotificationService(RemoteNotificationService service) { remoteService_ = std::move(service); }
    unsigned registeredRemoteNotificationTypes() const { return remoteTypes_; }
    int remoteRegistrationCount() const { return remoteRegistrations_; }
    unsigned enabledRemoteNotificationTypes() const { return remoteTypes_; }

    // Status bar.
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle s, bool animated = false);
    bool statusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation);
    DeviceOrientation statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(DeviceOrientation o, bool animated = false);
    Rect statusBarFrame() const;
    bool networkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }

    bool idleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool v) { idleTimerDisabled_ = v; }

    std::shared_ptr<Window> keyWindow() const;
    std::vector<std::shared_ptr<Window>> windows() const;

    // Ignoring touches (counted, as on the phone).
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0) --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // --- Driving (tests and the shell) ---
    // didFinishLaunching, then becomes active. Answers the delegate's answer.
    // A notification the push service keeps for the launch joins the options.
    bool launch(const base::Value& options = {});
    void resignActive();     // active -> inactive
    void becomeActive();     // inactive -> active
    void enterBackground();  // (resigns first when active) -> background
    // background -> inactive -> active; whileInactive runs between
    // will-enter-foreground and did-become-active (a tapped notification).
    void enterForeground(const std::function<void()>& whileInactive = {});
    void terminate();
    void receiveMemoryWarning();
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication = {},
                        const base::Value& annotation = {});
    void deliverRemoteNotification(const base::Value& userInfo);
    void deliverDeviceToken(const std::string& tokenBytes);
    void deliverRegistrationError(const std::string& error);

    void reset();

private:
    Application() = default;
    void post(const char* name);
    std::weak_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool running_ = false;
    RemoteNotificationService remoteService_;
    int badge_ = 0;
    std::vector<std::string> openedURLs_;
    std::set<std::string> extraSchemes_;
    unsigned remoteTypes_ = 0;
    int remoteRegistrations_ = 0;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    DeviceOrientation statusBarOrientation_ = DeviceOrientation::Portrait;
    bool networkActivity_ = false;
    bool idleTimerDisabled_ = false;
    int ignoring_ = 0;
};

}  // namespace uikit
