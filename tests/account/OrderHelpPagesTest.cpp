// The network-profile help pages: the steps of the removal and resolution
// pages scrolled into view, their ways back, and the install help's two buttons.

#include "AccountScreenFixture.h"

#include "account/CloseOrderExpViewController.h"
#include "account/FeedBackViewController.h"
#include "account/OrderExpScrollView.h"
#include "account/OrderInstallHelpViewController.h"
#include "account/OrderResolveViewController.h"
#include "base/Analytics.h"
#include "uikit/ImageView.h"

namespace {

// Screen helpers for the network-profile help pages, built on AccountScreenTest.
class OrderHelpPagesTest : public AccountScreenTest {
protected:
    // The step pictures of a page, top to bottom.
    static std::vector<std::shared_ptr<uikit::ImageView>> stepPictures(const OrderStepsViewController& page) {
        // Keeps only the image views whose normalized name starts with "Order_CloseExp". rfind at
        // 0 is a prefix test, so labels and other pictures are skipped, and order follows
        // subviews.
        std::vector<std::shared_ptr<uikit::ImageView>> pictures;
        for (const auto& v : page.stepsView()->subviews()) {
            auto image = std::dynamic_pointer_cast<uikit::ImageView>(v);
            if (image && image->image() &&
                uikit::Image::normalizeName(image->image()->name()).rfind("Order_CloseExp", 0) == 0)
                pictures.push_back(image);
        }
        return pictures;
    }
    // Counts analytics records of one kind carrying the page's analytics name.
    static size_t pages(const std::string& kind, const std::string& name) {
        size_t n = 0;
        for (const auto& r : base::Analytics::shared().recordsOfKind(kind)) n += r.name == name;
        return n;
    }
};

TEST_F(OrderHelpPagesTest, EveryStepScrollsIntoViewAndEachPageLeavesItsOwnWay) {
    // The removal page is presented inside its own navigation controller, and the resolution page
    // is pushed. This lets each case check a different way back.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<OrderStepsViewController>()> make;
        size_t steps;
        double contentHeight;
        const char* lastText;
        const char* analyticsPage;
        bool presented;
    } cases[] = {
        {"removal", [] { return std::make_shared<CloseOrderExpViewController>(); }, 4, 610, "4. 选择移除: ",
         "关闭免流量说明", true},
        {"resolution", [] { return std::make_shared<OrderResolveViewController>(); }, 5, 750, "5. 打开免流量接口: ",
         "解决办法", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with restart() and an analytics reset, so the page counts below belong
        // to that page alone.
        restart();
        base::Analytics::reset();
        auto page = c.make();
        // Build a fresh root and navigation stack and present a navigation controller around the
        // page. Back must then dismiss that controller, not pop.
        if (c.presented) {
            root = std::make_shared<uikit::ViewController>();
            nav = std::make_shared<uikit::NavigationController>(root);
            window->setRootViewController(nav);
            root->presentViewController(std::make_shared<uikit::NavigationController>(page), false);
        } else {
            pushOverRoot(page);
        }
        // Drain then lay out, so contentSize and frames are final before they are measured.
        harness.drain();
        uikit::View::runLayoutPass();

        auto steps = page->stepsView();
        ASSERT_TRUE(steps);
        EXPECT_EQ(steps->contentSize().height, c.contentHeight);
        auto pictures = stepPictures(*page);
        ASSERT_EQ(pictures.size(), c.steps);
        // Reads subview 7 with four steps and subview 9 with five, so the steps view must keep
        // that order of subviews.
        auto lastLabel = std::dynamic_pointer_cast<uikit::Label>(steps->subviews()[2 * c.steps - 1]);
        ASSERT_TRUE(lastLabel);
        EXPECT_EQ(lastLabel->text(), c.lastText);
        // -135 + 112 puts the last label 23 points above the top of the last picture.
        EXPECT_EQ(lastLabel->frame().y(), pictures.back()->frame().y() - 135 + 112) << "under the previous picture";

        // At the bottom of its content, the last step lies wholly on the screen under the bar.
        steps->setContentOffset({0, steps->contentSize().height - steps->bounds().height()});
        uikit::View::runLayoutPass();
        const uikit::Rect last = pictures.back()->frameInWindow();
        // The last picture's top is not hidden under the navigation bar, and its bottom is inside
        // the window.
        EXPECT_GE(last.y(), page->navigationController()->navigationBar()->frameInWindow().maxY());
        EXPECT_LE(last.maxY(), window->bounds().maxY());

        EXPECT_EQ(pages("beginPage", c.analyticsPage), 1u);
        tap(page->backButton());
        harness.advance(1);
        if (c.presented) {
            EXPECT_FALSE(root->presentedViewController()) << "the navigation controller around it is closed";
        } else {
            EXPECT_EQ(nav->topViewController(), root) << "popped";
        }
        EXPECT_EQ(pages("endPage", c.analyticsPage), 1u);
    }
}

// The install help page is tried both pushed and as the root of a presented navigation controller.
TEST_F(OrderHelpPagesTest, TheInstallHelpLeadsToTheResolutionStepsAndToFeedback) {
    auto help = pushOverRoot(std::make_shared<OrderInstallHelpViewController>());
    EXPECT_TRUE(showing(OrderInstallHelpViewController::kQuestionText)) << shown();
    EXPECT_TRUE(showing(OrderInstallHelpViewController::kOtherQuestionText)) << shown();
    // Both buttons are 246 wide at x 37, centered on the 320-point screen: (320 − 246) / 2 = 37.
    EXPECT_EQ(help->tipButton()->frame(), (uikit::Rect{37, 70, 246, 50}));
    EXPECT_EQ(help->feedbackButton()->frame(), (uikit::Rect{37, 180, 246, 50}));

    tap(help->tipButton());
    harness.advance(1);
    auto resolve = std::dynamic_pointer_cast<OrderResolveViewController>(nav->topViewController());
    ASSERT_TRUE(resolve);
    tap(resolve->backButton());
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), help);

    tap(help->feedbackButton());
    harness.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<FeedBackViewController>(nav->topViewController()));
    // Leave the feedback page so the help page is on top again for its own back button.
    tap(std::dynamic_pointer_cast<FeedBackViewController>(nav->topViewController())->backButton());
    harness.advance(1);
    tap(help->backButton());
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), root) << "pushed, back pops it";

    // The root of a navigation controller presented for it: back closes that controller.
    help = std::make_shared<OrderInstallHelpViewController>();
    root->presentViewController(std::make_shared<uikit::NavigationController>(help), false);
    harness.drain();
    uikit::View::runLayoutPass();
    tap(help->backButton());
    harness.advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
