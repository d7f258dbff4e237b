// The player's share panel with the real player: what a tap on a network
// does to the playing movie, the share's link and text, and the question
// that leads to a network's login page.

#include "PlayerFixture.h"
#include "support/SocialLinks.h"

#include "base/Analytics.h"
#include "base/Reachability.h"
#include "base/UserDefaults.h"
#include "sharing/ShareLoginViewController.h"
#include "sharing/SharePanel.h"
#include "sharing/ShareUtil.h"
#include "ui/CueBackground.h"
#include "uikit/Finger.h"
#include "uikit/ScreenReader.h"

using namespace playertest;
using uikit::Finger;
using uikit::ScreenReader;

namespace {

// Runs the real player with its share panel. Analytics and CueBackground's shared instance are
// reset around each test, so events and cue views do not carry over.
class PlayerShareTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        base::Analytics::reset();
        CueBackground::resetSharedInstance();
    }
    void TearDown() override {
        CueBackground::resetSharedInstance();
        PlayerTest::TearDown();
    }
    // The player on an MV (or a 澜单), its overlay up and its share panel open.
    void openPanel(int playType = 0) {
        // Type 0 opens the MV; any other value opens a playlist of kMv and kOtherMv.
        if (playType == 0)
            open(mv(kMv), 0);
        else
            openPlaylist(playlistReply({kMv, kOtherMv}));
        ASSERT_TRUE(waitPicture());
        ASSERT_TRUE(waitWholeStream());
        auto& o = *player->videoView;
        // A single tap brings up the overlay when it is hidden, so the share button can be
        // reached.
        if (!o.isShow()) o.singleTap();
        harness.advance(1);
        ASSERT_TRUE(Finger::tap(o.playShareBtn));
        harness.advance(SharePanel::kShowDuration + 0.1);
        ASSERT_TRUE(player->sharePanel && player->sharePanel->visiable());
    }
    bool playing() const { return player->mpController->playbackState() == media::MoviePlaybackState::Playing; }
    bool showsText(const std::string& text) const {
        return ScreenReader::screenTextJoined().find(text) != std::string::npos;
    }
    void tapImage(const std::string& image) {
        // The test fails when no view shows the image; otherwise it taps the last one found.
        auto views = ScreenReader::viewsWithImage(image);
        ASSERT_FALSE(views.empty()) << image;
        Finger::tap(views.back());
    }
    // Returns the labels of the recorded analytics events named id, in order.
    static std::vector<std::string> eventLabels(const std::string& id) {
        std::vector<std::string> labels;
        for (const auto& r : base::Analytics::shared().recordsOfKind("event"))
            if (r.name == id) labels.push_back(r.label);
        return labels;
    }
};

