#pragma once
// The player's share sheet: four network buttons (tags 1001 to 1004: Sina
// Weibo, Qzone, Tencent Weibo, Renren) on a background, dropping down under
// the player's share button. It is shown while its alpha is exactly 1; hidden
// it is 0 points high and transparent.
//
// The player makes it once, tells it whether it shares one MV ("VIDEO") or a
// 澜单 ("LIST") and hands it the item on every tap. Its delegate (the player,
// not retained) pauses while a share is under way and plays again when the
// share's prompt closes: a network button makes a share object whose delegate
// is the player, so the composer, the tips and the share's own prompt closing
// reach the player directly. A network not linked yet is offered its login
// page, presented by the player.

#include <memory>
#include <string>

#include "base/Value.h"
#include "sharing/ShareUtil.h"
#include "ui/CueAlertView.h"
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

class SharePanel : public uikit::View, public ShareDelegate, public CueTextViewDelegate {
public:
    static constexpr double kWidth = 199;
    static constexpr double kShownHeight = 73;
    static constexpr double kShowDuration = 0.5;
    static constexpr double kHideDuration = 0.2;
    static constexpr int kFirstButtonTag = 1001;
    static constexpr const char* kVideoType = "VIDEO";
    static constexpr const char* kListType = "LIST";
    static constexpr const char* kNoNetworkText = "网络无连接,请刷新重试!";
    static constexpr const char* kVideoText = "我正在使用#汐·澜声坊 免流量客户端# 观看%s 的《%s》,好音乐好应用，推荐给大家！";
    static constexpr const char* kListText = "我正在使用#汐·澜声坊 免流量客户端# 观看澜单《%s》,好音乐好应用，推荐给大家！";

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

    // A network button (tags 1001 to 1004): shares the item to that network,
    // or asks to link it, then folds the panel.
    void shareHandler(uikit::Button& sender);
    // The network of the type is not linked: asks whether to link it now; yes
    // presents its login page from the player.
    void shareNoAuthorize(int type) override;
    bool respondsToShareOperation(ShareDelegate::Operation) const override { return true; }
    // The not-linked question closed with this button: the player hears of it
    // unless the login page opened meanwhile.
    void dismissWithClickedButtonIndex(int index) override;

    // The link of the item shared: the web site's "video/" or "playlist/" page.
    std::string shareLink() const;
    // The share text of the item.
    std::string shareText() const;

    // Whether the player hears of the next share start and prompt closing.
    bool isFireDelegate() const { return isFireDelegate_; }
    const std::shared_ptr<ShareUtil>& shareUtil() const { return shareUtil_; }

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

    bool isVideo() const { return videoType_ == kVideoType; }

    base::Value dictionary_;
    std::string videoType_ = kVideoType;
    std::weak_ptr<SharePanelDelegate> delegate_;  // not retained
    std::shared_ptr<ShareUtil> shareUtil_;
    std::weak_ptr<CueAlertView> alert_;  // not retained: it keeps itself while shown
    bool isFireDelegate_ = true;
};
