/*
 * Builds the install-help page over the detail base view: a question caption, a button to the
 * resolution steps, a second caption and a button to the feedback form. Each one is placed from
 * the frame of the one above it. Back pops or dismisses the navigation controller, whichever has
 * something to return to.
 */
#include "account/OrderInstallHelpViewController.h"

#include "account/AccountForm.h"
#include "account/FeedBackViewController.h"
#include "account/OrderResolveViewController.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"

namespace {

// White 12-point text without a shadow.
std::shared_ptr<uikit::Label> helpLabel(const uikit::Rect& frame, const std::string& text, int lines) {
    auto label = AccountForm::caption(text, frame, 12, uikit::Color::whiteColor(), lines);
    label->setShadowColor(uikit::Color::clearColor());
    return label;
}

}  // namespace

void OrderInstallHelpViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    AccountForm::setTitleImage(*this, "Title_Order_Install");
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    // Over the base's background, under the content.
    view()->insertSubview(TrendsBackgroundView::create({0, 0, app.width(), 280}), 1);
    addSubviews();
    // Raised last, so the base's shadow stays above the content just added.
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
}

void OrderInstallHelpViewController::addSubviews() {
    auto root = view();
    const uikit::Rect question{14, 20, 300, 40};
    root->addSubview(helpLabel(question, kQuestionText, 2));
    // The buttons' actions hold the controller weakly, so the buttons kept by its view do not keep
    // it alive; a tap after it is gone does nothing.
    auto weakSelf = std::weak_ptr<OrderInstallHelpViewController>(selfAs<OrderInstallHelpViewController>());

    tipButton_ = AccountForm::formButton("Order_TipButton", {37, question.y() + 50, 246, 50}, [weakSelf] {
        if (auto self = weakSelf.lock()) self->showTip();
    });
    root->addSubview(tipButton_);

    // Worked positions: the question is at 20, the tip button at 70, this caption at 150 and the
    // feedback button at 180.
    const uikit::Rect other{question.x(), tipButton_->frame().y() + 80, 100, 20};
    root->addSubview(helpLabel(other, kOtherQuestionText, 1));

    feedbackButton_ = AccountForm::formButton("Order_Feedback", {37, other.y() + 30, 246, 50}, [weakSelf] {
        if (auto self = weakSelf.lock()) self->showFeedback();
    });
    root->addSubview(feedbackButton_);
}

void OrderInstallHelpViewController::clickBackButton(uikit::Button&) {
    auto nav = navigationController();
    if (!nav) return;
    // With a single controller and no presenter, back does nothing.
    if (nav->viewControllers().size() > 1)
        nav->popViewControllerAnimated(true);
    else if (nav->presentingViewController())
        nav->dismissViewController(true);
}

void OrderInstallHelpViewController::showTip() {
    // Each tap pushes a new controller; without a navigation controller nothing happens.
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<OrderResolveViewController>(), true);
}

void OrderInstallHelpViewController::showFeedback() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<FeedBackViewController>(), true);
}
