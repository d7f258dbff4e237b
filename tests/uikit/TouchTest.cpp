#include <functional>
#include <set>

#include "UikitFixture.h"

using namespace uikit;

namespace {
struct Counter {
    int taps = 0;
    void tap(Control&) { ++taps; }
};
}  // namespace

class TouchTest : public UikitTest {
protected:
    std::shared_ptr<Window> window;
    std::shared_ptr<Button> button;
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    void SetUp() override {
        UikitTest::SetUp();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({100, 100, 80, 40});
        button->setTitle("Play");
        button->addTarget(counter, &Counter::tap, ControlEvent::TouchUpInside);
        window->addSubview(button);
    }
};

TEST_F(TouchTest, TapReachesTheButtonOnlyWhenNothingCoversIt) {
    EXPECT_TRUE(Finger::tap(button));
    EXPECT_EQ(counter->taps, 1);

    // The text of the title label is found and tapping it reaches the button behind it.
    auto label = ScreenReader::viewWithText("Play");
    ASSERT_TRUE(label);
    Finger::tap(label);
    EXPECT_EQ(counter->taps, 2);

    struct Case {
        const char* name;
        std::function<void()> cover;
        std::function<void()> uncover;
    };
    std::shared_ptr<AlertView> alert;
    std::vector<Case> cases = {
        {"alert on top",
         [&] {
             alert = std::make_shared<AlertView>("Title", "Message", nullptr, "OK");
             alert->show();
         },
         [&] { alert->dismissWithClickedButtonIndex(0, false); }},
        {"button at alpha 0", [&] { button->setAlpha(0); }, [&] { button->setAlpha(1); }},
        {"button hidden", [&] { button->setHidden(true); }, [&] { button->setHidden(false); }},
        {"button disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"ignoring interaction", [] { Application::sharedApplication().beginIgnoringInteractionEvents(); },
         [] { Application::sharedApplication().endIgnoringInteractionEvents(); }},
    };
    for (auto& c : cases) {
        c.cover();
        Finger::tap(Point{140, 120});
        EXPECT_EQ(counter->taps, 2) << c.name;
        c.uncover();
        Finger::tap(Point{140, 120});
        EXPECT_EQ(counter->taps, 3) << c.name;
        counter->taps = 2;
    }
}

// While a push or a pop animates, touches reach nothing; after it they do.
TEST_F(TouchTest, NavigationTransitionsTakeNoTouches) {
    auto root = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(root);
    window->setRootViewController(nav);
    window->bringSubviewToFront(button);
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"push", [&] { nav->pushViewController(std::make_shared<ViewController>(), true); }},
        {"pop", [&] { nav->popViewControllerAnimated(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = counter->taps;
        c.move();
        EXPECT_FALSE(Finger::tap(button));
        EXPECT_EQ(counter->taps, before);
        advance(kNavigationTransitionDuration + 0.01);
        EXPECT_TRUE(Finger::tap(button));
        EXPECT_EQ(counter->taps, before + 1);
    }
    // A push without animation leaves touches on.
    nav->pushViewController(std::make_shared<ViewController>(), false);
    EXPECT_TRUE(Finger::tap(button));
}

TEST_F(TouchTest, ReleaseOutsideSendsTouchUpOutsideAndHighlightFollowsTheFinger) {
    std::vector<std::string> events;
    button->addAction([&](Control&) { events.push_back("down"); }, ControlEvent::TouchDown);
    button->addAction([&](Control&) { events.push_back("upOutside"); }, ControlEvent::TouchUpOutside);
    Finger::press({140, 120});
    EXPECT_TRUE(button->highlighted());
    Finger::moveTo({140, 300});
    EXPECT_FALSE(button->highlighted());
    Finger::release();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upOutside"}));
    EXPECT_EQ(counter->taps, 0);
}

TEST_F(TouchTest, AlertButtonsTellTheDelegateAndCloseTheAlert) {
    struct Delegate : AlertViewDelegate {
        std::vector<std::string> calls;
        void clickedButtonAtIndex(AlertView&, int i) override { calls.push_back("clicked" + std::to_string(i)); }
        void willDismissWithButtonIndex(AlertView&, int i) override { calls.push_back("will" + std::to_string(i)); }
        void didDismissWithButtonIndex(AlertView&, int i) override { calls.push_back("did" + std::to_string(i)); }
        void didPresentAlertView(AlertView&) override { calls.push_back("presented"); }
    };
    auto d = std::make_shared<Delegate>();
    {
        auto alert = std::make_shared<AlertView>("提示", "哎呀,网络无连接,无法操作.", d, "取消", std::vector<std::string>{"确定"});
        alert->show();
    }  // the shown alert keeps itself
    auto text = ScreenReader::screenText();
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(text.end() - 4, text.end())),
              (std::vector<std::string>{"提示", "哎呀,网络无连接,无法操作.", "取消", "确定"}));
    advance(AlertView::kPresentDuration);
    Finger::tap(ScreenReader::viewWithText("确定"));
    EXPECT_EQ(d->calls, (std::vector<std::string>{"presented", "clicked1", "will1", "did1"}));
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    EXPECT_EQ(ScreenReader::viewWithText("确定"), nullptr);
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(TouchTest, ActionSheetButtonsAreSubviewsInOrderAndReportTheirIndex) {
    struct Delegate : ActionSheetDelegate {
        int clicked = -1;
        void willPresentActionSheet(ActionSheet& sheet) override {
            // The product rearranges the sheet's subviews here.
            sheet.subviews()[1]->setFrame({170, 280, 130, 46});
        }
        void clickedButtonAtIndex(ActionSheet&, int i) override { clicked = i; }
    };
    auto d = std::make_shared<Delegate>();
    auto sheet = std::make_shared<ActionSheet>("添加MV到", d, "取消", "", std::vector<std::string>{"新建澜单", "我的澜单"});
    sheet->showInView(window);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 0);
    ASSERT_EQ(sheet->subviews().size(), 4u);  // title and three buttons
    EXPECT_EQ(sheet->subviews()[1]->frame(), (Rect{170, 280, 130, 46}));
    advance(1);
    EXPECT_EQ(sheet->subviews()[1]->frame(), (Rect{170, 280, 130, 46}));  // kept through the layout pass
    Finger::tap(button);  // covered by the sheet's window
    EXPECT_EQ(counter->taps, 0);
    Finger::tap(ScreenReader::viewWithText("我的澜单"));
    EXPECT_EQ(d->clicked, 1);
    EXPECT_FALSE(sheet->visible());
}

