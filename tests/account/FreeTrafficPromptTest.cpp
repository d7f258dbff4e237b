// The free-traffic prompt over the window: showing, replacing and hiding it
// on the clock, what its three buttons do, and the free-traffic state asked of
// the stand-in again, with its resends counted across screens.

#include "AccountScreenFixture.h"

#include "account/OpenFreeFlowModalPanel.h"
#include "account/OpenFreeUtil.h"
#include "account/OrderInstallHelpViewController.h"
#include "account/RegisterSuccessViewController.h"
#include "base/UserDefaults.h"
#include "ui/KRMLoadingHUD.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"

namespace {

using service::Fault;

class FreeTrafficPromptTest : public AccountScreenTest {
protected:
    // Puts a plain controller at the window's root so the prompt lies over it and the help screen
    // is presented from it.
    void SetUp() override {
        AccountScreenTest::SetUp();
        root = std::make_shared<uikit::ViewController>();
        window->setRootViewController(root);
        harness.drain();
    }
    // Collects the modal panels among the key window's direct subviews, which is where the prompt
    // places its panel.
    static std::vector<std::shared_ptr<OpenFreeFlowModalPanel>> panelsOnWindow() {
        std::vector<std::shared_ptr<OpenFreeFlowModalPanel>> panels;
        for (const auto& v : uikit::Window::keyWindow()->subviews())
            if (auto p = std::dynamic_pointer_cast<OpenFreeFlowModalPanel>(v)) panels.push_back(p);
        return panels;
    }
    std::shared_ptr<OpenFreeFlowModalPanel> showPrompt() {
        OpenFreeUtil::sharedInstance()->show();
        // Waiting the panel's show duration lets it finish appearing, so isShow is true and the
        // layout pass gives final frames.
        harness.advance(uikit::ModalPanel::kShowDuration);
        uikit::View::runLayoutPass();
        return OpenFreeUtil::sharedInstance()->modalPanel();
    }
    static bool loadingShown(const BaseViewController& screen) {
        auto hud = screen.loadingView();
        return hud && !hud->isHidden() && hud->alpha() > 0;
    }
};

TEST_F(FreeTrafficPromptTest, HideActsOnlyOnAShownPromptAndASecondShowReplacesTheFirst) {
    auto util = OpenFreeUtil::sharedInstance();
    util->hide();
    EXPECT_FALSE(util->isShow());
    EXPECT_TRUE(panelsOnWindow().empty());

    util->show();
    // isShow stays false while the panel is still appearing, and a hide in that window is ignored,
    // so a second later it is shown.
    EXPECT_FALSE(util->isShow()) << "shown once it has appeared";
    util->hide();
    harness.advance(1);
    EXPECT_TRUE(util->isShow()) << "a hide before it was shown does nothing";
    auto first = util->modalPanel();

    // A second show builds a new panel and removes the first, leaving exactly one on the window.
    auto second = showPrompt();
    ASSERT_NE(second, first);
    EXPECT_EQ(panelsOnWindow(), std::vector<std::shared_ptr<OpenFreeFlowModalPanel>>{second});
    EXPECT_TRUE(util->isShow());

    // The picture and the buttons on the background, which lies on screen, centred under the status bar.
    const uikit::Rect back = second->backgroundImageView()->frameInWindow();
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    // The 290x400 background is centred in the application frame, which starts below the status
    // bar, and all three buttons lie inside it.
    EXPECT_EQ(back, (uikit::Rect{app.x() + (app.width() - 290) / 2, app.y() + (app.height() - 400) / 2, 290, 400}));
    for (const auto& button : {second->freeFlowButton(), second->helpButton(), second->logOutButton()}) {
        const uikit::Rect b = button->frameInWindow();
        EXPECT_TRUE(back.contains(b)) << uikit::toString(b);
    }
    // The help and third buttons share one row.
    EXPECT_EQ(second->helpButton()->frame().y(), second->logOutButton()->frame().y());
    EXPECT_TRUE(showing("注意:您的免流量接口处于未启用状态")) << shown();

    util->hide();
    harness.advance(uikit::ModalPanel::kHideDuration);
    EXPECT_FALSE(util->isShow());
    EXPECT_TRUE(panelsOnWindow().empty());
    // Clearing the animation log first means any animation after the closed panel's second hide
    // would show up as a log entry.
    uikit::View::clearAnimationLog();
    util->hide();
    harness.advance(1);
    EXPECT_TRUE(uikit::View::animationLog().empty()) << "a hide after the close does nothing";
    EXPECT_FALSE(util->isShow());
}

TEST_F(FreeTrafficPromptTest, TheButtonsOpenTheProfileOverHttpsPresentTheHelpOrOnlyClose) {
    // The install button must open this https profile address on the API host.
    const std::string profile = std::string("https://") + krmtest::kApiHost + "/downloads/ios-config";
    auto& app = uikit::Application::sharedApplication();
    struct Case {
        const char* name;
        std::function<std::shared_ptr<uikit::Button>(const OpenFreeFlowModalPanel&)> button;
        bool opensProfile;
        bool presentsHelp;
    } cases[] = {
        {"install", [](const OpenFreeFlowModalPanel& p) { return p.freeFlowButton(); }, true, false},
        {"help", [](const OpenFreeFlowModalPanel& p) { return p.helpButton(); }, false, true},
        {"third", [](const OpenFreeFlowModalPanel& p) { return p.logOutButton(); }, false, false},
    };
    // Each button closes the prompt. Install hands the profile address to the system, help
    // presents a navigation controller holding the help screen, and the third button opens and
    // presents nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t opened = app.openedURLs().size();
        auto panel = showPrompt();
        ASSERT_TRUE(uikit::Finger::tap(c.button(*panel)));
        harness.advance(1);
        EXPECT_FALSE(OpenFreeUtil::sharedInstance()->isShow());
        EXPECT_TRUE(panelsOnWindow().empty());
        ASSERT_EQ(app.openedURLs().size(), opened + (c.opensProfile ? 1 : 0));
        if (c.opensProfile) {
            EXPECT_EQ(app.openedURLs().back(), profile);
        }
        auto presented = std::dynamic_pointer_cast<uikit::NavigationController>(root->presentedViewController());
        if (c.presentsHelp) {
            ASSERT_TRUE(presented);
            auto help = std::dynamic_pointer_cast<OrderInstallHelpViewController>(presented->topViewController());
            ASSERT_TRUE(help);
            tap(help->backButton());
            harness.advance(1);
        }
        EXPECT_FALSE(root->presentedViewController());
    }