TEST_F(PlayerShareTest, ATapPausesThePlayerOnlyForASharePromptOrTheLinkQuestion) {
    enum class Then { ConfirmPrompt, NothingToClose, CancelQuestion, GreenQuestion, Offline };
    struct Case {
        const char* name;
        int button;  // 0 Sina Weibo ... 3 Renren
        bool linked;
        Then then;
        bool pausedAtTap;   // the player heard the share start
        bool playingAfter;  // the player heard the prompt or question close
        bool loginPage;
    } cases[] = {
        {"linked Sina Weibo", 0, true, Then::ConfirmPrompt, true, true, false},
        {"linked Qzone", 1, true, Then::ConfirmPrompt, true, true, false},
        {"linked Tencent Weibo", 2, true, Then::ConfirmPrompt, true, true, false},
        {"linked Renren posts at once", 3, true, Then::NothingToClose, false, true, false},
        {"not linked, question cancelled", 0, false, Then::CancelQuestion, true, true, false},
        {"not linked, green button", 2, false, Then::GreenQuestion, true, false, true},
        {"no network", 1, true, Then::Offline, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the fixture, so it gets a fresh player, panel, analytics and cue
        // views.
        TearDown();
        SetUp();
        // Every network from kSina to kRenren is marked not linked first, so only
        // linkSocialNetwork decides.
        for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type)
            ShareUtil::setLinkMarkers(type, false);
        if (c.linked) krmtest::linkSocialNetwork(harness, c.button);
        openPanel();
        auto panel = player->sharePanel;
        // The network goes down after the panel is open, just before the tap.
        if (c.then == Then::Offline) base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
        ASSERT_TRUE(Finger::tap(panel->buttons[c.button]));
        harness.advance(0.1);
        EXPECT_EQ(!playing(), c.pausedAtTap);

        switch (c.then) {
        case Then::ConfirmPrompt:
            EXPECT_FALSE(panel->visiable());
            tapImage("Alert_Sure_Green.png");
            break;
        case Then::NothingToClose:
            EXPECT_FALSE(panel->visiable());
            EXPECT_FALSE(CueAlertView::isShowed());
            break;
        case Then::CancelQuestion:
        case Then::GreenQuestion:
            harness.advance(0.5);  // the question has come in
            EXPECT_TRUE(showsText("您还未设置该分享账号，要现在设置吗?"));
            tapImage(c.then == Then::CancelQuestion ? "Alert_Cancel.png" : "Alert_Sure_Green.png");
            break;
        case Then::Offline:
            EXPECT_TRUE(showsText("网络无连接,请刷新重试!"));
            EXPECT_TRUE(panel->visiable()) << "the panel stays open";
            break;
        }
        harness.advance(1);
        EXPECT_EQ(playing(), c.playingAfter);
        // The cast is null when nothing is presented or the presented controller is another kind.
        auto login = std::dynamic_pointer_cast<ShareLoginViewController>(player->presentedViewController());
        EXPECT_EQ(bool(login), c.loginPage);
        // The login page opens for the network whose button was tapped.
        if (login) { EXPECT_EQ(login->type(), c.button); }
        EXPECT_TRUE(panel->isFireDelegate()) << "idle again";
    }
}

TEST_F(PlayerShareTest, AnMVAndA澜单AreSharedWithTheirOwnLinkTextAndLabels) {
    struct Case {
        int playType;
        std::string link, text, label;
    } cases[] = {
        {0, "video/" + std::to_string(kMv), "观看", "MV播放"},
        {1, "playlist/7001", "观看澜单《", "澜单播放"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playType);
        TearDown();
        SetUp();
        openPanel(c.playType);
        auto panel = player->sharePanel;
        const base::Value item = panel->dictionary();
        // The link is the site plus "video/" and the MV's id, or "playlist/" and the playlist's id
        // 7001.
        EXPECT_EQ(panel->shareLink(), ShareConfig::webSite() + c.link);
        const std::string title = item.stringValue("title");
        // The MV text names the artist and the title; the playlist's text names only the title.
        const std::string expected =
            c.playType == 0 ? "我正在使用#汐·澜声坊 免流量客户端# 观看" + item.stringValue("artistName") + " 的《" + title +
                                  "》,好音乐好应用，推荐给大家！"
                            : "我正在使用#汐·澜声坊 免流量客户端# 观看澜单《" + title + "》,好音乐好应用，推荐给大家！";
        EXPECT_EQ(panel->shareText(), expected);
        ASSERT_TRUE(Finger::tap(panel->buttons[3]));  // Renren, not linked: the question
        // The tap records exactly one event of each kind, with the item's label and the network's
        // name.
        EXPECT_EQ(eventLabels("Share_Video"), std::vector<std::string>{c.label});
        EXPECT_EQ(eventLabels("Share_Type"), std::vector<std::string>{"人人网"});
    }
    // A panel without an item links to the bare page.
    auto bare = SharePanel::init();
    // Without an item the link ends in the bare path, and setting kListType switches it to
    // "playlist/".
    EXPECT_EQ(bare->shareLink(), ShareConfig::webSite() + "video/");
    bare->setVideoType(SharePanel::kListType);
    EXPECT_EQ(bare->shareLink(), ShareConfig::webSite() + "playlist/");
}

}  // namespace
