/*
 * Implements the fading loading overlay. create builds a transparent view holding a dark rounded
 * panel with a centred label, and the indicator inside the panel is replaced whenever the mode or
 * the custom view changes. layoutSubviews sizes the panel around the indicator and the label and
 * centres it. show prepares the indicators if no setter has done so yet, then fades the alpha up.
 * hide fades it down and hides the view once the fade finishes.
 */
#include "ui/ProgressHUD.h"

#include <algorithm>

#include "uikit/ActivityIndicatorView.h"

namespace {
constexpr double kFade = 0.3;
constexpr double kMargin = 20;
constexpr double kPadding = 4;
}  // namespace

// A round determinate progress view; it shows its progress as text for the readers of the screen.
class RoundProgressView : public uikit::View {
public:
    RoundProgressView() : uikit::View(uikit::Rect{0, 0, 37, 37}) { setBackgroundColor(uikit::Color::clearColor()); }
    std::string className() const override { return "RoundProgressView"; }
};

// With no view to cover, the frame falls back to a 320 by 480 rectangle.
ProgressHUD::ProgressHUD(const std::shared_ptr<uikit::View>& over)
    : uikit::View(over ? over->bounds() : uikit::Rect{0, 0, 320, 480}) {}

std::shared_ptr<ProgressHUD> ProgressHUD::create(const std::shared_ptr<uikit::View>& over) {
    auto hud = std::make_shared<ProgressHUD>(over);
    hud->build();
    return hud;
}

void ProgressHUD::build() {
    setBackgroundColor(uikit::Color::clearColor());
    // Starts fully transparent so that the first show can fade in.
    setAlpha(0);
    panel_ = std::make_shared<uikit::View>(uikit::Rect{0, 0, 120, 100});
    panel_->setBackgroundColor(uikit::Color::withWhite(0, 0.8));
    panel_->layer().cornerRadius = 10;
    addSubview(panel_);
    label_ = std::make_shared<uikit::Label>(uikit::Rect{0, 0, 0, 0});
    label_->setFont(uikit::Font::boldSystemFont(16));
    label_->setTextColor(uikit::Color::whiteColor());
    label_->setBackgroundColor(uikit::Color::clearColor());
    label_->setTextAlignment(uikit::TextAlignment::Center);
    panel_->addSubview(label_);
}

void ProgressHUD::setMode(Mode m) {
    mode_ = m;
    updateIndicators();
    indicatorsReady_ = true;
    setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<uikit::View> v) {
    customView_ = std::move(v);
    updateIndicators();
    indicatorsReady_ = true;
    setNeedsLayout();
}

void ProgressHUD::setLabelText(const std::string& t) {
    labelText_ = t;
    label_->setText(t);
    setNeedsLayout();
}

void ProgressHUD::setIndicator(std::shared_ptr<uikit::View> v) {
    // The previous indicator is detached before the new one is added, so switching modes never
    // leaves two indicators in the panel.
    if (indicator_) indicator_->removeFromSuperview();
    indicator_ = std::move(v);
    if (indicator_) panel_->addSubview(indicator_);
}

void ProgressHUD::updateIndicators() {
    switch (mode_) {
    case Mode::CustomView:
        setIndicator(customView_);
        break;
    case Mode::Determinate:
        setIndicator(std::make_shared<RoundProgressView>());
        break;
    case Mode::Text:
        setIndicator(nullptr);
        break;
    case Mode::Indeterminate: {
        auto spinner = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorViewStyle::WhiteLarge);
        spinner->startAnimating();
        setIndicator(spinner);
        break;
    }
    }
}

void ProgressHUD::layoutSubviews() {
    uikit::View::layoutSubviews();
    const uikit::Size text = label_->font().sizeOfText(labelText_);
    const uikit::Size ind = indicator_ ? indicator_->bounds().size : uikit::Size{};
    const double w = std::max(text.width, ind.width) + 2 * kMargin;
    // Padding goes between the indicator and the label only when both have height. For example, a
    // 37-point indicator and 20-point text give 37 + 4 + 20 + 40 = 101 points of height.
    const double h = ind.height + (text.height > 0 && ind.height > 0 ? kPadding : 0) + text.height + 2 * kMargin;
    const uikit::Rect b = bounds();
    panel_->setFrame({(b.width() - w) / 2, (b.height() - h) / 2, w, h});
    double y = kMargin;
    if (indicator_) {
        indicator_->setFrame({(w - ind.width) / 2, y, ind.width, ind.height});
        y += ind.height + kPadding;
    }
    label_->setFrame({(w - text.width) / 2, y, text.width, text.height});
}

void ProgressHUD::show(bool animated) {
    // indicatorsReady_ is set by setMode and setCustomView, so updateIndicators runs here only
    // when neither was called before the first show.
    if (!indicatorsReady_) {
        updateIndicators();
        indicatorsReady_ = true;
    }
    setHidden(false);
    setNeedsLayout();
    auto self = selfAs<ProgressHUD>();
    if (animated) uikit::View::animate(kFade, [self] { self->setAlpha(1); });
    else setAlpha(1);
}

void ProgressHUD::hide(bool animated) {
    auto self = selfAs<ProgressHUD>();
    if (!animated) {
        setAlpha(0);
        setHidden(true);
        return;
    }
    uikit::View::animate(kFade, [self] { self->setAlpha(0); }, [self](bool finished) {
        // An interrupted fade-out leaves the view visible, so a show that starts during the fade
        // is not undone.
        if (finished) self->setHidden(true);
    });
}
