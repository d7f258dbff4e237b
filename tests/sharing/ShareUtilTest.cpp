// The share object: link markers, the publish road to each network through
// the composer, the WeChat messages, and the share login page.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/Analytics.h"
#include "base/CredentialStore.h"
#include "base/Device.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "sdk/MessageComposer.h"
#include "sdk/WeChatClient.h"
#include "sharing/ShareAuthStore.h"
#include "sharing/ShareLoginViewController.h"
#include "sharing/ShareUtil.h"
#include "support/Harness.h"
#include "support/SocialLinks.h"
#include "ui/CueBackground.h"
#include "ui/KRMUITipView.h"
#include "uikit/Finger.h"
#include "uikit/Keyboard.h"
#include "uikit/ScreenReader.h"
#include "uikit/TextView.h"
#include "uikit/UIKit.h"
#include "uikit/Window.h"

using namespace uikit;

namespace {

class Sharer : public ViewController, public ShareDelegate {
public:
    std::vector<int> notLinked, closed;
    bool answers = true;  // both optional operations
    bool respondsToShareOperation(Operation) const override { return answers; }
    void shareNoAuthorize(int type) override { notLinked.push_back(type); }
    void dismissWithClickedButtonIndex(int index) override { closed.push_back(index); }
};

class ShareUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::resetForTests();
        CueBackground::resetSharedInstance();
        ShareConfig::resetForTests();
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        screen = std::make_shared<Sharer>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window->setHidden(true);
        CueBackground::resetSharedInstance();
        uikit::resetForTests();
    }
    std::vector<std::string> shown() {
        harness.advance(0.5);
        return ScreenReader::screenText();
    }
    // The composer's count of characters still allowed; "" when no composer shows.
    std::string composerLeft() {
        auto texts = shown();
        for (size_t i = 0; i + 1 < texts.size(); ++i)
            if (texts[i] == "还可以输入") return texts[i + 1];
        return {};
    }
    // Types into the composer's text (replacing it) and taps its green button.
    void confirm(const std::string& text) {
        auto views = ScreenReader::viewsOfClass("UIPlaceHolderTextView");
        ASSERT_FALSE(views.empty());
        std::dynamic_pointer_cast<TextView>(views.back())->setText(text);
        auto green = ScreenReader::viewsWithImage("Alert_Sure_Green");
        ASSERT_FALSE(green.empty());
        Finger::tap(green.back());
        harness.advance(1);
    }

    krmtest::Harness harness;
    std::shared_ptr<Window> window;
    std::shared_ptr<Sharer> screen;
};

const std::string kLink = "http://www.krm.test/video/100001";  // 32 characters