// A row cut by the edge of its list is touched in the part that shows, not
// through to what lies beyond the list's edge.
TEST_F(TouchTest, AViewCutByAClippingListIsTappedWhereItShows) {
    auto list = std::make_shared<ScrollView>(Rect{0, 200, 320, 100});
    list->setContentSize({320, 300});
    window->addSubview(list);
    auto row = Button::buttonWithType(ButtonType::Custom);
    row->setFrame({0, 80, 320, 44});  // 20 points of it show, at the list's bottom
    auto rowCounter = std::make_shared<Counter>();
    row->addTarget(rowCounter, &Counter::tap, ControlEvent::TouchUpInside);
    list->addSubview(row);
    button->setFrame({0, 300, 320, 44});  // just under the list
    EXPECT_EQ(Finger::screenCenterOf(row), (Point{160, 290}));
    EXPECT_TRUE(Finger::tap(row));
    EXPECT_EQ(rowCounter->taps, 1);
    EXPECT_EQ(counter->taps, 0) << "the tap went through to what lies under the list";
}

// More buttons than the room between the status bar and the screen's bottom:
// the sheet stays in that room, its buttons scroll inside it under the finger,
// the cancel button stays in reach, and only what shows can be found and tapped.
TEST_F(TouchTest, AnActionSheetWithMoreButtonsThanFitScrollsThemWithinTheScreen) {
    struct Delegate : ActionSheetDelegate {
        int clicked = -1;
        void clickedButtonAtIndex(ActionSheet&, int i) override { clicked = i; }
    };
    auto d = std::make_shared<Delegate>();
    std::vector<std::string> titles;
    for (int i = 1; i <= 20; ++i) titles.push_back("澜单" + std::to_string(i));
    const Rect screen = Screen::mainScreen().bounds();
    const double roomTop = Screen::mainScreen().applicationFrame().origin.y;
    ASSERT_GT(roomTop, 0) << "the status bar shows";
    auto onScreen = [](const std::shared_ptr<View>& v) {
        Rect f = v->frameInWindow();
        const Rect w = v->window()->frame();
        return Rect{f.origin.x + w.origin.x, f.origin.y + w.origin.y, f.size.width, f.size.height};
    };
    // The button that shows the title, while it shows.
    auto shown = [](const std::string& title) -> std::shared_ptr<Button> {
        for (auto& v : ScreenReader::viewsWithText(title))
            for (auto up = v; up; up = up->superview())
                if (auto b = std::dynamic_pointer_cast<Button>(up)) return b;
        return nullptr;
    };
    auto show = [&](const std::vector<std::string>& others) {
        auto sheet = std::make_shared<ActionSheet>("添加MV到", d, "取消", "", others);
        sheet->showInView(window);
        return sheet;
    };
    // Slow: the content stops where the finger leaves it.
    auto dragUp = [](double by) { Finger::drag({160, 300}, {160, 300 - by}, 6.0, 12); };
    auto swipe = [&](double by) {
        Finger::drag({160, 240 + by / 2}, {160, 240 - by / 2}, 0.2, 10);
        advance(5);  // until it rests
    };

    // A sheet that fits keeps its plain layout: title and buttons on the sheet, its bottom on the screen's.
    {
        auto fits = show({"澜单1", "澜单2", "澜单3", "澜单4", "澜单5", "澜单6"});
        ASSERT_EQ(fits->subviews().size(), 8u);
        EXPECT_EQ(fits->subviews()[1]->frame(), (Rect{20, 41, 280, 44}));
        EXPECT_EQ(onScreen(fits).origin.y + onScreen(fits).size.height, screen.size.height);
        fits->dismissWithClickedButtonIndex(fits->cancelButtonIndex(), false);
    }

    auto sheet = show(titles);
    const Rect frame = onScreen(sheet);
    EXPECT_TRUE(screen.contains(frame)) << toString(frame);
    EXPECT_GE(frame.origin.y, roomTop) << "the status bar stays uncovered";
    ASSERT_TRUE(ScreenReader::viewWithText("添加MV到"));
    ASSERT_TRUE(shown("澜单1"));
    EXPECT_FALSE(shown("澜单20")) << "scrolled out of the sheet's visible part: not on screen";
    EXPECT_EQ(ScreenReader::screenText().back(), "取消");

    // Dragged through in steps that end between buttons: the cancel button and
    // every button that shows take a tap where the finger aims at them, and
    // each button lies wholly on screen at some step.
    std::set<std::string> seen;
    for (int step = 0; step < 30 && seen.size() < titles.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_TRUE(screen.contains(onScreen(sheet)));
        auto cancel = shown("取消");
        ASSERT_TRUE(cancel);
        EXPECT_TRUE(screen.contains(onScreen(cancel))) << toString(onScreen(cancel));
        EXPECT_EQ(Finger::viewAt(Finger::screenCenterOf(cancel)).get(), cancel.get());
        for (const auto& t : titles) {
            auto b = shown(t);
            if (!b) continue;
            auto hit = Finger::viewAt(Finger::screenCenterOf(b));
            EXPECT_EQ(hit.get(), b.get()) << "aimed at " << t << ", taken by " << (hit ? hit->className() : "nothing");
            // Wholly reachable: on screen, and its corners take touches too.
            const Rect r = onScreen(b);
            if (screen.contains(r) && Finger::viewAt({r.origin.x + 1, r.origin.y + 1}) == b &&
                Finger::viewAt({r.origin.x + r.size.width - 1, r.origin.y + r.size.height - 1}) == b)
                seen.insert(t);
        }
        dragUp(60);
        advance(1);
    }
    EXPECT_EQ(seen.size(), titles.size());
    EXPECT_FALSE(shown("澜单1")) << "at the end";
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);

    // Taps after drags reach the button they aim at.
    struct Case {
        const char* what;
        std::string title;
        std::function<void()> gestures;
        int index;
    } cases[] = {
        {"the last, after a quick swipe up", "澜单20", [&] { swipe(300); }, 19},
        {"one in the middle, after slow drags", "澜单11", [&] { dragUp(200); dragUp(130); }, 10},
        {"the first, after a swipe up and one down", "澜单1", [&] { swipe(300); swipe(-300); }, 0},
        {"cancel, after a swipe up", "取消", [&] { swipe(300); }, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d->clicked = -1;
        auto s = show(titles);
        c.gestures();
        EXPECT_TRUE(s->visible()) << "a drag taps nothing";
        auto b = shown(c.title);
        ASSERT_TRUE(b);
        Finger::tap(b);
        EXPECT_EQ(d->clicked, c.index);
        EXPECT_FALSE(s->visible());
    }
}

