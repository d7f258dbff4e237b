// Posting to the four networks through their client libraries, against the
// stand-in's networks over HTTPS: which network counts as linked, what each
// network receives, the tip each answer gives, and the 30 s time-out.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/UserDefaults.h"
#include "core/ShareConfig.h"
#include "sdk/RenrenClient.h"
#include "sdk/SinaWeiboEngine.h"
#include "sdk/TencentWeiboAuth.h"
#include "service/Fault.h"
#include "service/SocialNetworks.h"
#include "sharing/ShareAuthStore.h"
#include "sharing/ShareUtil.h"
#include "support/Harness.h"
#include "support/SocialLinks.h"
#include "ui/CueBackground.h"
#include "ui/KRMUITipView.h"
#include "uikit/Finger.h"
#include "uikit/ScreenReader.h"
#include "uikit/TextView.h"
#include "uikit/UIKit.h"
#include "uikit/Window.h"

using namespace uikit;
using service::Network;

namespace {

// Root view controller that also serves as the delegate of every share object the fixture makes.
// It answers yes to every operation query and appends each type reported as not linked to
// notLinked, in call order.
class Sharer : public ViewController, public ShareDelegate {
public:
    std::vector<int> notLinked;
    bool respondsToShareOperation(Operation) const override { return true; }
    void shareNoAuthorize(int type) override { notLinked.push_back(type); }
};

// Default link for publish. Its id 100001 reappears in the expected Qzone playurl
// "video/player/100001/v_0.swf", so changing the link changes that expectation too.
const std::string kLink = "http://www.krm.test/video/100001";

// Maps a ShareUtil type to its service network, whose name selects where nextSocialOutcome
// applies.
Network networkOf(int type) { return krmtest::socialNetworkOf(type); }

class SharePostTest : public krmtest::HarnessTest {
protected:
    // UIKit state and the shared cue background are reset before the window is built, so no views
    // or tips from an earlier test show up in this test's screen text.
    void SetUp() override {
        uikit::resetForTests();
        CueBackground::resetSharedInstance();
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        screen = std::make_shared<Sharer>();
        // The Sharer is both the root controller and the delegate that share() hands to each share
        // object.
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    // Hides the window before resetting, then resets in the same order as SetUp.
    void TearDown() override {
        window->setHidden(true);
        CueBackground::resetSharedInstance();
        uikit::resetForTests();
    }

    // The login lifetime is in seconds. The default 3600 outlasts every test;
    // ALinkLastsAsLongAsItsLogin passes 100 to watch it expire.
    void logIn(int type, long long lifetime = 3600) { krmtest::logInToSocialNetwork(harness, type, lifetime); }
    void link(int type) { krmtest::linkSocialNetwork(harness, type); }

    // Each object is kept in held so it outlives the caller's pointer.
    // AnAnswerForACreatorThatWentAwayShowsNothing clears held to drop it.
    std::shared_ptr<ShareUtil> share(int type) {
        auto s = ShareUtil::initWithDelegate(screen, type);
        held.push_back(s);
        return s;
    }
    // Confirms the composer with its text as offered.
    void confirm() {
        // Gives the composer half a second to appear, then taps the last green confirm image. On
        // failure the whole screen text is printed to show what was there instead.
        harness.advance(0.5);
        auto green = ScreenReader::viewsWithImage("Alert_Sure_Green");
        ASSERT_FALSE(green.empty()) << ScreenReader::screenTextJoined();
        Finger::tap(green.back());
        harness.advance(0.1);
    }
    // Publishes on the object by its type with the standard values, confirming the composer.
    void publish(ShareUtil& s, const std::string& link = kLink) {
        // Records the log length first, so answered() can tell the network saw this request even
        // after the timer has already stopped.
        logBefore = harness.service().social().log().size();
        switch (s.type()) {
            // The Sina post carries no image. Qzone gets a title, description and image URL;
            // Tencent gets an image URL.
            case ShareUtil::kSina:
                s.publishWeiBoTextWithImage("分享", ImagePtr{}, link);
                confirm();
                break;
            case ShareUtil::kQzone:
                s.publishWeiBoTextWithImage("分享", "标题", "描述", "http://img.krm.test/img/mv/1.png?size=large", link);
                confirm();
                break;
            case ShareUtil::kTencent:
                s.publishWeiBoTextWithImage("分享", "http://img.krm.test/img/mv/1.png?size=large", link);
                confirm();
                break;
            default:
                // Every other type, Renren here, passes the link as both second and third argument
                // and has no composer step, so confirm() is not called.
                s.publishWeiBoTextWithImage("分享", link, link);
        }
    }
    // Until the post is on its way: the confirmed composer hands it over as it goes.
    void untilSent(ShareUtil& s) {
        // Polls at most 20 times at 0.1 s, about 2 s, for the share's 30 s timer to start.
        for (int i = 0; i < 20 && !s.isTimeoutRunning(); ++i) harness.advance(0.1);
        EXPECT_TRUE(s.isTimeoutRunning()) << "nothing was sent";
    }
    // Waits for the network's answer, then reads the screen while its tip shows.
    std::string answered(ShareUtil& s) {
        // On its way once the network saw it (a quick failure can end the timer before a look).
        auto reached = [&] { return s.isTimeoutRunning() || harness.service().social().log().size() > logBefore; };
        // Same 2 s budget. Either a running timer or a longer social log counts as sent.
        for (int i = 0; i < 20 && !reached(); ++i) harness.advance(0.1);
        EXPECT_TRUE(reached()) << "nothing was sent";
        // Waits until the timer stops, whether by an answer or the time-out. The 0.6 s afterwards
        // lets the tip appear before the screen is read.
        EXPECT_TRUE(harness.runUntil([&] { return !s.isTimeoutRunning(); })) << "no answer";
        harness.advance(0.6);
        return ScreenReader::screenTextJoined();
    }
    // Publishes to a linked network that holds what it is sent: answers once the network has it.
    std::shared_ptr<ShareUtil> publishHeld(int type) {
        link(type);
        // Sina and Tencent log their request as "post", Qzone and Renren as "share". This split is
        // why EachNetworkReceivesExactlyItsFields expects two posts and four shares.
        const char* step = type == ShareUtil::kSina || type == ShareUtil::kTencent ? "post" : "share";
        // Arms the network to hold the request unanswered until releaseHeld() is called.
        harness.nextSocialOutcome(service::networkName(networkOf(type)), step, "hold");
        // Counting before publishing lets the wait below see this request even when earlier ones
        // with the same step are already logged.
        const size_t before = sent(step).size();
        auto s = share(type);
        publish(*s);
        untilSent(*s);
        EXPECT_TRUE(harness.runUntil([&] { return sent(step).size() > before; }));
        return s;
    }
    // Returns the matching events in log order, so index 0 is the earliest and back() the latest.
    std::vector<service::SocialEvent> sent(const std::string& step) {
        std::vector<service::SocialEvent> out;
        for (const auto& e : harness.service().social().log())
            if (e.step == step) out.push_back(e);
        return out;
    }
    // Copying into a std::map keeps the first value of a repeated key. Reading a missing key with
    // [] yields "" and inserts it.
    static std::map<std::string, std::string> fieldsOf(const service::SocialEvent& e) {
        return {e.fields.begin(), e.fields.end()};
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Sharer> screen;
    std::vector<std::shared_ptr<ShareUtil>> held;  // the creators' shareUtil
    size_t logBefore = 0;                            // the social log's length before the last publish
};

// Plain substring search over the joined screen text.
bool shows(const std::string& screenText, const std::string& text) {
    return screenText.find(text) != std::string::npos;
}

// The tips the share objects put on a view, shown or faded, in order.
std::vector<std::string> tipsOn(View& view) {
    // Looks only at direct subviews, in subview order. Tips that have faded still count as long as
    // they remain subviews.
    std::vector<std::string> titles;
    for (const auto& v : view.subviews())
        if (auto tip = std::dynamic_pointer_cast<KRMUITipView>(v)) titles.push_back(tip->title());
    return titles;
}

// For each network: switch markers on, log in for 100 s, still linked at 99 s, no longer linked at
// 101 s, yet the stored switch stays on. Indexing the key list by type requires the four types to
// be 0 to 3 in this order.
TEST_F(SharePostTest, ALinkLastsAsLongAsItsLogin) {
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) {
        SCOPED_TRACE(type);
        auto s = share(type);
        ShareUtil::setLinkMarkers(type, true);
        logIn(type, 100);
        harness.advance(99);
        EXPECT_TRUE(s->isAuthorize());
        harness.advance(2);  // past the login's lifetime
        EXPECT_FALSE(s->isAuthorize());
        EXPECT_TRUE(base::UserDefaults::standard().boolForKey(
            std::vector<const char*>{"SNS_SET_SINA", "SNS_SET_QZONE", "SNS_SET_QWEIBO", "SNS_SET_RENREN"}[type]))
            << "the switch stays on";
    }
    // Sina Weibo's expired login is gone; a later engine does not find it.
    EXPECT_EQ(sdk::SinaWeiboEngine::create(ShareUtil::sinaApp())->expireTime(), 0);
}

TEST_F(SharePostTest, EachNetworkReceivesExactlyItsFields) {
    // The filter pattern stops before "?", so the image sent to Qzone and Tencent is the URL
    // without "?size=large".
    ShareConfig::getInstance().filterImageUrlStr = "img\\.krm\\.test/img/[^?]*";
    const std::string image = "http://img.krm.test/img/mv/1.png";
    // All four are linked first so no publish is stopped for lack of a link.
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) link(type);
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) {
        SCOPED_TRACE(type);
        auto s = share(type);
        publish(*s);
        EXPECT_TRUE(shows(answered(*s), "分享成功"));
        // Three seconds lets the tip fade so the next network's answer is read alone.
        harness.advance(3);  // the tip fades
    }
    const std::string player = ShareConfig::playerBase();
    // Two more Qzone shares. A playlist link gives player base + "playlist/player/77/v_0.swf",
    // while a share link gives the bare "77/v_0.swf". This brings the shares to four: Qzone and
    // Renren from the loop, then these two.
    for (const auto& [link, swf] : std::vector<std::pair<std::string, std::string>>{
             {"http://www.krm.test/playlist/77", player + "playlist/player/77/v_0.swf"},
             {"http://www.krm.test/share/77", "77/v_0.swf"}}) {
        auto s = share(ShareUtil::kQzone);
        publish(*s, link);
        answered(*s);
        harness.advance(3);
        EXPECT_EQ(fieldsOf(sent("share").back())["playurl"], swf);
    }