TEST_F(ShareUtilTest, ANetworkCountsAsLinkedByItsMarkers) {
    auto& defaults = base::UserDefaults::standard();
    // Without a login: Sina Weibo and Tencent Weibo count as expired, Qzone and Renren do not.
    const bool linkedByMarkersAlone[] = {false, true, false, true};
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) {
        SCOPED_TRACE(type);
        auto share = ShareUtil::initWithDelegate(screen, type);
        EXPECT_FALSE(share->isAuthorize());
        ShareUtil::setLinkMarkers(type, true);
        EXPECT_EQ(share->isAuthorize(), linkedByMarkersAlone[type]);
        krmtest::logInToSocialNetwork(harness, type);
        EXPECT_TRUE(share->isAuthorize());
        ShareUtil::setLinkMarkers(type, false);
        EXPECT_FALSE(share->isAuthorize());
    }
    // Qzone's stored login date: a past one has expired, a future or absent one has not.
    // An earlier version's copy in the defaults is found, and moves into the protected store.
    auto qzone = ShareUtil::initWithDelegate(screen, ShareUtil::kQzone);
    ShareUtil::setLinkMarkers(ShareUtil::kQzone, true);
    ShareAuthStore::qzone()->remove("DATE");  // the login above
    defaults.setDate("SNS_SET_QZONE_DATE", harness.loop().wallNow() - 60);
    EXPECT_FALSE(qzone->isAuthorize());
    EXPECT_FALSE(defaults.exists("SNS_SET_QZONE_DATE"));
    EXPECT_TRUE(base::CredentialStore::exists("SNS_SET_QZONE_DATE"));
    EXPECT_FALSE(qzone->isAuthorize());
    ShareAuthStore::qzone()->set("DATE", std::to_string(harness.loop().wallNow() + 60));
    EXPECT_TRUE(qzone->isAuthorize());
    harness.advance(61);
    EXPECT_FALSE(qzone->isAuthorize());
    ShareAuthStore::qzone()->set("DATE", "not a date");  // unreadable: as if there were none
    EXPECT_TRUE(qzone->isAuthorize());
    // An unlink removes every marker of the network, its stored login included.
    ShareUtil::setLinkMarkers(ShareUtil::kQzone, false);
    for (const char* key : {"SNS_SET_QZONE", "SNS_SET_QZONE_APPID", "SNS_SET_QZONE_APPKEY", "SNS_SET_QZONE_DATE"})
        EXPECT_FALSE(defaults.exists(key)) << key;

    // WeChat needs no link and never counts as linked; text messages go by the carrier, else the composer.
    EXPECT_FALSE(ShareUtil::initWithDelegate(screen, ShareUtil::kWeixin)->isAuthorize());
    auto message = ShareUtil::initWithDelegate(screen, ShareUtil::kMessage);
    EXPECT_TRUE(message->isAuthorize());
    base::Device::current().carrierName = "";
    sdk::MessageComposer::setCanSendText(false);
    EXPECT_FALSE(message->isAuthorize());
}

