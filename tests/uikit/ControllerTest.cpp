/*
 * Exercises the view controller layer: navigation push and pop, tab switching, modal presentation,
 * a landscape-only screen, the navigation bar and button targets. Each Page appends its load and
 * appearance calls to the Journal held by the fixture, so one equality checks their exact order,
 * with "(a)" marking animated calls. show() installs a root in a fresh key window, and tests
 * advance the clock until animated transitions have finished before they check the later calls.
 */
#include "UikitFixture.h"

using namespace uikit;

namespace {

// Records its appearance calls into a shared journal.
class Page : public ViewController {
public:
    // Keeps a pointer to the fixture's journal, not a copy, so every page in a test appends to the
    // same vector.
    Page(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
    std::string className() const override { return "Screen" + name_; }
    void viewDidLoad() override { journal_->push_back(name_ + ".load"); }
    // Animated calls get an "(a)" suffix, so one journal records both the order and the animation
    // flag.
    void viewWillAppear(bool a) override { journal_->push_back(name_ + ".willAppear" + (a ? "(a)" : "")); }
    void viewDidAppear(bool a) override { journal_->push_back(name_ + ".didAppear" + (a ? "(a)" : "")); }
    void viewWillDisappear(bool a) override { journal_->push_back(name_ + ".willDisappear" + (a ? "(a)" : "")); }
    void viewDidDisappear(bool a) override { journal_->push_back(name_ + ".didDisappear" + (a ? "(a)" : "")); }

private:
    std::string name_;
    std::vector<std::string>* journal_;
};

using Journal = std::vector<std::string>;

}  // namespace

class ControllerTest : public UikitTest {
protected:
    Journal journal;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> make(const std::string& n) { return std::make_shared<Page>(n, &journal); }
    // Each call makes a new window and sets the root before making it key and visible; the first
    // appearance calls that follow are not animated.
    void show(const std::shared_ptr<ViewController>& root) {
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
};

TEST_F(ControllerTest, PushAndPopSendAppearanceCallsInThePlatformsOrder) {
    auto a = make("A"), b = make("B");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    EXPECT_EQ(journal, (Journal{"A.load", "A.willAppear", "A.didAppear"}));
    journal.clear();

    // An animated push loads B and sends both will-calls at once. The did-calls wait for the
    // transition: they are still missing at 0.3 s and present by 0.35 s.
    nav->pushViewController(b, true);
    EXPECT_EQ(journal, (Journal{"B.load", "A.willDisappear(a)", "B.willAppear(a)"}));
    EXPECT_EQ(b->navigationController(), nav);
    advance(0.3);
    EXPECT_EQ(journal.size(), 3u);
    advance(0.05);
    EXPECT_EQ(journal, (Journal{"B.load", "A.willDisappear(a)", "B.willAppear(a)", "A.didDisappear(a)",
                                "B.didAppear(a)"}));
    EXPECT_EQ(nav->topViewController(), b);
    // Once it is covered, A's view leaves the window.
    EXPECT_FALSE(a->view()->window());
    journal.clear();

    // The back button of the bar pops, animated.
    ASSERT_TRUE(nav->navigationBar()->backButton());
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "Back");
    // Sending TouchUpInside to the back button pops B with animation, and afterwards B has no
    // navigation controller.
    nav->navigationBar()->backButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    advance(0.35);
    EXPECT_EQ(journal, (Journal{"B.willDisappear(a)", "A.willAppear(a)", "B.didDisappear(a)", "A.didAppear(a)"}));
    EXPECT_EQ(nav->viewControllers(), std::vector<ViewControllerPtr>{a});
    EXPECT_EQ(b->navigationController(), nullptr);
    journal.clear();