TEST_F(TouchTest, TapAndLongPressRecognizersYieldToControls) {
    auto panel = std::make_shared<View>(Rect{0, 200, 320, 200});
    window->addSubview(panel);
    auto inner = Button::buttonWithType(ButtonType::Custom);
    inner->setFrame({10, 10, 50, 50});
    int innerTaps = 0;
    inner->addAction([&](Control&) { ++innerTaps; }, ControlEvent::TouchUpInside);
    panel->addSubview(inner);
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto press = std::make_shared<LongPressGestureRecognizer>();
    int taps = 0;
    std::vector<GestureState> pressStates;
    auto owner = std::make_shared<int>(0);
    tap->addTarget(owner, [&](GestureRecognizer& g) {
        ++taps;
        EXPECT_EQ(g.locationInView(panel.get()), (Point{200, 100}));
    });
    press->addAction([&](GestureRecognizer& g) { pressStates.push_back(g.state()); });
    panel->addGestureRecognizer(tap);
    panel->addGestureRecognizer(press);

    Finger::tap(Point{200, 300});
    EXPECT_EQ(taps, 1);
    Finger::tap(Point{30, 230});  // on the button inside the panel
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(innerTaps, 1);

    Finger::press({200, 300});
    advance(0.4);
    EXPECT_TRUE(pressStates.empty());
    advance(0.1);
    EXPECT_EQ(pressStates, std::vector<GestureState>{GestureState::Began});
    Finger::release();
    EXPECT_EQ(pressStates, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));
    EXPECT_EQ(taps, 1);  // a long press is no tap

    owner.reset();  // the target is gone: its action is not called
    Finger::tap(Point{200, 300});
    EXPECT_EQ(taps, 1);
}

