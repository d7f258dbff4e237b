// The alert with colour-named buttons and the tip view.

#include <cmath>
#include <vector>

#include "WidgetFixture.h"
#include "ui/CueAlertView.h"
#include "ui/KRMUITipView.h"
#include "uikit/ActionSheet.h"
#include "uikit/AlertView.h"
#include "uikit/View.h"

namespace {

// Exercises CueAlertView, its shared CueBackground dimming window and KRMUITipView on the
// WidgetTest fixture. The fixture supplies a manual clock through advance, the screen's text
// through screen(), image sizes, and the app's root view and window. Alerts are built with
// alertWithTitle, given cancel, coloured sure and extra buttons, then shown. Buttons get tags from
// 1 in the order they were added. Tests tap with uikit::Finger and advance time, then check
// frames, image names, the order of callbacks and which window is key. buttonOf casts the tagged
// view to a Button and yields null when the tag is missing or names no button.
std::shared_ptr<uikit::Button> buttonOf(const std::shared_ptr<CueAlertView>& alert, int tag) {
    return std::dynamic_pointer_cast<uikit::Button>(alert->view()->viewWithTag(tag));
}

// Appends each dismissWithClickedButtonIndex call to a log shared with the test, so the delegate's
// place among the button blocks can be checked. The log is not owned and must outlive the
// delegate.
struct RecordingDelegate : CueTextViewDelegate {
    std::vector<std::string>* log;
    explicit RecordingDelegate(std::vector<std::string>* l) : log(l) {}
    void dismissWithClickedButtonIndex(int index) override { log->push_back("delegate " + std::to_string(index)); }
};

}  // namespace

class CueAlertTest : public WidgetTest {};

TEST_F(CueAlertTest, ButtonsPairUpOnRowsAndASingleButtonIsCentred) {
    // Every button x position is derived from V, the background image width.
    const double V = imageWidth("Alert_Background");
    ASSERT_GT(V, 0);

    auto one = CueAlertView::alertWithTitle(std::string("提示"), std::string("哎呀,网络无连接,无法操作."));
    one->setSureButtonWithColor("green", nullptr);
    one->show();
    auto green = buttonOf(one, 1);
    ASSERT_TRUE(green);
    // A lone button is centred: it sits at x floor((V - 110) / 2) - 6 and is 126 by 35. For V =
    // 280, for instance, x is floor(85) - 6 = 79.
    EXPECT_EQ(green->frame().x(), std::floor((V - 110) * 0.5) - 6);
    EXPECT_EQ(green->frame().size, (uikit::Size{126, 35}));
    EXPECT_EQ(green->backgroundImageForState(uikit::ControlState::Normal)->name(), "Alert_Sure_Green");
    EXPECT_EQ(green->backgroundImageForState(uikit::ControlState::Highlighted)->name(), "Alert_Sure_Green_Sel");

    auto three = CueAlertView::alertWithTitle(std::string("提示"), std::nullopt);
    three->setCancelButtonWithBlock(nullptr);
    // Cancel takes tag 1, the red sure button tag 2 and the added purple button tag 3.
    three->setSureButtonWithColor("red", nullptr);
    three->addButtonWithColor("purple", nullptr);
    three->show();
    auto b1 = buttonOf(three, 1), b2 = buttonOf(three, 2), b3 = buttonOf(three, 3);
    // Buttons pair up on rows. Tag 1 is at x 18 and tag 2 at floor((V - 45) / 2) + 33 on the same
    // row. Tag 3 starts a new row 50 points lower, again at x 18.
    EXPECT_EQ(b1->frame().x(), 18);
    EXPECT_EQ(b2->frame().x(), std::floor((V - 45) * 0.5) + 33);
    EXPECT_EQ(b1->frame().y(), b2->frame().y());
    EXPECT_EQ(b3->frame().x(), 18);
    EXPECT_EQ(b3->frame().y(), b1->frame().y() + 50);
    EXPECT_EQ(b1->backgroundImageForState(uikit::ControlState::Normal)->name(), "Alert_Cancel");
    EXPECT_EQ(b2->backgroundImageForState(uikit::ControlState::Normal)->name(), "Alert_Sure_Red");
    EXPECT_EQ(b3->backgroundImageForState(uikit::ControlState::Normal)->name(), "Alert_Sure_Red");
}

