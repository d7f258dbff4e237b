/*
 * Runs the feedback form: a comment text view plus optional QQ and mail lines, posted without a
 * login to the plain API host. The form survives leaving: saveForm writes text, QQ and mail to one
 * user-defaults dictionary on back, and restoreForm reads it back on each appearance. A successful
 * send clears the comment, so the saved text is empty. Delegate callbacks keep the submit button,
 * each line's clear button and the length limits in step with typing. Transport failures are
 * retried through AccountRetry with retryCount_.
 */
#include "account/FeedBackViewController.h"

#include "account/AccountForm.h"
#include "account/AccountRetry.h"
#include "account/BadgeUtil.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "net/FormEncoding.h"
#include "net/Request.h"
#include "ui/AlertErrorObj.h"
#include "ui/AlertInputRules.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUIAlertView.h"
#include "ui/KRMUIButton.h"
#include "ui/TrendsBackgroundView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "uikit/ImageView.h"
#include "uikit/Keyboard.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"

namespace {

// Grey for the typed comment and the contact hint.
const uikit::Color kGrey = uikit::Color::rgb255(117, 117, 117);

// A one-line 12-point caption as wide as its text.
std::shared_ptr<uikit::Label> label(const std::string& text, uikit::Point origin, const uikit::Color& colour) {
    auto l = AccountForm::caption(text, {origin.x, origin.y, 0, 0}, 12, colour);
    l->sizeToFit();
    return l;
}

// Uses the image's own size at the given origin; addContactLine moves the icon afterwards to
// centre it.
std::shared_ptr<uikit::ImageView> picture(const std::string& name, uikit::Point origin) {
    auto image = std::make_shared<uikit::ImageView>(uikit::Image::named(name));
    image->sizeToFit();
    image->setFrame({origin.x, origin.y, image->frame().width(), image->frame().height()});
    return image;
}

// Binds a member to this screen through AccountForm::weakCall, as the local lambdas below do with
// weak_ptr.
template <class F>
auto weakCall(FeedBackViewController& screen, F member) {
    return AccountForm::weakCall(screen.selfAs<FeedBackViewController>(), member);
}

}  // namespace

FeedBackViewController::~FeedBackViewController() = default;

// The comment is percent-escaped here, before it goes into the request parameters.
std::string FeedBackViewController::contentParam(const std::string& comment) {
    return net::addPercentEscapes(comment);
}

void FeedBackViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    // The root view takes the application frame before the subviews are laid out on it.
    view()->setFrame(uikit::Screen::mainScreen().applicationFrame());
    AccountForm::setTitleImage(*this, "Title_Feedback");
    dataRequest_ = std::make_unique<DataRequest>();
    addSubviews();
    // A hiding keyboard moves the view back down after textFieldShouldBeginEditing raised it.
    keyboardObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        uikit::kKeyboardWillHideNotification, weakCall(*this, &FeedBackViewController::keyboardWillHide));
}

