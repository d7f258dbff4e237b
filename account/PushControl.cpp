#include "account/PushControl.h"

#include "base/UserDefaults.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "uikit/Application.h"

std::shared_ptr<PushControl> PushControl::initWithDelegate(std::weak_ptr<PushDelegate> delegate) {
    return std::make_shared<PushControl>(std::move(delegate));
}

PushControl::PushControl(std::weak_ptr<PushDelegate> delegate)
    : delegate_(std::move(delegate)), badgeRequest_(std::make_unique<DataRequest>()) {}

PushControl::~PushControl() = default;

void PushControl::pushWithDictionary(const base::Value& notification) {
    handled_.push_back({notification, isActive_});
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
