#pragma once
// The start-up requests of the application delegate that make the free-traffic
// route work, and the reachability handling that repeats them:
//  - "common/resources.json": the gateway address and the image-address pattern,
//    retried up to three times, then the stored or built-in gateway;
//  - "operators/network.json": the two free-traffic flags; a switch of the
//    server-reported network type between "WAP" and another type since
//    "oldNetworkType" was recorded empties the reply cache, clears what was
//    fetched outside the route and asks for the gateway again; its answer or
//    failure completes the launch;
//  - "account/message_notify.json": unread counts into the settings board and
//    the subscription message ("PUSH_DATA_SUBMESSAGE", "subNewMessage");
//  - "tools/device/change_uniqueid.json": the device-identifier change, once
//    per installation.
// The application delegate owns the server clients and the state these
// operations use and lends them through Links. Main run loop only.

#include <functional>
#include <memory>
#include <string>

#include "base/Value.h"

class DataRequest;
namespace base {
class Reachability;
struct Notification;
}  // namespace base
namespace net {
class Request;
}

class FreeTrafficBootstrap {
public:
    // What the application delegate lends. The callbacks of the requests reach
    // nothing once the owner is gone; the pointers point into the owner.
    struct Links {
        std::weak_ptr<const void> owner;
        DataRequest* orderResourcessRequest = nullptr;  // "common/resources.json"
        DataRequest* dataRequest = nullptr;             // "operators/network.json"
        DataRequest* unreadDataReq = nullptr;           // "account/message_notify.json"
        DataRequest* changeUniqueIdRquest = nullptr;    // "tools/device/change_uniqueid.json"
        int* retryCount = nullptr;          // shared with the device-token binding
        bool* isEnterForeground = nullptr;  // set on entering the background
        const base::Reachability* wifiReach = nullptr;  // the delegate's local Wi-Fi monitor
        std::function<void()> finishLaunch;
    };

    static constexpr const char* kResourcesPath = "common/resources.json";
    static constexpr const char* kNetworkPath = "operators/network.json";
    static constexpr const char* kMessageNotifyPath = "account/message_notify.json";
    static constexpr const char* kChangeUniqueIdPath = "tools/device/change_uniqueid.json";
    static constexpr const char* kSubNewMessage = "subNewMessage";
    static constexpr const char* kSubMessageDefaultsKey = "PUSH_DATA_SUBMESSAGE";
    // Longest image-address pattern taken from the server.
    static constexpr size_t kMaxPatternBytes = 2048;

    // Gateway address and image-address pattern.
    static void orderResources(const Links& links);
    static void OrderResourcesSuccess(const Links& links, const base::Value& reply);
    static void OrderResourcesError(const Links& links, const std::shared_ptr<net::Request>& failed);
    static void dealOrderResourcesError();

    // Free-traffic state and the route switch.
    static void freeTraffic(const Links& links);
    static void freeTrafficSuccess(const Links& links, const base::Value& reply);
    static void freeTrafficError(const Links& links, const std::shared_ptr<net::Request>& failed);
    // The two flags of a reply's "success" ("netFreeTraffic", "wapFreeTraffic";
    // missing or unreadable is NO) onto the settings board, and into the user
    // defaults that the next launch starts from. Every reader of that reply uses it.
    static void takeFreeTrafficFlags(const base::Value& state);
    // On entering the foreground and on reachability: asks for the free-traffic
    // state unless there is no network.
    static void JudgeStatus(const Links& links);
    static void reachabilityChanged(const Links& links, const base::Notification& notification);
    static void updateInterfaceWithReachability(const Links& links, const base::Reachability* monitor);
    static void configureReachability(const Links& links, const base::Reachability& monitor);

    // Unread-message counts.
    static void unreadCounts(const Links& links);
    static void unReadDataSuccess(const base::Value& reply);
    static void unReadDataError(const std::shared_ptr<net::Request>& failed);

    // Device-identifier change.
    static void changeUniqueId(const Links& links);
    static void changeUniqueIdSuccess(const base::Value& reply);
    static void changeUniqueIdError(const Links& links, const std::shared_ptr<net::Request>& failed);

    // The process-wide retry counter of the resources request.
    static int resourcesRetryCount();
    static void resetForTests();
};
