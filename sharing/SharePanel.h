#pragma once
// The player's share sheet: four network buttons (tags 1001 to 1004: Sina
// Weibo, Qzone, Tencent Weibo, Renren) on a background, dropping down under
// the player's share button. It is shown while its alpha is exactly 1; hidden
// it is 0 points high and transparent.
//
// The player makes it once, tells it whether it shares one MV ("VIDEO") or a
// 澜单 ("LIST") and hands it the item on every tap. Its delegate (the player,
// not retained) pauses while a share is under way and plays again when the
// share's prompt closes.

#include <memory>
#include <string>

#include "base/Value.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/View.h"

class SharePanelDelegate {
public:
    virtual ~SharePanelDelegate() = default;
    // A share has started.
    virtual void shareBeginHandler() = 0;
    // A prompt of the share has closed with this button.
    virtual void dismissWithClickedButtonIndex(int index) = 0;
};

class SharePanel : public uikit::View {
public:
    static constexpr double kWidth = 199;
    static constexpr double kShownHeight = 73;
    static constexpr double kShowDuration = 0.5;
    static constexpr double kHideDuration = 0.2;
    static constexpr int kFirstButtonTag = 1001;
    static constexpr const char* kVideoType = "VIDEO";
    static constexpr const char* kListType = "LIST";
    static constexpr const char* kNoNetworkText = "网络无连接,请刷新重试!";

    // A hidden panel (alpha 0, 199 by 0 points at the origin) with its buttons.
    static std::shared_ptr<SharePanel> init();
    explicit SharePanel(const uikit::Rect& frame);
    std::string className() const override { return "SharePanel"; }

    // Drops the panel down over 0.5 s, in front of its superview; without a
    // network it says so and stays hidden.
    void show();
    // Folds it up over 0.2 s.
    void hide();
    // The alpha is exactly 1 (a panel caught in mid-fade counts as hidden).
    bool visiable() const;

    const base::Value& dictionary() const { return dictionary_; }
    void setDictionary(const base::Value& d) { dictionary_ = d; }
    const std::string& videoType() const { return videoType_; }
    void setVideoType(const std::string& t) { videoType_ = t; }
    std::shared_ptr<SharePanelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<SharePanelDelegate>& d) { delegate_ = d; }

    std::shared_ptr<uikit::ImageView> backgroundView;
    // The network buttons, by tag order.
    std::shared_ptr<uikit::Button> buttons[4];

private:
    void assemble();
    // The frame with its origin and width kept and this height.
    void setHeight(double height);

    base::Value dictionary_;
    std::string videoType_ = kVideoType;
    std::weak_ptr<SharePanelDelegate> delegate_;  // not retained
};
