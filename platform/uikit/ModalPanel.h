#pragma once
// A modal panel: a rounded panel with a content view, laid over a whole
// window (or any view) that it dims, taking every touch while it is there.
//
// The panel itself is the dimmed layer and is as large as the frame it is
// made with; the rounded rectangle and the content view lie on it, the
// content view over the rounded rectangle. Their frames, in the panel's
// coordinates, are the answers of roundedRectFrame() and contentViewFrame():
// by default the bounds inset by the outer margin, and that rectangle inset by
// the inner margin and the border. Subclasses override the two answers to
// place them otherwise; layoutSubviews applies them.
//
// show() fades the panel in over kShowDuration and tells the delegate
// didShowModalPanel when it has appeared; hide() fades it out over
// kHideDuration, removes it from its superview and tells didCloseModalPanel.
// A hide that interrupts the show leaves out the shown report; a second hide
// while one runs does nothing. The close button (top left corner of the
// rounded rectangle) hides the panel; it can be hidden.

#include <memory>
#include <string>

#include "uikit/Button.h"
#include "uikit/View.h"

namespace uikit {

class ModalPanel;

class ModalPanelDelegate {
public:
    virtual ~ModalPanelDelegate() = default;
    virtual void didShowModalPanel(ModalPanel& panel) { (void)panel; }
    virtual void didCloseModalPanel(ModalPanel& panel) { (void)panel; }
};

class ModalPanel : public View {
public:
    static constexpr double kShowDuration = 0.3;
    static constexpr double kHideDuration = 0.2;
    static constexpr double kCloseButtonSize = 44;

    explicit ModalPanel(const Rect& frame);
    std::string className() const override { return "ModalPanel"; }

    // Look. Margins and border in points.
    double outerMargin() const { return outerMargin_; }
    void setOuterMargin(double m) { outerMargin_ = m; setNeedsLayout(); }
    double innerMargin() const { return innerMargin_; }
    void setInnerMargin(double m) { innerMargin_ = m; setNeedsLayout(); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    Color contentColor() const { return contentColor_; }
    void setContentColor(const Color& c);
    // The dimming over what lies behind (the panel's own background).
    Color dimColor() const { return backgroundColor(); }
    void setDimColor(const Color& c) { setBackgroundColor(c); }
    bool closeButtonHidden() const;
    void setCloseButtonHidden(bool hidden);

    const std::shared_ptr<View>& roundedRect() const { return roundedRect_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Button>& closeButton() const { return closeButton_; }

    // The two frame answers, in the panel's coordinates.
    virtual Rect roundedRectFrame() const;
    virtual Rect contentViewFrame() const;

    void setDelegate(std::weak_ptr<ModalPanelDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ModalPanelDelegate> delegate() const { return delegate_.lock(); }

    // Animated, with the delegate's reports (see the top of this file). The
    // panel must be in a view tree already for show.
    void show();
    void hide();
    // Shown: appeared and not being hidden.
    bool isShown() const { return shown_; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    // The parts join the panel once it is in a tree (a view cannot take
    // subviews while it is being made).
    void attachParts();

    std::shared_ptr<View> roundedRect_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Button> closeButton_;
    double outerMargin_ = 20;
    double innerMargin_ = 10;
    double borderWidth_ = 1.5;
    double cornerRadius_ = 4;
    Color borderColor_ = Color::whiteColor();
    Color contentColor_ = Color::blackColor();
    std::weak_ptr<ModalPanelDelegate> delegate_;
    bool showing_ = false, shown_ = false, hiding_ = false;
};

}  // namespace uikit