void FeedBackViewController::addSubviews() {
    auto root = view();
    root->addSubview(TrendsBackgroundView::create({0, 0, root->bounds().width(), 310}));
    root->addSubview(label("请描述您的问题 意见建议:", {10, 15}, uikit::Color::whiteColor()));

    root->addSubview(picture("FeedBack_Icon_User", {5, 50}));
    auto area = std::make_shared<uikit::ImageView>(uikit::Image::named("FeedBack_TextArea_Back"));
    area->setFrame({30, 38, 288, 108});
    root->addSubview(area);
    // The text view sits 12 in and 8 down inside the 288 by 108 area image.
    textView_ = std::make_shared<UIPlaceHolderTextView>(uikit::Rect{30 + 12, 38 + 8, 270, 90});
    textView_->setTextColor(kGrey);
    textView_->setBackgroundColor(uikit::Color::clearColor());
    textView_->setPlaceholder(kPlaceholder);
    // Return inserts no line: shouldChangeTextInRange turns a newline into a move to the QQ line.
    textView_->setReturnKeyType(uikit::ReturnKeyType::Next);
    textView_->setBounces(false);
    textView_->setDelegate(selfAs<FeedBackViewController>());
    root->addSubview(textView_);

    auto contact = label("联系方式", {10, 170}, uikit::Color::whiteColor());
    root->addSubview(contact);
    root->addSubview(label("(填写后方便客服同学联系您):", {contact->frame().maxX(), 170}, kGrey));

    // Each contact line also fills the clear-button member passed in by reference.
    qqInput_ = addContactLine(200, "FeedBack_Input_Icon_QQ", "请输入您的QQ号码", kQQTag, qqClearBtn_);
    qqInput_->setKeyboardType(uikit::KeyboardType::NumbersAndPunctuation);
    qqInput_->setReturnKeyType(uikit::ReturnKeyType::Next);
    // Return on QQ moves to mail; return on mail submits.
    qqInput_->addAction(
        [weak = std::weak_ptr<FeedBackViewController>(selfAs<FeedBackViewController>())](uikit::Control& c) {
            if (auto self = weak.lock()) self->qqInputFinish(static_cast<uikit::TextField&>(c));
        },
        uikit::ControlEvent::EditingDidEndOnExit);

    // The mail line sits 15 below the 34-high QQ line: 200 + 34 + 15 gives y 249.
    mailInput_ = addContactLine(200 + 34 + 15, "Login_mailIcon", "请输入您的电子信箱", kMailTag, mailClearBtn_);
    mailInput_->setKeyboardType(uikit::KeyboardType::EmailAddress);
    mailInput_->setReturnKeyType(uikit::ReturnKeyType::Go);
    mailInput_->addAction(
        [weak = std::weak_ptr<FeedBackViewController>(selfAs<FeedBackViewController>())](uikit::Control& c) {
            if (auto self = weak.lock()) self->mailInputFinish(static_cast<uikit::TextField&>(c));
        },
        uikit::ControlEvent::EditingDidEndOnExit);

    submitBtn_ = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
    // The mail clear button's y is 249 + (34 - 21) / 2 = 255.5, so the submit button starts at
    // 325.5.
    submitBtn_->setFrame({35, mailClearBtn_->frame().y() + 70, 246, 50});
    submitBtn_->setBackgroundImage(uikit::Image::named("FeedBack_Submit"), uikit::ControlState::Normal);
    submitBtn_->setBackgroundImage(uikit::Image::named("FeedBack_Submit_Sel"), uikit::ControlState::Selected);
    submitBtn_->setBackgroundImage(uikit::Image::named("FeedBack_Submit_Sel"), uikit::ControlState::Highlighted);
    submitBtn_->setAdjustsImageWhenHighlighted(false);
    submitBtn_->addAction([call = weakCall(*this, &FeedBackViewController::submitFormToAction)](
                              uikit::Control&) { call(); },
                          uikit::ControlEvent::TouchUpInside);
    // restoreForm sets this again on each appearance from the saved text.
    submitBtn_->setEnabled(!textView_->text().empty());
    root->addSubview(submitBtn_);
}

std::shared_ptr<uikit::TextField> FeedBackViewController::addContactLine(double y, const std::string& icon,
                                                                        const std::string& placeholder, int tag,
                                                                        std::shared_ptr<uikit::Button>& clearButton) {
    auto root = view();
    const uikit::Rect back{40, y, 240, 34};
    auto background = std::make_shared<uikit::ImageView>(uikit::Image::named("Login_InputBack"));
    background->setFrame(back);
    root->addSubview(background);
    auto iconView = picture(icon, {0, 0});
    // The icon sits at the background's left edge, centred vertically on the 34-high background.
    iconView->setFrame({back.x(), back.y() + (back.height() - iconView->frame().height()) / 2,
                        iconView->frame().width(), iconView->frame().height()});
    root->addSubview(iconView);

    // The field starts 38 right of the background's left edge and 9 below its top.
    const uikit::Rect fieldFrame{back.x() + 38, back.y() + 9, 180, 20};
    auto field = std::make_shared<uikit::TextField>(fieldFrame);
    field->setTag(tag);
    field->setPlaceholder(placeholder);
    field->setTextAlignment(uikit::TextAlignment::Center);
    field->setTextColor(uikit::Color::whiteColor());
    field->setFont(uikit::Font::systemFont(12));
    field->setAutocapitalizationType(uikit::TextAutocapitalizationType::None);
    field->setAutocorrectionType(uikit::TextAutocorrectionType::No);
    field->setDelegate(selfAs<FeedBackViewController>());
    root->addSubview(field);

    clearButton = uikit::Button::buttonWithType(uikit::ButtonType::Custom);
    // The field's tag picks its clear button's tag, which clearButtonClickHandler reads back.
    clearButton->setTag(tag == kQQTag ? kQQClearTag : kMailClearTag);
    // The clear button sits at the field's right end, centred on the background: a back y of 200
    // gives a clear y of 206.5.
    clearButton->setFrame({fieldFrame.maxX(), back.y() + (back.height() - 21) / 2, 20, 21});
    clearButton->setImage(uikit::Image::named("UITextfield_Clear_Button"), uikit::ControlState::Normal);
    clearButton->setImage(uikit::Image::named("UITextfield_Clear_Button_Sel"), uikit::ControlState::Highlighted);
    // Stays hidden until the line has text, by the delegate callbacks below.
    clearButton->setAlpha(0);
    clearButton->addAction(
        [weak = std::weak_ptr<FeedBackViewController>(selfAs<FeedBackViewController>())](uikit::Control& c) {
            if (auto self = weak.lock()) self->clearButtonClickHandler(static_cast<uikit::Button&>(c));
        },
        uikit::ControlEvent::TouchUpInside);
    root->addSubview(clearButton);
    return field;
}

void FeedBackViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    // Badges stay hidden while the form is up.
    BadgeUtil::hideAllTabBarBadge();
    // Saving is turned on again for this visit, after a success had turned it off.
    isSaveText_ = true;
    restoreForm();
}

void FeedBackViewController::restoreForm() {
    if (!textView_) return;
    // Anything but a dictionary restores nothing; leaving replaces it.
    const base::Value saved = base::UserDefaults::standard().dictionaryForKey(kSavedFormKey);
    const std::string text = saved.stringValue("text");
    // A blank saved comment leaves the text view as it is and keeps submit off.
    if (!AccountForm::trimmed(text).empty()) {
        // A saved comment longer than kCommentMax is cut to that length.
        textView_->setText(alert_input::cutToLength(text, kCommentMax));
        submitBtn_->setEnabled(true);
    } else {
        submitBtn_->setEnabled(false);
    }
    qqInput_->setText(saved.stringValue("qq"));
    mailInput_->setText(saved.stringValue("mail"));
    // Clear buttons show only for lines that came back with text.
    qqClearBtn_->setAlpha(qqInput_->text().empty() ? 0 : 1);
    mailClearBtn_->setAlpha(mailInput_->text().empty() ? 0 : 1);
}

void FeedBackViewController::viewDidUnload() {
    DetailBaseViewController::viewDidUnload();
    // Only the three inputs are released; restoreForm, saveForm and submitFormToAction return
    // early without textView_.
    textView_.reset();
    qqInput_.reset();
    mailInput_.reset();
}

void FeedBackViewController::submitFormToAction() {
    if (!textView_ || !dataRequest_) return;
    const std::string comment = textView_->text();
    // A comment of only blank characters is refused with an alert, and nothing is sent.
    if (AccountForm::trimmed(comment).empty()) {
        AlertErrorObj::alertErrorInfo(std::string(kEmptyCommentText));
        return;
    }
    // The fields always hold a text (appearing sets them), so both go out,
    // empty or not, as typed: the service takes any contact.
    base::Value params = base::Value::dict({{"content", contentParam(comment)},
                                            {"qq", qqInput_->text()},
                                            {"email", mailInput_->text()}});
    // Feedback needs no login: the plain API host, no token, whatever the
    // network. A new send replaces the one in flight.
    dataRequest_->sendWithError(selfAs<FeedBackViewController>(), ShareConfig::apiBasePlain() + kPath + "#POST#",
                                params, weakCall(*this, &FeedBackViewController::requestSucess),
                                weakCall(*this, &FeedBackViewController::requestError));
}

void FeedBackViewController::requestSucess(const base::Value& reply) {
    hideLoadingView();
    retryCount_ = 0;
    // An "error" key shows the service's display_message and keeps the form for another send.
    if (reply.has("error")) {
        auto alert = CueAlertView::alertWithTitle(std::string("错误"), reply.stringValue("display_message"));
        alert->addButtonWithColor("green", nullptr);
        alert->show();
        return;
    }
    // A reply without "error" is taken as sent (an unreadable one arrives as an error).
    hideErrorView();
    // With saving off, the leave below stores an empty comment, so the sent text is not restored.
    isSaveText_ = false;
    KRMUIAlertView::showTip(kSentText);
    if (textView_) textView_->setText("");
    if (submitBtn_) submitBtn_->setEnabled(false);
    // Half a second later the screen leaves through clickBackButton, which saves the form and
    // pops.
    scheduled_.after(0.5, [weak = std::weak_ptr<FeedBackViewController>(selfAs<FeedBackViewController>())] {
        if (auto self = weak.lock()) {
            if (self->backButton()) self->clickBackButton(*self->backButton());
        }
    });
}

