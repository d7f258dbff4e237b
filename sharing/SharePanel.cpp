#include "sharing/SharePanel.h"

#include "core/DataRequest.h"
#include "ui/AlertErrorObj.h"
#include "ui/KRMUIButton.h"
#include "uikit/Image.h"

namespace {

constexpr const char* kButtonImages[4] = {"Moive_Share_Sina", "Moive_Share_Qzone", "Moive_Share_Tencent",
                                          "Moive_Share_Renren"};

}  // namespace

std::shared_ptr<SharePanel> SharePanel::init() {
    auto panel = std::make_shared<SharePanel>(uikit::Rect{0, 0, kWidth, 0});
    panel->assemble();
    return panel;
}

SharePanel::SharePanel(const uikit::Rect& frame) : uikit::View(frame) {}

void SharePanel::assemble() {
    setAlpha(0);
    setClipsToBounds(true);
    backgroundView = std::make_shared<uikit::ImageView>(uikit::Image::named("Moive_Share_Background.png"));
    backgroundView->setFrame({0, 0, kWidth, kShownHeight});
    addSubview(backgroundView);
    double x = 12;
    for (int i = 0; i < 4; ++i) {
        auto button = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
        button->setFrame({x, 20, 40, 40});
        button->setTag(kFirstButtonTag + i);
        const std::string image = kButtonImages[i];
        button->setImage(uikit::Image::named(image + ".png"));
        button->setImage(uikit::Image::named(image + "_Sel.png"), uikit::ControlState::Highlighted);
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
    if (!DataRequest::isReachable()) {
        AlertErrorObj::alertErrorInfo(std::string(kNoNetworkText));
        return;
    }
    if (auto parent = superview()) parent->bringSubviewToFront(selfAs<SharePanel>());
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

bool SharePanel::visiable() const { return alpha() == 1.0; }
