/*
 * Takes each incoming remote notification, keeps it in a short history, and acts on it only inside
 * the allowed hours and when its data passes the bounds checks. An accepted push may clear the app
 * icon badge and tell the server. It then goes by its dataType to one handler, each gated by its
 * channel flag. Handlers archive the data under the key the target page reads, place a tab badge,
 * and open the page through the delegate. data_, badgeNum_ and alertText_ carry one push to its
 * handler.
 */
#include "account/PushControl.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

#include "Logging/TraceLog.h"
#include "account/BadgeUtil.h"
#include "base/Device.h"
#include "base/KeyedArchive.h"
#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"
#include "catalogue/AreaTabViewController.h"
#include "catalogue/FirstViewController.h"
#include "catalogue/MVViewController.h"
#include "catalogue/MusicListViewController.h"
#include "catalogue/QViewController.h"
#include "catalogue/UserOrderViewController.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "net/NetError.h"
#include "net/Request.h"
#include "ui/MainBaseViewController.h"
#include "uikit/Application.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"

namespace {

// A failed badge reset is followed by up to three resends, four tries in all.
constexpr int kMaxBadgeResends = 3;
// What a pushed "data" may weigh as JSON: it is archived into the user
// defaults, which are rewritten whole on every save.
constexpr size_t kMaxPushedDataBytes = 4096;
// A chart period's datecode: a year followed by a period number.
constexpr size_t kMaxDateCodeDigits = 12;

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// Writes the value as a keyed archive in a data entry and synchronizes at once; storedPushInfo
// unarchives such entries.
void storeArchive(const char* key, const base::Value& value) {
    defaults().setObject(key, base::Value::data(base::KeyedArchive::archive(value)));
    defaults().synchronize();
}

}  // namespace

// Starts from PushInfo's own defaults and overrides a field only where the record holds a number
// or a string for it. An hour outside 0 to 24, such as 25, keeps the default. stored is set as
// soon as any dictionary record exists.
PushControl::PushInfo PushControl::pushInfo() {
    PushInfo info;
    const base::Value record = storedPushInfo();
    if (!record.isDict()) return info;
    info.stored = true;
    auto flag = [&record](const char* key, bool& out) {
        const base::Value v = record[key];
        if (v.isNumber() || v.isString()) out = v.boolValue();
    };
    auto hour = [&record](const char* key, int& out) {
        const base::Value v = record[key];
        if (!v.isNumber() && !v.isString()) return;
        const int h = v.intValue();
        if (h >= 0 && h <= 24) out = h;
    };
    flag(PushControl::kHomePageAllowKey, info.homePage);
    flag(PushControl::kQChartAllowKey, info.qchart);
    flag(PushControl::kMvAllowKey, info.mv);
    flag(PushControl::kMvListAllowKey, info.mvList);
    hour(PushControl::kBeginTimeKey, info.beginHour);
    hour(PushControl::kEndTimeKey, info.endHour);
    return info;
}

// Tags 1 to 4 are home page, chart, video and video list; any other tag answers false.
bool PushControl::PushInfo::channel(int tag) const {
    switch (tag) {
        case 1: return homePage;
        case 2: return qchart;
        case 3: return mv;
        case 4: return mvList;
        default: return false;
    }
}

