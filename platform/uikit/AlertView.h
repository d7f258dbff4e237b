#pragma once
// The system alert: a panel with a title, a message and buttons, shown in its
// own window above everything (taps elsewhere reach nothing). Buttons are
// numbered in the order added, the cancel button first when given. A tap on a
// button calls clickedButtonAtIndex, then the alert dismisses itself with that
// index (willDismiss, gone, didDismiss). didPresent comes 0.3 s after show().
// The panel's subviews are: the title label, the message label, the text
// fields of the input styles, then the buttons; subclasses may replace them in
// layoutSubviews.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TextField.h"
#include "uikit/View.h"

namespace uikit {

class AlertView;
class Window;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView&, int index) { (void)index; }
    virtual void alertViewCancel(AlertView&) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void willDismissWithButtonIndex(AlertView&, int index) { (void)index; }
    virtual void didDismissWithButtonIndex(AlertView&, int index) { (void)index; }
    virtual std::optional<bool> shouldEnableFirstOtherButton(AlertView&) { return std::nullopt; }
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public View {
public:
    static constexpr double kPresentDuration = 0.3;
    AlertView();
    AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
              const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});
    ~AlertView() override;
    std::string className() const override { return "UIAlertView"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& m);
    void setDelegate(const std::shared_ptr<AlertViewDelegate>& d) { delegate_ = d; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int i) { cancelIndex_ = i; }
    int firstOtherButtonIndex() const;
    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle s) { style_ = s; }
    std::shared_ptr<TextField> textFieldAtIndex(int index);

    bool visible() const { return visible_; }
    bool isVisible() const { return visible_; }
    virtual void show();
    virtual void dismissWithClickedButtonIndex(int index, bool animated);
    // The button views (in index order) while shown.
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    // What a tap on a button does.
    void buttonTapped(int index);

    // Alerts on screen now, lowest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    void layoutSubviews() override;

private:
    void build();
    double arrange(bool apply);
    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::vector<std::shared_ptr<Button>> buttons_;
    // The overlay window holds the panel; the window list holds the window
    // while it is shown, so that nothing is left holding either once it is not.
    std::weak_ptr<Window> window_;
    bool visible_ = false;
    bool built_ = false;
};

}  // namespace uikit
