// One of the user's own playlists: showing, playing and sharing it, against
// the stand-in over real HTTP, on the manual clock.

#include "OwnPlaylistFixture.h"
#include "support/SocialLinks.h"
#include "support/ShownSheet.h"

#include "playback/KRMMoviePlayerViewController.h"
#include "sdk/WeChatClient.h"
#include "sharing/ShareLoginViewController.h"
#include "ui/NoDataView.h"
#include "uikit/ActionSheet.h"
#include "uikit/Application.h"
#include "uikit/ImageView.h"

using namespace uikit;

namespace {

// Five MV ids form a typical playlist; 100006, added in a later test, lies outside it, and row 5
// is one past its end.
const std::vector<long long> kFiveMvs = {100001, 100002, 100003, 100004, 100005};

// Adds helpers for one own-playlist page to the shared own-playlist fixture; `page` always holds
// the page most recently opened by open().
class OwnPlaylistPageTest : public krmtest::OwnPlaylistTest {
protected:
    // Pushed over [library, own playlists], as the list does.
    std::shared_ptr<UserDetailMusicListViewController> open(const base::Value& row, bool weixin = false) {
        // A placeholder for the own-playlists list is pushed only when the stack has fewer than
        // two controllers. After each popToRoot the next open() rebuilds the same depth, so
        // viewControllers()[1] is always that list.
        if (nav->viewControllers().size() < 2) nav->pushViewController(std::make_shared<ViewController>(), false);
        // Each call builds a new page and replaces `page`. Its row, bottom-bar hiding and WeChat
        // mode are all set before the push, so the page is configured before it first appears.
        page = std::make_shared<UserDetailMusicListViewController>();
        page->setUserPlayListDict(row);
        page->setHidesBottomBarWhenPushed(true);
        page->setIsFromWeixin(weixin);
        nav->pushViewController(page, false);
        // Returns only once the detail request is over, so callers can check rows and labels
        // straight away.
        settle();
        return page;
    }
    // Until nothing is on the wire and the cached detail (if any) is shown.
    void settle() {
        // Polls until the page's detail request is no longer busy. The 0.2 s step on the manual
        // clock then lets the page draw what it received or took from the cache.
        waitFor([&] { return !busy(page->dataRequest.get()); });
        harness.advance(0.2);
    }
    // Counts requests to the page's detail path; this tells a cached appearance apart from one
    // that asked the server.
    size_t shows() { return requests(UserDetailMusicListViewController::kShowPath); }
    std::shared_ptr<KRMMoviePlayerViewController> player() {
        // Null when nothing is presented or when the presented controller is not the movie player,
        // so EXPECT_FALSE(player()) covers both cases.
        return std::dynamic_pointer_cast<KRMMoviePlayerViewController>(page->presentedViewController());
    }

