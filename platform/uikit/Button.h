/*
 * Declares the button control, whose per-state title, title colour, shadow colour, image and
 * background image live in maps keyed by control-state combinations. Content setters store into a
 * map and at once refresh the owned title label and image view, while the inset setters only mark
 * layout as needed. The current-content accessors read state() through the same fallback lookup as
 * the per-state getters.
 */
#pragma once
// A button: per-state title, title colour, image and background image; the
// content of the current state falls back to the normal state's.

#include <map>

#include "uikit/Control.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

namespace uikit {

// The type chooses the default Normal title colour and, for the disclosure, info and contact-add
// kinds, a built-in 22 by 22 image.
enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);
    explicit Button(ButtonType type);
    // Unlike the ButtonType constructor, fills the subviews with the initial content before
    // returning.
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    std::string className() const override { return "UIButton"; }
    ButtonType buttonType() const { return type_; }

    // Each setter overwrites the entry for exactly the given combination, Normal by default, and
    // refreshes the shown content at once.
    void setTitle(const std::string& title, ControlStates state = ControlState::Normal);
    void setTitleColor(const Color& color, ControlStates state = ControlState::Normal);
    void setTitleShadowColor(const Color& color, ControlStates state = ControlState::Normal);
    void setImage(const std::shared_ptr<Image>& image, ControlStates state = ControlState::Normal);
    void setBackgroundImage(const std::shared_ptr<Image>& image, ControlStates state = ControlState::Normal);
    std::string titleForState(ControlStates state) const;
    Color titleColorForState(ControlStates state) const;
    std::shared_ptr<Image> imageForState(ControlStates state) const;
    std::shared_ptr<Image> backgroundImageForState(ControlStates state) const;

    // Resolved from state() by the same fallbacks as the per-state getters.
    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ImageView> imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    // Inset setters do not call updateContent, so frames change only when layout runs again.
    void setContentEdgeInsets(EdgeInsets e) { contentInsets_ = e; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets e) { titleInsets_ = e; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets e) { imageInsets_ = e; setNeedsLayout(); }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool v) { adjustsImageWhenHighlighted_ = v; }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool v) { adjustsImageWhenDisabled_ = v; }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool v) { showsTouchWhenHighlighted_ = v; }
    bool reversesTitleShadowWhenHighlighted() const { return reversesShadow_; }
    void setReversesTitleShadowWhenHighlighted(bool v) { reversesShadow_ = v; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    std::string contentDescription() const override;
    std::vector<std::string> imageNames() const override;

protected:
    void stateDidChange() override;
    // Puts the current state's content into the title label and image view.
    void updateContent();

private:
    void setup();
    template <class T>
    static T lookup(const std::map<ControlStates, T>& m, ControlStates s, const T& fallback);
    ButtonType type_ = ButtonType::Custom;
    std::map<ControlStates, std::string> titles_;
    std::map<ControlStates, Color> titleColors_;
    std::map<ControlStates, Color> titleShadowColors_;
    std::map<ControlStates, std::shared_ptr<Image>> images_;
    std::map<ControlStates, std::shared_ptr<Image>> backgrounds_;
    // Created once in setup and kept for the button's life; they are subviews only while they have
    // content.
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
    bool reversesShadow_ = false;
};

}  // namespace uikit
