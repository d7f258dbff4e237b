/*
 * Lays out the bar's buttons from a fixed table for each bar type, left to right with no gaps, and
 * turns a tapped button's tag into the action code the delegate receives. The tables in buttonsOf
 * and the switch in codeForTag must agree on tags, since one tag means a different action on the
 * MV page than on the others.
 */
#include "playback/DetailBottomBar.h"

#include <vector>

#include "uikit/Image.h"

using namespace uikit;

namespace {
struct ButtonSpec {
    int tag;
    double width, height;
    const char* image;
};

// An unknown type gets the empty table, so the bar has no buttons.
const std::vector<ButtonSpec>& buttonsOf(int type) {
    static const std::vector<ButtonSpec> mvPage = {
        {1001, 64, 66, "DetailBottomBar_Add"},   {1002, 64, 66, "DetailBottomBar_Fav"},
        {1003, 64, 66, "DownButton"},            {1004, 64, 66, "DetailBottomBar_Share"},
        {1005, 64, 66, "DetailBottomBar_Weixin"},
    };
    static const std::vector<ButtonSpec> playlistPage = {
        {1001, 106, 65, "DetailBottomBar_Fav_List"},
        {1002, 108, 66, "DetailBottomBar_Share_List"},
        {1003, 106, 65, "DetailBottomBar_Weixin_List"},
    };
    static const std::vector<ButtonSpec> weixinMode = {{1006, 320, 63, "Share_FromWeixin"}};
    static const std::vector<ButtonSpec> none;
    switch (type) {
        case DetailBottomBar::kMvPage: return mvPage;
        case DetailBottomBar::kPlaylistPage: return playlistPage;
        case DetailBottomBar::kWeixinMode: return weixinMode;
        default: return none;
    }
}
}  // namespace

Rect DetailBottomBar::frameAtBottom(const Rect& applicationFrame) {
    // Example: for an application frame 320 x 460, y is 460 - 44 - 66 = 350.
    return Rect{0, applicationFrame.size.height - kNavigationBarHeight - kHeight, applicationFrame.size.width, kHeight};
}

std::shared_ptr<DetailBottomBar> DetailBottomBar::initWithFrame(const Rect& frame, int type) {
    auto bar = std::make_shared<DetailBottomBar>(Token{}, frame, type);
    bar->build();
    return bar;
}

void DetailBottomBar::build() {
    double x = 0;
    for (const auto& spec : buttonsOf(type_)) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(Rect{x, 0, spec.width, spec.height});
        button->setBackgroundImage(Image::named(std::string(spec.image) + ".png"));
        button->setBackgroundImage(Image::named(std::string(spec.image) + "_Sel.png"), ControlState::Highlighted);
        button->setAdjustsImageWhenHighlighted(false);
        button->setTag(spec.tag);
        button->addTarget(selfAs<DetailBottomBar>(), &DetailBottomBar::buttonTouched, ControlEvent::TouchUpInside);
        addSubview(button);
        // Each button starts where the previous one ends. On the MV page that is x 0, 64, 128, 192
        // and 256, filling 320 points. On the playlist page it is 106 + 108 + 106 = 320.
        x += spec.width;
    }
}

int DetailBottomBar::codeForTag(int tag) const {
    const bool mvPage = type_ == kMvPage;
    switch (tag) {
        // Tags 1001 to 1003 give 0, 1 and 2 on the MV page, but 1, 3 and 4 on the playlist page,
        // matching its favourite, share and WeChat buttons.
        case 1001: return mvPage ? 0 : 1;
        case 1002: return mvPage ? 1 : 3;
        case 1003: return mvPage ? 2 : 4;
        case 1004: return 3;
        case 1005: return 4;
        case 1006: return isWeixinOpen_ ? 4 : 5;
        default: return -1;
    }
}

void DetailBottomBar::buttonTouched(Control& button) {
    auto d = delegate();
    // The delegate is held weakly, so once it is gone a tap calls nothing.
    if (d && d->answersBottomButtonTouched()) d->bottomButtonTouched(codeForTag(button.tag()));
}