    const auto posts = sent("post");
    const auto shares = sent("share");
    ASSERT_EQ(posts.size(), 2u);
    ASSERT_EQ(shares.size(), 4u);
    EXPECT_EQ(posts[0].network, Network::Sina);
    // The Sina status is the text, one space, then the link.
    EXPECT_EQ(fieldsOf(posts[0])["status"], "分享 " + kLink);

    // Index 0 of each list comes from the first loop, in type order: posts are Sina then Tencent,
    // shares are Qzone then Renren.
    EXPECT_EQ(shares[0].network, Network::QQ);
    auto qzone = fieldsOf(shares[0]);
    const std::map<std::string, std::string> qzoneWanted = {
        {"title", "标题"},   {"url", kLink},  {"comment", "分享"}, {"summary", "分享"},
        {"images", image}, {"source", "10"}, {"type", "5"},     {"playurl", player + "video/player/100001/v_0.swf"}};
    // A missing key reads as "" and so fails against its wanted value.
    for (const auto& [k, v] : qzoneWanted) EXPECT_EQ(qzone[k], v) << k;

    EXPECT_EQ(posts[1].network, Network::Tencent);
    auto tencent = fieldsOf(posts[1]);
    const std::map<std::string, std::string> tencentWanted = {
        {"content", "分享 " + kLink}, {"pic_url", image}, {"jing", ""}, {"wei", ""},
        {"format", "json"}, {"clientip", ShareConfig::tencentClientIp()}, {"syncflag", "0"}};
    for (const auto& [k, v] : tencentWanted) {
        // count is checked before [], since [] would insert a missing key and hide its absence.
        EXPECT_EQ(tencent.count(k), 1u) << k;
        EXPECT_EQ(tencent[k], v) << k;
    }
    EXPECT_EQ(ShareConfig::tencentClientIp(), "192.0.2.10");