namespace {

// An id as the handlers read it: a number, or text read as one (text that is
// no number counts as 0). Fit when it is 0 or a positive 64-bit integer.
bool isFitId(const base::Value& id) {
    // A double must be finite, non-negative, whole and below 9.2e18, just under the 64-bit
    // maximum. So 3.5 and 1e19 are unfit, while 42.0 fits.
    if (id.isDouble()) {
        const double d = id.doubleValue();
        return std::isfinite(d) && d >= 0 && d < 9.2e18 && d == std::floor(d);
    }
    if (id.isInt()) return id.longLongValue() >= 0;
    if (!id.isString()) return true;  // anything else reads as 0
    std::string_view text = id.stringRef();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned long long value = 0;
    // from_chars takes neither spaces nor a sign, hence the stripping above. Worked cases: "12abc"
    // fits as 12, "-0" fits, "-5" is unfit, twenty nines overflow and are unfit, and "abc" reads
    // as 0 and fits.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end == text.data()) return true;  // no number: 0
    return ec == std::errc() && value <= static_cast<unsigned long long>(LLONG_MAX) && !(negative && value != 0);
}

bool isFitDateCode(const base::Value& code) {
    // An int is checked as its text, so a negative int fails on its minus. Anything that is
    // neither int nor string, null included, gives empty text and fails.
    const std::string text = code.isInt() ? code.stringValue() : code.isString() ? code.stringRef() : std::string();
    if (text.empty() || text.size() > kMaxDateCodeDigits) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isFitArea(const base::Value& area) {
    if (!area.isString() && !area.isInt()) return false;
    // An empty code fits; any other code must pass the area tabs' own check.
    const std::string code = area.stringValue();
    return code.empty() || AreaTabViewController::isUsableAreaCode(code);
}

// The bounds pushed values must keep before anything of them is stored: an
// area code as the area tabs bound it, a datecode of digits, ids of 0 or
// positive 64-bit integers, and a small "data" as a whole. Answers what failed
// ("" when nothing did).
std::string unfitPushedValue(const base::Value& data) {
    // The whole data's JSON size is checked first. A null area is let through, but a datecode key
    // that is present must hold digits, even when it is null.
    if (data.toJSON().size() > kMaxPushedDataBytes) return "data";
    if (data.has("area") && !data["area"].isNull() && !isFitArea(data["area"])) return "area";
    if (data.has("datecode") && !isFitDateCode(data["datecode"])) return "datecode";
    // Both ids are checked whether present or not; a value that is neither number nor string
    // passes as 0.
    for (const char* key : {"id", "userId"})
        if (!isFitId(data[key])) return key;
    return {};
}

}  // namespace

base::Value PushControl::storedPushInfo() {
    const base::Value stored = defaults().objectForKey(kPushInfoKey);
    // Accepts an archived data entry or a dictionary stored directly; anything else reads as no
    // record.
    const base::Value record = stored.isData() ? base::KeyedArchive::unarchive(stored.dataValue()) : stored;
    return record.isDict() ? record : base::Value();
}

void PushControl::storePushInfo(const base::Value& info) { storeArchive(kPushInfoKey, info); }

std::shared_ptr<PushControl> PushControl::initWithDelegate(std::weak_ptr<PushDelegate> delegate) {
    return std::make_shared<PushControl>(std::move(delegate));
}

PushControl::PushControl(std::weak_ptr<PushDelegate> delegate)
    : delegate_(std::move(delegate)), dataRequest_(std::make_unique<DataRequest>()) {}

PushControl::~PushControl() = default;

// Both ends are inclusive. With 8 and 22, hours 8 to 22 pass; with 22 and 7, hours 22, 23 and 0 to
// 7 pass; equal ends allow only that one hour.
bool PushControl::isAllowPush() const {
    const PushInfo info = pushInfo();
    const int hour = base::Device::current().localHour();
    if (info.beginHour <= info.endHour) return info.beginHour <= hour && hour <= info.endHour;
    return hour >= info.beginHour || hour <= info.endHour;  // a night period, past midnight
}

void PushControl::pushWithDictionary(const base::Value& notification) {
    if (!notification.isDict()) return;
    // Only the newest kHandledKept notifications are kept, oldest dropped first. Each is kept with
    // the active state at arrival, even when it is refused below.
    if (handled_.size() == kHandledKept) handled_.erase(handled_.begin());
    handled_.push_back({notification, isActive_});

    const base::Value typeValue = notification["dataType"];
    const std::string type = typeValue.isString() ? typeValue.stringRef() : std::string();
    const base::Value aps = notification.dictValue("aps");
    data_ = notification.dictValue("data");
    if (!isAllowPush()) return;
    if (data_.isNull() || typeValue.isNull()) return;
    if (const std::string unfit = unfitPushedValue(data_); !unfit.empty()) {
        TraceLog::log().logWithFormat("Dropped a pushed \"%s\": its \"%s\" is out of bounds", type.c_str(), unfit.c_str());
        data_ = base::Value();
        return;
    }
    const PushInfo info = pushInfo();
    if (!aps.isNull()) {
        badgeNum_ = aps.intValue("badge");
        alertText_ = aps.stringValue("alert");
    }
    // Runs for every accepted push, whatever its type, even one that no branch below matches.
    changeBadgeNumber();

    if (type == "frontpage") {
        if (info.homePage) pushHomePageWithDictionary();
    } else if (type == "video") {
        if (info.mv) pushVideoWithDictionary();
    } else if (type == "playlist") {
        if (info.mvList) pushPlayListWithDictionary();
    } else if (type == "qchart") {
        if (info.qchart) pushQchartWithDictionary();
    } else if (type == "subscribe") {
        pushSubMessage();
    }
}

// Null when the delegate is gone or declines the operation, so callers test one pointer.
std::shared_ptr<PushDelegate> PushControl::delegateAnswering(PushDelegate::Operation operation) const {
    auto delegate = delegate_.lock();
    return delegate && delegate->respondsToPushOperation(operation) ? delegate : nullptr;
}

// Answers whether the handler may go on. With no navigation stack to look at, nothing is shown and
// the answer is true. On the library page (a stack of one) the text is cached and the answer is
// false. Otherwise the badge is shown when stack[1] is visible, else cached.
bool PushControl::placeBadge(int slot, int badgeType, const std::string& text) {
    auto delegate = delegate_.lock();
    auto tabs = delegate ? delegate->rootTabBarController() : nullptr;
    auto nav = tabs ? std::dynamic_pointer_cast<uikit::NavigationController>(tabs->selectedViewController()) : nullptr;
    if (!nav || nav->viewControllers().empty()) return true;  // no badge
    const auto& stack = nav->viewControllers();
    if (stack.size() == 1) {
        // The library page shows no badges: kept for the next tab screen, and nothing more.
        BadgeUtil::cacheText(slot, text);
        return false;
    }
    if (nav->visibleViewController() == stack[1])
        BadgeUtil::showTabBarBadge(slot, badgeType, text, true);
    else
        BadgeUtil::cacheText(slot, text);  // a page over the tab screen: shown when a tab screen is
    return true;
}

void PushControl::pushHomePageWithDictionary() {
    if (data_.isNull()) return;
    // Stored before the badge step, so the home page finds the data even when placeBadge stops the
    // handler. While the app is active, only the badge is placed.
    storeArchive(FirstViewController::kPushDataKey, data_);
    if (!placeBadge(0, 0, std::to_string(badgeNum_))) return;
    if (isActive_) return;
    if (auto delegate = delegateAnswering(PushDelegate::Operation::PushHomePage)) delegate->pushHomePage();
}

void PushControl::pushQchartWithDictionary() {
    if (data_.isNull()) return;
    // Same steps as the home page handler, with the chart's key and a "new" badge in slot 1.
    storeArchive(QViewController::kPushDataKey, data_);
    if (!placeBadge(1, 1, "new")) return;
    if (isActive_) return;
    if (auto delegate = delegateAnswering(PushDelegate::Operation::PushQchart)) delegate->pushQchart();
}

void PushControl::pushVideoWithDictionary() {
    if (data_.isNull()) return;
    auto delegate = delegateAnswering(PushDelegate::Operation::PushVideo);
    if (!delegate) return;
    // An id of 0 stores the area and badges slot 2; any other id goes straight to the delegate.
    // The delegate is called even while active and is told so through isActive_.
    if (data_.longLongValue("id") == 0) {
        storeArchive(MVViewController::kPushDataKey, data_["area"]);
        if (!placeBadge(2, 1, "new")) return;
    }
    delegate->pushVideo(data_, alertText_, isActive_);
}

void PushControl::pushPlayListWithDictionary() {
    if (data_.isNull()) return;
    auto delegate = delegateAnswering(PushDelegate::Operation::PushMVList);
    if (!delegate) return;
    if (data_.longLongValue("id") == 0) {
        // The stored value is the key's own name, a marker holding no pushed data.
        storeArchive(MusicListViewController::kPushDataKey, base::Value(MusicListViewController::kPushDataKey));
        if (!placeBadge(3, 1, "new")) return;
    }
    delegate->pushMVList(data_, alertText_, isActive_);
}

void PushControl::pushSubMessage() {
    if (data_.isNull()) return;
    const auto account = UserAccountInfo::getInstance();
    const long long uid = account ? account->userId() : 0;
    // Only for a logged-in user (id 1 or more) whose id equals the pushed userId; any other
    // subscription push is ignored.
    if (uid < 1 || uid != data_.longLongValue("userId")) return;
    storeArchive(UserOrderViewController::kSubMessageKey, data_);
    ShareConfig::getInstance().messageData = data_;
    TraceLog::log().logWithFormat("艺人订阅推送数据:%s", data_.toJSON().c_str());
    base::NotificationCenter::defaultCenter().post(MainBaseViewController::kSubNewMessageNotification, nullptr, data_);
}

void PushControl::changeBadgeNumber() {
    auto& app = uikit::Application::sharedApplication();
    // Needs a positive icon badge and a stored device token; the local badge is cleared before the
    // server is told.
    if (app.applicationIconBadgeNumber() < 1 || defaults().stringForKey(kDeviceTokenKey).empty()) return;
    app.setApplicationIconBadgeNumber(0);
    sendBadgeReset();
}

void PushControl::sendBadgeReset() {
    const std::string deviceToken = defaults().stringForKey(kDeviceTokenKey);
    // The spec joins the API base, the badge path and the method with '#', adding TOKEN when
    // logged in.
    const std::string spec = ShareConfig::apiBase() + kBadgePath + "#POST#" + (DataRequest::isLogin() ? "TOKEN" : "");
    // Replies hold this object weakly and are dropped once it is gone. shared_from_this needs the
    // object to be owned by a shared_ptr, as initWithDelegate makes it.
    std::weak_ptr<PushControl> weak = weak_from_this();
    dataRequest_->sendWithError(
        shared_from_this(), spec, base::Value::dict({{"number", 0}, {"device_token", deviceToken}}),
        [weak](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestBadgeSuccess(reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestBadgeError(failed);
        });
}

void PushControl::requestBadgeSuccess(const base::Value&) { retryCount_ = 0; }

void PushControl::requestBadgeError(const std::shared_ptr<net::Request>& failed) {
    const int code = failed ? failed->errorCode() : 0;
    // The transfer's own message only: the form (token, device token) stays out.
    TraceLog::log().logWithFormat("Failed %s with code %d and with userInfo %s", net::errorName(code), code,
                                  failed ? failed->error().message.c_str() : "");
    // Worked count: retryCount_ reaches 3 on the third resend, and a fourth failure resets it and
    // stops. A cancelled request stops at once.
    if (retryCount_ >= kMaxBadgeResends || code == net::Cancelled) {
        retryCount_ = 0;
        return;
    }
    sendBadgeReset();
    ++retryCount_;
}
