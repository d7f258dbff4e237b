/*
 * Shared sharing steps for the detail pages: a dispatcher for the bar's share codes, the
 * four-network sheet and its per-network publish, a confirm prompt that opens the link screen, and
 * the WeChat send. askThenDo backs both prompts with a two-button alert whose confirm runs the
 * given callback. A WeChat send gets its share object from weixinShare first, then goes out
 * through sendToWeixin, either at once with an image in hand or through sendToWeixinWithThumbnail,
 * which fetches the thumbnail with loadImage and sends when an ImageWaiter finishes. The callbacks
 * hold the page and the share object weakly, so if either is dropped in the meantime they do
 * nothing.
 */
#include "sharing/DetailShare.h"

#include <iterator>
#include <vector>

#include "base/Analytics.h"
#include "base/RunLoop.h"
#include "core/CachedImageView.h"
#include "core/ImageObjectManager.h"
#include "sharing/ShareLoginViewController.h"
#include "ui/CueAlertView.h"
#include "uikit/Application.h"

using namespace uikit;

namespace {
// Titles of the sheet's buttons, listed in the same order in which shareToNetwork tests the
// networks.
const char* const kShareButtons[] = {"新浪微博", "QQ空间", "腾讯微博", "人人网"};

// A warning-titled alert with a cancel button that does nothing and a green confirm button;
// confirmed runs only on confirm, never on cancel.
void askThenDo(const char* message, std::function<void()> confirmed) {
    auto alert = CueAlertView::alertWithTitle(std::string(DetailShare::kWarningTitle), std::string(message));
    alert->setCancelButtonWithBlock({});
    alert->setSureButtonWithColor("green", std::move(confirmed));
    alert->show();
}

// Hands the image on once, when the cache has it or gave up.
class ImageWaiter : public CachedImageViewDelegate, public std::enable_shared_from_this<ImageWaiter> {
public:
    explicit ImageWaiter(std::function<void(const ImagePtr&)> done) : done_(std::move(done)) {}
    void managedImageSet(CachedImageView& view) override { finish(view.image()); }
    void managedImageCancelled(CachedImageView&) override { finish(nullptr); }
    // Whichever of image set, cancel or time limit comes first delivers its result, and any later
    // call finds no callback; e.g. with a time limit at 3 s and the image arriving at 5 s, only
    // the null call happens.
    void finish(const ImagePtr& image) {
        auto done = std::move(done_);
        // A moved-from std::function is left in an unspecified state, so it is cleared here to be
        // sure it is empty.
        done_ = nullptr;
        if (done) done(image);
    }
    // Held here so the cache load lives exactly as long as the waiter, that is, as long as the
    // caller keeps the returned ImageLoad.
    std::shared_ptr<CachedImageView> view;
    // Holds the time limit that loadImage schedules when it is given a wait.
    base::Scheduled timeLimit;

private:
    std::function<void(const ImagePtr&)> done_;
};
}  // namespace

// Each handled code logs its events under analyticsLabel before it runs its callback; 4 and 5 log
// the same "Share_Weixin" event and differ only in the "Weixin_Type" value.
bool DetailShare::barShareButton(int code, const char* analyticsLabel, const std::function<void()>& showSheet,
                                 const std::function<void()>& publishWeixin,
                                 const std::function<void()>& publishFromWeixin) {
    auto& analytics = base::Analytics::shared();
    switch (code) {
        case 3:
            analytics.event("Share_Video", analyticsLabel);
            showSheet();
            return true;
        case 4:
            analytics.event("Share_Weixin", analyticsLabel);
            analytics.event("Weixin_Type", "从澜声坊打开微信分享");
            publishWeixin();
            return true;
        case 5:
            analytics.event("Share_Weixin", analyticsLabel);
            analytics.event("Weixin_Type", "从微信打开澜声坊分享");
            publishFromWeixin();
            return true;
        default:
            return false;
    }
}

void DetailShare::showSheet(const std::string& title, const std::shared_ptr<ActionSheetDelegate>& delegate,
                            const ViewPtr& view) {
    // The delegate receives the tapped button, and its index is what the page hands to
    // shareToNetwork.
    auto sheet = std::make_shared<ActionSheet>(title, delegate, "取消", "",
                                               std::vector<std::string>(std::begin(kShareButtons), std::end(kShareButtons)));
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->showInView(view);
}

