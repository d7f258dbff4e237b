#pragma once
// The row of image buttons at the bottom of the detail pages. Each tap reaches
// the delegate as an action code: 0 add to a playlist, 1 favourite, 2 download,
// 3 share, 4 send to WeChat, 5 answer WeChat's request. Type 0 (MV page) has
// five buttons, type 1 (playlist page) three, type 2 (WeChat mode) one
// full-width button whose code is 4 while isWeixinOpen is set and 5 otherwise.

#include <memory>

#include "uikit/Button.h"
#include "uikit/View.h"

class DetailBottomBarDelegate {
public:
    virtual ~DetailBottomBarDelegate() = default;
    // A delegate that leaves the taps to others answers false: it is not called.
    virtual bool answersBottomButtonTouched() const { return true; }
    virtual void bottomButtonTouched(int code) = 0;
};

class DetailBottomBar : public uikit::View {
    struct Token {};

public:
    enum Type { kMvPage = 0, kPlaylistPage = 1, kWeixinMode = 2 };

    static constexpr double kHeight = 66;
    static constexpr double kNavigationBarHeight = 44;

    static std::shared_ptr<DetailBottomBar> initWithFrame(const uikit::Rect& frame, int type);
    // Its place at the foot of a detail page: the page's view is the
    // application frame below the navigation bar, and the bar ends where the
    // screen does.
    static uikit::Rect frameAtBottom(const uikit::Rect& applicationFrame);
    DetailBottomBar(Token, const uikit::Rect& frame, int type) : uikit::View(frame), type_(type) {}
    std::string className() const override { return "DetailBottomBar"; }

    int type() const { return type_; }
    bool isWeixinOpen() const { return isWeixinOpen_; }
    void setIsWeixinOpen(bool v) { isWeixinOpen_ = v; }
    std::shared_ptr<DetailBottomBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DetailBottomBarDelegate>& d) { delegate_ = d; }  // not retained

    // The code of a button by its tag and the bar's type; -1 for a tag of no button.
    int codeForTag(int tag) const;
    void buttonTouched(uikit::Control& button);

private:
    void build();

    int type_ = 0;
    bool isWeixinOpen_ = false;
    std::weak_ptr<DetailBottomBarDelegate> delegate_;
};