    // pop to root from three deep, without animation: only the top and the root are told.
    auto c = make("C");
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    journal.clear();
    // popToRoot returns the removed controllers in stack order, b then c; B, in the middle, gets
    // no callback at all.
    auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped, (std::vector<ViewControllerPtr>{b, c}));
    EXPECT_EQ(journal, (Journal{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
}

TEST_F(ControllerTest, TabSwitchForwardsToTheNavigationTops) {
    auto a = make("A"), b = make("B");
    auto navA = std::make_shared<NavigationController>(a);
    auto navB = std::make_shared<NavigationController>(b);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({navA, navB});
    show(tabs);
    EXPECT_EQ(journal, (Journal{"A.load", "A.willAppear", "A.didAppear"}));
    journal.clear();
    // The first switch to a tab loads its stack root, and the calls are not animated, with both
    // will-calls sent before both did-calls.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(journal, (Journal{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), navB);
}

TEST_F(ControllerTest, ARootThatPushesWhileItsViewLoadsLeavesOnlyTheTopOnScreen) {
    // Pushes from inside its own viewDidLoad, before the root has appeared, after adding a label
    // that marks whether it is still on screen.
    struct PushingRoot : ViewController {
        std::shared_ptr<ViewController> next;
        void viewDidLoad() override {
            auto l = std::make_shared<Label>();
            l->setText("root row");
            l->setFrame({0, 0, 100, 20});
            view()->addSubview(l);
            if (auto nav = navigationController()) nav->pushViewController(next, false);
        }
    };
    auto root = std::make_shared<PushingRoot>();
    root->next = make("Top");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({std::make_shared<NavigationController>(root)});
    show(tabs);
    base::RunLoop::main().advance(1.0);
    // After a second only the pushed screen is shown; dumpTree prints the view tree if the root's
    // label is still found.
    EXPECT_EQ(ScreenReader::viewWithText("root row"), nullptr) << ScreenReader::dumpTree();
    EXPECT_TRUE(root->next->view()->window());
    // Going back shows the root again.
    root->next->navigationController()->popViewControllerAnimated(true);
    base::RunLoop::main().advance(1.0);
    EXPECT_NE(ScreenReader::viewWithText("root row"), nullptr);
}

TEST_F(ControllerTest, ATabShowsItsStackRootsItemUnlessTheStackHasItsOwn) {
    auto a = make("A"), b = make("B");
    // navA has no item of its own, so its tab takes A's; navB's own item wins over B's.
    a->setTabBarItem(std::make_shared<TabBarItem>("MV", nullptr, 1));
    auto navA = std::make_shared<NavigationController>(a);
    auto navB = std::make_shared<NavigationController>(b);
    navB->setTabBarItem(std::make_shared<TabBarItem>("Own", nullptr, 2));
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({navA, navB});
    show(tabs);
    EXPECT_EQ(tabs->tabBar()->items()[0]->title(), "MV");
    EXPECT_EQ(tabs->tabBar()->items()[1]->title(), "Own");
    // The title appears in the screen text, so the bar draws its items.
    EXPECT_NE(ScreenReader::screenTextJoined().find("MV"), std::string::npos);
}

TEST_F(ControllerTest, TabBarDelegateThatRefusesKeepsTheSelection) {
    struct Refuser : TabBarControllerDelegate {
        std::vector<ViewControllerPtr> asked;
        bool allow = false;
        int selected = 0;
        // Records every controller it is asked about and answers with allow.
        bool shouldSelectViewController(TabBarController&, const ViewControllerPtr& vc) override {
            asked.push_back(vc);
            return allow;
        }
        void didSelectViewController(TabBarController&, const ViewControllerPtr&) override { ++selected; }
    };
    auto a = make("A"), b = make("B");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({a, b});
    auto delegate = std::make_shared<Refuser>();
    tabs->setDelegate(delegate);
    show(tabs);
    journal.clear();

    // A tap on the second item's button goes through the delegate.
    tabs->tabBar()->itemButtons()[1]->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(delegate->asked, std::vector<ViewControllerPtr>{b});
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(delegate->selected, 0);
    EXPECT_TRUE(journal.empty());

    delegate->allow = true;
    tabs->tabBar()->itemButtons()[1]->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(delegate->selected, 1);
    // Once allowed, the selection moves to 1, didSelect runs once, and the bar marks b's item as
    // selected.
    EXPECT_EQ(tabs->tabBar()->selectedItem(), b->tabBarItem());
}

TEST_F(ControllerTest, ModalPresentationAndDismissalOrderAndLinks) {
    auto a = make("A"), m = make("M"), other = make("O");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    journal.clear();

    bool presented = false;
    // Unlike a push, the presented M gets didAppear before A gets didDisappear. The completion
    // block runs only once kModalTransitionDuration has passed.
    a->presentViewController(m, true, [&] { presented = true; });
    EXPECT_EQ(journal, (Journal{"M.load", "A.willDisappear(a)", "M.willAppear(a)"}));
    advance(kModalTransitionDuration);
    EXPECT_TRUE(presented);
    EXPECT_EQ(journal, (Journal{"M.load", "A.willDisappear(a)", "M.willAppear(a)", "M.didAppear(a)",
                                "A.didDisappear(a)"}));
    EXPECT_EQ(a->presentedViewController(), m);
    EXPECT_EQ(nav->presentedViewController(), m);
    // Presenting from A inside a stack makes the stack the presenting controller, while both A and
    // the stack report M as presented.
    EXPECT_EQ(m->presentingViewController(), nav);
    EXPECT_EQ(m->view()->window(), window);
    EXPECT_FALSE(nav->view()->window());

    // A second presentation from the same stack is refused and logged.
    a->presentViewController(other, false);
    EXPECT_FALSE(other->isViewLoaded());
    ASSERT_FALSE(warnings().empty());
    EXPECT_NE(warnings().back().find("while a presentation is in progress"), std::string::npos);
    journal.clear();

    // A dismissal without animation sends unanimated calls and clears the links both ways. The
    // stack's view returns to the window.
    m->dismissViewController(false);
    EXPECT_EQ(journal, (Journal{"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(m->presentingViewController(), nullptr);
    EXPECT_EQ(nav->view()->window(), window);
    EXPECT_FALSE(m->view()->window());
}

namespace {
// A screen that allows only landscape with the home button on the right.
class LandscapePage : public ViewController {
public:
    // Returns true only for LandscapeRight.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) override {
        return o == InterfaceOrientation::LandscapeRight;
    }
};
}  // namespace

TEST_F(ControllerTest, ALandscapeOnlyScreenIsPresentedOnItsSide) {
    auto a = make("A");
    show(a);
    auto land = std::make_shared<LandscapePage>();
    auto top = std::make_shared<Label>(Rect{0, 0, 200, 20});
    top->setText("top left");
    auto right = std::make_shared<Button>(Rect{400, 0, 40, 40});
    right->setTitle("far right");
    auto bottom = std::make_shared<Label>(Rect{0, 300, 200, 20});
    bottom->setText("bottom left");
    // The views are added bottom, right, top, the reverse of reading order, so the order checked
    // later comes from position and not from insertion.
    for (const auto& v : std::vector<ViewPtr>{bottom, right, top}) land->view()->addSubview(v);
    int taps = 0;
    right->addAction([&](Control&) { ++taps; }, ControlEvent::TouchUpInside);

    a->presentViewController(land, true);
    advance(kModalTransitionDuration);
    // The view is the screen less the status bar, on its side.
    EXPECT_EQ(land->view()->bounds().size, (Size{460, 320}));
    EXPECT_EQ(land->view()->frame(), (Rect{0, 20, 320, 460}));
    // What lies at its far right is at the portrait screen's bottom, and takes taps there.
    Point p = Finger::screenCenterOf(right);
    // The button at x 400 in the rotated view maps to below y 400 on the portrait screen, and a
    // tap there reaches its action once.
    EXPECT_GT(p.y, 400);
    EXPECT_TRUE(Finger::tap(right));
    EXPECT_EQ(taps, 1);
    // Its texts read top to bottom as it stands.
    auto texts = ScreenReader::screenText();
    // The texts read in the view's own orientation, top to bottom.
    EXPECT_EQ(texts, (std::vector<std::string>{"top left", "far right", "bottom left"}));

    land->dismissViewController(false);
    EXPECT_EQ(a->view()->window(), window);
}

TEST_F(ControllerTest, HidesBottomBarWhenPushedHidesTheTabBar) {
    // Runs once without animation and once with it, with fresh controllers each time.
    for (bool animated : {false, true}) {
        auto a = make("A"), b = make("B");
        b->setHidesBottomBarWhenPushed(true);
        auto nav = std::make_shared<NavigationController>(a);
        auto tabs = std::make_shared<TabBarController>();
        tabs->setViewControllers({nav});
        show(tabs);
        EXPECT_FALSE(tabs->tabBar()->hidden());
        // The content is 460 less the 49-point tab bar, which gives 411.
        EXPECT_EQ(tabs->contentView()->frame().height(), 460 - 49);
        nav->pushViewController(b, animated);
        advance(0.5);
        EXPECT_TRUE(tabs->tabBar()->hidden());
        EXPECT_EQ(tabs->contentView()->frame().height(), 460);
        // The pushed screen takes the bar's room too, however it came in.
        EXPECT_EQ(b->view()->frame(), (Rect{0, 44, 320, 416})) << animated;
        nav->popViewControllerAnimated(animated);
        advance(0.5);
        EXPECT_FALSE(tabs->tabBar()->hidden());
        // After the pop the bar returns, and A's view is 416 - 49 = 367 high.
        EXPECT_EQ(a->view()->frame(), (Rect{0, 44, 320, 416 - 49})) << animated;
    }
}

TEST_F(ControllerTest, NavigationBarShowsItemsAndComesFromTheFactory) {
    struct ProductBar : NavigationBar {
        std::string className() const override { return "KRMUINavigationBar"; }
    };
    // Every NavigationBar created after this call comes from the factory, including the bar of the
    // navigation controller made below.
    NavigationBar::setDefaultFactory([] { return std::make_shared<ProductBar>(); });
    auto a = make("A"), b = make("B");
    a->setTitle("First");
    auto right = std::make_shared<Button>(Rect{0, 0, 40, 30});
    b->navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(right));
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    EXPECT_EQ(nav->navigationBar()->className(), "KRMUINavigationBar");
    nav->pushViewController(b, false);
    auto bar = nav->navigationBar();
    // The back button shows the title of the controller beneath.
    EXPECT_EQ(bar->backButton()->currentTitle(), "First");
    EXPECT_EQ(bar->rightView(), right);
    // 320 - 40 - 5 gives x 275, and (44 - 30) / 2 gives y 7 for the 30-point button.
    EXPECT_EQ(right->frame(), (Rect{275, 7, 40, 30}));
    b->navigationItem()->setHidesBackButton(true);
    // Hiding the back button removes it from the bar rather than keeping an object.
    EXPECT_EQ(bar->backButton(), nullptr);
}

TEST_F(ControllerTest, ButtonTargetsAreWeakAndStatesFallBack) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("Play");
    button->setTitle("Playing", ControlState::Selected);
    button->setImage(Image::make("Icon", {20, 20}), ControlState::Normal);
    // Without a selected image, the selected button keeps the normal image. With no highlighted
    // title set, highlighting keeps the selected title.
    EXPECT_EQ(button->currentTitle(), "Play");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Playing");
    EXPECT_EQ(button->titleLabel()->text(), "Playing");
    EXPECT_EQ(button->currentImage()->name(), "Icon");
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "Playing");

    struct Owner {
        int taps = 0;
        void tap(Control&) { ++taps; }
    };
    auto owner = std::make_shared<Owner>();
    button->addTarget(owner, &Owner::tap, ControlEvent::TouchUpInside);
    // One send with two events calls the TouchUpInside target exactly once.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside | ControlEvent::TouchDown);
    EXPECT_EQ(owner->taps, 1);
    std::weak_ptr<Owner> gone = owner;
    owner.reset();
    EXPECT_TRUE(gone.expired());
    // The target is held weakly: once the owner is freed, the weak pointer expires, and after a
    // send the dead target is no longer counted.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);  // no call into a freed owner
    EXPECT_EQ(button->actionCount(ControlEvent::TouchUpInside), 0u);
}
