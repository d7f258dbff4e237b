/*
 * Declares a view that wraps an inner uikit::TextField in parts of its own and also acts as that
 * field's TextFieldDelegate. The field's editing questions and events therefore reach
 * KRMUITextField first, and then the owner through a weakly held KRMUITextFieldDelegate. Outside
 * code gets instances only through create(), since the constructor takes a private Token. The
 * parts are exposed through shared_ptr accessors; the images and the enabled flag take effect
 * through setters defined in the implementation.
 */
#pragma once
// The account screens' input line: a background picture, an optional icon, an
// inner text field and a clear button of its own that shows while the field
// has text. The inner field's events are forwarded to the delegate.

#include <memory>

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/TextField.h"

class KRMUITextField;

// All optional; the defaults answer as if the delegate had no such operation.
class KRMUITextFieldDelegate {
public:
    virtual ~KRMUITextFieldDelegate() = default;
    // Answering true lets editing begin; a delegate overrides this to refuse it.
    virtual bool textFieldShouldBeginEditing(uikit::TextField&) { return true; }
    virtual void textFieldDidBeginEditing(uikit::TextField&) {}
    virtual void textFieldDidEndEditing(uikit::TextField&) {}
    // True accepts the replacement text for the range.
    virtual bool shouldChangeCharactersInRange(uikit::TextField&, uikit::TextRange, const std::string&) {
        return true;
    }
    virtual void clearButtonTouches() {}
};

class KRMUITextField : public uikit::View, public uikit::TextFieldDelegate {
    // Only members of KRMUITextField can name Token, so outside code cannot call the public
    // constructor and must go through create(), which hands the view back in a shared_ptr.
    struct Token {};

public:
    static std::shared_ptr<KRMUITextField> create(uikit::Rect frame);
    KRMUITextField(Token, uikit::Rect frame) : uikit::View(frame) {}

    std::shared_ptr<uikit::TextField> textField() const { return textField_; }
    std::shared_ptr<uikit::Button> clearButton() const { return clearButton_; }
    std::shared_ptr<uikit::ImageView> iconImageView() const { return iconImageView_; }

    std::shared_ptr<uikit::Image> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<uikit::Image> image);
    std::shared_ptr<uikit::Image> icon() const { return icon_; }
    void setIcon(std::shared_ptr<uikit::Image> image);
    std::shared_ptr<uikit::Image> clearImage() const { return clearImage_; }
    void setClearImage(std::shared_ptr<uikit::Image> image);
    std::shared_ptr<uikit::Image> clearImageSel() const { return clearImageSel_; }
    void setClearImageSel(std::shared_ptr<uikit::Image> image);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::weak_ptr<KRMUITextFieldDelegate> delegate() const { return delegate_; }
    // Held weakly: the field does not keep its delegate alive.
    void setDelegate(std::weak_ptr<KRMUITextFieldDelegate> d) { delegate_ = std::move(d); }

    void layoutSubviews() override;
    void clearButtonClickHandler();

    // The inner field's delegate.
    bool textFieldShouldBeginEditing(uikit::TextField& field) override;
    void textFieldDidBeginEditing(uikit::TextField& field) override;
    void textFieldDidEndEditing(uikit::TextField& field) override;
    bool shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                const std::string& replacement) override;

    std::string className() const override { return "KRMUITextField"; }

private:
    void addSubviews();
    void placeField(bool besideIcon);

    std::shared_ptr<uikit::Button> clearButton_;
    std::shared_ptr<uikit::ImageView> backgroundImageView_;
    std::shared_ptr<uikit::ImageView> iconImageView_;
    std::shared_ptr<uikit::TextField> textField_;
    std::shared_ptr<uikit::Image> backgroundImage_;
    std::shared_ptr<uikit::Image> icon_;
    std::shared_ptr<uikit::Image> clearImage_;
    std::shared_ptr<uikit::Image> clearImageSel_;
    std::weak_ptr<KRMUITextFieldDelegate> delegate_;
    // The field starts enabled until setEnabled says otherwise.
    bool enabled_ = true;
};
