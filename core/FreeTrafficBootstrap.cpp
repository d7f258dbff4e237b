#include "core/FreeTrafficBootstrap.h"

#include "base/Crypto.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "base/Regex.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"
#include "Logging/TraceLog.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/ShareMemCache.h"
#include "net/NetError.h"
#include "net/Request.h"

using base::Value;

namespace {

constexpr const char* kFreeFlowIpKey = "freeFlowIp";
constexpr const char* kOldNetworkTypeKey = "oldNetworkType";
constexpr const char* kNetFreeTrafficKey = "netFreeTraffic";
constexpr const char* kWapFreeTrafficKey = "wapFreeTraffic";
constexpr const char* kChangeUniqueIdKey = "changeUniqueId";
constexpr const char* kTargetName = "AppDelegate";

// Belongs to the process, not to a delegate.
int gResourcesRetryCount = 0;

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// Sends on one of the delegate's clients; the replies reach the handlers only
// while the delegate lives.
void send(const FreeTrafficBootstrap::Links& links, DataRequest* client, const std::string& spec, Value params,
          std::function<void(const FreeTrafficBootstrap::Links&, const Value&)> success,
          std::function<void(const FreeTrafficBootstrap::Links&, const std::shared_ptr<net::Request>&)> error) {
    if (!client) return;
    client->send(
        links.owner, kTargetName, spec, std::move(params),
        [links, success](Value reply) { success(links, reply); },
        [links, error](const std::shared_ptr<net::Request>& failed) { error(links, failed); });
}

bool involvesWap(const std::string& recorded, const std::optional<std::string>& current) {
    return recorded == "WAP" || (current && *current == "WAP");
}

// learnedOnCellular: the address came on the cellular network, where the
// operator's route lives (secrets may go to it over plain HTTP).
void storeGateway(const std::string& address, bool learnedOnCellular) {
    ShareConfig::getInstance().setFreeFlowIp(address);
    defaults().setString(kFreeFlowIpKey, address);
    defaults().setBool(ShareConfig::kGatewayOnCellularKey, learnedOnCellular);
    defaults().synchronize();
}

}  // namespace

// ---- gateway address and image-address pattern

void FreeTrafficBootstrap::orderResources(const Links& links) {
    send(links, links.orderResourcessRequest, ShareConfig::apiBasePlain() + kResourcesPath + "#POST#", Value(),
         OrderResourcesSuccess, OrderResourcesError);
}

void FreeTrafficBootstrap::OrderResourcesSuccess(const Links&, const Value& reply) {
    gResourcesRetryCount = 0;
    if (!reply.has("success")) {
        dealOrderResourcesError();
        return;
    }
    ShareConfig& board = ShareConfig::getInstance();
    Value custom = reply["success"].dictValue("custom");

    // The address becomes the host of every request: only a gateway address
    // is taken; anything else keeps the last valid one. A missing address falls
    // back to the built-in default.
    const std::string address = custom.stringValue("TELVIA_FREE_TRAFFIC_IP");
    if (address.empty()) {
        board.clearFreeFlowIp();
        defaults().removeObjectForKey(kFreeFlowIpKey);
        defaults().removeObjectForKey(ShareConfig::kGatewayOnCellularKey);
        defaults().synchronize();
    } else if (ShareConfig::isGatewayAddress(address)) {
        storeGateway(address, ShareConfig::onCellular());
    }

    // The pattern is applied to image addresses later: one that does not
    // compile, or is oversized, is ignored.
    Value pattern = custom["GET_REAL_IMGURL_BY_TELVIA_REGEX"];
    if (!pattern.isString() || pattern.stringValue().empty()) {
        board.filterImageUrlStr.clear();
    } else if (pattern.stringValue().size() <= kMaxPatternBytes && base::Regex(pattern.stringValue()).isValid()) {
        board.filterImageUrlStr = pattern.stringValue();
    }
}

void FreeTrafficBootstrap::OrderResourcesError(const Links& links, const std::shared_ptr<net::Request>&) {
    if (gResourcesRetryCount > 2) {
        gResourcesRetryCount = 0;
        dealOrderResourcesError();
        return;
    }
    orderResources(links);
    ++gResourcesRetryCount;
}

void FreeTrafficBootstrap::dealOrderResourcesError() {
    std::string address = defaults().stringForKey(kFreeFlowIpKey);
    if (ShareConfig::isGatewayAddress(address))
        storeGateway(address, ShareConfig::gatewayLearnedOnCellular());
    else
        storeGateway(ShareConfig::defaultGateway(), false);
}

int FreeTrafficBootstrap::resourcesRetryCount() { return gResourcesRetryCount; }

void FreeTrafficBootstrap::resetForTests() { gResourcesRetryCount = 0; }

// ---- free-traffic state and the route switch

void FreeTrafficBootstrap::freeTraffic(const Links& links) {
    send(links, links.dataRequest, ShareConfig::apiBasePlain() + kNetworkPath + "#POST#", Value(),
         freeTrafficSuccess, freeTrafficError);
}

void FreeTrafficBootstrap::freeTrafficSuccess(const Links& links, const Value& reply) {
    if (reply.has("success")) {
        ShareConfig& board = ShareConfig::getInstance();
        Value recorded = defaults().objectForKey(kOldNetworkTypeKey);
        const std::optional<std::string>& current = board.networkType;
        if (!recorded.isNull()) {
            const std::string old = recorded.stringValue();
            if ((!current || *current != old) && involvesWap(old, current)) {
                ShareMemCache::getInstance().clearCacheData();
                ShareConfig::clearNotFreeFlowData();
                orderResources(links);
            }
        }

        takeFreeTrafficFlags(reply["success"]);
    }
    if (links.finishLaunch) links.finishLaunch();
}