TEST_F(ShareUtilTest, EachNetworkGetsItsPostThroughTheComposer) {
    // The image addresses the service gives pass through the board's image pattern.
    ShareConfig::getInstance().filterImageUrlStr = "img\\.krm\\.test/img/[^?]*";
    const std::string image = "http://img.krm.test/img/mv/100001.png?size=large";
    const std::string direct = "http://img.krm.test/img/mv/100001.png";
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) krmtest::linkSocialNetwork(harness, type);

    auto sina = ShareUtil::initWithDelegate(screen, ShareUtil::kSina);
    sina->publishWeiBoTextWithImage("好", ImagePtr{}, kLink);
    EXPECT_EQ(composerLeft(), std::to_string(121 - 32 - 1));
    confirm("新浪的话");
    auto qzone = ShareUtil::initWithDelegate(screen, ShareUtil::kQzone);
    qzone->publishWeiBoTextWithImage("好", "标题", "描述", image, kLink);
    EXPECT_EQ(composerLeft(), std::to_string(122 - 32 - 1));
    confirm("空间的话");
    auto tencent = ShareUtil::initWithDelegate(screen, ShareUtil::kTencent);
    tencent->publishWeiBoTextWithImage("好", image, kLink);
    EXPECT_EQ(composerLeft(), std::to_string(122 - 32 - 1));
    confirm("  \n ");  // blanks only: refused
    EXPECT_NE(ScreenReader::screenTextJoined().find("分享内容不能为空."), std::string::npos);
    harness.advance(3);
    tencent->publishWeiBoTextWithImage("好", image, kLink);
    confirm("\n腾讯的话 ");
    // Renren: a link share at once, without composer or text.
    auto renren = ShareUtil::initWithDelegate(screen, ShareUtil::kRenren);
    renren->publishWeiBoTextWithImage("好", kLink, kLink);
    EXPECT_EQ(composerLeft(), "");

    // What the networks received: the composed texts (the Tencent Weibo one
    // trimmed), the direct image address, the link; Renren no text.
    ASSERT_TRUE(harness.runUntil([&] { return harness.service().social().log().size() >= 4; }));
    // Every answer reaches its share object, which then lets itself go.
    std::vector<std::weak_ptr<ShareUtil>> shares = {sina, qzone, tencent, renren};
    sina.reset();
    qzone.reset();
    tencent.reset();
    renren.reset();
    EXPECT_TRUE(harness.runUntil([&] {
        return std::all_of(shares.begin(), shares.end(), [](const auto& s) { return s.expired(); });
    }));
    const auto log = harness.service().social().log();
    ASSERT_EQ(log.size(), 4u);
    // By network: the four went out in parallel.
    auto field = [&](int type, const std::string& name) {
        for (const auto& e : log)
            if (e.network == krmtest::socialNetworkOf(type))
                for (const auto& [k, v] : e.fields)
                    if (k == name) return v;
        return std::string("(none)");
    };
    EXPECT_EQ(field(0, "status"), "新浪的话 " + kLink);
    EXPECT_EQ(field(1, "comment"), "空间的话");
    EXPECT_EQ(field(1, "summary"), "空间的话");
    EXPECT_EQ(field(1, "title"), "标题");
    EXPECT_EQ(field(1, "images"), direct);
    EXPECT_EQ(field(1, "url"), kLink);
    EXPECT_EQ(field(2, "content"), "腾讯的话 " + kLink);
    EXPECT_EQ(field(2, "pic_url"), direct);
    EXPECT_EQ(field(3, "url"), kLink);
    for (const char* text : {"comment", "content", "status", "summary"}) EXPECT_EQ(field(3, text), "(none)") << text;
    // The delegate heard each composer close with its confirm button; Renren's had none.
    EXPECT_EQ(screen->closed, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(ShareUtilTest, ATencentWeiboTextOfAnyUnicodeBlanksIsRefused) {
    krmtest::linkSocialNetwork(harness, ShareUtil::kTencent);
    auto tencent = ShareUtil::initWithDelegate(screen, ShareUtil::kTencent);
    // Full-width blanks, no-break spaces, line and paragraph separators, a narrow no-break space.
    for (const char* blanks : {"\u3000\u3000", "\u00A0", "\u2028", " \u2029\n\u202F\t"}) {
        SCOPED_TRACE(blanks);
        tencent->publishWeiBoTextWithImage("好", "http://img.krm.test/1.png", kLink);
        confirm(blanks);
        EXPECT_NE(ScreenReader::screenTextJoined().find("分享内容不能为空."), std::string::npos);
        harness.advance(3);
    }
    EXPECT_TRUE(harness.service().social().log().empty()) << "nothing was posted";
    // Blanks around a text go; those inside stay.
    tencent->publishWeiBoTextWithImage("好", "http://img.krm.test/1.png", kLink);
    confirm("\u3000腾讯\u00A0的话\u2028");
    ASSERT_TRUE(harness.runUntil([&] { return !harness.service().social().log().empty(); }));
    // The answer reaches the share object, which then lets itself go.
    std::weak_ptr<ShareUtil> share = tencent;
    tencent.reset();
    EXPECT_TRUE(harness.runUntil([&] { return share.expired(); }));
    const auto post = harness.service().social().log().back();
    std::string content = "(none)";
    for (const auto& [k, v] : post.fields)
        if (k == "content") content = v;
    EXPECT_EQ(content, "腾讯\u00A0的话 " + kLink);
}

TEST_F(ShareUtilTest, NoNetworkAWrongTypeOrNoLinkStopBeforeTheComposer) {
    auto sina = ShareUtil::initWithDelegate(screen, ShareUtil::kSina);
    screen->answers = false;  // a delegate without the operation is not sent it
    sina->publishWeiBoTextWithImage("好", ImagePtr{}, kLink);
    EXPECT_TRUE(screen->notLinked.empty());
    screen->answers = true;
    sina->publishWeiBoTextWithImage("好", ImagePtr{}, kLink);  // not linked
    EXPECT_EQ(screen->notLinked, std::vector<int>{0});
    ShareUtil::setLinkMarkers(ShareUtil::kSina, true);
    ShareUtil::setLinkMarkers(ShareUtil::kQzone, true);
    sina->publishWeiBoTextWithImage("好", "t", "d", "i", kLink);  // Qzone's operation on a Sina share
    sina->publishWeiBoTextWithImage("好", "i", kLink);
    EXPECT_EQ(composerLeft(), "");
    // A request sent offline would still reach the stand-in, to be counted.
    harness.keepServiceReachableOffline();
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    sina->publishWeiBoTextWithImage("好", ImagePtr{}, kLink);
    shown();
    EXPECT_NE(ScreenReader::screenTextJoined().find("网络无连接,请刷新重试!"), std::string::npos);
    EXPECT_EQ(composerLeft(), "");
    EXPECT_EQ(screen->notLinked, std::vector<int>{0});
    harness.advance(1);
    EXPECT_TRUE(harness.service().social().log().empty());

    // A share object that goes takes its indicator off the delegate's view.
    auto indicator = sina->loadingView();
    EXPECT_EQ(indicator->superview(), screen->view());
    sina.reset();
    EXPECT_EQ(indicator->superview(), nullptr);
}

TEST_F(ShareUtilTest, WeChatGetsTheVideoMessageWithTheLinkMarked) {
    auto& wx = sdk::WeChatClient::shared();
    struct Status {
        bool installed, supported;
        int status;
    } statuses[] = {{true, true, 2}, {true, false, 1}, {false, true, 0}, {false, false, 1}};
    for (const auto& s : statuses) {
        wx.setInstalled(s.installed);
        wx.setApiSupported(s.supported);
        EXPECT_EQ(ShareUtil::weixinPublishStatus(), s.status) << s.installed << s.supported;
    }
    wx.setInstalled(true);
    wx.setApiSupported(true);
    wx.registerApp("wx0123456789abcdef");
    wx.setInstallUrl("http://weixin.krm.test/download");
    EXPECT_EQ(ShareUtil::getWXAppInstallUrl(), "http://weixin.krm.test/download");

    auto share = ShareUtil::initWithDelegate(screen, ShareUtil::kWeixin);
    share->publishWeixinTextWithVideo("标题", "描述", ImagePtr{}, "http://api.krm.test/weixin/video?vid=7");
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x50\0\0\0\x28", 24);
    share->publishWeixinTextWithVideo("", "", Image::fromData(png), "http://x.test/page");
    ASSERT_EQ(wx.sent().size(), 2u);
    EXPECT_EQ(wx.sent()[0].message.videoUrl, "http://api.krm.test/weixin/video?vid=7&isXue=1");
    EXPECT_EQ(wx.sent()[0].message.title, "标题");
    EXPECT_EQ(wx.sent()[0].message.description, "描述");
    EXPECT_FALSE(wx.sent()[0].message.thumbnail);
    EXPECT_FALSE(wx.sent()[0].textOnly);
    EXPECT_TRUE(wx.sent()[0].accepted);
    // Appended unchanged, whether or not the link has a query.
    EXPECT_EQ(wx.sent()[1].message.videoUrl, "http://x.test/page&isXue=1");
    EXPECT_EQ(wx.sent()[1].message.thumbnail, png);

    // Answering WeChat's request.
    ASSERT_TRUE(wx.handleOpenURL(wx.makeRequestURL(), {}));
    share->publishTextWithVideoFromWeixin("标题", "描述", ImagePtr{}, "http://api.krm.test/weixin/video?vid=7");
    ASSERT_EQ(wx.sent().size(), 3u);
    EXPECT_EQ(wx.sent()[2].kind, sdk::WeChatClient::Sent::Kind::MessageResponse);
    EXPECT_TRUE(wx.sent()[2].requestPending);
    EXPECT_EQ(wx.sent()[2].message.videoUrl, "http://api.krm.test/weixin/video?vid=7&isXue=1");
}

TEST_F(ShareUtilTest, QzoneGetsThePlayerLinkOfTheItem) {
    const std::string player = ShareConfig::playerBase();
    ASSERT_FALSE(player.empty());
    struct Case {
        std::string link, swf;
    } cases[] = {
        {"http://www.krm.test/video/123", player + "video/player/123/v_0.swf"},
        {"http://www.krm.test/playlist/77", player + "playlist/player/77/v_0.swf"},
        {"http://www.krm.test/share/77", "77/v_0.swf"},
        // The first of the two components decides; the last component is the id.
        {"http://www.krm.test/playlist/video/9", player + "playlist/player/9/v_0.swf"},
        {"77", "77/v_0.swf"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShareUtil::getQzoneSWF(c.link), c.swf) << c.link;
}

TEST_F(ShareUtilTest, TheIndicatorGivesUpAfterThirtySecondsWithOneTimer) {
    std::weak_ptr<ShareUtil> weak;
    {
        auto share = ShareUtil::initWithDelegate(screen, ShareUtil::kSina);
        weak = share;
        share->showLoadingView();
        harness.advance(20);
        share->showLoadingView();  // a second share on the same object keeps the first time-out
        EXPECT_NE(ScreenReader::screenTextJoined().find("分享中"), std::string::npos);
    }
    // The running time-out keeps the object alive after its creator let it go.
    ASSERT_FALSE(weak.expired());
    harness.advance(9.9);
    EXPECT_EQ(ScreenReader::screenTextJoined().find("网络连接超时, 分享失败!"), std::string::npos);
    harness.advance(0.2);
    EXPECT_NE(ScreenReader::screenTextJoined().find("网络连接超时, 分享失败!"), std::string::npos);
    harness.advance(1);
    EXPECT_EQ(ScreenReader::screenTextJoined().find("分享中"), std::string::npos);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ShareUtilTest, TipsShowTheirLookInTheMiddleOfTheScreen) {
    auto share = ShareUtil::initWithDelegate(screen, ShareUtil::kSina);
    struct Case {
        int look;
        int type;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}};
    for (const auto& c : cases) {
        share->showTips(c.look, "提示" + std::to_string(c.look));
        harness.advance(0.6);
        auto tips = ScreenReader::viewsOfClass("KRMUITipView");
        ASSERT_FALSE(tips.empty());
        auto tip = std::dynamic_pointer_cast<KRMUITipView>(tips.back());
        EXPECT_EQ(tip->type(), c.type);
        EXPECT_EQ(tip->title(), "提示" + std::to_string(c.look));
        EXPECT_EQ(tip->superview(), screen->view());
        EXPECT_NE(ScreenReader::screenTextJoined().find("提示" + std::to_string(c.look)), std::string::npos);
        harness.advance(2);
    }
    // Centred on the screen in portrait, and on the turned screen in the player's orientation.
    const Rect app = Screen::mainScreen().applicationFrame();
    auto centreOfLastTip = [] {
        auto tip = ScreenReader::viewsOfClass("KRMUITipView").back();
        Rect back = tip->subviews().front()->frame();
        return Point{back.origin.x + back.size.width / 2, back.origin.y + back.size.height / 2};
    };
    share->showTips(0, "竖");
    harness.advance(0.6);
    EXPECT_EQ(centreOfLastTip().x, screen->view()->bounds().size.width / 2);
    Application::sharedApplication().setStatusBarOrientation(DeviceOrientation::LandscapeRight);
    share->showTips(0, "横");
    harness.advance(0.6);
    EXPECT_EQ(centreOfLastTip().x, app.size.height / 2);
    EXPECT_EQ(centreOfLastTip().y, app.size.width / 2);
}

TEST_F(ShareUtilTest, TheShareLoginPageShowsItsNetworkAndCloses) {
    const char* titles[] = {"新浪微博", "QQ账号安全登录", "腾讯微博", "人人网"};
    const char* names[] = {"Sina", "QZone", "Tencent", "Renren"};
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        auto page = std::make_shared<ShareLoginViewController>();
        page->setType(type);
        screen->presentModalViewController(page, true);
        harness.advance(1);
        ASSERT_EQ(screen->presentedViewController(), page);
        EXPECT_EQ(page->typeName(), names[type]);
        EXPECT_NE(ScreenReader::screenTextJoined().find(titles[type]), std::string::npos);
        auto close = ScreenReader::viewsWithImage("close_btn_src_normal");
        ASSERT_EQ(close.size(), 1u);
        Finger::tap(close[0]);
        harness.advance(1);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        const auto pages = base::Analytics::shared().recordsOfKind("beginPage");
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back().name, std::string(names[type]) + "LoginViewController");
    }
}

}  // namespace
