#pragma once
// The self-closing toast: a system alert whose own content is replaced by a
// 235-point image panel with an icon and one line of text (its title). Type 0
// is the tip toast, type 1 the error toast; it closes itself hideTimeInterval
// seconds after it is first laid out.

#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/TextField.h"

class KRMUIAlertView;

class KRMUIAlertViewDelegate {
public:
    virtual ~KRMUIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(KRMUIAlertView& alert, int index, const std::string& input) = 0;
};

class KRMUIAlertView : public uikit::AlertView {
public:
    KRMUIAlertView();
    explicit KRMUIAlertView(uikit::Point point);

    // Shows a tip toast (type 0) titled with the text.
    static void showTip(const std::string& title);

    void layoutSubviews() override;
    void show() override;
    void hide();

    double hideTimeInterval() const { return hideTimeInterval_; }
    void setHideTimeInterval(double s) { hideTimeInterval_ = s; }
    int type() const { return type_; }
    void setType(int t) { type_ = t; }
    double titleX() const { return titleX_; }
    void setTitleX(double x) { titleX_ = x; }
    std::shared_ptr<uikit::ImageView> icon() const { return icon_; }
    void setIcon(std::shared_ptr<uikit::ImageView> v) { icon_ = std::move(v); }

    // Dialog forms (types 2 to 4); nothing in the product shows them.
    std::shared_ptr<uikit::Button> okButton() const { return okButton_; }
    std::weak_ptr<KRMUIAlertViewDelegate> alertViewDelegate() const { return alertViewDelegate_; }
    void setAlertViewDelegate(std::weak_ptr<KRMUIAlertViewDelegate> d) { alertViewDelegate_ = std::move(d); }
    int inputType() const { return inputType_; }
    void setInputType(int t) { inputType_ = t; }
    double iconX() const { return iconX_; }
    void setIconX(double x) { iconX_ = x; }
    const std::string& originalInputText() const { return originalInputText_; }
    void setOriginalInputText(std::string t) { originalInputText_ = std::move(t); }

    std::string className() const override { return "KRMUIAlertView"; }

private:
    void buildToast();
    void buildDialog();
    void onButtonPress(int index);

    uikit::Point point_{0, 0};
    std::shared_ptr<uikit::TextField> inputTextField_;
    std::shared_ptr<uikit::Button> okButton_;
    double hideTimeInterval_ = 0.8;
    int type_ = 0;
    double titleX_ = 0;
    std::weak_ptr<KRMUIAlertViewDelegate> alertViewDelegate_;
    int inputType_ = 0;
    double iconX_ = 0;
    std::string originalInputText_;
    std::shared_ptr<uikit::ImageView> icon_;
    bool built_ = false;
    base::Scheduled scheduled_;
};
