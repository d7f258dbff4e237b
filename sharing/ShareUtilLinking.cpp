// The share object's linking side: the login views on the share login page,
// their bar and the page's closing.

#include "sharing/ShareUtil.h"

#include "uikit/Button.h"
#include "uikit/Font.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

namespace {
// The login bar's title by ShareType 0 to 3.
const char* const kBarTitles[] = {"新浪微博", "QQ账号安全登录", "腾讯微博", "人人网"};
}  // namespace

void ShareUtil::showAuthorizeView() { addBackViewAtTop(); }

void ShareUtil::addBackViewAtTop() {
    auto host = delegate();
    if (!host) return;
    auto title = std::make_shared<uikit::ImageView>(uikit::Image::named("title_btn.png"));
    title->setFrame(uikit::Rect{0, 0, 320, 30});
    auto close = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    close->setFrame(uikit::Rect{290, 2, 25, 25});
    close->setBackgroundImage(uikit::Image::named("closeimg.png"));
    close->setImage(uikit::Image::named("close_btn_src_normal.png"));
    close->setShowsTouchWhenHighlighted(true);
    std::weak_ptr<ShareUtil> weak = weak_from_this();
    close->addTarget(weak_from_this(), [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->cancel();
    }, uikit::ControlEvent::TouchUpInside);
    auto label = std::make_shared<uikit::Label>(uikit::Rect{16, 2, 320, 26});
    label->setFont(uikit::Font::systemFont(14));
    label->setTextColor(uikit::Color::whiteColor());
    label->setBackgroundColor(uikit::Color::clearColor());
    if (type_ >= kSina && type_ <= kRenren) label->setText(kBarTitles[type_]);
    loginBar_ = {title, close, label};
    for (auto& v : loginBar_) host->view()->addSubview(v);
}

void ShareUtil::cancel() { toBackViewController(); }

void ShareUtil::toBackViewController() {
    if (auto host = delegate()) host->dismissModalViewControllerAnimated(true);
}
