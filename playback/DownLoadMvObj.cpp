/*
 * Starts an MV download. downVideo(dict) checks the network, the MV's status and id, the free
 * space and the local store. It then asks the server for permission while the loading indicator
 * shows. On a reply without an error, writeDownload stores the MV and a waiting download entry and
 * hands the entry to the shared downloader. One VideoInfo record per MV is shared by its download
 * entries, found by videoId through storedRecord. Replies reach the object through weak pointers,
 * so they are ignored once the action is freed.
 */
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

DownLoadMvObj::DownLoadMvObj() : downReq_(std::make_unique<DataRequest>()) {}
DownLoadMvObj::~DownLoadMvObj() = default;

std::shared_ptr<DownLoadMvObj> DownLoadMvObj::initWithTheViewController(
    const std::shared_ptr<uikit::ViewController>& screen) {
    auto action = std::make_shared<DownLoadMvObj>();
    action->viewController_ = screen;
    if (screen) {
        // The indicator is added to the screen's view only here, so an action made without a
        // screen shows none during the request.
        action->loadingView_ = KRMLoadingHUD::addedTo(screen->view(), true);
        action->loadingView_->setLabelText(kIndicatorText);
    }
    return action;
}

// Returns the first record that has a download attached and sets *downloaded. Otherwise it returns
// the cast result of the last matching record, which is null when nothing matches, the query fails
// or the store is missing.
std::shared_ptr<VideoInfo> DownLoadMvObj::storedRecord(std::int64_t videoId, bool* downloaded) {
    *downloaded = false;
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return nullptr;
    std::shared_ptr<VideoInfo> found;
    auto records = store->queryResultsByEntityName(
        VideoInfo::kEntityName, store::Predicate::equal("videoId", store::Field{videoId}), "videoId", false);
    for (const auto& object : records.value_or(std::vector<CoreDataObject::Object>{})) {
        found = std::dynamic_pointer_cast<VideoInfo>(object);
        if (found && found->downVideo()) {
            *downloaded = true;
            return found;
        }
    }
    return found;
}

void DownLoadMvObj::downVideo(const base::Value& dict) {
    if (dict.isNull()) return;
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    const int status = dict.intValue("status");
    // Only 404 and 403 stop here, each with its own text; every other status goes on.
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
    // The limit is inclusive: exactly kMinFreeMegabytes free is refused too.
    if (freeMegabytes <= kMinFreeMegabytes) {
        auto alert = CueAlertView::alertWithTitle(std::string(kLowSpaceTitle), std::string(kLowSpaceText));
        alert->setSureButtonWithColor("green", {});
        alert->show();
        return;
    }
    bool downloaded = false;
    auto found = storedRecord(*id, &downloaded);
    if (downloaded) {
        AlertErrorObj::alertErrorInfo(std::string(kDownloadedText));
        return;
    }
    // Kept for the reply: writeDownload reads downVideoDict_ only after the server answers, so a
    // second downVideo before then replaces the MV that will be written.
    theDownVideoInfo_ = found;
    downVideoDict_ = dict;
    if (loadingView_) {
        bringLoadingViewFront();
        loadingView_->show(true);
    }
    std::weak_ptr<DownLoadMvObj> weak = weak_from_this();
    downReq_->sendWithError(
        shared_from_this(), ShareConfig::contentBase() + kPermissionPath + "#GET#",
        base::Value::dict({{"id", static_cast<long long>(*id)}}),
        [weak](const base::Value& reply) {
            if (auto self = weak.lock()) self->requestSuccessDown(reply);
        },
        [weak](const std::shared_ptr<net::Request>& failed) {
            if (auto self = weak.lock()) self->requestErrorDown(failed);
        });
}

void DownLoadMvObj::requestSuccessDown(const base::Value& reply) {
    if (loadingView_) loadingView_->hide(true);
    // A reply carrying an error key shows the server's display_message and writes nothing to the
    // store.
    if (reply.has("error")) {
        AlertErrorObj::alertErrorInfo(reply.stringValue("display_message"));
        return;
    }
    switch (writeDownload()) {
        case Written::Queued:
            // Also when the download went straight to paused: it is in the queue.
            KRMUIAlertView::showTip(kQueuedText);
            break;
        case Written::AlreadyQueued: AlertErrorObj::alertErrorInfo(std::string(kDownloadedText)); break;
        case Written::Failed: break;  // the store has logged it
    }
}

void DownLoadMvObj::requestErrorDown(const std::shared_ptr<net::Request>&) {
    if (loadingView_) loadingView_->hide(true);
    AlertErrorObj::alertErrorInfo(std::string(kFailedText));
}

// Writes the MV already held in downVideoDict_, without the checks or the permission request; the
// outcome is dropped.
void DownLoadMvObj::downVideo() { writeDownload(); }

DownLoadMvObj::Written DownLoadMvObj::writeDownload() {
    CoreDataObject* store = CoreDataObject::getInstance();
    const auto id = ShareDownFileObj::videoIdFrom(downVideoDict_["id"]);
    if (!store || !id) return Written::Failed;
    // Looked up afresh: the record found when the MV was checked may have been
    // deleted since, and the MV may have been queued by another action.
    bool downloaded = false;
    auto video = storedRecord(*id, &downloaded);
    if (downloaded) return Written::AlreadyQueued;
    if (!video) {
        // A new record takes the MV's fields and its id, and is saved before the download entry
        // that points to it is made.
        video = store->initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        if (!video) return Written::Failed;
        video->setDataForDict(downVideoDict_);
        video->setVideoId(*id);
        store->saveData();
    }
    theDownVideoInfo_ = video;
    // Each download entry adds one reference to the shared record.
    video->setVideoRef(video->videoRef() + 1);
    auto download = store->initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
    if (!download) return Written::Failed;
    download->setDownVideo(video);
    download->setDownState(DownVideo::Waiting);
    download->setDownDate(base::RunLoop::main().wallNow());
    store->saveData();
    // Without a network the entry stays in the store as paused instead of going to the downloader;
    // both cases report Queued.
    if (DataRequest::isReachable()) {
        ShareDownFileObj::shareDownFileObj().downfileWithVideoInfo(download);
    } else {
        download->setDownState(DownVideo::Paused);
        store->saveData();
    }
    return Written::Queued;
}

void DownLoadMvObj::bringLoadingViewFront() {
    auto screen = viewController_.lock();
    if (screen && loadingView_) screen->view()->bringSubviewToFront(loadingView_);
}

void DownLoadMvObj::cancelDown() {
    // Cancels the permission request and hides the indicator without animation.
    downReq_->cacelRequest();
    if (loadingView_) loadingView_->hide(false);
}
