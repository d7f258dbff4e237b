#pragma once
// Reachability monitors: the local Wi-Fi and the internet connection, with
// statuses not reachable / Wi-Fi / cellular. The network is simulated and
// settable (tests, the shell's network command). A started monitor whose
// status changes posts kReachabilityChangedNotification on the main run loop
// with itself as the object.

#include <functional>
#include <memory>
#include <string>

namespace base {

enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    enum class Kind { LocalWiFi, Internet };

    // New monitors; each reads the one simulated network.
    static std::shared_ptr<Reachability> reachabilityForLocalWiFi();
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();

    NetworkStatus currentReachabilityStatus() const;
    Kind kind() const { return kind_; }
    // Change notifications are posted only while the notifier runs.
    bool startNotifier();
    void stopNotifier();
    ~Reachability();

    // The simulated network. Wi-Fi: both monitors report Wi-Fi; cellular: the
    // Wi-Fi monitor reports not reachable and the internet one cellular; none:
    // both not reachable.
    static void setNetwork(NetworkStatus status);
    // Finer control, e.g. a Wi-Fi without internet access.
    static void setStatuses(NetworkStatus localWiFi, NetworkStatus internet);
    static NetworkStatus localWiFiStatus();
    static NetworkStatus internetStatus();
    // Tests: back to Wi-Fi with internet, no notifiers.
    static void reset();

    // The platform's own follower of the network (the HTTP client), run each
    // time the internet becomes unreachable, after the change notifications
    // are posted. Not a notification observer: it outlives reset().
    static void setInternetLostHandler(std::function<void()> handler);

    // Monitors are shared objects: the change notification finds them through weak references.
    explicit Reachability(Kind kind);

private:
    Kind kind_;
    bool notifying_ = false;
    NetworkStatus lastStatus_ = NetworkStatus::NotReachable;
    friend struct ReachabilityRegistry;
};

}  // namespace base