    // The address the system was handed is served over a verified HTTPS connection.
    auto fetch = net::Request::create(profile);
    fetch->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(fetch));
    EXPECT_EQ(fetch->responseStatusCode(), 200) << net::errorName(fetch->errorCode());
}

TEST_F(FreeTrafficPromptTest, TheFreeTrafficStateIsAskedAgainAndReadLeniently) {
    auto& board = ShareConfig::getInstance();
    struct Case {
        const char* name;
        std::optional<Fault> fault;
        bool serviceNet, serviceWap;
        // The board starts each case at true and true. With no fault it follows the service. A
        // missing flag reads as false, and a non-dictionary body sets both false. A server error
        // leaves both true.
        bool net, wap;  // on the board afterwards, starting from true and true
    } cases[] = {
        {"both off", std::nullopt, false, false, false, false},
        {"wap only", std::nullopt, false, true, false, true},
        {"a flag missing", Fault::withBody(R"({"wapFreeTraffic":1})"), true, true, false, true},
        {"not a dictionary", Fault::withBody(R"([true])"), true, true, false, false},
        {"a server error", Fault::errorReply(20500, "busy", "服务器繁忙"), false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults and recorded requests are cleared each case so the single-send check counts only
        // this case.
        board.freeTrafficNet = board.freeTrafficWap = true;
        harness.service().clearFaults();
        harness.service().clearRequests();
        harness.service().setFreeTraffic(c.serviceNet, c.serviceWap);
        if (c.fault) harness.service().setFault("operators/network.json", *c.fault);
        auto screen = pushOverRoot(std::make_shared<RegisterSuccessViewController>());
        screen->refreshRegisterSuccessView();
        // The loading indicator must be up while the request is out and gone after the reply.
        EXPECT_TRUE(loadingShown(*screen));
        settle();
        harness.advance(1);
        EXPECT_FALSE(loadingShown(*screen));
        EXPECT_EQ(board.freeTrafficNet, c.net);
        EXPECT_EQ(board.freeTrafficWap, c.wap);
        // The flags are also saved to user defaults for the next launch; the error-reply case is
        // skipped because nothing new was read.
        if (!c.fault || c.fault->kind != Fault::Kind::ErrorReply) {
            EXPECT_EQ(base::UserDefaults::standard().boolForKey("netFreeTraffic"), c.net) << "the next launch starts from it";
            EXPECT_EQ(base::UserDefaults::standard().boolForKey("wapFreeTraffic"), c.wap);
        }
        // Exactly one request per refresh, over plain http and without a token.
        ASSERT_EQ(sent("operators/network.json"), 1u);
        EXPECT_EQ(last("operators/network.json").scheme, "http");
        EXPECT_FALSE(last("operators/network.json").hasField("access_token"));
    }
}

TEST_F(FreeTrafficPromptTest, FourFailuresGiveThreeResendsOnACountSharedByEveryScreen) {
    harness.service().setFault("operators/network.json", Fault::drop());
    auto screen = pushOverRoot(std::make_shared<RegisterSuccessViewController>());
    screen->refreshRegisterSuccessView();
    settle();
    harness.advance(1);
    // Every reply dropped gives four sends, then the indicator hides and the shared resend count
    // returns to 0.
    EXPECT_EQ(sent("operators/network.json"), 4u) << "once and three resends";
    EXPECT_FALSE(loadingShown(*screen));
    EXPECT_EQ(RegisterSuccessViewController::resendCount(), 0);

    // The count is the process's: failures reported to two screens add up
    // (the answers of their resends wait on the run loop meanwhile).
    harness.service().clearFaults();
    auto other = std::make_shared<RegisterSuccessViewController>();
    nav->pushViewController(other, false);
    harness.drain();
    screen->refreshRegisterSuccessView();
    other->refreshRegisterSuccessView();
    // Failures reported to two screens add to one count: three failures make 3 and the loading
    // stays up on the other screen.
    for (auto* failing : {screen.get(), other.get(), screen.get()}) failing->freeTrafficError(nullptr);
    EXPECT_EQ(RegisterSuccessViewController::resendCount(), 3);
    EXPECT_TRUE(loadingShown(*other));
    other->freeTrafficError(nullptr);
    // The fourth failure, on any screen, gives up, resets the count to 0, and hides that screen's
    // indicator after a second.
    EXPECT_EQ(RegisterSuccessViewController::resendCount(), 0) << "the fourth failure gives up";
    harness.advance(1);
    EXPECT_FALSE(loadingShown(*other));
    settle();
    EXPECT_EQ(RegisterSuccessViewController::resendCount(), 0);
}

}  // namespace