    std::shared_ptr<UserDetailMusicListViewController> page;
};

TEST_F(OwnPlaylistPageTest, ShowsItsMvsOrTheEmptyView) {
    struct Case {
        std::vector<long long> mvs;
        bool weixin;
    };
    // Three cases: an empty playlist, five MVs, and two MVs in WeChat mode.
    const Case cases[] = {{{}, false}, {kFiveMvs, false}, {{100002, 100003}, true}};
    for (const Case& c : cases) {
        // Labels each case by count and mode: 0, 50 and 21.
        SCOPED_TRACE(c.mvs.size() * 10 + c.weixin);
        const long long id = makeOwn("我的澜单", c.mvs);
        // The cases share one fixture, so each case ends by popping to root before the next
        // open().
        open(rowOf(id), c.weixin);
        const size_t n = c.mvs.size();
        EXPECT_EQ(page->theTableView->numberOfRowsInSection(0), static_cast<int>(n));
        EXPECT_EQ(page->titleLabel->text(), "我的澜单");
        EXPECT_EQ(page->videoCountLabel->text(), std::to_string(n));
        // Content height is 82 per row plus 66: 66 for the empty case, 476 for five MVs and 230
        // for two.
        EXPECT_EQ(page->theTableView->contentSize().height, 82.0 * static_cast<double>(n) + 66);
        auto empty = std::dynamic_pointer_cast<NoDataView>(page->theTableView->backgroundView());
        // The no-data view is the table's background exactly when there are no rows.
        EXPECT_EQ(empty != nullptr, n == 0);
        if (empty) {
            EXPECT_EQ(empty->firstText().value_or(""), "您该澜单中还没有MV");
        }
        // Play-all is hidden for an empty playlist and also in WeChat mode, even when there are
        // rows.
        EXPECT_EQ(page->playButton->isHidden(), n == 0 || c.weixin);
        EXPECT_EQ(page->bottomBar->alpha(), n == 0 ? 0.0 : 1.0);
        EXPECT_EQ(page->bottomBar->type(), c.weixin ? DetailBottomBar::kWeixinMode : DetailBottomBar::kPlaylistPage);
        EXPECT_EQ(page->navigationItem()->rightBarButtonItem() == nullptr, c.weixin) << "no edit button in WeChat mode";
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(OwnPlaylistPageTest, LaterAppearancesShowTheCachedDetail) {
    const long long id = makeOwn("缓存", kFiveMvs);
    open(rowOf(id));
    // The first appearance asks the server once, with the playlist id in field id, and leaves the
    // reply in the shared memory cache under that id.
    EXPECT_EQ(shows(), 1u);
    EXPECT_EQ(harness.service().lastRequest(UserDetailMusicListViewController::kShowPath).field("id"), std::to_string(id));
    ASSERT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(id).isDict());

    // The stand-in changes meanwhile: the page still shows the cached detail.
    harness.service().userStore().addToPlaylist(kUser, id, 100006);
    // After a sixth MV is added on the server, pushing and popping another controller makes the
    // page appear again; it shows the loading view before the cached detail.
    nav->pushViewController(std::make_shared<ViewController>(), false);
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(page->loadingView() && page->loadingView()->superview());
    // 0.1 s is enough to show the cache: still five rows and no second request, so the added MV
    // stays unseen.
    harness.advance(0.1);
    EXPECT_EQ(page->theTableView->numberOfRowsInSection(0), 5);
    EXPECT_EQ(shows(), 1u);

    // A playlist without a positive id is asked for every time and never cached.
    nav->popToRootViewControllerAnimated(false);
    // An id of 0 is not positive: both its open and its reappearance ask the server, giving 3
    // detail requests in all, and nothing is cached under 0.
    open(base::Value::dict({{"id", 0}, {"title", "x"}, {"videoCount", 0}}));
    nav->pushViewController(std::make_shared<ViewController>(), false);
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(shows(), 3u);
    EXPECT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(0).isNull());
}

TEST_F(OwnPlaylistPageTest, ThumbnailsAndPlayAllOpenThePlayerAtTheirRow) {
    const long long id = makeOwn("播放", kFiveMvs);
    open(rowOf(id));
    // Row 3 opens the player positioned at index 3.
    page->playVideoCellRow(3);
    harness.advance(1);
    ASSERT_TRUE(player());
    EXPECT_EQ(player()->playType(), 1);
    EXPECT_EQ(player()->currentPlay(), 3);
    // Dismissed and settled before the next action, so player() cannot see the previous player.
    page->dismissViewController(false);
    harness.advance(0.5);

    // Play-all starts the player at index 0.
    Finger::tap(page->playButton);
    harness.advance(1);
    ASSERT_TRUE(player());
    EXPECT_EQ(player()->currentPlay(), 0);
    page->dismissViewController(false);
    harness.advance(0.5);

    // With five MVs the rows run 0 to 4, so 5 is out of range and presents nothing.
    page->playVideoCellRow(5);  // no such row
    harness.advance(1);
    EXPECT_FALSE(player());

    // A row opens the MV's page, which comes back to this one.
    page->tableViewControl->didSelectRowAtIndexPath(*page->theTableView, IndexPath::make(2, 0));
    // Selecting row 2 pushes the MV page, logs one To_MVDetail event with this page's label, and
    // records this page as the one sharing returns to.
    harness.advance(1);
    EXPECT_NE(nav->topViewController(), page);
    EXPECT_EQ(eventLabels("To_MVDetail"), std::vector<std::string>{"用户澜单详情"});
    EXPECT_EQ(ShareConfig::getInstance().sharePopViewController.lock(), page);
}

TEST_F(OwnPlaylistPageTest, InWeChatModeRowsDoNothingAndTheBarOnlyAnswersWeChat) {
    const long long id = makeOwn("微信", kFiveMvs);
    open(rowOf(id), true);
    // In WeChat mode neither the play path nor row selection presents or pushes anything, and
    // selection does not enter edit mode.
    page->playVideoCellRow(1);
    page->tableViewControl->didSelectRowAtIndexPath(*page->theTableView, IndexPath::make(1, 0));
    harness.advance(1);
    EXPECT_FALSE(player());
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(page->tableViewControl->isEdit);

    auto& weixin = sdk::WeChatClient::shared();
    weixin.registerApp(ShareConfig::weixinAppId());
    // Tag 1006 still sends its response while WeChat is reported as not installed, unlike the
    // request path in a later test, which prompts for installation first.
    weixin.setInstalled(false);  // an answer needs no installation check
    tapTag(1006);
    // The send is awaited rather than checked at once.
    ASSERT_TRUE(waitFor([&] { return !weixin.sent().empty(); }));
    EXPECT_EQ(weixin.sent().back().kind, sdk::WeChatClient::Sent::Kind::MessageResponse);
    EXPECT_EQ(eventLabels("Weixin_Type"), std::vector<std::string>{"从微信打开澜声坊分享"});
}

TEST_F(OwnPlaylistPageTest, EachNetworkGetsThePlaylistsTextLinkAndPicture) {
    const long long id = makeOwn("分享的澜单", kFiveMvs);
    base::Value row = rowOf(id);
    // The row gets a picture so that networks taking an image receive it.
    row.set("thumbnailPic", "http://img.krm.test/p/own.jpg");
    open(row);
    // The share text embeds the playlist title in 《》; the link is the site root plus
    // playlist/<id>.
    const std::string text = "我正在使用#汐·澜声坊 免流量客户端# 观看澜单《分享的澜单》,好音乐好应用，推荐给大家！";
    const std::string link = ShareConfig::webSite() + "playlist/" + std::to_string(id);
    struct Case {
        int type;
        const char* button;
        std::string title, image;
    };
    const Case cases[] = {
        {ShareUtil::kQzone, "QQ空间", "分享的澜单", "http://img.krm.test/p/own.jpg"},
        {ShareUtil::kTencent, "腾讯微博", "", "http://img.krm.test/p/own.jpg"},
        {ShareUtil::kRenren, "人人网", "", ""},
    };
    // Links every network from Sina to Renren, so none asks for a login. The loop relies on the
    // ShareUtil constants being consecutive.
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) krmtest::linkSocialNetwork(harness, type);
    // Counts shares sent so far; each round waits until the social log holds at least that many
    // entries.
    size_t sent = 0;
    // One round: tag 1002 opens the sheet, the network is picked by its button text, and the
    // composer is confirmed if there is one. The round then waits for the log entry and for the
    // sharing indicator to go.
    auto share = [&](const char* button, bool composer) {
        tapTag(1002);
        harness.advance(0.5);
        auto sheets = ScreenReader::viewsOfClass("UIActionSheet");
        ASSERT_FALSE(sheets.empty());
        EXPECT_EQ(std::dynamic_pointer_cast<ActionSheet>(sheets.back())->title(), "分享澜单到");
        tapText(button);
        harness.advance(0.5);
        if (composer) {
            tapGreen();  // the composed text as offered
            harness.advance(1);
        }
        ++sent;
        ASSERT_TRUE(harness.runUntil([&] {
            harness.advance(0.05);
            // The sharing indicator covers the page until the network answers.
            return harness.service().social().log().size() >= sent &&
                   ScreenReader::screenTextJoined().find("分享中") == std::string::npos;
        })) << button;
        harness.advance(2);
    };
    // Returns the first value of the named field among that network's log entries. A missing field
    // gives "(none)", so the comparison fails visibly.
    auto field = [&](int type, const std::string& name) {
        for (const auto& e : harness.service().social().log())
            if (e.network == krmtest::socialNetworkOf(type))
                for (const auto& [k, v] : e.fields)
                    if (k == name) return v;
        return std::string("(none)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Shares go to Qzone, Tencent and Renren in that order; Renren is passed false because it
        // opens no composer.
        share(c.button, c.type != ShareUtil::kRenren);
    }
    // Qzone gets the text as comment, with title, link and picture as separate fields. Tencent and
    // Sina get the text and link joined by one space, and Renren the link.
    EXPECT_EQ(field(ShareUtil::kQzone, "comment"), text);
    EXPECT_EQ(field(ShareUtil::kQzone, "title"), "分享的澜单");
    EXPECT_EQ(field(ShareUtil::kQzone, "url"), link);
    EXPECT_EQ(field(ShareUtil::kQzone, "images"), "http://img.krm.test/p/own.jpg");
    EXPECT_EQ(field(ShareUtil::kTencent, "content"), text + " " + link);
    EXPECT_EQ(field(ShareUtil::kTencent, "pic_url"), "http://img.krm.test/p/own.jpg");
    EXPECT_EQ(field(ShareUtil::kRenren, "url"), link);
    // Sina's composer opens with the text.
    tapTag(1002);
    // Sina is shared separately so that its composer can be checked for the text before it is
    // confirmed.
    harness.advance(0.5);
    tapText("新浪微博");
    EXPECT_TRUE(screenShows("观看澜单《分享的澜单》"));
    tapGreen();
    harness.advance(1);
    ASSERT_TRUE(harness.runUntil([&] {
        harness.advance(0.05);
        // Expects sent + 1 entries, because the Sina share was not counted in `sent`.
        return harness.service().social().log().size() >= sent + 1 &&
               ScreenReader::screenTextJoined().find("分享中") == std::string::npos;
    }));
    harness.advance(2);
    EXPECT_EQ(field(ShareUtil::kSina, "status"), text + " " + link);

    // The cancel button still reports the choice, with an empty label.
    tapTag(1002);
    // The sheet is opened once more only to be cancelled.
    harness.advance(0.5);
    tapText("取消");
    harness.advance(1);
    // Five Share_Type labels: the four networks in the order shared, then an empty one for cancel.
    // Share_Video has one event for each of the five choices.
    EXPECT_EQ(eventLabels("Share_Type"), (std::vector<std::string>{"QQ空间", "腾讯微博", "人人网", "新浪微博", ""}));
    EXPECT_EQ(eventLabels("Share_Video").size(), 5u);
}

TEST_F(OwnPlaylistPageTest, AnUnlinkedNetworkOffersItsLoginPage) {
    const long long id = makeOwn("未绑定", kFiveMvs);
    // Renren is not linked in this test, so choosing it asks to set up the account. Confirming
    // presents the Renren login page, and nothing reaches the social log.
    open(rowOf(id));
    tapTag(1002);
    harness.advance(0.5);
    tapText("人人网");
    ASSERT_TRUE(screenShows("您还未设置该分享账号，要现在设置吗?"));
    tapGreen();
    harness.advance(1);
    auto login = std::dynamic_pointer_cast<ShareLoginViewController>(page->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->type(), ShareUtil::kRenren);
    EXPECT_TRUE(harness.service().social().log().empty());
}

TEST_F(OwnPlaylistPageTest, WeChatGetsThePlaylistOrTheInstallPrompt) {
    auto& weixin = sdk::WeChatClient::shared();
    weixin.registerApp(ShareConfig::weixinAppId());
    weixin.setInstallUrl("http://weixin.krm.test/download");
    const long long id = makeOwn("微信澜单", kFiveMvs);
    base::Value row = rowOf(id);
    row.set("description", "说明");
    open(row);

    // Not installed: confirming the prompt opens the install URL through the application, and
    // nothing is sent.
    weixin.setInstalled(false);
    tapTag(1003);
    ASSERT_TRUE(screenShows("您还没有安装微信，要下载安装吗？"));
    tapGreen();
    harness.advance(1);
    ASSERT_FALSE(Application::sharedApplication().openedURLs().empty());
    EXPECT_EQ(Application::sharedApplication().openedURLs().back(), "http://weixin.krm.test/download");
    EXPECT_TRUE(weixin.sent().empty());

    weixin.setInstalled(true);
    // Installed with the API supported: one request goes out. The rfind at 0 is a prefix check on
    // videoUrl, so any text after the pid is allowed.
    weixin.setApiSupported(true);
    tapTag(1003);
    ASSERT_TRUE(waitFor([&] { return weixin.sent().size() == 1; }));
    const auto& message = weixin.sent().back().message;
    EXPECT_EQ(weixin.sent().back().kind, sdk::WeChatClient::Sent::Kind::MessageRequest);
    EXPECT_EQ(message.videoUrl.rfind(ShareConfig::apiBasePlain() + "weixin/playlist?pid=" + std::to_string(id), 0), 0u)
        << message.videoUrl;
    EXPECT_EQ(message.title, "微信澜单");
    EXPECT_EQ(message.description, "说明");

    // Null texts and no picture go as empty ones.
    row.set("description", base::Value());
    row.set("thumbnailPic", base::Value());
    tapTag(1003);
    ASSERT_TRUE(waitFor([&] { return weixin.sent().size() == 2; }));
    EXPECT_EQ(weixin.sent().back().message.description, "");
    EXPECT_FALSE(weixin.sent().back().message.thumbnail.has_value());
}

TEST_F(OwnPlaylistPageTest, BackFlipsToTheOwnPlaylists) {
    const long long id = makeOwn("返回", kFiveMvs);
    open(rowOf(id));
    // viewControllers()[1] is the placeholder list that open() pushed, and back must return to it.
    auto list = nav->viewControllers()[1];
    Finger::tap(page->backButton());
    harness.advance(1);
    EXPECT_EQ(nav->topViewController(), list);
}

// Every control a user must reach lies inside the window, in edit mode too.
TEST_F(OwnPlaylistPageTest, EveryControlLiesOnScreen) {
    open(rowOf(makeOwn("布局", kFiveMvs)));
    const Rect screen = window->bounds();
    auto onScreen = [&](const ViewPtr& control) {
        // On failure, prints the class and vertical extent of the control that sticks out of the
        // window.
        EXPECT_TRUE(screen.contains(control->frameInWindow()))
            << control->className() << " " << control->frameInWindow().y() << "+" << control->frameInWindow().height();
    };
    std::vector<ViewPtr> controls = {page->bottomBar, page->playButton, page->titleLabel, page->videoCountLabel,
                                     page->theTableView, page->editButton, page->backButton()};
    // The bar's buttons are its subviews, so they are checked one by one too.
    for (const auto& button : page->bottomBar->subviews()) controls.push_back(button);
    for (const auto& control : controls) onScreen(control);
    // Edit mode shows the input view, and both it and its text field must also fit in the window.
    Finger::tap(page->editButton);
    harness.advance(0.5);
    ASSERT_FALSE(page->inputView->isHidden());
    onScreen(page->inputView);
    onScreen(page->inputView->fieldText());
}

// An MV added to an own 澜单 goes where the server puts it: a page shown from
// the patched reply cache and one loaded afresh show the same rows.
TEST_F(OwnPlaylistPageTest, AnAddedMvShowsWhereTheServerPutsIt) {
    const long long id = makeOwn("加MV", {100001, 100002});
    open(rowOf(id));
    ASSERT_TRUE(ShareMemCache::getInstance().detailInfoVideoListId(id).isDict());
    // The add action is built on this page and its view, so the page is the one that sees its
    // notification.
    auto add = AddToPlayList::initWithTheViewController(page, page->view());
    auto sheet = [] { return krmtest::shownActionSheet(); };
    size_t added = 0;
    // Each add taps button 1, which must carry this playlist's title. It then waits until the
    // add-request count matches and the action's loading label is empty.
    for (long long mv : {100003, 100004}) {
        add->setDataDict(base::Value::dict({{"id", mv}, {"title", "新加的MV"}}));
        add->showActionSheet();
        ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
        ASSERT_EQ(sheet()->buttonTitleAtIndex(1), "加MV");
        sheet()->buttonTapped(1);
        ++added;
        ASSERT_TRUE(waitFor([&] { return requests("playlist/add_video.json") == added && add->loadingView()->labelText().empty(); }));
    }
    settle();  // the page shows the patched cache on the action's notification
    std::vector<long long> cached;
    // These are the row ids as shown from the cache patched after the adds.
    for (const auto& row : page->tableViewControl->dataAry.items()) cached.push_back(row.longLongValue("id"));

    // Dropping the cache and reappearing forces a fresh load from the server.
    ShareMemCache::getInstance().removeDetailVideoListCache(id);
    nav->pushViewController(std::make_shared<ViewController>(), false);
    nav->popViewControllerAnimated(false);
    settle();
    std::vector<long long> loaded;
    for (const auto& row : page->tableViewControl->dataAry.items()) loaded.push_back(row.longLongValue("id"));
    EXPECT_EQ(cached, loaded);
    EXPECT_EQ(loaded, ownMvs(id));
    // Newest first: 100004 and then 100003 come before the original two, both in the patched cache
    // and in the fresh load, matching the store's own order.
    EXPECT_EQ(loaded, (std::vector<long long>{100004, 100003, 100001, 100002})) << "the newest at the head";
}

// A message to WeChat, and the answer to its request, never wait on the
// thumbnail: while its picture is slow to come the message goes without it.
TEST_F(OwnPlaylistPageTest, WeChatDoesNotWaitForASlowThumbnail) {
    auto& weixin = sdk::WeChatClient::shared();
    weixin.registerApp(ShareConfig::weixinAppId());
    weixin.setInstalled(true);
    weixin.setApiSupported(true);
    // Two roads: tag 1006 answers WeChat in WeChat mode, and tag 1003 sends a request. Each has
    // its own picture path, so the held fault of one does not touch the other.
    struct Road {
        bool weixinMode;
        int tag;
        sdk::WeChatClient::Sent::Kind kind;
        std::string picture;
    };
    const Road roads[] = {{true, 1006, sdk::WeChatClient::Sent::Kind::MessageResponse, "/img/mv/100005.png"},
                          {false, 1003, sdk::WeChatClient::Sent::Kind::MessageRequest, "/img/mv/100006.png"}};
    const long long id = makeOwn("慢图", {100001});
    for (const Road& road : roads) {
        SCOPED_TRACE(road.tag);
        // The picture request is held, so it is still unanswered while the message is sent.
        harness.service().setFault(road.picture, service::Fault::hold());
        base::Value row = rowOf(id);
        row.set("thumbnailPic", krmtest::Harness::url(krmtest::kImageHost, road.picture));
        open(row, road.weixinMode);
        const size_t before = weixin.sent().size();
        tapTag(road.tag);
        // The message goes out with no thumbnail while the picture is still held.
        ASSERT_TRUE(waitFor([&] { return weixin.sent().size() == before + 1; }));
        EXPECT_EQ(weixin.sent().back().kind, road.kind);
        EXPECT_EQ(weixin.sent().back().message.title, "慢图");
        EXPECT_FALSE(weixin.sent().back().message.thumbnail.has_value());
        // The picture arriving later sends nothing more.
        harness.service().clearFaults();
        harness.service().releaseHeld();
        const std::string address = krmtest::Harness::url(krmtest::kImageHost, road.picture);
        EXPECT_TRUE(waitFor([&] { return ImageManager::getInstance().managerObj()->memoryCache().get(address) != nullptr; }));
        harness.advance(1);
        EXPECT_EQ(weixin.sent().size(), before + 1);
        nav->popToRootViewControllerAnimated(false);
    }
}

}  // namespace
