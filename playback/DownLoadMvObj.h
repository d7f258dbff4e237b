#pragma once
// The download action of a screen: checks that one MV may be downloaded
// (network, the MV's status and id, free space, not downloaded already) and
// says why not; otherwise it writes the download record and hands it to the
// download engine. Its progress indicator, labelled "添加下载队列中", lies on
// the screen's view.
//
// An MV that passes the checks is queued only once the server consents
// ("download/video.json"); a refusal or a failed request says why and queues
// nothing.

#include <memory>

#include "base/Value.h"
#include "core/VideoInfo.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/ViewController.h"

class DataRequest;

namespace net {
class Request;
}

class DownLoadMvObj : public std::enable_shared_from_this<DownLoadMvObj> {
public:
    static constexpr const char* kIndicatorText = "添加下载队列中";
    static constexpr const char* kNoNetworkText = "网络无连接,请稍后重试";
    static constexpr const char* kGoneText = "对不起，您所访问的视频已不存在!";
    static constexpr const char* kBlockedText = "对不起，您所在的区域因版权问题无法下载该视频!";
    static constexpr const char* kLowSpaceTitle = "提示";
    static constexpr const char* kLowSpaceText = "你的手机存储空间不多了!";
    static constexpr const char* kDownloadedText = "您已经下载过此MV";
    static constexpr const char* kQueuedText = "添加到下载队列成功";
    static constexpr const char* kFailedText = "网络无连接,请稍后重试!";
    static constexpr const char* kPermissionPath = "download/video.json";
    // Free megabytes at or below which nothing is downloaded.
    static constexpr double kMinFreeMegabytes = 300;

    static std::shared_ptr<DownLoadMvObj> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen);
    DownLoadMvObj();
    ~DownLoadMvObj();

    // The MV last accepted for a download (null before) and its stored record, if any.
    const base::Value& downVideoDict() const { return downVideoDict_; }
    const std::shared_ptr<VideoInfo>& theDownVideoInfo() const { return theDownVideoInfo_; }
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }

    // Null does nothing. Checks the MV and asks the server's consent; the
    // download is written when it comes.
    void downVideo(const base::Value& dict);
    // Writes the records of the MV last accepted (its stored MV, one more
    // reference to it, a download waiting since now) and hands the download to
    // the engine; without a network the download is paused instead. Nothing is
    // written when the MV has a download already.
    void downVideo();
    // The indicator to the top of the screen's view (the player's controls cover it).
    void bringLoadingViewFront();
    // The screen stops what it showed (the player closing): the request in
    // flight is dropped without a callback and the indicator goes without animation.
    void cancelDown();

    void requestSuccessDown(const base::Value& reply);
    void requestErrorDown(const std::shared_ptr<net::Request>& failed);

private:
    enum class Written { Queued, AlreadyQueued, Failed };
    Written writeDownload();
    // The stored records of an MV, newest id first; sets *downloaded when one
    // of them has a download. The last one examined is answered (null when none).
    static std::shared_ptr<VideoInfo> storedRecord(std::int64_t videoId, bool* downloaded);

    std::weak_ptr<uikit::ViewController> viewController_;  // not retained
    std::unique_ptr<DataRequest> downReq_;
    base::Value downVideoDict_;
    std::shared_ptr<VideoInfo> theDownVideoInfo_;
    std::shared_ptr<KRMLoadingHUD> loadingView_;
};
