#include "playback/DownLoadMvObj.h"

#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/DownVideo.h"
#include "core/ShareConfig.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueAlertView.h"

std::shared_ptr<DownLoadMvObj> DownLoadMvObj::initWithTheViewController(
    const std::shared_ptr<uikit::ViewController>& screen) {
    auto action = std::make_shared<DownLoadMvObj>();
    action->viewController_ = screen;
    if (screen) {
        action->loadingView_ = KRMLoadingHUD::addedTo(screen->view(), true);
        action->loadingView_->setLabelText(kIndicatorText);
    }
    return action;
}

void DownLoadMvObj::downVideo(const base::Value& dict) {
    if (dict.isNull()) return;
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    const int status = dict.intValue("status");
    if (status == 404 || status == 403) {
        AlertErrorObj::alertErrorInfo(std::string(status == 404 ? kGoneText : kBlockedText));
        return;
    }
    // Unreadable free space (-1) counts as low.
    const double freeMegabytes = static_cast<double>(ShareConfig::freeDiskSpaceInBytes()) / 1024 / 1024;
    if (freeMegabytes <= kMinFreeMegabytes) {
        auto alert = CueAlertView::alertWithTitle(std::string(kLowSpaceTitle), std::string(kLowSpaceText));
        alert->setSureButtonWithColor("green", {});
        alert->show();
        return;
    }
    std::shared_ptr<VideoInfo> found;
    if (auto* store = CoreDataObject::getInstance()) {
        auto records = store->queryResultsByEntityName(
            VideoInfo::kEntityName,
            store::Predicate::equal("videoId", store::Field{static_cast<std::int64_t>(dict.longLongValue("id"))}),
            "videoId", false);
        for (const auto& object : records.value_or(std::vector<CoreDataObject::Object>{})) {
            found = std::dynamic_pointer_cast<VideoInfo>(object);
            if (found && found->downVideo()) {
                AlertErrorObj::alertErrorInfo(std::string(kDownloadedText));
                return;
            }
        }
    }
    theDownVideoInfo_ = found;
    downVideoDict_ = dict;
}

void DownLoadMvObj::cancelDown() {
    if (loadingView_) loadingView_->hide(false);
}
