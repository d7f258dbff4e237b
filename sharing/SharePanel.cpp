/*
 * The player's share panel builds four network buttons, opens and folds itself with animations,
 * and on a tap builds the item's text and link from the dictionary, then publishes or asks to
 * link. isFireDelegate_ is the flag these steps share: a Renren post, or confirming the link
 * prompt, clears it so that the next shareBeginHandler or dismissWithClickedButtonIndex is not
 * passed on, and each of those steps sets it back to true afterwards.
 */
#include "sharing/SharePanel.h"

#include "base/Analytics.h"
#include "core/DataRequest.h"
#include "core/ShareConfig.h"
#include "sharing/ShareLoginViewController.h"
#include "ui/AlertErrorObj.h"
#include "ui/KRMUIButton.h"
#include "uikit/Image.h"
#include "uikit/ViewController.h"

namespace {

// Image names in tag order, 1001 to 1004.
constexpr const char* kButtonImages[4] = {"Moive_Share_Sina", "Moive_Share_Qzone", "Moive_Share_Tencent",
                                          "Moive_Share_Renren"};
// The analytics label of each network, by button.
constexpr const char* kNetworkLabels[4] = {"新浪微博", "QQ空间", "腾讯微博", "人人网"};
constexpr const char* kWarningTitle = "警告";
constexpr const char* kNotLinkedText = "您还未设置该分享账号，要现在设置吗?";

// The pattern with each "%s" replaced by the next value, taken as plain text.
std::string fill(const std::string& pattern, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    size_t from = 0;
    for (size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s", from)) {
        out += pattern.substr(from, at - from);
        if (value != values.end()) out += *value++;
        from = at + 2;
    }
    return out + pattern.substr(from);
}

}  // namespace

std::shared_ptr<SharePanel> SharePanel::init() {
    auto panel = std::make_shared<SharePanel>(uikit::Rect{0, 0, kWidth, 0});
    panel->assemble();
    return panel;
}

SharePanel::SharePanel(const uikit::Rect& frame) : uikit::View(frame) {}

void SharePanel::assemble() {
    // It starts transparent and clipped, so the buttons at y 20 stay out of sight while the height
    // is 0.
    setAlpha(0);
    setClipsToBounds(true);
    backgroundView = std::make_shared<uikit::ImageView>(uikit::Image::named("Moive_Share_Background.png"));
    backgroundView->setFrame({0, 0, kWidth, kShownHeight});
    addSubview(backgroundView);
    // x starts at 12 and steps by 45, giving 12, 57, 102 and 147; the last button ends at 187,
    // inside the width of 199.
    double x = 12;
    for (int i = 0; i < 4; ++i) {
        auto button = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
        button->setFrame({x, 20, 40, 40});
        // shareHandler gets the network back as tag minus 1001.
        button->setTag(kFirstButtonTag + i);
        const std::string image = kButtonImages[i];
        button->setImage(uikit::Image::named(image + ".png"));
        button->setImage(uikit::Image::named(image + "_Sel.png"), uikit::ControlState::Highlighted);
        // Held weakly so the buttons do not keep the panel alive; a sender that is not a Button is
        // ignored.
        std::weak_ptr<SharePanel> weak = selfAs<SharePanel>();
        button->addTarget(weak, [weak](uikit::Control& sender) {
            auto self = weak.lock();
            auto tapped = dynamic_cast<uikit::Button*>(&sender);
            if (self && tapped) self->shareHandler(*tapped);
        }, uikit::ControlEvent::TouchUpInside);
        addSubview(button);
        buttons[i] = button;
        x += 40 + 5;
    }
}

void SharePanel::setHeight(double height) {
    auto f = frame();
    setFrame({f.origin.x, f.origin.y, kWidth, height});
}

void SharePanel::show() {
    // Without a network it only shows the alert and stays as it is.
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    isFireDelegate_ = true;
    if (auto parent = superview()) parent->bringSubviewToFront(selfAs<SharePanel>());
    // Starts from the folded state, so the drop-down always runs from 0 points.
    setAlpha(0);
    setHeight(0);
    auto self = selfAs<SharePanel>();
    uikit::View::animate(kShowDuration, [self] {
        self->setHeight(kShownHeight);
        self->setAlpha(1);
    });
}

