#include "account/PushControl.h"

#include "Logging/TraceLog.h"
#include "account/BadgeUtil.h"
#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "uikit/Application.h"

std::shared_ptr<PushControl> PushControl::initWithDelegate(std::weak_ptr<PushDelegate> delegate) {
    return std::make_shared<PushControl>(std::move(delegate));
}

PushControl::PushControl(std::weak_ptr<PushDelegate> delegate)
    : delegate_(std::move(delegate)), badgeRequest_(std::make_unique<DataRequest>()) {}

PushControl::~PushControl() = default;

namespace {
base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

void storeArchive(const char* key, const base::Value& value) {
    defaults().setObject(key, base::Value::data(base::KeyedArchive::archive(value)));
    defaults().synchronize();
}
}  // namespace

void PushControl::pushWithDictionary(const base::Value& notification) {
    if (!notification.isDict()) return;
    handled_.push_back({notification, isActive_});
    const std::string type = notification.stringValue("dataType");
    const base::Value data = notification["data"];
    const base::Value aps = notification.dictValue("aps");
    const std::string alert = aps.stringValue("alert");
    auto delegate = delegate_.lock();
    if (type == "frontpage") {
        if (data.isDict()) storeArchive("PUSH_DATA_HOMEPAGE", data);
        BadgeUtil::showTabBarBadge(0, 0, std::to_string(aps.intValue("badge")), true);
        if (delegate && !isActive_) delegate->pushHomePage();
    } else if (type == "qchart") {
        if (data.isDict()) storeArchive("PUSH_DATA_QCHART", data);
        BadgeUtil::showTabBarBadge(1, 1, std::string("new"), true);
        if (delegate && !isActive_) delegate->pushQchart();
    } else if (type == "video") {
        if (!delegate) return;
        if (data.longLongValue("id") == 0) {
            storeArchive("PUSH_DATA_VIDEO", data["area"]);
            BadgeUtil::showTabBarBadge(2, 1, std::string("new"), true);
        }
        delegate->pushVideo(data, alert, isActive_);
    } else if (type == "playlist") {
        if (!delegate) return;
        if (data.longLongValue("id") == 0) {
            storeArchive("PUSH_DATA_MVLIST", base::Value("PUSH_DATA_MVLIST"));
            BadgeUtil::showTabBarBadge(3, 1, std::string("new"), true);
        }
        delegate->pushMVList(data, alert, isActive_);
    } else if (type == "subscribe") {
        const auto account = UserAccountInfo::getInstance();
        const base::Value user = account ? account->userInfo : base::Value();
        if (user.isNull() || !data.isDict() || user.longLongValue("uid") != data.longLongValue("userId")) return;
        storeArchive("PUSH_DATA_SUBMESSAGE", data);
        ShareConfig::getInstance().messageData = data;
        TraceLog::log().logWithFormat("艺人订阅推送数据:%s", data.toJSON().c_str());
        base::NotificationCenter::defaultCenter().post("subNewMessage", nullptr, data);
    }
}

void PushControl::changeBadgeNumber() {
    auto& app = uikit::Application::sharedApplication();
    const std::string deviceToken = base::UserDefaults::standard().stringForKey("PUSH_DEVICE_TOKEN");
    if (app.applicationIconBadgeNumber() <= 0 || deviceToken.empty()) return;
    app.setApplicationIconBadgeNumber(0);
    base::Value params = base::Value::dict({{"number", 0}, {"device_token", deviceToken}});
    badgeRequest_->sendWithError(shared_from_this(), ShareConfig::apiBase() + "apns/badge/setting.json#POST#",
                                 params, [](base::Value) {});
}
