#pragma once
// An input bar: a text field and a cancel button that empties it.

#include <memory>

#include "uikit/Button.h"
#include "uikit/TextField.h"
#include "uikit/View.h"

class KRMUIInputView : public uikit::View {
    struct Token {};

public:
    // The bar's field and button as the interface file lays them out.
    static std::shared_ptr<KRMUIInputView> create(uikit::Rect frame);
    KRMUIInputView(Token, uikit::Rect frame) : uikit::View(frame) {}

    std::shared_ptr<uikit::TextField> fieldText() const { return fieldText_; }
    void setFieldText(std::shared_ptr<uikit::TextField> f) { fieldText_ = std::move(f); }
    std::shared_ptr<uikit::Button> cacelBtn() const { return cacelBtn_; }
    void setCacelBtn(std::shared_ptr<uikit::Button> b) { cacelBtn_ = std::move(b); }

    // Empties the field and hides the button, only when the field had text.
    void clickCancelBtn(uikit::Button& sender);

    std::string className() const override { return "KRMUIInputView"; }

private:
    void awakeFromNib();

    std::shared_ptr<uikit::TextField> fieldText_;
    std::shared_ptr<uikit::Button> cacelBtn_;
};