// A delegate that moves the content while the finger is down (a carousel that
// wraps): the finger goes on from there, and paging settles from there.
TEST_F(TouchTest, ADragGoesOnFromAnOffsetSetUnderTheFinger) {
    struct Wrapping : ScrollViewDelegate {
        void scrollViewDidScroll(ScrollView& sv) override {
            if (sv.contentOffset().x < 0) sv.setContentOffset({600, 0});
        }
    };
    auto wrapping = std::make_shared<Wrapping>();
    auto sv = std::make_shared<ScrollView>(Rect{0, 100, 200, 100});
    sv->setContentSize({800, 100});
    sv->setPagingEnabled(true);
    sv->setDelegate(wrapping);
    window->addSubview(sv);

    ASSERT_TRUE(Finger::press({20, 150}));
    Finger::moveTo({40, 150});  // the scroll view takes the touch, the offset goes below 0 and jumps
    EXPECT_EQ(sv->contentOffset().x, 600);
    Finger::moveTo({100, 150});
    EXPECT_EQ(sv->contentOffset().x, 540) << "60 points on from the jump";
    Finger::moveTo({60, 150});
    EXPECT_EQ(sv->contentOffset().x, 580);
    Finger::release();
    advance(ScrollView::kSettleDuration + 0.05);
    EXPECT_EQ(sv->contentOffset().x, 600) << "the nearest page from where the finger left it";
}

namespace {
// A control that says whether it keeps tracking and writes down what it is told.
class Tracked : public Control {
public:
    Tracked(bool begins, int moves) : Control(Rect{0, 0, 100, 100}), begins_(begins), moves_(moves) {}
    std::vector<std::string> told;
    bool beginTrackingWithTouch(const Touch&) override {
        told.push_back("begin");
        return begins_;
    }
    bool continueTrackingWithTouch(const Touch&) override {
        told.push_back("continue");
        return --moves_ > 0;
    }
    void endTrackingWithTouch(const Touch&) override { told.push_back("end"); }
    void cancelTrackingWithEvent(const Touch&) override { told.push_back("cancel"); }

private:
    bool begins_;
    int moves_;
};
}  // namespace

TEST_F(TouchTest, ASubclassTakesOverTrackingAndTheTouchEventsStay) {
    struct Case {
        bool begins;
        int moves;  // how many continues answer that tracking goes on
        bool cancel;
        std::vector<std::string> told;
    };
    const std::vector<Case> cases = {
        {true, 5, false, {"begin", "continue", "continue", "end"}},
        {true, 1, false, {"begin", "continue"}},
        {false, 5, false, {"begin"}},
        {true, 5, true, {"begin", "continue", "continue", "cancel"}},
    };
    for (const auto& c : cases) {
        auto control = std::make_shared<Tracked>(c.begins, c.moves);
        window->addSubview(control);
        int ups = 0;
        control->addAction([&](Control&) { ++ups; }, ControlEvent::TouchUpInside);
        Finger::press({50, 50});
        EXPECT_EQ(control->tracking(), c.begins);
        Finger::moveTo({60, 60});
        Finger::moveTo({70, 70});
        if (c.cancel) Finger::cancel();
        else Finger::release();
        EXPECT_EQ(control->told, c.told);
        EXPECT_EQ(ups, c.cancel ? 0 : 1);  // the control's own events whatever the subclass answered
        EXPECT_FALSE(control->tracking());
        control->removeFromSuperview();
    }
}