std::shared_ptr<ShareUtil> DetailShare::shareToNetwork(const std::shared_ptr<ViewController>& page, int index,
                                                       const Values& v) {
    // Any index outside kSina..kRenren, such as the cancel button's, gets no share object at all.
    if (index < ShareUtil::kSina || index > ShareUtil::kRenren) return nullptr;
    auto share = ShareUtil::initWithDelegate(page, index);
    // When the network is not linked, the page hears of it only if it is a ShareDelegate, and the
    // share object is still returned, unpublished.
    if (!share->isAuthorize()) {
        if (auto delegate = std::dynamic_pointer_cast<ShareDelegate>(page)) delegate->shareNoAuthorize(index);
    } else if (index == ShareUtil::kSina) {
        // Sina gets no image; Qzone also gets the title, the description and the thumbnail
        // address; Tencent gets the thumbnail address.
        share->publishWeiBoTextWithImage(v.text, ImagePtr{}, v.link);
    } else if (index == ShareUtil::kQzone) {
        share->publishWeiBoTextWithImage(v.text, v.title, v.description, v.thumbnail, v.link);
    } else if (index == ShareUtil::kTencent) {
        share->publishWeiBoTextWithImage(v.text, v.thumbnail, v.link);
    } else {
        share->publishWeiBoTextWithImage(v.text, v.link, v.link);
    }
    return share;
}

void DetailShare::askToLink(const std::shared_ptr<ViewController>& page, int type) {
    // Held weakly so the prompt does not keep a closed page alive; if the page is gone by the time
    // of confirm, nothing is presented.
    std::weak_ptr<ViewController> weak = page;
    askThenDo(kNotLinkedText, [weak, type] {
        auto self = weak.lock();
        if (!self) return;
        auto login = std::make_shared<ShareLoginViewController>();
        login->setType(type);
        self->presentModalViewController(login, true);
    });
}

std::shared_ptr<ShareUtil> DetailShare::weixinShare(const std::shared_ptr<ViewController>& page, bool answeringWeixin) {
    auto share = ShareUtil::initWithDelegate(page, ShareUtil::kWeixin);
    // An answer to WeChat's request skips this check. A new message needs weixinPublishStatus() to
    // be 2; any other status shows the install prompt, whose confirm opens the install address,
    // and returns null, dropping the share object made above.
    if (!answeringWeixin && ShareUtil::weixinPublishStatus() != 2) {
        askThenDo(kNoWeixinText, [] { Application::sharedApplication().openURL(ShareUtil::getWXAppInstallUrl()); });
        return nullptr;
    }
    return share;
}

void DetailShare::sendToWeixin(ShareUtil& share, bool answeringWeixin, const std::string& title,
                               const std::string& description, const ImagePtr& thumbnail, const std::string& link) {
    if (answeringWeixin)
        share.publishTextWithVideoFromWeixin(title, description, thumbnail, link);
    else
        share.publishWeixinTextWithVideo(title, description, thumbnail, link);
}

// The caller must hold the result until done has run, because dropping it ends the load. With no
// address or no manager, done runs with null before this returns.
DetailShare::ImageLoad DetailShare::loadImage(const std::shared_ptr<ImageObjectManager>& manager, const std::string& url,
                                              std::function<void(const ImagePtr&)> done, double wait) {
    auto waiter = std::make_shared<ImageWaiter>(std::move(done));
    if (url.empty() || !manager) {
        waiter->finish(nullptr);
        return waiter;
    }
    // A wait of 0 or below sets no time limit, so done waits on the cache alone.
    if (wait > 0) {
        // The image's own transfer may take far longer to give up.
        std::weak_ptr<ImageWaiter> weak = waiter;
        waiter->timeLimit.after(wait, [weak] {
            if (auto w = weak.lock()) w->finish(nullptr);
        });
    }
    // A 1-by-1 view that is never shown; it exists only to drive the cache load.
    waiter->view = std::make_shared<CachedImageView>(Rect{0, 0, 1, 1});
    // The waiter becomes the view's delegate, so managedImageSet or managedImageCancelled reach
    // finish.
    waiter->view->setCallbackOnSetImage(waiter);
    waiter->view->setUrl(url);
    manager->manage(waiter->view);
    return waiter;
}

DetailShare::ImageLoad DetailShare::sendToWeixinWithThumbnail(const std::shared_ptr<ShareUtil>& share,
                                                              bool answeringWeixin, const std::string& title,
                                                              const std::string& description,
                                                              const std::shared_ptr<ImageObjectManager>& manager,
                                                              const std::string& thumbnailUrl, const std::string& link) {
    // Held weakly, so a share object the page has dropped before the image comes sends nothing;
    // the texts are captured by value because the send happens later.
    std::weak_ptr<ShareUtil> weakShare = share;
    return loadImage(
        manager, thumbnailUrl,
        [weakShare, answeringWeixin, title, description, link](const ImagePtr& image) {
            if (auto s = weakShare.lock()) sendToWeixin(*s, answeringWeixin, title, description, image, link);
        },
        kThumbnailWait);
}
