// The composite text field, the placeholder text view, the input bar and the loading indicator.

#include "WidgetFixture.h"
#include "ui/KRMLoadingHUD.h"
#include "ui/KRMUIInputView.h"
#include "ui/KRMUITextField.h"
#include "ui/UIPlaceHolderTextView.h"

namespace {
// Records how often the clear button reports, and what the inner text field held at that moment,
// so a test can tell whether the field was emptied before the delegate heard of it.
struct ClearLog : KRMUITextFieldDelegate {
    int clears = 0;
    // Starts as a non-empty marker, so an empty value afterwards can only come from a call that
    // saw an empty field.
    std::string textAtClear = "unset";
    std::shared_ptr<KRMUITextField> field;
    void clearButtonTouches() override {
        ++clears;
        textAtClear = field->textField()->text();
    }
};
}  // namespace

TEST_F(WidgetTest, ClearButtonFollowsTheTextAndEmptiesTheField) {
    auto field = KRMUITextField::create({20, 100, 280, 40});
    auto log = std::make_shared<ClearLog>();
    log->field = field;
    field->setDelegate(log);
    field->setIcon(uikit::Image::named("Login_mailIcon"));
    root->addSubview(field);
    settle();
    // With an icon, the text starts at 34 and leaves 6 on the right: 280 - 34 - 6 = 240 wide. A
    // height of 16 at y 12 centres it in the 40-point field (12 + 16 + 12).
    EXPECT_EQ(field->textField()->frame(), (uikit::Rect{34, 12, 280 - 34 - 6, 16}));
    // The clear button is hidden by alpha, not by isHidden, and is at 0 while there is no text.
    EXPECT_EQ(field->clearButton()->alpha(), 0);

    uikit::Finger::tap(field->textField());
    ASSERT_TRUE(field->textField()->isFirstResponder());
    uikit::Keyboard::type("ab");
    EXPECT_EQ(field->clearButton()->alpha(), 1);
    // Deleting both characters back to empty fades the button again, so it follows every edit and
    // not just focus.
    uikit::Keyboard::deleteBackward(2);
    EXPECT_EQ(field->textField()->text(), "");
    EXPECT_EQ(field->clearButton()->alpha(), 0);
    uikit::Keyboard::type("c");
    EXPECT_EQ(field->clearButton()->alpha(), 1);

    // The tap empties the text before the delegate is called, which is why textAtClear reads empty
    // rather than "c".
    uikit::Finger::tap(field->clearButton());
    EXPECT_EQ(log->clears, 1);
    EXPECT_EQ(log->textAtClear, "");
    EXPECT_EQ(field->clearButton()->alpha(), 0);

    // Disabling the composite field disables the inner text field too.
    field->setEnabled(false);
    EXPECT_FALSE(field->textField()->isEnabled());
}

TEST_F(WidgetTest, FieldWithoutIconTakesTheWholeLine) {
    auto field = KRMUITextField::create({0, 0, 280, 40});
    root->addSubview(field);
    settle();
    EXPECT_TRUE(field->iconImageView()->isHidden());
    // Without an icon the icon view is hidden, and the text starts at 6 instead of 34 and is 272
    // of the 280 points wide.
    EXPECT_EQ(field->textField()->frame(), (uikit::Rect{6, 12, 272, 16}));
}

TEST_F(WidgetTest, PlaceholderGoesOnPasteAndComesBackWhenEmptied) {
    auto view = std::make_shared<UIPlaceHolderTextView>(uikit::Rect{10, 10, 260, 86});
    view->setPlaceholder("请输入反馈内容");
    root->addSubview(view);
    settle();
    auto label = view->placeHolderLabel();
    ASSERT_TRUE(label);
    // The placeholder is a label tagged 999. It is fully visible while the text is empty.
    EXPECT_EQ(label->tag(), 999);
    EXPECT_EQ(label->alpha(), 1);
    EXPECT_EQ(screen(), "请输入反馈内容");

    uikit::Finger::tap(view);
    // Pasting hides the placeholder just as typing does, so it reacts to any change of text.
    uikit::Keyboard::paste("很好用");
    EXPECT_EQ(label->alpha(), 0);
    uikit::Keyboard::deleteBackward(3);
    EXPECT_EQ(view->text(), "");
    EXPECT_EQ(label->alpha(), 1);
    // Setting the text in code updates the placeholder as well.
    view->setText("x");
    EXPECT_EQ(label->alpha(), 0);
}

TEST_F(WidgetTest, InputBarCancelEmptiesOnlyAFilledField) {
    auto bar = KRMUIInputView::create({0, 0, 320, 44});
    root->addSubview(bar);
    EXPECT_EQ(bar->fieldText()->returnKeyType(), uikit::ReturnKeyType::Done);
    // Cancel on an empty field does nothing, and the button stays visible.
    uikit::Finger::tap(bar->cacelBtn());
    EXPECT_FALSE(bar->cacelBtn()->isHidden());  // nothing to clear
    bar->fieldText()->setText("周杰伦");
    // With text present, cancel empties the field and hides the button itself.
    uikit::Finger::tap(bar->cacelBtn());
    EXPECT_EQ(bar->fieldText()->text(), "");
    EXPECT_TRUE(bar->cacelBtn()->isHidden());
}

TEST_F(WidgetTest, LoadingIndicatorWithAndWithoutItsSpinner) {
    // A false second argument builds the HUD without a spinner. No activity indicator view then
    // exists anywhere on screen.
    auto textOnly = KRMLoadingHUD::create(root, false);
    textOnly->setLabelText("加载中...");
    root->addSubview(textOnly);
    textOnly->show(true);
    settle();
    EXPECT_FALSE(textOnly->indicator());
    EXPECT_TRUE(uikit::ScreenReader::viewsOfClass("UIActivityIndicatorView").empty());
    EXPECT_EQ(screen(), "加载中...");
    // The animated hide finishes within 0.5 s of simulated time, after which the HUD reports
    // itself hidden.
    textOnly->hide(true);
    advance(0.5);
    EXPECT_TRUE(textOnly->isHidden());

    auto spinner = KRMLoadingHUD::create(root, true);
    spinner->setLabelText("加载中");
    root->addSubview(spinner);
    spinner->show(false);
    settle();
    ASSERT_TRUE(spinner->indicator());
    EXPECT_EQ(spinner->indicator()->className(), "UIActivityIndicatorView");
    EXPECT_EQ(screen(), "加载中");
}
