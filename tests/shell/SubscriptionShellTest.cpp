// Subscriptions as a person tries them in the device shell: the unread badge
// of the library page, the feed, the subscribed artists with a second page,
// cancelling on the artist page, editing and deleting a row, and a user with
// no subscriptions, who is offered the recommended artists.

#include <gtest/gtest.h>

#include <string>

#include "InProcessShell.h"

namespace {

class SubscriptionShellTest : public krmtest::InProcessShellTest {
protected:
    void SetUp() override {
        InProcessShellTest::SetUp();
        startShell();
    }
    service::Service& service() { return *sh->service(); }
};

TEST_F(SubscriptionShellTest, FromTheBadgeToTheFeedTheArtistsAndBack) {
    passGuide();
    script({"wait 1.5", "tab 更多", "back", "wait 1"});

    // 1. The unread count comes with the return to the foreground; reading the feed takes the badge away.
    script({"login fan21@krm.test subs1234"});
    const size_t asked = service().requestCount("account/message_notify.json");
    std::string library = script({"background", "foreground", "wait 1"});
    EXPECT_GT(service().requestCount("account/message_notify.json"), asked);
    EXPECT_TRUE(shows(library, "我的订阅\n  5\n")) << library;
    EXPECT_TRUE(shows(script({"row 1", "wait 1"}), "---- UserOrderViewController"));
    library = script({"back", "wait 1"});
    EXPECT_TRUE(shows(library, "---- MyMusicViewController")) << library;
    EXPECT_FALSE(shows(library, "我的订阅\n  5\n")) << library;
    EXPECT_TRUE(shows(refused("edit"), "! this screen has no edit button"));

    // 2. The subscribed artists; `more` loads the 21st.
    script({"row 1", "wait 1"});
    std::string artists = script({"tap ArtistButton_Icon", "wait 1"});
    EXPECT_TRUE(shows(artists, "---- ArtistManageViewController")) << artists;
    EXPECT_TRUE(shows(artists, "[right: image=editButton]")) << artists;
    const base::Value lastArtist = service().catalogue().artist(521);
    const std::string last = lastArtist.stringValue("name");
    EXPECT_FALSE(shows(artists, last));
    script({"more", "wait 2"});
    EXPECT_EQ(service().lastRequest("artist/subscribe/me.json").field("offset"), "20");
    // At the end of the list now; all are loaded, so a pull asks for nothing more.
    artists = script({"more", "wait 2"});
    EXPECT_EQ(service().requestCount("artist/subscribe/me.json"), 2u);
    EXPECT_TRUE(shows(artists, last + "\n  " + lastArtist.stringValue("videoCount") + " 首MV")) << artists;

    // 3. A row opens the artist page, whose button cancels the subscription.
    EXPECT_TRUE(shows(script({"row 1", "wait 1"}), "---- DetailArtistViewController"));
    script({"tap Cancel_Subscription_Button", "wait 2"});
    EXPECT_EQ(service().userStore().subscriptions(1006).size(), 20u);
    artists = script({"back", "wait 1"});
    EXPECT_TRUE(shows(artists, "---- ArtistManageViewController")) << artists;

    // 4. Editing, and deleting a row.
    EXPECT_TRUE(shows(script({"edit"}), "[right: image=finishButton]"));
    EXPECT_TRUE(shows(refused("delete x"), "! rows are counted from 1: delete 1"));
    EXPECT_TRUE(shows(refused("delete 99"), " rows are visible"));
    script({"delete 1", "wait 1"});
    EXPECT_EQ(service().requestCount("artist/subscribe/delete.json"), 2u);
    EXPECT_EQ(service().userStore().subscriptions(1006).size(), 19u);
    EXPECT_TRUE(shows(script({"edit"}), "[right: image=editButton]"));

    // 5. Another user, with no subscriptions: the list offers the recommended artists.
    script({"logout", "login nobody@krm.test subs1234"});
    std::string feed = script({"back", "wait 1"});
    EXPECT_TRUE(shows(feed, "暂时没有MV推送")) << feed;
    std::string offered = script({"tap ArtistButton_Icon", "wait 1"});
    EXPECT_TRUE(shows(offered, "---- OrderRecommendViewController")) << offered;
}

TEST_F(SubscriptionShellTest, TheRecommendedArtistsAndTheFinder) {
    passGuide();
    script({"wait 1.5", "login nobody@krm.test subs1234", "tab 更多", "back", "wait 1"});

    // 1. No subscriptions: the subscribed artists offer the recommendations.
    script({"tap 我的订阅", "wait 1"});
    std::string offered = script({"tap ArtistButton_Icon", "wait 1"});
    EXPECT_TRUE(shows(offered, "---- OrderRecommendViewController")) << offered;
    EXPECT_TRUE(shows(offered, "星光乐队")) << offered;

    // 2. The whole batch, then the next six.
    EXPECT_TRUE(shows(script({"tap Touch_AddAll", "idle"}), "批量订阅成功!"));
    EXPECT_EQ(service().userStore().subscriptions(1004).size(), 6u);
    std::string next = script({"wait 1", "tap ChangePage_Button"});
    EXPECT_TRUE(shows(next, "黄雅婷")) << next;
    EXPECT_FALSE(shows(next, "星光乐队")) << next;

    // 3. The finder, narrowed to the male artists from Japan.
    EXPECT_TRUE(shows(script({"tap AddArtist_Button", "wait 1"}), "---- AddSubscriptionViewController"));
    script({"tap Artist_SortSearch_Button"});
    EXPECT_TRUE(shows(script({"pick 0 2"}), "picked: 男 | 全部 | 全部"));
    EXPECT_TRUE(shows(script({"pick 2 5"}), "picked: 男 | 全部 | 日本"));
    std::string found = script({"tap 确定"});
    for (const char* name : {"吴晓东", "罗俊杰", "吴天佑", "罗志明"}) EXPECT_TRUE(shows(found, name)) << name << found;
    EXPECT_FALSE(shows(found, "星光乐队")) << found;

    // 4. The first row's button subscribes; the search button opens the search page.
    EXPECT_TRUE(shows(script({"tap #10000", "idle", "wait 0.3"}), "订阅成功"));  // the tip, 0.2 s after the reply
    EXPECT_TRUE(service().userStore().isSubscribed(1004, 510));
    EXPECT_TRUE(shows(script({"tap Search", "wait 1"}), "---- SearchViewController"));
}

TEST_F(SubscriptionShellTest, SearchFindsMvsAndArtistsAndSubscribesFromARow) {
    passGuide();
    script({"wait 1.5", "tab MV", "wait 1"});

    // 1. The hot keywords; a keyword's MVs; page 2.
    std::string page = script({"tap Search", "wait 1"});
    EXPECT_TRUE(shows(page, "---- SearchViewController")) << page;
    EXPECT_TRUE(shows(page, "热门搜索\n  雨天\n")) << page;
    page = script({"tap 雨天", "wait 1"});
    EXPECT_TRUE(shows(page, "---- SearchResultViewController")) << page;
    EXPECT_TRUE(shows(page, "周雨天")) << page;
    script({"more", "wait 2"});
    EXPECT_EQ(service().lastRequest("search/video.json").field("offset"), "20");

    // 2. A new search for artists from the header.
    page = script({"tap search_artist_item_btn", "tap UITextfield_Clear_Button", "tap SearchInputBackground",
                   "type 星光", "return", "wait 1"});
    EXPECT_TRUE(shows(page, "星光乐队\n  45 首MV")) << page;

    // 3. Logged in, the row's button subscribes.
    script({"login nobody@krm.test subs1234"});
    page = script({"tap #10000", "idle", "wait 0.3"});
    EXPECT_TRUE(shows(page, "订阅成功")) << page;
    EXPECT_EQ(service().userStore().subscriptions(1004), std::vector<long long>{501});

    // 4. The row opens the artist page; back twice returns to the MV tab.
    EXPECT_TRUE(shows(script({"wait 1", "row 1", "wait 1"}), "---- DetailArtistViewController"));
    script({"back", "wait 1"});
    EXPECT_TRUE(shows(script({"back", "wait 1"}), "---- MVViewController"));
}

}  // namespace