TEST_F(CueAlertTest, WarningTitlesCarryTheErrorIconAndShortPanelsArePadded) {
    auto error = CueAlertView::alertWithTitle(std::string("错误"), std::string("x"));
    error->setSureButtonWithColor("green", nullptr);
    error->show();
    std::shared_ptr<uikit::View> icon, title;
    for (auto& v : error->view()->subviews()) {
        if (auto iv = std::dynamic_pointer_cast<uikit::ImageView>(v); iv && iv->image()->name() == "AlertErrorIcon")
            icon = iv;
        if (auto l = std::dynamic_pointer_cast<uikit::Label>(v); l && l->text() == "错误") title = l;
    }
    ASSERT_TRUE(icon && title);
    // The icon is 25 by 25 at (15, 11), and the title label starts at x 45 to clear it.
    EXPECT_EQ(icon->frame(), (uikit::Rect{15, 11, 25, 25}));
    EXPECT_EQ(title->frame().x(), 45);

    // A title other than the error title gets no icon.
    auto plain = CueAlertView::alertWithTitle(std::string("提示"), std::nullopt);
    plain->show();
    bool hasIcon = false;
    for (auto& v : plain->view()->subviews())
        if (auto iv = std::dynamic_pointer_cast<uikit::ImageView>(v); iv && iv->image()->name() == "AlertErrorIcon")
            hasIcon = true;
    EXPECT_FALSE(hasIcon);
    // No buttons: the panel is exactly as high as the background image.
    EXPECT_EQ(plain->view()->frame().height(), imageHeight("Alert_Background"));
}

