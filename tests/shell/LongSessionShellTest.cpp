// A long session in the device shell: what leaves the screen goes from
// memory (but for the page a tab keeps for reuse), and what a screen shows
// for a moment (a thumbnail's loading wheel) does not outlive the moment.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InProcessShell.h"
#include "shell/ShellSupport.h"
#include "uikit/ViewController.h"

namespace {

class LongSessionShellTest : public krmtest::InProcessShellTest {
protected:
    void run(const std::string& line) {
        out.str("");
        EXPECT_TRUE(sh->execute(line)) << line << "\n" << out.str();
    }
    // Every thumbnail's loading wheel in a tree, shown or fading.
    void collectWheels(const std::shared_ptr<uikit::View>& view) {
        if (view->className() == "CachedImageView")
            for (const auto& sub : view->subviews())
                if (sub->className() == "UIActivityIndicatorView") wheels.push_back(sub);
        for (const auto& sub : view->subviews()) collectWheels(sub);
    }
    // Opens the first row's page from a tab, notes it with the wheels of its
    // thumbnails as they arrive, and goes back.
    void visit(const std::string& tab, const std::string& page) {
        run("tab " + tab);
        if (auto list = shell::topController()) collectWheels(list->view());
        run("wait 1");
        run("row 1");
        auto shown = shell::topController();
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->className(), page);
        pages.push_back(shown);
        views.push_back(shown->view());
        collectWheels(shown->view());
        run("wait 1");
        run("back");
        run("wait 1");
    }
    std::vector<std::weak_ptr<uikit::ViewController>> pages;
    std::vector<std::weak_ptr<uikit::View>> views, wheels;
};

TEST_F(LongSessionShellTest, PagesThatLeftTheScreenAndTheThumbnailsLoadingWheelsAreFreed) {
    startShell();
    passGuide();
    run("wait 1.5");
    for (int round = 0; round < 3; ++round) {
        visit("MV", "DetailMVViewController");
        visit("澜单", "DetailMusicListViewController");
        run("tab 首页");
        run("swipe left");
        run("wait 2");
    }
    ASSERT_EQ(pages.size(), 6u);
    // An MV's page goes with its back; the playlists tab keeps its one page
    // and shows every playlist in it.
    for (size_t i = 0; i < pages.size(); i += 2) {
        EXPECT_TRUE(pages[i].expired()) << "page " << i;
        EXPECT_TRUE(views[i].expired()) << "view of page " << i;
    }
    EXPECT_FALSE(pages[1].expired());
    EXPECT_EQ(pages[1].lock(), pages[3].lock());
    EXPECT_EQ(pages[1].lock(), pages[5].lock());
    // The thumbnails showed wheels while their pictures came; none outlives its picture's fade.
    EXPECT_FALSE(wheels.empty());
    size_t alive = 0;
    for (const auto& wheel : wheels) alive += wheel.expired() ? 0 : 1;
    EXPECT_EQ(alive, 0u) << "of " << wheels.size();
}

}  // namespace