    EXPECT_EQ(shares[1].network, Network::Renren);
    auto renren = fieldsOf(shares[1]);
    EXPECT_EQ(renren["method"], "share.share");
    EXPECT_EQ(renren["type"], "10");
    EXPECT_EQ(renren["url"], kLink);
    // The Renren share carries no text under any of these three keys.
    EXPECT_EQ(renren.count("comment") + renren.count("content") + renren.count("status"), 0u) << "no text";
}

// Each case arms one answer for one network's step, with an error code or field in arguments, and
// names the single tip expected on screen.
TEST_F(SharePostTest, EachAnswerGivesItsTip) {
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) link(type);
    struct Case {
        int type;
        const char* step;
        const char* outcome;
        std::vector<std::string> arguments;
        const char* tip;  // "" for none
    } cases[] = {
        {ShareUtil::kSina, "post", "error", {"20019"}, "请不要重复分享"},
        {ShareUtil::kSina, "post", "error", {"20017"}, "分享失败"},
        {ShareUtil::kSina, "post", "drop", {}, "分享失败"},
        {ShareUtil::kSina, "post", "server-error", {}, "分享失败"},
        {ShareUtil::kSina, "post", "success", {"screen_name=澜声坊"}, "关注成功"},
        {ShareUtil::kQzone, "share", "error", {"100"}, "分享失败"},
        {ShareUtil::kQzone, "share", "server-error", {}, "分享失败"},
        {ShareUtil::kTencent, "post", "error", {"5"}, "分享失败"},
        {ShareUtil::kTencent, "post", "drop", {}, "分享失败"},
        {ShareUtil::kRenren, "share", "error", {"9"}, "请不要重复分享"},
        {ShareUtil::kRenren, "share", "error", {"10"}, "分享失败"},
        {ShareUtil::kRenren, "share", "server-error", {}, "分享失败"},
    };
    // Every case checks all four tips: only the expected one shows. An empty tip would match none,
    // so all four must be absent.
    const char* tips[] = {"分享成功", "分享失败", "请不要重复分享", "关注成功"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.outcome + " " + (c.arguments.empty() ? "" : c.arguments[0]));
        harness.nextSocialOutcome(service::networkName(networkOf(c.type)), c.step, c.outcome, c.arguments);
        auto s = share(c.type);
        publish(*s);
        const std::string text = answered(*s);
        for (const char* tip : tips) EXPECT_EQ(shows(text, tip), std::string(tip) == c.tip) << tip;
        // Letting the tip fade keeps it out of the next case's screen text.
        harness.advance(3);  // the tip fades
    }
}