TEST_F(CueAlertTest, BlockRunsAfterTheCloseAndTheDelegateAfterTheBlockOnce) {
    std::vector<std::string> log;
    auto delegate = std::make_shared<RecordingDelegate>(&log);
    auto alert = CueAlertView::alertWithTitle(std::string("提示"), std::string("喜欢就去评价一下吧！"));
    alert->setCancelButtonWithBlock([&] { log.push_back("cancel"); });
    alert->setSureButtonWithColor("green", [&] { log.push_back("green"); });
    alert->setDelegate(delegate);
    alert->show();
    std::weak_ptr<CueAlertView> weak = alert;
    alert.reset();  // the alert keeps itself alive while shown
    // After 0.5 s the alert is still alive and shown, though the test no longer holds it. The
    // screen reads its title and message.
    advance(0.5);
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(weak.lock()->isShow());
    EXPECT_TRUE(CueAlertView::isShowed());
    EXPECT_EQ(screen(), "提示|喜欢就去评价一下吧！");

    auto sure = buttonOf(weak.lock(), 2);
    uikit::Finger::tap(sure);
    uikit::Finger::tap(sure);  // a double tap closes once
    EXPECT_FALSE(weak.lock()->isShow());
    EXPECT_FALSE(CueAlertView::isShowed());
    // Closing is immediate, but the green block runs 0.5 s after the tap: nothing at 0.49 s, the
    // block at 0.51 s. The delegate follows at 0.59 to 0.61 s with index 1, the second button.
    advance(0.49);
    EXPECT_TRUE(log.empty());
    advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"green"}));
    advance(0.08);
    EXPECT_EQ(log, (std::vector<std::string>{"green"}));
    advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"green", "delegate 1"}));
    // One more second brings no second call from the double tap. The alert is released, the
    // dimming window is hidden and the app window is key again.
    advance(1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(CueBackground::sharedInstance()->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
}

// What holds a panel on screen is its window: once the window has gone (the
// shared alert window forgotten, every window reset), nothing holds the panel
// or its owner, whether or not it was closed.
TEST_F(CueAlertTest, PanelsLeftOpenGoWithTheirWindows) {
    auto cue = CueAlertView::alertWithTitle(std::string("提示"), std::string("x"));
    cue->setSureButtonWithColor("green", nullptr);
    cue->show();
    // A system alert and an action sheet are shown beside the cue alert, so the rule is checked
    // for each kind of panel.
    auto system = std::make_shared<uikit::AlertView>("提示", "y", nullptr, "好");
    system->show();
    auto sheet = std::make_shared<uikit::ActionSheet>("分享", nullptr, "取消", "", std::vector<std::string>{"一"});
    sheet->showInView(root);
    std::weak_ptr<CueAlertView> weakCue = cue;
    std::weak_ptr<uikit::View> weakSystem = system, weakSheet = sheet;
    cue.reset();
    system.reset();
    sheet.reset();
    advance(1);
    EXPECT_FALSE(weakCue.expired());
    EXPECT_FALSE(weakSystem.expired());
    EXPECT_FALSE(weakSheet.expired());

    CueBackground::resetSharedInstance();
    uikit::resetForTests();
    base::RunLoop::main().reset();
    EXPECT_TRUE(weakCue.expired());
    EXPECT_TRUE(weakSystem.expired());
    EXPECT_TRUE(weakSheet.expired());
}

TEST_F(CueAlertTest, ScreenTextShowsTitleMessageAndButtonTitles) {
    auto alert = CueAlertView::alertWithTitle(std::string("警告"), std::string("确定删除该澜单吗?"));
    alert->setCancelButtonWithTitle("取消", nullptr);
    alert->setDestructiveButtonWithTitle("删除", nullptr);
    alert->show();
    advance(0.5);
    // screen() joins the title, the message and the button titles with '|'. The destructive
    // button, tag 2, uses the red sure background.
    EXPECT_EQ(screen(), "警告|确定删除该澜单吗?|取消|删除");
    EXPECT_EQ(buttonOf(alert, 2)->backgroundImageForState(uikit::ControlState::Normal)->name(), "Alert_Sure_Red");
}

TEST_F(CueAlertTest, OnlyTheTopAlertTakesTaps) {
    int first = 0, second = 0;
    // A tall first panel, so that its button lies outside the second panel.
    auto a = CueAlertView::alertWithTitle(std::string("一"), std::string("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    a->setSureButtonWithColor("green", [&] { ++first; });
    a->show();
    auto b = CueAlertView::alertWithTitle(std::string("二"), std::nullopt);
    b->setSureButtonWithColor("green", [&] { ++second; });
    b->show();
    advance(1);
    // While any alert is up, the dimming window holds the key.
    EXPECT_TRUE(CueBackground::sharedInstance()->isKeyWindow());
    const uikit::Rect top = b->view()->frame(), under = buttonOf(a, 1)->frameInWindow();
    // Guarantees that a tap on the first alert's button cannot land on the second panel by
    // position.
    ASSERT_FALSE(top.intersects(under));

    // A tap on the lower alert is ignored while the second one is on top.
    uikit::Finger::tap(buttonOf(a, 1));
    advance(1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(a->isShow());

    // Closing the top alert runs its block, and the dimming window stays for the alert underneath.
    uikit::Finger::tap(buttonOf(b, 1));
    advance(1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(CueBackground::sharedInstance()->isVisible());  // the first alert is still up

    // The first alert is now on top and takes the tap. With no alert left, the background hides
    // and the app window is key.
    uikit::Finger::tap(buttonOf(a, 1));
    advance(1);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(CueBackground::sharedInstance()->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(CueAlertTest, AnAlertOpenedFromASheetGivesTheKeyBackToTheScreenWhenBothHaveClosed) {
    // As a share sheet's button opens a prompt: the sheet closes after its delegate ran.
    struct OpensAlert : uikit::ActionSheetDelegate {
        // Kept in the delegate, so the test can reach the alert and tap its cancel button.
        std::shared_ptr<CueAlertView> alert;
        void clickedButtonAtIndex(uikit::ActionSheet&, int) override {
            alert = CueAlertView::alertWithTitle(std::string("警告"), std::nullopt);
            alert->setCancelButtonWithBlock(nullptr);
            alert->show();
        }
    };
    auto delegate = std::make_shared<OpensAlert>();
    auto sheet = std::make_shared<uikit::ActionSheet>("分享", delegate, "取消", "", std::vector<std::string>{"一"});
    sheet->showInView(root);
    uikit::Finger::tap(sheet->buttons()[0]);
    advance(1);
    ASSERT_TRUE(delegate->alert && delegate->alert->isShow());
    // Cancel is tag 1. Once both the sheet and the alert have closed, the dimming window is hidden
    // and the app window holds the key.
    uikit::Finger::tap(buttonOf(delegate->alert, 1));
    advance(1);
    EXPECT_FALSE(CueBackground::sharedInstance()->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(CueAlertTest, TheDimmingWindowFollowsTheStatusBarOrientation) {
    auto a = CueAlertView::alertWithTitle(std::string("提示"), std::nullopt);
    a->show();
    auto back = CueBackground::sharedInstance();
    EXPECT_TRUE(back->transform().isIdentity());
    // Turning the status bar to landscape right and posting the orientation notification rotates
    // the dimming window a quarter turn. Its bounds swap to 480 by 320 while its centre stays at
    // (160, 240).
    uikit::Application::sharedApplication().setStatusBarOrientation(uikit::DeviceOrientation::LandscapeRight);
    base::NotificationCenter::defaultCenter().post("UIApplicationDidChangeStatusBarOrientationNotification");
    EXPECT_EQ(back->transform(), uikit::Transform::makeRotation(M_PI / 2));
    EXPECT_EQ(back->bounds().size, (uikit::Size{480, 320}));
    EXPECT_EQ(back->center(), (uikit::Point{160, 240}));
}

TEST_F(CueAlertTest, TipViewFadesFromShowAndANewTitleReplacesThePanel) {
    // The tip is anchored at (160, 22), and its panel is centred on that point.
    auto tip = std::make_shared<KRMUITipView>(uikit::Point{160, 22});
    tip->setType(0);
    tip->setTitle("订阅成功");
    root->addSubview(tip);
    // Alpha starts at 0 and stays there, even as time passes, until show.
    EXPECT_EQ(tip->alpha(), 0);
    advance(5);  // nothing is scheduled before show
    tip->show();
    EXPECT_EQ(tip->alpha(), 1);
    // show sets alpha to 1 at once. At 0.8 s the model alpha drops to 0 while the presentation
    // alpha still reads above 0.9. Within another 0.5 s the presentation is 0 too, and the tip
    // stays in its superview.
    advance(0.79);
    EXPECT_EQ(tip->alpha(), 1);
    advance(0.02);
    EXPECT_EQ(tip->alpha(), 0);  // fading out from show + 0.8
    EXPECT_GT(tip->presentationAlpha(), 0.9);
    advance(0.5);
    EXPECT_EQ(tip->presentationAlpha(), 0);
    EXPECT_EQ(tip->superview(), root);

    // Counts the direct subviews tagged 1, the tip's panel.
    auto countPanels = [&] {
        int n = 0;
        for (auto& v : tip->subviews()) n += v->tag() == 1;
        return n;
    };
    // Setting a title again replaces the tag 1 panel rather than adding a second one. Tag 3 holds
    // the title label.
    tip->setTitle("订阅成功");
    EXPECT_EQ(countPanels(), 1);
    tip->setType(1);
    tip->setTitle("取消订阅失败");
    EXPECT_EQ(countPanels(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<uikit::Label>(tip->viewWithTag(3))->text(), "取消订阅失败");
    // The panel is 235 by 72 centred on (160, 22), so its origin is (42.5, -14). The tag 2 view is
    // centred at x 250 on the same line.
    EXPECT_EQ(tip->viewWithTag(1)->frame(), (uikit::Rect{160 - 117.5, 22 - 36, 235, 72}));
    EXPECT_EQ(tip->viewWithTag(2)->center(), (uikit::Point{250, 22}));
}
