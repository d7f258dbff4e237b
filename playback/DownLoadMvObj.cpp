#include "playback/DownLoadMvObj.h"

#include "base/RunLoop.h"
#include "core/CoreDataObject.h"
#include "core/DataRequest.h"
#include "core/DownVideo.h"
#include "core/ShareConfig.h"
#include "playback/ShareDownFileObj.h"
#include "ui/AlertErrorObj.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIAlertView.h"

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
    // The id names the files on disk: only a real MV id is downloaded.
    const auto id = ShareDownFileObj::videoIdFrom(dict["id"]);
    if (!id) {
        AlertErrorObj::alertErrorInfo(std::string(kGoneText));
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
            store::Predicate::equal("videoId", store::Field{*id}),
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
    auto tip = std::make_shared<KRMUIAlertView>();
    tip->setType(0);
    tip->setTitle(kQueuedText);
    tip->show();
    downVideo();
}

void DownLoadMvObj::downVideo() {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store || downVideoDict_.isNull()) return;
    auto video = theDownVideoInfo_;
    if (!video) {
        video = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        if (!video) return;
        video->setDataForDict(downVideoDict_);
        if (auto id = ShareDownFileObj::videoIdFrom(downVideoDict_["id"])) video->setVideoId(*id);
        store->saveData();
    }
    video->setVideoRef(video->videoRef() + 1);
    auto download = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    if (!download) return;
    download->setDownVideo(video);
    download->setDownState(DownVideo::Waiting);
    download->setDownDate(base::RunLoop::main().wallNow());
    store->saveData();
    if (DataRequest::isReachable()) {
        ShareDownFileObj::shareDownFileObj().downfileWithVideoInfo(download);
    } else {
        download->setDownState(DownVideo::Paused);
        store->saveData();
    }
}

void DownLoadMvObj::cancelDown() {
    if (loadingView_) loadingView_->hide(false);
}