// A refusal whose code has the wrong type is no share done.
TEST_F(SharePostTest, AnAnswerWhoseCodeHasTheWrongTypeIsAFailedShare) {
    // Only Qzone and Renren are linked here, since only they are faulted.
    link(ShareUtil::kQzone);
    link(ShareUtil::kRenren);
    struct Case {
        int type;
        const char* path;
        const char* body;
    } cases[] = {
        {ShareUtil::kQzone, "/share/add_share", R"({"ret":null,"msg":"?"})"},
        {ShareUtil::kQzone, "/share/add_share", R"({"ret":false})"},
        {ShareUtil::kRenren, "/restserver.do", R"({"error_code":null,"result":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The fault replaces the body answered at this path until clearFault() below, so later
        // cases get their own body.
        harness.service().setFault(c.path, service::Fault::withBody(c.body));
        auto s = share(c.type);
        const size_t before = harness.service().requestCount(c.path);
        publish(*s);
        // Sent once the composer has closed; the answer may come before a look at the timer.
        ASSERT_TRUE(harness.runUntil([&] {
            // Advancing inside the predicate drives the clock. Both conditions are needed because
            // the answer can stop the timer before any look at it.
            harness.advance(0.05);
            return harness.service().requestCount(c.path) > before && !s->isTimeoutRunning();
        }));
        harness.advance(0.6);
        const std::string text = ScreenReader::screenTextJoined();
        EXPECT_TRUE(shows(text, "分享失败"));
        EXPECT_FALSE(shows(text, "分享成功"));
        harness.service().clearFault(c.path);
        harness.advance(3);  // the tip fades
    }
}

// Hands the engine's answer to the share object, noting that it came.
struct Relay : sdk::SinaWeiboEngineDelegate {
    std::shared_ptr<ShareUtil> to;
    // Set before forwarding. runUntil checks it only after the call returns, so the share object
    // has handled the answer by then.
    bool answered = false;
    void engineRequestDidSucceed(sdk::SinaWeiboEngine& e, const base::Value& r) override {
        answered = true;
        to->engineRequestDidSucceed(e, r);
    }
    void engineRequestDidFail(sdk::SinaWeiboEngine& e, const sdk::SocialError& error) override {
        answered = true;
        to->engineRequestDidFail(e, error);
    }
};

// Each case presents a fresh modal page, gives it a Sina share object with isShip set, and drives
// a follow through the engine directly. The failure tips for follows appear only when isShip is
// true, while the success tip and the duplicate-share tip appear regardless.
TEST_F(SharePostTest, TheFollowsAnswerClosesThePageAndSpeaksOnlyWhenAsked) {
    link(ShareUtil::kSina);
    struct Case {
        bool isShip;
        std::vector<std::string> outcome;
        const char* tip;
    } cases[] = {
        {true, {"error", "20506"}, "您已经关注澜声坊"},
        {true, {"error", "20003"}, "未成功关注澜声坊"},
        {false, {"error", "20506"}, ""},
        {true, {"error", "20019"}, "请不要重复分享"},  // leaves the page open
        {false, {"success"}, "关注成功"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome[0] + (c.outcome.size() > 1 ? c.outcome[1] : ""));
        auto page = std::make_shared<Sharer>();
        // Presented without animation so it is up before the engine answers.
        screen->presentModalViewController(page, false);
        auto relay = std::make_shared<Relay>();
        relay->to = ShareUtil::initWithDelegate(page, ShareUtil::kSina);
        relay->to->setIsShip(c.isShip);
        // Whatever follows the outcome name in the case is passed on as its arguments, such as the
        // error code.
        harness.nextSocialOutcome("sina", "follow", c.outcome[0], {c.outcome.begin() + 1, c.outcome.end()});
        auto engine = sdk::SinaWeiboEngine::create(ShareUtil::sinaApp());
        engine->setDelegate(relay);
        engine->followUser(ShareConfig::sinaOfficialUserId(), "澜声坊");
        ASSERT_TRUE(harness.runUntil([&] { return relay->answered; }));
        harness.advance(0.3);
        const std::string text = ScreenReader::screenTextJoined();
        for (const char* tip : {"您已经关注澜声坊", "未成功关注澜声坊", "请不要重复分享", "关注成功"})
            EXPECT_EQ(shows(text, tip), std::string(tip) == c.tip) << tip;
        // One second covers the half-second delay plus the close animation.
        harness.advance(1);  // the page closes half a second after the answer, animated
        const bool closes = std::string(c.tip) != "请不要重复分享";
        EXPECT_EQ(screen->presentedViewController() == nullptr, closes);
        // The duplicate-share case leaves the page open, so it is dismissed here to let the next
        // case present its own.
        if (!closes) screen->dismissModalViewControllerAnimated(false);
        harness.advance(3);
    }
    const auto follows = sent("follow");
    ASSERT_FALSE(follows.empty());
    // The first follow request carries the official user id and the screen name passed to
    // followUser.
    EXPECT_EQ(fieldsOf(follows[0])["uid"], ShareConfig::sinaOfficialUserId());
    EXPECT_EQ(fieldsOf(follows[0])["screen_name"], "澜声坊");
}

TEST_F(SharePostTest, ALateAnswerStillShowsAfterTheTimeOut) {
    // Sina's post is held unanswered. At 28 s the in-progress text still shows; past 30 s the
    // time-out message shows and the timer has stopped.
    auto s = publishHeld(ShareUtil::kSina);
    harness.advance(28);
    EXPECT_TRUE(shows(ScreenReader::screenTextJoined(), "分享中"));
    harness.advance(2.2);
    EXPECT_TRUE(shows(ScreenReader::screenTextJoined(), "网络连接超时, 分享失败!"));
    EXPECT_FALSE(s->isTimeoutRunning());
    harness.advance(3);
    // Released after the time-out, the late success still reaches the screen.
    harness.service().releaseHeld();
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.05);
        return shows(ScreenReader::screenTextJoined(), "分享成功");
    }));
}

