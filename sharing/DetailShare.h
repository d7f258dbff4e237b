#pragma once
// What the MV page and the playlist page share of sharing: the sheet of the
// four networks, the per-network publish calls, the prompt to link a network,
// and the WeChat send (a new message, or the answer to WeChat's request). Each
// page hands in its own values; the page stays the share object's delegate.

#include <functional>
#include <memory>
#include <string>

#include "sharing/ShareUtil.h"
#include "uikit/ActionSheet.h"
#include "uikit/Image.h"
#include "uikit/ViewController.h"

class CachedImageView;
class ImageObjectManager;

class DetailShare {
public:
    static constexpr const char* kWarningTitle = "警告";
    static constexpr const char* kNotLinkedText = "您还未设置该分享账号，要现在设置吗?";
    static constexpr const char* kNoWeixinText = "您还没有安装微信，要下载安装吗？";
    // How long a message to WeChat waits for its thumbnail before it goes without one.
    static constexpr double kThumbnailWait = 3.0;

    // What one share to a network carries.
    struct Values {
        std::string text;
        std::string title;
        std::string description;
        std::string thumbnail;  // the image's address
        std::string link;
    };

    // The share codes of a detail page's bar, with their analytics under the
    // page's label: 3 the sheet, 4 a WeChat message, 5 the answer to WeChat's
    // request. False for any other code.
    static bool barShareButton(int code, const char* analyticsLabel, const std::function<void()>& showSheet,
                               const std::function<void()>& publishWeixin, const std::function<void()>& publishFromWeixin);

    // The sheet of the four networks, titled, over the view.
    static void showSheet(const std::string& title, const std::shared_ptr<uikit::ActionSheetDelegate>& delegate,
                          const uikit::ViewPtr& view);
    // A button of the sheet: for a network, a new share object (null for any
    // other button) that publishes the values, or calls its delegate's
    // shareNoAuthorize when the network is not linked.
    static std::shared_ptr<ShareUtil> shareToNetwork(const std::shared_ptr<uikit::ViewController>& page, int index,
                                                     const Values& values);
    // The prompt to link the network of the type; its confirm presents the link screen from the page.
    static void askToLink(const std::shared_ptr<uikit::ViewController>& page, int type);

    // The share object of a WeChat send. A new message needs WeChat ready for
    // it: otherwise the install prompt shows and the answer is null.
    static std::shared_ptr<ShareUtil> weixinShare(const std::shared_ptr<uikit::ViewController>& page,
                                                  bool answeringWeixin);
    // A new message, or the answer to WeChat's pending request.
    static void sendToWeixin(ShareUtil& share, bool answeringWeixin, const std::string& title,
                             const std::string& description, const uikit::ImagePtr& thumbnail, const std::string& link);

    // Loads the image at the address through the image cache, without
    // blocking, and hands it over once: null when there is no address, the
    // load fails, or (with a wait above 0) it has not come within that many
    // seconds. The load, and the call, end when the answer is dropped.
    using ImageLoad = std::shared_ptr<void>;
    [[nodiscard]] static ImageLoad loadImage(const std::shared_ptr<ImageObjectManager>& manager, const std::string& url,
                                             std::function<void(const uikit::ImagePtr&)> done, double wait = 0);
    // The message (or the answer) with the thumbnail at the address, sent as
    // soon as it has loaded; without one when there is none, it fails or it is
    // slower than kThumbnailWait: the message never hangs on the picture.
    [[nodiscard]] static ImageLoad sendToWeixinWithThumbnail(const std::shared_ptr<ShareUtil>& share,
                                                             bool answeringWeixin, const std::string& title,
                                                             const std::string& description,
                                                             const std::shared_ptr<ImageObjectManager>& manager,
                                                             const std::string& thumbnailUrl, const std::string& link);
};
