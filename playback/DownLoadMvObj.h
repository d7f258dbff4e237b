#pragma once
// The download action of a screen: checks that one MV may be downloaded
// (network, the MV's status and id, free space, not downloaded already) and
// says why not; otherwise it writes the download record and hands it to the
// download engine. Its progress indicator, labelled "添加下载队列中", lies on
// the screen's view.
//
// The server's consent ("download/video.json") is not asked yet: an accepted
// MV is queued at once.

#include <memory>

#include "base/Value.h"
#include "core/VideoInfo.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/ViewController.h"

class DownLoadMvObj {
public:
    static constexpr const char* kIndicatorText = "添加下载队列中";
    static constexpr const char* kNoNetworkText = "网络无连接,请稍后重试";
    static constexpr const char* kGoneText = "对不起，您所访问的视频已不存在!";
    static constexpr const char* kBlockedText = "对不起，您所在的区域因版权问题无法下载该视频!";
    static constexpr const char* kLowSpaceTitle = "提示";
    static constexpr const char* kLowSpaceText = "你的手机存储空间不多了!";
    static constexpr const char* kDownloadedText = "您已经下载过此MV";
    static constexpr const char* kQueuedText = "添加到下载队列成功";
    // Free megabytes at or below which nothing is downloaded.
    static constexpr double kMinFreeMegabytes = 300;

    static std::shared_ptr<DownLoadMvObj> initWithTheViewController(const std::shared_ptr<uikit::ViewController>& screen);

    // The MV last accepted for a download (null before) and its stored record, if any.
    const base::Value& downVideoDict() const { return downVideoDict_; }
    const std::shared_ptr<VideoInfo>& theDownVideoInfo() const { return theDownVideoInfo_; }
    const std::shared_ptr<KRMLoadingHUD>& loadingView() const { return loadingView_; }

    // Null does nothing.
    void downVideo(const base::Value& dict);
    // Writes the records of the MV last accepted (its stored MV, one more
    // reference to it, a download waiting since now) and hands the download to
    // the engine; without a network the download is paused instead.
    void downVideo();
    // The screen stops what it showed (the player closing): the indicator goes
    // without animation. (No request of this action is sent yet.)
    void cancelDown();

private:
    std::weak_ptr<uikit::ViewController> viewController_;  // not retained
    base::Value downVideoDict_;
    std::shared_ptr<VideoInfo> theDownVideoInfo_;
    std::shared_ptr<KRMLoadingHUD> loadingView_;
};
