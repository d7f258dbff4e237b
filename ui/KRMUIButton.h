#pragma once
// The product's button: a navigation-bar button with an image and a short
// white title, or a resend button with a one-second countdown. A running
// countdown is listed by its key on the settings board, so that the time spent
// in the background can be credited to it.

#include <functional>
#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "uikit/Button.h"
#include "uikit/Image.h"
#include "uikit/Label.h"

class KRMUIButtonDelegate {
public:
    virtual ~KRMUIButtonDelegate() = default;
    // Both optional: answer false from the responds* query to leave one out.
    virtual bool respondsToCountdownBeginning() const { return true; }
    virtual bool respondsToCountdownEnding() const { return true; }
    virtual void countdownBeginning() {}
    virtual void countdownEnding() {}
};

class KRMUIButton : public uikit::Button {
public:
    using Action = std::function<void(uikit::Button&)>;

    static std::shared_ptr<KRMUIButton> buttonWithType(uikit::ButtonType type);
    explicit KRMUIButton(uikit::ButtonType type = uikit::ButtonType::Custom);
    ~KRMUIButton() override;

    // A bar button: images stretched for the normal and highlighted states, the
    // title in a white 12 pt label at (12, 6); width max(title + 20, image width), height 30.
    KRMUIButton& configureForBackButtonWithTitle(const std::string& title, Action action,
                                                 std::shared_ptr<uikit::Image> normalImg,
                                                 std::shared_ptr<uikit::Image> clickedImg);

    // Starts the countdown; does nothing while one runs on this button.
    void countdownBegin();
    void countdownEnd();

    int countdownNum() const { return countdownNum_; }
    void setCountdownNum(int n) { countdownNum_ = n; }
    std::shared_ptr<uikit::Image> countdownImage() const { return countdownImage_; }
    void setCountdownImage(std::shared_ptr<uikit::Image> i) { countdownImage_ = std::move(i); }
    std::shared_ptr<uikit::Image> countdownImageSel() const { return countdownImageSel_; }
    void setCountdownImageSel(std::shared_ptr<uikit::Image> i) { countdownImageSel_ = std::move(i); }
    const std::string& countdownKey() const { return countdownKey_; }
    void setCountdownKey(std::string k) { countdownKey_ = std::move(k); }
    std::weak_ptr<KRMUIButtonDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<KRMUIButtonDelegate> d) { delegate_ = std::move(d); }

    std::string className() const override { return "KRMUIButton"; }

private:
    void changeCountDownNum();
    void countdown();
    void showCount();

    std::shared_ptr<uikit::Image> normalImage_;
    std::shared_ptr<uikit::Label> countdownLabel_;
    // The run loop holds a scheduled timer, and the timer this button while it
    // counts: the button only refers to it, so that nothing is left holding
    // either once the loop has dropped it.
    std::weak_ptr<base::Timer> timer_;
    // When the count reaches 0, on the run loop's wall clock: the count
    // follows the time that really passes, in the background or not.
    double countdownEndTime_ = 0;
    int countdownNum_ = 0;
    std::shared_ptr<uikit::Image> countdownImage_;
    std::shared_ptr<uikit::Image> countdownImageSel_;
    std::string countdownKey_;
    std::weak_ptr<KRMUIButtonDelegate> delegate_;
};
