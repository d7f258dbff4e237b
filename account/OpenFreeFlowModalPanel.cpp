/*
 * The constructor builds the panel around the background picture's natural size. The text, the
 * picture and the three buttons are all subviews of the background image view. Each is placed
 * using that size and the frames of the views made before it, so the construction order matters.
 * roundedRectFrame and contentViewFrame both return the picture's size centred in the application
 * frame. layoutSubviews then stretches the background to the content view. Every button calls its
 * handler through a pointer to a member function, bound by addButton.
 */
#include "account/OpenFreeFlowModalPanel.h"

#include "account/OrderInstallHelpViewController.h"
#include "account/RegisterSuccessViewController.h"
#include "ui/AttributedLabel.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

namespace {

// The controller on top of the window's modal stack, which can present another.
std::shared_ptr<uikit::ViewController> topPresenter(const uikit::Window* window) {
    // Follows the presented chain from the root to the topmost controller. With no window, or no
    // root controller, the result is null.
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

}  // namespace

OpenFreeFlowModalPanel::OpenFreeFlowModalPanel(const uikit::Rect& frame) : uikit::ModalPanel(frame) {
    // Zero margins and border, plus clear colours, so that only the background picture is drawn.
    setOuterMargin(0);
    setInnerMargin(0);
    setBorderWidth(0);
    setCornerRadius(4);
    setBorderColor(uikit::Color::clearColor());
    setContentColor(uikit::Color::clearColor());
    setCloseButtonHidden(true);

    backgroundImageView_ = std::make_shared<uikit::ImageView>(uikit::Image::named("Wapconfig_Background"));
    backgroundImageView_->sizeToFit();
    // The buttons are subviews of this image view, so it must accept touches for them to receive
    // taps.
    backgroundImageView_->setUserInteractionEnabled(true);
    contentView()->addSubview(backgroundImageView_);
    // This size is read after sizeToFit, so it is the picture's own size, which all later layout
    // uses.
    const uikit::Size back = backgroundImageView_->bounds().size;

    // A 20-point inset on each side, so the width is back.width minus 40.
    textLabel_ = std::make_shared<AttributedLabel>(uikit::Rect{20, 20, back.width - 40, 100});
    textLabel_->setBackgroundColor(uikit::Color::clearColor());
    textLabel_->setTextAlignment(uikit::TextAlignment::Left);
    textLabel_->setLineBreakMode(uikit::LineBreakMode::WordWrap);
    textLabel_->setNumberOfLines(0);
    textLabel_->setFont(uikit::Font::systemFont(14));
    textLabel_->setTextColor(uikit::Color::rgb255(196, 196, 196));
    textLabel_->setShadowColor(uikit::Color::blackColor());
    textLabel_->setShadowOffset({0, 1});
    textLabel_->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    textLabel_->setText(kText);
    backgroundImageView_->addSubview(textLabel_);

    pictureView_ = std::make_shared<uikit::ImageView>(uikit::Image::named("WapConfig_Image"));
    pictureView_->sizeToFit();
    // Centred horizontally and 10 points above the vertical middle.
    pictureView_->setCenter({back.width / 2, back.height / 2 - 10});
    backgroundImageView_->addSubview(pictureView_);

    freeFlowButton_ = addButton("WapConfig_OpenFreeFlow_Btn", &OpenFreeFlowModalPanel::clickFreeFlowBtn);
    const uikit::Size install = freeFlowButton_->bounds().size;
    // Centred horizontally, 30 points below the picture. For example, a 280-wide background and a
    // 200-wide button give x = 40.
    freeFlowButton_->setFrame(
        {(back.width - install.width) / 2, pictureView_->frame().maxY() + 30, install.width, install.height});

    helpButton_ = addButton("Wapconfig_Help_Btn", &OpenFreeFlowModalPanel::clickHelpBtn);
    // The help and third buttons share one row 20 points below the install button. Help sits 20
    // points from the left edge, and the third button sits 20 points from the right edge.
    const double row = freeFlowButton_->frame().maxY() + 20;
    helpButton_->setFrame({20, row, helpButton_->bounds().width(), helpButton_->bounds().height()});

    logOutButton_ = addButton("Wapconfig_LogOut_Btn", &OpenFreeFlowModalPanel::clickLogOutBtn);
    const uikit::Size third = logOutButton_->bounds().size;
    logOutButton_->setFrame({back.width - 20 - third.width, row, third.width, third.height});
}

OpenFreeFlowModalPanel::~OpenFreeFlowModalPanel() = default;

std::shared_ptr<uikit::Button> OpenFreeFlowModalPanel::addButton(const std::string& image,
                                                                void (OpenFreeFlowModalPanel::*action)(uikit::Button&)) {
    auto button = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    button->setImage(uikit::Image::named(image), uikit::ControlState::Normal);
    button->setImage(uikit::Image::named(image + "_Sel"), uikit::ControlState::Highlighted);
    // Sized here so the caller can read the button's bounds when it sets the frame.
    button->sizeToFit();
    // The panel owns its buttons: it is there whenever one of them acts.
    OpenFreeFlowModalPanel* panel = this;
    button->addAction([panel, action](uikit::Control& c) { (panel->*action)(static_cast<uikit::Button&>(c)); },
                      uikit::ControlEvent::TouchUpInside);
    // Added to the background view, so the frames the caller sets are in its coordinates.
    backgroundImageView_->addSubview(button);
    return button;
}

uikit::Rect OpenFreeFlowModalPanel::centredBackground() const {
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    const uikit::Size size = backgroundImageView_->bounds().size;
    // Example: a 320×460 frame at y 20 and a 280×300 picture give x = 20 and y = 20 + 80 = 100.
    return {app.x() + (app.width() - size.width) / 2, app.y() + (app.height() - size.height) / 2, size.width,
            size.height};
}

uikit::Rect OpenFreeFlowModalPanel::roundedRectFrame() const { return centredBackground(); }

uikit::Rect OpenFreeFlowModalPanel::contentViewFrame() const { return centredBackground(); }

void OpenFreeFlowModalPanel::layoutSubviews() {
    uikit::ModalPanel::layoutSubviews();
    // Runs after the base class has laid out the content view, so its bounds are final.
    backgroundImageView_->setFrame(contentView()->bounds());
}

void OpenFreeFlowModalPanel::clickFreeFlowBtn(uikit::Button&) {
    RegisterSuccessViewController::openProfile();
    hide();
}

void OpenFreeFlowModalPanel::clickHelpBtn(uikit::Button&) {
    // The presenter is looked up before hide(), while the panel is still showing.
    auto presenter = topPresenter(window().get());
    hide();
    // With no presenter, the panel still closes but nothing is presented.
    if (!presenter) return;
    auto help = std::make_shared<OrderInstallHelpViewController>();
    presenter->presentViewController(std::make_shared<uikit::NavigationController>(help), true);
}

void OpenFreeFlowModalPanel::clickLogOutBtn(uikit::Button&) { hide(); }