void FreeTrafficBootstrap::takeFreeTrafficFlags(const Value& state) {
    // What is stored is what this run applies (a missing value is NO), so the
    // next launch starts from the same flags.
    const bool net = state.boolValue(kNetFreeTrafficKey);
    const bool wap = state.boolValue(kWapFreeTrafficKey);
    defaults().setBool(kWapFreeTrafficKey, wap);
    defaults().setBool(kNetFreeTrafficKey, net);
    defaults().synchronize();
    TraceLog::log().logWithFormat("net/wap状态: netFreeTraffic:%d wapFreeTraffic:%d", net, wap);
    ShareConfig& board = ShareConfig::getInstance();
    board.freeTrafficNet = net;
    board.freeTrafficWap = wap;
}

void FreeTrafficBootstrap::freeTrafficError(const Links& links, const std::shared_ptr<net::Request>&) {
    if (links.finishLaunch) links.finishLaunch();
}

void FreeTrafficBootstrap::JudgeStatus(const Links& links) {
    if (links.isEnterForeground) *links.isEnterForeground = false;
    if (DataRequest::NetworkType() == "NO_NET") return;
    freeTraffic(links);
}

void FreeTrafficBootstrap::reachabilityChanged(const Links& links, const base::Notification& notification) {
    if (links.isEnterForeground && *links.isEnterForeground) {
        // The first change after a return from the background was already judged.
        *links.isEnterForeground = false;
        return;
    }
    const std::optional<std::string>& type = ShareConfig::getInstance().networkType;
    if (type)
        defaults().setString(kOldNetworkTypeKey, *type);
    else
        defaults().removeObjectForKey(kOldNetworkTypeKey);
    defaults().synchronize();
    updateInterfaceWithReachability(links, static_cast<const base::Reachability*>(notification.object));
}

void FreeTrafficBootstrap::updateInterfaceWithReachability(const Links& links, const base::Reachability* monitor) {
    if (!monitor || monitor != links.wifiReach) return;
    configureReachability(links, *monitor);
}

void FreeTrafficBootstrap::configureReachability(const Links& links, const base::Reachability& monitor) {
    if (monitor.currentReachabilityStatus() == base::NetworkStatus::NotReachable) return;
    JudgeStatus(links);
}

// ---- unread-message counts

void FreeTrafficBootstrap::unreadCounts(const Links& links) {
    send(links, links.unreadDataReq, ShareConfig::apiBase() + kMessageNotifyPath + "#GET#TOKEN", Value(),
         [](const Links&, const Value& reply) { unReadDataSuccess(reply); },
         [](const Links&, const std::shared_ptr<net::Request>& failed) { unReadDataError(failed); });
}

void FreeTrafficBootstrap::unReadDataSuccess(const Value& reply) {
    Value counts = reply.arrayValue("success");
    if (counts.empty()) return;
    if (TraceLog::log().isEnabled())
        TraceLog::log().logWithFormat("获取消息未读数,数据为:%s", counts.toJSON().c_str());
    ShareConfig& board = ShareConfig::getInstance();
    for (const Value& entry : counts.items()) {
        Value count = entry["count"];
        const std::string source = entry.stringValue("source");
        // A count of 0 leaves an earlier count of that source in place.
        if (count.intValue() != 0 && !source.empty()) board.messageNotifyData.set(source, count);
    }
    Value sub = board.messageNotifyData["sub_artist"];
    if (sub.intValue() == 0) return;
    TraceLog::log().logWithFormat("艺人订阅未读数:%s", sub.stringValue().c_str());
    Value message = Value::dict({{"unreadCount", sub}});
    defaults().setData(kSubMessageDefaultsKey, base::KeyedArchive::archive(message));
    defaults().synchronize();
    board.messageData = message;
    base::NotificationCenter::defaultCenter().post(kSubNewMessage, nullptr, message);
}

void FreeTrafficBootstrap::unReadDataError(const std::shared_ptr<net::Request>& failed) {
    // No retry: the previous counts stay.
    TraceLog::log().logWithFormat("unReadDataError:%s", failed ? net::errorName(failed->errorCode()) : "");
}

// ---- device-identifier change

void FreeTrafficBootstrap::changeUniqueId(const Links& links) {
    base::Device& device = base::Device::current();
    Value params = Value::dict();
    if (!device.systemUniqueIdentifier.empty())
        params.set("old", base::crypto::md5Hex(device.systemUniqueIdentifier));
    params.set("new", base::crypto::md5Hex(device.identifier()));
    send(links, links.changeUniqueIdRquest, ShareConfig::apiBase() + kChangeUniqueIdPath + "#POST#", params,
         [](const Links&, const Value& reply) { changeUniqueIdSuccess(reply); }, changeUniqueIdError);
}

void FreeTrafficBootstrap::changeUniqueIdSuccess(const Value& reply) {
    if (!reply.has("success")) return;
    defaults().setBool(kChangeUniqueIdKey, true);
    defaults().synchronize();
}

void FreeTrafficBootstrap::changeUniqueIdError(const Links& links, const std::shared_ptr<net::Request>& failed) {
    if (!links.retryCount) return;
    int& retryCount = *links.retryCount;
    const bool cancelled = failed && failed->errorCode() == net::Cancelled;
    if (retryCount <= 2 && !cancelled) {
        changeUniqueId(links);
        ++retryCount;
    } else {
        retryCount = 0;
    }
}

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&FreeTrafficBootstrap::resetForTests);
}  // namespace