void SharePanel::hide() {
    auto self = selfAs<SharePanel>();
    uikit::View::animate(kHideDuration, [self] {
        self->setHeight(0);
        self->setAlpha(0);
    });
}

// An exact comparison, so any alpha partway through a fade counts as hidden.
bool SharePanel::visiable() const { return alpha() == 1.0; }

std::string SharePanel::shareLink() const {
    // For example, a video with id "42" gives the web site followed by "video/42".
    return ShareConfig::webSite() + (isVideo() ? "video/" : "playlist/") + dictionary_.stringValue("id");
}

std::string SharePanel::shareText() const {
    if (isVideo()) return fill(kVideoText, {dictionary_.stringValue("artistName"), dictionary_.stringValue("title")});
    return fill(kListText, {dictionary_.stringValue("title")});
}

void SharePanel::shareHandler(uikit::Button& sender) {
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    const std::string link = shareLink();
    const std::string text = shareText();
    const std::string thumbnail = dictionary_.stringValue("thumbnailPic");
    const std::string description = dictionary_.stringValue("description");
    const std::string title = dictionary_.stringValue("title");
    auto& analytics = base::Analytics::shared();
    analytics.event("Share_Video", isVideo() ? "MV播放" : "澜单播放");

    // For example, tag 1003 gives index 2.
    const int index = sender.tag() - kFirstButtonTag;
    const bool network = index >= ShareUtil::kSina && index <= ShareUtil::kRenren;
    // The player, when the delegate is a view controller, becomes the share object's delegate.
    auto player = std::dynamic_pointer_cast<uikit::ViewController>(delegate());
    if (network) {
        shareUtil_ = ShareUtil::initWithDelegate(player, index);
        if (!shareUtil_->isAuthorize()) {
            // The panel's own prompt, not the player's.
            shareNoAuthorize(index);
        } else if (index == ShareUtil::kSina) {
            shareUtil_->publishWeiBoTextWithImage(text, uikit::ImagePtr{}, link);
        } else if (index == ShareUtil::kQzone) {
            shareUtil_->publishWeiBoTextWithImage(text, title, description, thumbnail, link);
        } else if (index == ShareUtil::kTencent) {
            shareUtil_->publishWeiBoTextWithImage(text, thumbnail, link);
        } else {
            // Renren posts at once, without a prompt: the player neither pauses nor resumes.
            isFireDelegate_ = false;
            shareUtil_->publishWeiBoTextWithImage(text, link, link);
        }
    }
    analytics.event("Share_Type", network ? kNetworkLabels[index] : "");
    // Only this one start is skipped when the flag is clear, because the flag is set back right
    // after.
    if (isFireDelegate_)
        if (auto d = delegate()) d->shareBeginHandler();
    isFireDelegate_ = true;
    hide();
}

void SharePanel::shareNoAuthorize(int type) {
    auto alert = CueAlertView::alertWithTitle(std::string(kWarningTitle), std::string(kNotLinkedText));
    // The panel is the alert's delegate, so the prompt's closing arrives at
    // dismissWithClickedButtonIndex here.
    alert->setDelegate(std::weak_ptr<CueTextViewDelegate>(selfAs<SharePanel>()));
    alert->setCancelButtonWithBlock({});
    std::weak_ptr<SharePanel> weak = selfAs<SharePanel>();
    alert->setSureButtonWithColor("green", [weak, type] {
        auto self = weak.lock();
        if (!self) return;
        // The login page opens over the player, which stays paused under it.
        self->isFireDelegate_ = false;
        auto login = std::make_shared<ShareLoginViewController>();
        login->setType(type);
        if (auto player = std::dynamic_pointer_cast<uikit::ViewController>(self->delegate()))
            player->presentModalViewController(login, true);
    });
    // Kept weakly, as the header notes.
    alert_ = alert;
    alert->show();
}

void SharePanel::dismissWithClickedButtonIndex(int index) {
    // Passed on to the player unless the login page has opened; then the flag is set back for the
    // next share.
    if (isFireDelegate_)
        if (auto d = delegate()) d->dismissWithClickedButtonIndex(index);
    isFireDelegate_ = true;
}
