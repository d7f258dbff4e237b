// Paths the application core calls at start-up, and the push settings beside the badge.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

Reply commonResources(ApiCall& call) {
    const auto& o = call.service.options();
    return Reply::json(base::Value::dict({{"custom", base::Value::dict({
                                                         {"TELVIA_FREE_TRAFFIC_IP", o.gatewayAddress},
                                                         {"GET_REAL_IMGURL_BY_TELVIA_REGEX", o.imageUrlPattern},
                                                     })}}));
}

Reply operatorsNetwork(ApiCall& call) {
    const auto& o = call.service.options();
    return Reply::json(base::Value::dict({{"netFreeTraffic", o.netFreeTraffic}, {"wapFreeTraffic", o.wapFreeTraffic}}));
}

// Unread counts of the logged-in user; none without a login.
Reply messageNotify(ApiCall& call) {
    if (call.user.isNull()) return Reply::json(base::Value::array());
    return Reply::json(call.service.userStore().unreadCounts(call.user.longLongValue("id")));
}

Reply changeUniqueId(ApiCall& call) {
    if (call.param("new").empty()) return Reply::error(20001, "new is missing", "参数错误");
    return Reply::json(base::Value::dict({{"result", true}}));
}

namespace {
// The user of the "access_token" sent by a call open to the logged-out client:
// null without a token; false (and the error reply) for a token that is not valid.
bool optionalUser(ApiCall& call, base::Value& user, Reply& refusal) {
    const std::string accessToken = call.param("access_token");
    if (accessToken.empty()) return true;
    user = call.service.accounts().userForToken(accessToken);
    if (!user.isNull()) return true;
    refusal = Reply::error(20314, "access_token is invalid", "登录已失效,请重新登录");
    return false;
}
}  // namespace

// Binds the device token to the user of the request's token (0 without a login).
Reply apnsBind(ApiCall& call) {
    const std::string deviceToken = call.param("device_token");
    if (deviceToken.empty()) return Reply::error(20001, "device_token is missing", "参数错误");
    // Open to the anonymous bind; a logged-in client's token names the user.
    base::Value user;
    Reply refusal;
    if (!optionalUser(call, user, refusal)) return refusal;
    call.service.userStore().bindDevice(deviceToken, user.longLongValue("id"));
    return Reply::json(base::Value::dict({{"result", true}}));
}

// Records the number a device's icon badge shows (the client resets it to 0);
// open to the logged-out client, as the bind is.
Reply apnsBadgeSetting(ApiCall& call) {
    const std::string deviceToken = call.param("device_token");
    if (deviceToken.empty()) return Reply::error(20001, "device_token is missing", "参数错误");
    const std::string number = call.param("number");
    const bool whole = !number.empty() && number.size() <= 9 &&
                       number.find_first_not_of("0123456789") == std::string::npos;
    if (!whole) return Reply::error(20001, "number is not a whole number", "参数错误");
    base::Value user;
    Reply refusal;
    if (!optionalUser(call, user, refusal)) return refusal;
    call.service.userStore().setBadgeNumber(deviceToken, std::stoll(number));
    return Reply::json(base::Value::dict());
}

// Records a device's reception settings: the hours as whole numbers from 0
// to 24 and the four channels as "true" or "false"; open to the logged-out
// client, as the bind is. Answers an empty success.
Reply apnsSetting(ApiCall& call) {
    const std::string deviceToken = call.param("device_token");
    if (deviceToken.empty()) return Reply::error(20001, "device_token is missing", "参数错误");
    base::Value settings = base::Value::dict();
    for (const char* key : {"start_hour", "end_hour"}) {
        const std::string hour = call.param(key);
        const bool whole = !hour.empty() && hour.size() <= 2 && hour.find_first_not_of("0123456789") == std::string::npos;
        if (!whole || std::stoi(hour) > 24) return Reply::error(20001, std::string(key) + " is not an hour", "参数错误");
        settings.set(key, hour);
    }
    for (const char* key : {"allow_frontpage", "allow_qchart", "allow_video", "allow_playlist"}) {
        const std::string flag = call.param(key);
        if (flag != "true" && flag != "false") return Reply::error(20001, std::string(key) + " is not true or false", "参数错误");
        settings.set(key, flag);
    }
    base::Value user;
    Reply refusal;
    if (!optionalUser(call, user, refusal)) return refusal;
    call.service.userStore().setPushSettings(deviceToken, settings);
    return Reply::json(base::Value::dict());
}

}  // namespace service