void FeedBackViewController::requestError(const std::shared_ptr<net::Request>& failed) {
    // Every failure is logged before sendAgain decides on a resend, which rebuilds the parameters
    // from the current fields.
    AccountRetry::logFailure(failed);
    if (AccountRetry::sendAgain(*this, retryCount_, failed, kNoNetworkText)) submitFormToAction();
}

void FeedBackViewController::clickBackButton(uikit::Button&) {
    saveForm();
    // The scheduled leave and the request are both stopped here, so neither acts after the screen
    // has gone.
    scheduled_.cancelAll();
    if (dataRequest_) dataRequest_->cacelRequest();
    // Once only: a back tap and the leave after a success can meet.
    auto nav = navigationController();
    if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

void FeedBackViewController::saveForm() {
    if (!textView_) return;
    // After a success the comment is emptied before saving; QQ and mail are kept for the next
    // visit.
    if (!isSaveText_) textView_->setText("");
    base::UserDefaults& defaults = base::UserDefaults::standard();
    defaults.setObject(kSavedFormKey, base::Value::dict({{"text", textView_->text()},
                                                         {"qq", qqInput_->text()},
                                                         {"mail", mailInput_->text()}}));
    defaults.synchronize();
}

void FeedBackViewController::qqInputFinish(uikit::TextField&) {
    if (mailInput_) mailInput_->becomeFirstResponder();
}

void FeedBackViewController::mailInputFinish(uikit::TextField&) { submitFormToAction(); }

void FeedBackViewController::clearButtonClickHandler(uikit::Button& sender) {
    // Any tag other than the QQ clear tag clears the mail line.
    auto field = sender.tag() == kQQClearTag ? qqInput_ : mailInput_;
    if (field) field->setText("");
    sender.setAlpha(0);
}

void FeedBackViewController::keyboardWillHide(const base::Notification& note) {
    if (isViewLoaded()) AccountForm::moveViewBack(*this, note);
}

void FeedBackViewController::touchesBegan(const uikit::Touch&) { view()->endEditing(true); }

bool FeedBackViewController::shouldChangeTextInRange(uikit::TextView&, uikit::TextRange range,
                                                     const std::string& replacement) {
    // A newline is never inserted; it moves focus to the QQ line.
    if (replacement == "\n") {
        if (qqInput_) qqInput_->becomeFirstResponder();
        return false;
    }
    const size_t length = alert_input::lengthAfterChange(textView_->text(), range, replacement);
    // Any edit turns saving back on, so a new comment typed after a success is kept on leaving.
    isSaveText_ = true;
    // Submit follows the length only; a blank comment is refused later, by submitFormToAction.
    submitBtn_->setEnabled(length != 0);
    return length <= kCommentMax;
}

void FeedBackViewController::textViewDidChange(uikit::TextView& view) {
    // A text that got past kCommentMax is cut back to it.
    if (alert_input::length(view.text()) > kCommentMax) view.setText(alert_input::cutToLength(view.text(), kCommentMax));
}

bool FeedBackViewController::shouldChangeCharactersInRange(uikit::TextField& field, uikit::TextRange range,
                                                           const std::string& replacement) {
    const size_t length = alert_input::lengthAfterChange(field.text(), range, replacement);
    // The clear button follows the length the line will have, and 0 hides it.
    if (auto clear = clearButtonOf(field)) clear->setAlpha(length != 0 ? 1 : 0);
    // The QQ line uses kQQMax; every other field uses kMailMax.
    return length <= (field.tag() == kQQTag ? kQQMax : kMailMax);
}

bool FeedBackViewController::textFieldShouldBeginEditing(uikit::TextField&) {
    // The contact lines rise above the keyboard.
    AccountForm::moveViewUp(*this, 45);
    return true;
}

// Entering a line that already has text shows its clear button.
void FeedBackViewController::textFieldDidBeginEditing(uikit::TextField& field) {
    if (auto clear = clearButtonOf(field); clear && !field.text().empty()) clear->setAlpha(1);
}

void FeedBackViewController::textFieldDidEndEditing(uikit::TextField& field) {
    // Leaving an empty line hides its clear button.
    if (auto clear = clearButtonOf(field); clear && field.text().empty()) clear->setAlpha(0);
}

// Any tag other than kQQTag maps to the mail clear button.
std::shared_ptr<uikit::Button> FeedBackViewController::clearButtonOf(const uikit::TextField& field) const {
    return field.tag() == kQQTag ? qqClearBtn_ : mailClearBtn_;
}