TEST_F(SharePostTest, AHeldTencentWeiboPostGivesOneMessageAndItsLateAnswer) {
    publishHeld(ShareUtil::kTencent);
    harness.advance(30.2);
    // No tip view is added at the time-out, yet the time-out text is on screen, so it is shown by
    // other means.
    EXPECT_EQ(tipsOn(*screen->view()), std::vector<std::string>{}) << "the time-out is the only message";
    EXPECT_TRUE(shows(ScreenReader::screenTextJoined(), "网络连接超时, 分享失败!"));
    // The network took the post: its answer still comes, once.
    harness.service().releaseHeld();
    ASSERT_TRUE(harness.runUntil([&] { return !tipsOn(*screen->view()).empty(); }));
    // After 60 more seconds only the one success tip exists, and the network logged a single post.
    harness.advance(60);
    EXPECT_EQ(tipsOn(*screen->view()), std::vector<std::string>{"分享成功"});
    EXPECT_EQ(sent("post").size(), 1u);
}

TEST_F(SharePostTest, AnUnansweredPostWaitsForTheShareTimeOutOnTheRealClock) {
    // Each network holds its post. Real time passes with the clock following,
    // as on a device: the HTTP layer's time-outs run on the real clock, the
    // share's 30 s on the run loop's.
    std::vector<std::shared_ptr<ShareUtil>> shares;
    // Wall-clock starts, one per network, since each publishHeld call takes its own time.
    std::vector<double> started;  // on the clock: each time-out is due 30 s later
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) {
        shares.push_back(publishHeld(type));
        started.push_back(harness.loop().wallNow());
    }
    auto oneGaveUp = [&] {
        return std::any_of(shares.begin(), shares.end(), [](const auto& s) { return !s->isTimeoutRunning(); });
    };
    // advanceInRealTime returns true if oneGaveUp became true along the way. Up to 29.5 s after
    // the first start, no share may have ended.
    EXPECT_FALSE(harness.advanceInRealTime(started.front() + 29.5 - harness.loop().wallNow(), oneGaveUp))
        << "a share ended before its time-out";
    EXPECT_EQ(tipsOn(*screen->view()), std::vector<std::string>{});
    EXPECT_TRUE(shows(ScreenReader::screenTextJoined(), "分享中"));
    // Runs to 30.5 s after the last start, so every share's time-out is past.
    harness.advanceInRealTime(started.back() + 30.5 - harness.loop().wallNow());
    for (const auto& s : shares) EXPECT_FALSE(s->isTimeoutRunning()) << s->type();
    EXPECT_TRUE(shows(ScreenReader::screenTextJoined(), "网络连接超时, 分享失败!"));
    EXPECT_EQ(tipsOn(*screen->view()), std::vector<std::string>{});
    harness.service().releaseHeld();
    // After release, each of the four answers adds one success tip.
    ASSERT_TRUE(harness.runUntil([&] { return tipsOn(*screen->view()).size() == 4; }));
    EXPECT_EQ(tipsOn(*screen->view()), std::vector<std::string>(4, "分享成功"));
}

