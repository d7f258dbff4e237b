// The guide as a finger drives it: the page under the offset, pages made only
// as they come near, the first-launch guide's "go" button and the modal
// guide's close button, the drag past the last page that finishes once, and
// the pictures and button place of the tall screen.

#include <gtest/gtest.h>

#include <optional>

#include "account/GuideViewController.h"
#include "support/Harness.h"
#include "ui/KRMUIButton.h"
#include "uikit/Finger.h"
#include "uikit/Image.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

namespace {

struct Listener : GuideDelegate {
    int finished = 0;
    void touchesLastImage() override { ++finished; }
};

class GuideViewControllerTest : public krmtest::HarnessTest {
protected:
    void SetUp() override {
        window = std::make_shared<uikit::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override { window->setHidden(true); }

    // The first-launch guide laid over the window, as the application delegate does.
    std::shared_ptr<GuideViewController> firstLaunchGuide() {
        auto guide = std::make_shared<GuideViewController>();
        guide->setType(0);
        guide->setDelegate(listener);
        window->addSubview(guide->view());
        harness.drain();
        return guide;
    }
    // The guide presented from a screen, as the More menu does.
    std::shared_ptr<GuideViewController> modalGuide() {
        presenter = std::make_shared<uikit::ViewController>();
        window->setRootViewController(presenter);
        auto guide = std::make_shared<GuideViewController>();
        guide->setType(1);
        presenter->presentViewController(guide, false);
        harness.drain();
        return guide;
    }
    // A quick drag across the middle of the screen: one page on, or past the last page.
    void swipeLeft() {
        uikit::Finger::drag({250, 240}, {58, 240}, 0.2, 10);
        harness.advance(0.5);
    }
    static std::vector<std::string> loadedPages(const std::shared_ptr<GuideViewController>& guide) {
        std::vector<std::string> names;
        for (const auto& slot : guide->pagePhotosView()->imageViews())
            names.push_back(slot ? slot->image()->name() : "-");
        return names;
    }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::ViewController> presenter;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(GuideViewControllerTest, TheCurrentPageFollowsTheOffsetAndPagesAreMadeAsTheyComeNear) {
    auto guide = firstLaunchGuide();
    auto pages = guide->pagePhotosView();
    EXPECT_EQ(loadedPages(guide), (std::vector<std::string>{"OrderGuide_1", "OrderGuide_2", "-"}));
    EXPECT_EQ(pages->pageControl()->numberOfPages(), 3);
    struct Case {
        double x;
        int page;
        const char* third;  // the third page's slot after the scroll
    } cases[] = {{0, 0, "-"}, {159, 0, "-"}, {160, 1, "OrderGuide_3"}, {480, 2, "OrderGuide_3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        pages->scrollView()->setContentOffset({c.x, 0});
        EXPECT_EQ(pages->pageControl()->currentPage(), c.page);
        EXPECT_EQ(loadedPages(guide)[2], c.third);
    }
    // The third page lies beside the others in the scroller.
    EXPECT_EQ(pages->imageViews()[2]->frame(), (uikit::Rect{640, 0, 320, 460}));

    // Indexes outside the pages are ignored; scrolling before the first page breaks nothing.
    pages->loadScrollViewWithPage(-1);
    pages->loadScrollViewWithPage(3);
    EXPECT_EQ(pages->imageViews().size(), 3u);
    EXPECT_EQ(guide->imageAtIndex(3), nullptr);
    pages->scrollView()->setContentOffset({-200, 0});
    EXPECT_EQ(listener->finished, 0);
}

TEST_F(GuideViewControllerTest, TheGoButtonOnTheLastPageReportsEveryTap) {
    auto guide = firstLaunchGuide();
    swipeLeft();
    EXPECT_FALSE(guide->pagePhotosView()->goButton()) << "not before the last page";
    swipeLeft();
    auto go = guide->pagePhotosView()->goButton();
    ASSERT_TRUE(go);
    EXPECT_EQ(go->superview(), guide->pagePhotosView()->imageViews()[2]);
    const uikit::Rect onScreen = go->convertRectTo(go->bounds(), nullptr);
    EXPECT_TRUE(uikit::Screen::mainScreen().bounds().contains(onScreen));
    EXPECT_EQ(onScreen.center(), (uikit::Point{230, 330}));
    EXPECT_EQ(listener->finished, 0);
    ASSERT_TRUE(uikit::Finger::tap(go));
    ASSERT_TRUE(uikit::Finger::tap(go));
    EXPECT_EQ(listener->finished, 2);
    // A delegate that went away is not called.
    listener.reset();
    EXPECT_TRUE(uikit::Finger::tap(go));
}

TEST_F(GuideViewControllerTest, ADragPastTheLastPageFinishesOnceForBothTypes) {
    auto first = firstLaunchGuide();
    for (int i = 0; i < 4; ++i) swipeLeft();
    EXPECT_EQ(listener->finished, 1) << "the second drag past the end reports nothing";
    first->view()->removeFromSuperview();

    auto modal = modalGuide();
    EXPECT_FALSE(modal->pagePhotosView()->goButton());
    swipeLeft();
    swipeLeft();
    EXPECT_FALSE(modal->pagePhotosView()->goButton()) << "the modal guide has no go button";
    // Past the end: the guide fades over half a second, then leaves without animation.
    uikit::Finger::drag({250, 240}, {58, 240}, 0.2, 10);
    std::optional<uikit::AnimationRecord> fade;
    for (const auto& record : uikit::View::animationLog())
        if (record.view.lock() == modal->view() && record.property == "alpha") fade = record;
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration, 0.5);
    EXPECT_EQ(fade->to, std::vector<double>{0});
    EXPECT_EQ(presenter->presentedViewController(), modal);
    harness.advance(fade->startTime + 0.49 - base::RunLoop::main().now());
    EXPECT_EQ(presenter->presentedViewController(), modal);
    harness.advance(0.02);
    EXPECT_EQ(presenter->presentedViewController(), nullptr) << "gone at once when the fade ends";
    EXPECT_EQ(listener->finished, 1) << "the modal guide tells no delegate";
}

TEST_F(GuideViewControllerTest, TheModalGuideClosesByItsButtonAnimated) {
    auto guide = modalGuide();
    auto close = guide->closeButton();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->frame(), (uikit::Rect{280, 1, 40, 40}));
    EXPECT_EQ(uikit::Finger::viewAt(uikit::Finger::screenCenterOf(close)), close) << "above the pages";
    ASSERT_TRUE(uikit::Finger::tap(close));
    harness.advance(0.2);
    EXPECT_EQ(presenter->presentedViewController(), guide) << "still sliding away";
    harness.advance(0.3);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_FALSE(firstLaunchGuide()->closeButton()) << "the first-launch guide has none";
}

TEST_F(GuideViewControllerTest, TheTallScreenHasItsOwnPicturesAndALowerGoButton) {
    struct Case {
        bool tall;
        const char* prefix;
        double goY;
    } cases[] = {{false, "OrderGuide_", 330}, {true, "GuideIphone5_", 380}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        uikit::Screen::mainScreen().setTall(c.tall);
        auto guide = firstLaunchGuide();
        swipeLeft();
        swipeLeft();
        for (int i = 0; i < 3; ++i) {
            const std::string name = c.prefix + std::to_string(i + 1);
            EXPECT_EQ(guide->pagePhotosView()->imageViews()[static_cast<size_t>(i)]->image()->name(), name);
            EXPECT_TRUE(uikit::Image::named(name)) << "the manifest lists " << name;
        }
        auto go = guide->pagePhotosView()->goButton();
        ASSERT_TRUE(go);
        EXPECT_EQ(go->frame().center(), (uikit::Point{230, c.goY}));
        guide->view()->removeFromSuperview();
    }
}

}  // namespace