TEST_F(SharePostTest, ARenrenShareWithoutAValidLoginGivesUpAfterThirtySeconds) {
    // With markers on but no login, the object counts as linked. No share request reaches the
    // network, and the 30 s time-out ends it.
    ShareUtil::setLinkMarkers(ShareUtil::kRenren, true);  // markers, no login: counts as linked
    auto s = share(ShareUtil::kRenren);
    publish(*s);
    harness.advance(30.1);
    EXPECT_TRUE(shows(ScreenReader::screenTextJoined(), "网络连接超时, 分享失败!"));
    EXPECT_TRUE(sent("share").empty());
}

TEST_F(SharePostTest, AnAnswerForACreatorThatWentAwayShowsNothing) {
    link(ShareUtil::kQzone);
    harness.nextSocialOutcome("qq", "share", "hold");
    std::weak_ptr<ShareUtil> weak;
    {
        // Inside this scope the local pointer and held are the only strong references the test
        // keeps.
        auto s = share(ShareUtil::kQzone);
        weak = s;
        publish(*s);
        untilSent(*s);
        ASSERT_TRUE(harness.runUntil([&] { return !sent("share").empty(); }));
        held.clear();
    }
    // Replacing the root and dropping screen removes the delegate and its view.
    window->setRootViewController(std::make_shared<ViewController>());
    screen.reset();
    // Something other than the test still holds the object while the request is in flight.
    ASSERT_FALSE(weak.expired()) << "the request in flight keeps the share object";
    harness.service().releaseHeld();
    // Once the held answer is released the object goes away, and no success text appears anywhere.
    ASSERT_TRUE(harness.runUntil([&] { return weak.expired(); }));
    harness.advance(1);
    EXPECT_FALSE(shows(ScreenReader::screenTextJoined(), "分享成功"));
}

}  // namespace
